// Characters beyond the BMP keep their text in the PDF of a print job: the
// page draws as the writer drew it, and the text taken from the file is the
// text printed. A file the drawing does not match is left as it was.
#include "spooler/Devices.h"
#include "spooler/PdfGlyphText.h"
#include "spooler/PrintJob.h"
#include "gdi/DeviceContext.h"
#include "gdi/GdiText.h"
#include "gdi/GlyphLog.h"
#include "../../support/no_spooler.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace ob::spooler;
using ob::gdi::DeviceContext;
using ob::gdi::GlyphAt;

namespace {

// Shared by the print job and the plain writer. Positions and font sizes below are in device
// pixels, so the two files have comparable pages only at the same resolution.
constexpr int kDpi = 300;

// One line of text on a page: the font's family and the text, placed one
// full-width cell after another.
struct Line {
    // UTF-32 keeps one element per character, so a character beyond the BMP takes one cell and one
    // glyph entry instead of two surrogate halves.
    const char* family;
    std::u32string text;
};

// Both the print job and the plain writer draw through here, so their pages carry the same glyphs
// at the same places. The text goes through TextOutGlyphs, not QPainter::drawText, because the
// glyph log has to know of each character drawn.
void DrawLines(QPainter* painter, const std::vector<Line>& lines)
{
    DeviceContext dc(painter, kDpi, kDpi);
    int y = 200;
    for (const Line& line : lines) {
        QFont font{QString::fromLatin1(line.family)};
        font.setPixelSize(60);
        dc.SelectFont(font);
        dc.SetTextColor(0);
        std::vector<GlyphAt> glyphs;
        int x = 200;
        for (const char32_t ch : line.text) {
            glyphs.push_back({QPoint(x, y), ch});
            // A 60 pixel font in cells of 62 leaves two pixels between full-width glyphs.
            x += 62;
        }
        EXPECT_TRUE(ob::gdi::TextOutGlyphs(dc, glyphs, 0, 0));
        y += 100;
    }
}

// The pages drawn by a print job to `file` (PDF printer).
void PrintLines(const QString& file, const std::vector<std::vector<Line>>& pages)
{
    PrintJob job(kPdfDeviceName, {QStringLiteral("文字"), 1, true, QString(), kDpi, file});
    const QPageLayout a5 = FullPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait);
    for (const auto& page : pages) {
        // Called for the first page too, with no begin() before it. A failed assertion here
        // returns from this helper only, so the calling test goes on.
        ASSERT_TRUE(job.startPage(a5));
        DrawLines(job.painter(), page);
    }
    // The file is complete only after finish(true), so callers may read it once this function
    // returns.
    ASSERT_EQ(job.finish(true), 0) << job.errorText().toStdString();
}

// The same pages straight on the writer, as it writes them; the glyph log
// kept for it is handed out.
DrawnFaces WriteLines(const QString& file, const std::vector<std::vector<Line>>& pages)
{
    QPdfWriter writer(file);
    writer.setResolution(kDpi);
    writer.setPageLayout(FullPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait));
    // The log is tied to the writer, so it is opened before the painter draws anything on it and
    // closed with the same pointer.
    ob::gdi::OpenGlyphLog(&writer);
    QPainter painter(&writer);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // The writer starts on its first page by itself. Calling newPage() there would leave a
        // blank page in front.
        if (i > 0)
            writer.newPage();
        DrawLines(&painter, pages[i]);
    }
    // Ending the painter completes the PDF. This has to happen before the caller reads the file or
    // matches it against the log.
    painter.end();
    return ob::gdi::CloseGlyphLog(&writer);
}

// The arguments are passed as a list without a shell, so paths need no quoting. Only standard
// output is returned, and a tool that is not installed fails the calling test here.
QByteArray Run(const char* tool, const QStringList& args)
{
    QProcess p;
    p.start(QString::fromLatin1(tool), args);
    EXPECT_TRUE(p.waitForFinished(60000)) << tool;
    EXPECT_EQ(p.exitCode(), 0) << tool << " (poppler-utils)";
    return p.readAllStandardOutput();
}

QString TextOf(const QString& file)
{
    QString text = QString::fromUtf8(Run("pdftotext", {file, QStringLiteral("-")}));
    // pdftotext chooses spaces and line breaks from the layout. Removing them leaves the
    // characters in reading order, which is all the tests compare.
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

// Every page rendered at 100 dpi, as one PPM stream.
QByteArray PagesOf(const QString& file) { return Run("pdftoppm", {QStringLiteral("-r"), QStringLiteral("100"), file}); }

// An unreadable file gives an empty array, so a comparison with real content still fails.
QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Put(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The structure check of qpdf, where it is installed.
void ExpectSoundStructure(const QString& file)
{
    // qpdf is optional: without it the check is skipped, whereas the poppler tools are required by
    // Run().
    if (QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty())
        return;
    QProcess p;
    p.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
}

// Characters beyond the BMP become surrogate pairs here, the form in which TextOf() returns them.
QString Str(const std::u32string& s) { return QString::fromUcs4(s.data(), qsizetype(s.size())); }

// 𠮷 only the mj face has (drawn by fallback), 𩸽 and 𡈽 the font itself.
const std::vector<std::vector<Line>> kPages = {
    {{"IPAPMincho", U"髙橋𠮷"}, {"IPAGothic", U"AB𩸽𠮷子"}},
    {{"IPAGothic", U"𡈽𩸽"}, {"IPAPMincho", U"𠮷田"}},
};

} // namespace

TEST(PdfText, APrintJobKeepsTheTextOfCharactersBeyondTheBmp)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("name.pdf"));
    PrintLines(file, {{{"IPAPMincho", U"髙橋𠮷"}}});
    EXPECT_EQ(TextOf(file), QStringLiteral("髙橋𠮷"));
    ExpectSoundStructure(file);
}

TEST(PdfText, ThePagesDrawAsTheWriterDrewThemAndEveryLineReadsAsPrinted)
{
    QTemporaryDir dir;
    const QString written = dir.filePath(QStringLiteral("written.pdf"));
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    // The plain writer gives the baseline: its file lacks the text in question, and the faces it
    // returns are what AddTextBeyondBmp needs to fill it in.
    const DrawnFaces faces = WriteLines(written, kPages);
    const QString before = TextOf(written);
    // 0xD842 is the high surrogate of 𠮷 (U+20BB7): 0x10BB7 shifted right by ten bits is 0x42,
    // added to 0xD800. Finding it would mean the baseline already has the missing text, and the
    // rest would prove nothing.
    ASSERT_FALSE(before.contains(QChar(0xD842))) << "the writer has learnt to map these: the fix is not needed";
    EXPECT_EQ(before, QStringLiteral("髙橋AB子田")) << "the characters the writer alone leaves out";

    // The update works in place, so it is given a copy. The untouched file is still needed to
    // compare pages and bytes.
    QFile::copy(written, printed);
    ASSERT_TRUE(AddTextBeyondBmp(printed, faces));
    QString expected;
    for (const auto& page : kPages)
        for (const Line& line : page)
            expected += Str(line.text);
    EXPECT_EQ(TextOf(printed), expected);
    EXPECT_EQ(PagesOf(printed), PagesOf(written)) << "every page draws exactly as before";
    // PDF allows changes to be appended as an incremental update. Requiring the old bytes as a
    // prefix shows that nothing the writer produced was rewritten.
    EXPECT_TRUE(Bytes(printed).startsWith(Bytes(written))) << "the writer's bytes stay, the update follows them";
    ExpectSoundStructure(printed);

    // The same through a print job.
    const QString job = dir.filePath(QStringLiteral("job.pdf"));
    PrintLines(job, kPages);
    EXPECT_EQ(TextOf(job), expected);
}

TEST(PdfText, AFileTheDrawingDoesNotMatchIsLeftAsItWas)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f.pdf"));
    const DrawnFaces faces = WriteLines(file, kPages);
    // The cases below drop the last face and swap the first two, which needs enough faces for each
    // list to differ from the real one.
    ASSERT_GE(faces.size(), 3u);
    const QByteArray original = Bytes(file);

    // The faces are what the caller claims was drawn, one list of characters per face. changes
    // tells whether the file may be altered on the strength of that claim.
    struct Case {
        const char* what;
        DrawnFaces faces;
        bool changes;
    };
    DrawnFaces oneFaceLess = faces;
    oneFaceLess.pop_back();
    DrawnFaces oneGlyphMore = faces;
    oneGlyphMore.front().push_back(U'𠮷');
    DrawnFaces bmpUnmapped = faces;   // the last character beyond the BMP taken for one inside
    // The loop goes by reference, so this points into bmpUnmapped itself and writing through it
    // leaves the original faces alone. It ends on the last match.
    char32_t* beyond = nullptr;
    for (auto& chars : bmpUnmapped)
        for (char32_t& c : chars)
            if (c > 0xFFFF)
                beyond = &c;
    // Must stop the test here, since the next line writes through the pointer.
    ASSERT_NE(beyond, nullptr);
    *beyond = U'〓';
    DrawnFaces swapped = faces;
    std::swap(swapped[0], swapped[1]);
    const Case cases[] = {
        {"the faces drawn, as they were", faces, true},
        {"a face the file has no font for", oneFaceLess, false},
        {"a glyph the font does not have", oneGlyphMore, false},
        {"a character inside the BMP the map lacks", bmpUnmapped, false},
        {"the faces in another order", swapped, false},
        {"nothing beyond the BMP drawn", {{U'髙', U'橋'}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the writer's file again, because the first one succeeds and alters
        // it.
        Put(file, original);
        EXPECT_EQ(AddTextBeyondBmp(file, c.faces), c.changes);
        if (!c.changes) {
            EXPECT_EQ(Bytes(file), original);
        }
    }
}

TEST(PdfText, TextDrawnPastTheLogLeavesTheFileAsTheWriterWroteIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f.pdf"));
    QPdfWriter writer(file);
    writer.setResolution(kDpi);
    ob::gdi::OpenGlyphLog(&writer);
    QPainter painter(&writer);
    DrawLines(&painter, {{"IPAPMincho", U"髙橋𠮷"}});
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(60);
    painter.setFont(font);
    // The PDF now holds a glyph that the log never saw. The log and the file no longer agree, so
    // the update must refuse the whole file, including the line that was logged properly.
    painter.drawText(QPointF(200, 600), QStringLiteral("𩸽"));   // not through the drawing layer
    painter.end();
    const DrawnFaces faces = ob::gdi::CloseGlyphLog(&writer);
    const QByteArray original = Bytes(file);
    EXPECT_FALSE(AddTextBeyondBmp(file, faces));
    EXPECT_EQ(Bytes(file), original);
}

TEST(PdfText, ADamagedFileIsNeverMisreadNorMadeWorse)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f.pdf"));
    const DrawnFaces faces = WriteLines(file, {{{"IPAPMincho", U"髙橋𠮷"}}});
    const QByteArray original = Bytes(file);
    // The fixed seed makes the damage the same on each run, so a failing file can be produced
    // again.
    std::mt19937 random(20241217);
    // Accepting a damaged file is allowed, since a changed byte may lie where it does not matter.
    // Only a refusal is checked further, and it must leave the bytes alone. Beyond that, each call
    // simply has to return.
    const auto check = [&](const QByteArray& damaged) {
        Put(file, damaged);
        if (!AddTextBeyondBmp(file, faces)) {
            EXPECT_EQ(Bytes(file), damaged);
        }
    };
    // Cutting at every seventh byte ends the file inside many different structures, starting with
    // nothing at all.
    for (qsizetype cut = 0; cut < original.size(); cut += 7)
        check(original.left(cut));
    for (int i = 0; i < 1000; ++i) {
        QByteArray damaged = original;
        // Three random positions are overwritten and the length stays the same. Positions may
        // coincide and a new byte may equal the old one, so some copies are damaged less.
        for (int k = 0; k < 3; ++k)
            damaged[qsizetype(random() % std::uint32_t(damaged.size()))] = char(random() % 256);
        check(damaged);
    }
    check(QByteArray());
    // The offset has twenty digits and exceeds 64 bits, so reading it must not wrap round to a
    // plausible position.
    check(QByteArray("%PDF-1.4\nstartxref\n99999999999999999999\n%%EOF\n"));
    // The offset 9 is right, as the header line is nine bytes long, so the table is really
    // reached. It then claims 99999999 entries and holds none, which must not lead to reading past
    // the end.
    check(QByteArray("%PDF-1.4\nxref\n0 99999999 \ntrailer\n<< /Root 1 0 R /Size 1 >>\nstartxref\n9\n%%EOF\n"));
}
