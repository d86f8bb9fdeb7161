// Report templates: the "KTREPORT30" record stream, then the layers.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QString>

#include "Engine.h"
#include "EngineHelpers.h"
#include "FileStorage.h"
#include "Report.h"

namespace kt::engine {

namespace {

// Input for KitInfoBlock, which builds the closing record of tag -1. ReadReportStream takes two
// version numbers out of that record and refuses a file whose numbers are too high, so a change
// here can affect whether saved files load again.
const uint16_t kTrailerWords[10] = {3, 0, 3, 0, 2000, 2, 8, 3, 0, 3};

// Absolute means a leading slash or two leading backslashes. One backslash or a drive letter does
// not count, so ResolveReportPath puts the folder in front of such a name.
bool isAbsolute(const std::u16string& name)
{
    return !name.empty() && (name[0] == u'/' || (name.size() >= 2 && name[0] == u'\\' && name[1] == u'\\'));
}

// Both stream methods pass their results through here, so callers see -9 for either of these two
// codes; every other value, 0 included, goes through unchanged.
KTResult mapResult(KTResult r)
{
    return (r == -19000 || r == -7) ? -9 : r;
}

KTResult writeString(KIStream* s, int32_t tag, const std::optional<std::u16string>& text)
{
    // A missing text becomes a record of length 0, for which the reader leaves the member as
    // ResetReport set it. A present but empty text still has its terminator, so its length is 2
    // and the reader assigns it.
    if (!text)
        return WriteRecord(s, tag, 0, nullptr);
    // The terminator is part of the stored length: "abc" is written as 4 units, 8 bytes.
    std::u16string z = *text;
    z.push_back(u'\0');
    return WriteRecord(s, tag, uint32_t(z.size() * 2), z.data());
}

// The member's type fixes the record's length and the bytes go out as they lie in memory, so
// changing the type of a member written here changes the file format.
template <typename T> KTResult writeValue(KIStream* s, int32_t tag, T value)
{
    return WriteRecord(s, tag, sizeof(T), &value);
}

// Gives the folder for the temporary file: "a.rpt" gives ".", "/a.rpt" gives "/", and "/x/a.rpt"
// gives "/x".
std::u16string folderOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    if (slash == std::u16string::npos)
        return u".";
    if (slash == 0)
        return u"/";
    return path.substr(0, slash);
}

// The process's file-creation mask, read without changing it.
mode_t processUmask()
{
    // umask() can only report the mask by setting a new one, which for a moment would affect files
    // made by other threads. The proc file avoids that; 022 stands in when it cannot be opened or
    // has no such line.
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        unsigned mask = 022;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "Umask: %o", &mask) == 1)
                break;
        std::fclose(f);
        return mode_t(mask);
    }
    return 022;
}

// The file of the folder whose name equals the path's last component when
// case is ignored, or an empty text.
std::u16string FindCaseInsensitive(const std::u16string& path)
{
    const QString p = QString::fromStdU16String(path);
    const QFileInfo info(p);
    const QDir dir = info.dir();
    // Only the last component is matched loosely. The folder has to exist exactly as spelled, or
    // nothing is found.
    if (!dir.exists())
        return {};
    // When several names differ only in case, the first one in the listing's order is taken.
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(entry).toStdU16String();
    }
    return {};
}

} // namespace

// Joins with exactly one slash: "/data" or "/data/" with "a.rpt" gives "/data/a.rpt". An empty
// name comes back empty, so that it does not turn into the folder itself.
std::u16string ResolveReportPath(const std::optional<std::u16string>& folder,
                                 const std::u16string& name)
{
    if (!folder || folder->empty() || name.empty() || isAbsolute(name))
        return name;
    std::u16string result = *folder;
    if (result.back() != u'/' && name.front() != u'/')
        result.push_back(u'/');
    return result + name;
}

KTResult KTReport30::LoadFromFile(const char16_t* path, int mode)
{
    if (!path)
        return -4;
    // An empty name names no file (and never the folder itself).
    if (!*path)
        return -114;
    // Without an engine, or when it has no current path, the name is used as given.
    const std::u16string resolved =
        ResolveReportPath(engine_ ? engine_->currentPath() : std::nullopt, path);
    KTFileStrgObj files;
    KTFileStrg* storage = nullptr;
    // Keeps the spelling that was really opened. It ends up in fileName_, so a later SaveToFile
    // without a path writes to that same file and not to a second one in another case.
    std::u16string opened = resolved;
    KTResult r = files.OpenStorage(opened.c_str(), 1, &storage);
    if (r == -114) {
        // A data folder copied from Windows may spell the name in another case.
        opened = FindCaseInsensitive(resolved);
        if (!opened.empty())
            r = files.OpenStorage(opened.c_str(), 1, &storage);
    }
    if (r != 0)
        return r;
    // The storage is released whether or not this succeeds, but the file name is taken over only
    // on success. A failed open returns earlier and leaves the report untouched; a failure from
    // here on does not, because the report has been reset.
    r = ReadReportStream(storage, mode);
    if (r == 0) {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        fileName_ = opened;
    }
    ReleaseStorage(storage);
    return r;
}

// Reads records of an 8-byte header (tag, then length) and a payload until the reader answers
// -100, then checks the versions and loads the layers. Tags may come in any order, and a tag that
// is absent leaves its member at the reset value.
KTResult KTReport30::ReadReportStream(KTFileStrg* storage, int mode)
{
    uint8_t trailer[140] = {};
    ResetReport();
    KIStream* stream = nullptr;
    KTResult r = storage->OpenStream(u"KTREPORT30", 0, &stream);
    if (r != 0)
        return mapResult(r);
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        for (;;) {
            uint8_t header[8];
            r = ReadRecordData(stream, header, 8);
            if (r != 0)
                break;
            const int32_t tag = ReadLE<int32_t>(header);
            const int32_t length = ReadLE<int32_t>(header + 4);
            // Has to be refused before the conversion below, which would turn -1 into a length of
            // about 4 GB.
            if (length < 0) {
                r = -19001;
                break;
            }
            const uint32_t n = uint32_t(length);
            // The switch only picks a destination. If both pointers stay null, the payload is
            // skipped, which is how unknown tags are passed over without losing the start of the
            // next record.
            std::optional<std::u16string>* text = nullptr;
            void* field = nullptr;
            uint32_t width = 0;
            std::u16string shortText;
            uint8_t shortBuf[26] = {};
            switch (tag) {
            case 5002: text = &title_; break;
            case 5015: text = &memo_; break;
            case 5021: text = &author_; break;
            case 5027: text = &printerName_; break;
            case 5003: field = &unit_; width = 2; break;
            case 5004: field = &onGrid_; width = 4; break;
            case 5005: field = &gridView_; width = 4; break;
            case 5006: field = &gridInterval_; width = 4; break;
            case 5007: field = &gridPitch_; width = 4; break;
            case 5008: field = &lpi_; width = 2; break;  // crosswise: lines per inch
            case 5009: field = &cpi_; width = 2; break;  // crosswise: characters per inch
            case 5010: field = &printerSelectMode_; width = 2; break;
            case 5011: field = &paperSize_; width = 2; break;
            case 5012: field = &paperLength_; width = 2; break;
            case 5013: field = &paperWidth_; width = 2; break;
            case 5014: field = &orientation_; width = 2; break;
            // Goes through a buffer because shortText_ is a string: 26 bytes hold 12 characters
            // and a terminator.
            case 5019: field = shortBuf; width = 26; break;
            case 5020: field = &designFlag1_; width = 4; break;
            case 5022: field = &version_; width = 4; break;
            case 5023: field = &lastUpdate_; width = 8; break;
            case 5029: field = &designValue1_; width = 2; break;
            case 5030: field = &designValue2_; width = 2; break;
            case 5031: field = &designValue3_; width = 2; break;
            case 5032: field = &designFlag2_; width = 4; break;
            case -1:
                // A closing record of another length is skipped, and the trailer then stays all
                // zero.
                if (n == 140) {
                    field = trailer;
                    width = 140;
                }
                break;
            default: break;
            }
            if (text) {
                // A record of length 0 has no payload to read, so the member keeps its reset
                // value.
                if (n > 0) {
                    std::u16string s;
                    r = ReadRecordString(stream, n, &s);
                    if (r != 0)
                        break;
                    *text = std::move(s);
                }
            } else if (field) {
                if (n > 0) {
                    // The stored length comes from the file and may differ from the member's
                    // width, so both are passed.
                    r = ReadRecordField(stream, field, width, n);
                    if (r != 0)
                        break;
                    if (field == shortBuf) {
                        // Builds each character from a low and a high byte and stops at the first
                        // zero: 41 00 42 00 00 00 gives "AB".
                        for (int i = 0; i < 12; ++i) {
                            const char16_t c = char16_t(shortBuf[2 * i] | (shortBuf[2 * i + 1] << 8));
                            if (!c)
                                break;
                            shortText.push_back(c);
                        }
                        shortText_ = shortText;
                    }
                }
            } else {
                r = SkipRecordData(stream, n);
                if (r != 0)
                    break;
            }
        }
    }
    stream->Release();
    // The loop ends only with a nonzero result, and -100 is the one that means all records were
    // read. The stream is already released here, for good and bad endings alike.
    if (r != -100)
        return mapResult(r);
    {
        // The stored switches of any width read back as 0 or 1, as a put
        // stores them; DesignFlag2 keeps its 32 bits.
        std::lock_guard<std::recursive_mutex> guard(lock_);
        onGrid_ = onGrid_ ? 1 : 0;
        gridView_ = gridView_ ? 1 : 0;
        designFlag1_ = designFlag1_ ? 1 : 0;
    }
    // Each version is a high word followed by a low word. Words 3 and 0 give 0x00030000, which is
    // accepted; 3 and 1 give 0x00030001, which is refused. Without a trailer both versions are 0
    // and pass.
    const uint32_t versionA = (uint32_t(ReadLE<uint16_t>(trailer + 12)) << 16) | ReadLE<uint16_t>(trailer + 14);
    const uint32_t versionB = (uint32_t(ReadLE<uint16_t>(trailer + 16)) << 16) | ReadLE<uint16_t>(trailer + 18);
    if (versionA > 0x00030000 || versionB > 0x00030000)
        return -120;
    {
        // Has to follow the record loop, because only then is unit_ known, and it comes before the
        // layers load.
        std::lock_guard<std::recursive_mutex> guard(lock_);
        passUnitToLayers();
    }
    r = layers_.Load(storage, mode);
    // As in the record loop, -100 is an ordinary end here and counts as success.
    if (r == -100)
        r = 0;
    return mapResult(r);
}

// Mode 0 writes every record. Other modes leave out the title, grid, memo, printer and version
// records among others, and loading such a file leaves those members at their reset values.
KTResult KTReport30::WriteReportStream(KTFileStrg* storage, int mode)
{
    KIStream* s = nullptr;
    KTResult r = storage->CreateStream(u"KTREPORT30", 0, 0, &s);
    if (r != 0)
        return mapResult(r);
    const bool normal = mode == 0;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        uint8_t shortBuf[26] = {};
        // Copies at most 12 characters, 24 of the 26 bytes, so the last two stay zero as
        // terminator. A text of 15 characters is cut to its first 12.
        std::memcpy(shortBuf, shortText_.data(), std::min<size_t>(shortText_.size(), 12) * 2);
        const auto trailer = KitInfoBlock(kTrailerWords);
        // After the first failed write the remaining steps do nothing, so r keeps the first error
        // and the release below is still reached.
        auto step = [&](auto&& write) {
            if (r == 0)
                r = write();
        };
        if (normal) step([&] { return writeString(s, 5002, title_); });
        step([&] { return writeValue(s, 5003, unit_); });
        if (normal) {
            step([&] { return writeValue(s, 5004, onGrid_); });
            step([&] { return writeValue(s, 5005, gridView_); });
            step([&] { return writeValue(s, 5006, gridInterval_); });
            step([&] { return writeValue(s, 5007, gridPitch_); });
        }
        step([&] { return writeValue(s, 5008, lpi_); });
        step([&] { return writeValue(s, 5009, cpi_); });
        if (normal) step([&] { return writeValue(s, 5010, printerSelectMode_); });
        step([&] { return writeValue(s, 5011, paperSize_); });
        step([&] { return writeValue(s, 5012, paperLength_); });
        step([&] { return writeValue(s, 5013, paperWidth_); });
        step([&] { return writeValue(s, 5014, orientation_); });
        if (normal) step([&] { return writeString(s, 5015, memo_); });
        step([&] { return WriteRecord(s, 5019, 26, shortBuf); });
        step([&] { return writeValue(s, 5020, designFlag1_); });
        step([&] { return writeString(s, 5021, author_); });
        if (normal) {
            step([&] { return writeValue(s, 5022, version_); });
            step([&] { return writeValue(s, 5023, lastUpdate_); });
            step([&] { return writeString(s, 5027, printerName_); });
            step([&] { return writeValue(s, 5029, designValue1_); });
            step([&] { return writeValue(s, 5030, designValue2_); });
            step([&] { return writeValue(s, 5031, designValue3_); });
            step([&] { return writeValue(s, 5032, designFlag2_); });
        }
        step([&] { return WriteRecord(s, -1, 140, trailer.data()); });
    }
    s->Release();
    if (r == 0)
        r = layers_.Save(storage, mode);
    return mapResult(r);
}

// Without a path the report goes to the stored file name, and -19002 tells that there is none. The
// mode decides between writing the target directly and going through a temporary file.
KTResult KTReport30::SaveToFile(const char16_t* path, bool overwrite, int mode)
{
    std::u16string target;
    bool storeName = false;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (path) {
            // Only a normal save under a given path changes the report's file name; a save in
            // another mode leaves it alone.
            target = path;
            storeName = mode == 0;
        } else {
            if (!fileName_)
                return -19002;
            target = *fileName_;
        }
    }
    if (target.empty())
        return -19002;
    target = ResolveReportPath(engine_ ? engine_->currentPath() : std::nullopt, target);
    const std::string native = ToNativePath(target);
    if (native.empty())
        return -10003;
    // The limit counts bytes of the native encoding, not characters; in UTF-8 a Japanese character
    // usually takes three.
    if (native.size() > 1023)
        return -112;

    KTFileStrgObj files;
    KTFileStrg* storage = nullptr;
    if (mode != 0) {
        KTResult r = files.CreateStorage(target.c_str(), overwrite ? 3 : 1, 3, &storage);
        if (r != 0)
            return r;
        r = WriteReportStream(storage, mode);
        if (r == 0)
            r = storage->Flush();
        ReleaseStorage(storage);
        return r;
    }

    // Normal mode: check the target without touching it, write a temporary
    // file in the target's own folder, and rename it over the target, so that
    // a failed save leaves the target as it was.
    struct stat st;
    if (::stat(native.c_str(), &st) == 0) {
        // Comes before the other checks, so without overwrite any existing target, even a folder,
        // gives -113.
        if (!overwrite)
            return -113;
        if (S_ISDIR(st.st_mode))
            return -112;
        if (::access(native.c_str(), W_OK) != 0)
            return -115;
    }
    const std::string folder = ToNativePath(folderOf(target));
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return -114;
    if (::access(folder.c_str(), W_OK) != 0)
        return -115;
    // The folder check has overwritten st, so the target has to be queried again before its
    // permissions are read.
    const bool replacing = ::stat(native.c_str(), &st) == 0;
    // A replaced file passes on its own mode bits. A new one gets 0666 less the mask, so 022 gives
    // 0644.
    const mode_t permissions = replacing ? (st.st_mode & 07777) : (0666 & ~processUmask());
    // mkstemp needs the six X at the end and replaces them in place. The target's own folder keeps
    // both names on one file system, without which rename would fail.
    std::string temp = folder + "/KTXXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return -19004;
    // The finished file gets the target's permissions (a new one the usual).
    ::fchmod(fd, permissions);
    ::close(fd);
    const std::u16string temp16 = QString::fromLocal8Bit(temp.c_str()).toStdU16String();
    // The overwrite flag 3 is needed because mkstemp has already created the file.
    KTResult r = files.CreateStorage(temp16.c_str(), 3, 3, &storage);
    if (r == 0) {
        r = WriteReportStream(storage, mode);
        if (r == 0)
            r = storage->Flush();
        ReleaseStorage(storage);
    }
    // The storage is flushed and released by now, so rename puts a finished file in the target's
    // place in one step.
    if (r == 0 && ::rename(temp.c_str(), native.c_str()) != 0)
        r = -19005;
    // Any failure since mkstemp ends here: the temporary file is removed and fileName_ stays as it
    // was.
    if (r != 0) {
        ::unlink(temp.c_str());
        return r;
    }
    if (storeName) {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        fileName_ = target;
    }
    return 0;
}

} // namespace kt::engine
