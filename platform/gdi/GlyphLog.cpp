/*
 * Records which character each glyph drawn on a paint device stands for. Opening puts an empty log
 * in one process-wide map; LogGlyphs finds the device's log there, picks the face of the raw font
 * and appends a character for each glyph new to that face; closing moves the lists out and erases
 * the log. One mutex guards the map and the logs in it.
 */
#include "GlyphLog.h"

#include <QRawFont>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <unordered_set>
#include <utility>

namespace ob::gdi {

namespace {

// One device's log. Raw fonts made from the same face at other sizes, or
// by the font system's fallback, are told apart from other faces by the
// face's own header and name tables, which are those of its font file.
struct Log {
    struct Face {
        QByteArray identity;
        std::unordered_set<quint32> seen;
        FaceCharacters chars;
    };
    std::vector<Face> faces;
    std::vector<std::pair<QRawFont, std::size_t>> known;   // raw fonts met so far and their face

    // A raw font equal to one met before needs no table read; another size of a logged face joins
    // known with that face's index.
    Face& faceOf(const QRawFont& font)
    {
        for (const auto& [raw, index] : known)
            if (raw == font)
                return faces[index];
        QByteArray identity = font.fontTable("head") + font.fontTable("name");
        if (identity.isEmpty())
            identity = (font.familyName() + QLatin1Char('\n') + font.styleName()).toUtf8();
        std::size_t index = 0;
        while (index < faces.size() && faces[index].identity != identity)
            ++index;
        if (index == faces.size())
            faces.push_back({identity, {}, {}});
        known.emplace_back(font, index);
        return faces[index];
    }
};

struct Logs {
    std::mutex lock;
    std::map<const QPaintDevice*, Log> open;
    std::atomic<int> count{0};
};

Logs& logs()
{
    // Never deleted, so the lock and the map outlast statics destroyed at exit.
    static Logs* all = new Logs;
    return *all;
}

} // namespace

void OpenGlyphLog(const QPaintDevice* device)
{
    Logs& l = logs();
    const std::lock_guard guard(l.lock);
    l.open[device] = Log{};
    l.count = int(l.open.size());
}

std::vector<FaceCharacters> CloseGlyphLog(const QPaintDevice* device)
{
    Logs& l = logs();
    const std::lock_guard guard(l.lock);
    std::vector<FaceCharacters> faces;
    const auto it = l.open.find(device);
    if (it == l.open.end())
        return faces;
    for (Log::Face& face : it->second.faces)
        faces.push_back(std::move(face.chars));
    l.open.erase(it);
    l.count = int(l.open.size());
    return faces;
}

// Relaxed order is enough: the count only saves work, and LogGlyphs looks the device up again
// under the lock.
bool AnyGlyphLogOpen() { return logs().count.load(std::memory_order_relaxed) > 0; }

void LogGlyphs(const QPaintDevice* device, const QRawFont& font, const QList<quint32>& glyphs,
               const std::vector<char32_t>& chars)
{
    if (!AnyGlyphLogOpen())
        return;
    Logs& l = logs();
    const std::lock_guard guard(l.lock);
    const auto it = l.open.find(device);
    if (it == l.open.end())
        return;
    Log::Face& face = it->second.faceOf(font);
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const quint32 glyph = glyphs[i];
        if (glyph == 0 || !face.seen.insert(glyph).second)
            continue;
        // Glyphs past the end of chars take its last character, so three glyphs for one character
        // all log that one.
        const std::size_t at = std::min(std::size_t(i), chars.size() - 1);
        face.chars.push_back(chars.empty() ? char32_t(0) : chars[at]);
    }
}

} // namespace ob::gdi
