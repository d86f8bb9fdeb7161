/*
 * Reads the keyword list, puts it in Japanese reading order and writes it as an HTML sitemap. The
 * order rests on Key, which turns a reading into a string that plain character comparison sorts
 * rightly; Reading_Before compares two such keys, a coarse and a fine one, before the keyword
 * itself. Reading, sorting and writing are separate steps, and Sitemap does not sort, so the
 * caller must pass the list through Sorted first.
 */
#include "HelpIndex.h"

#include <QStringList>
#include <algorithm>
#include <tuple>
#include <utility>

namespace Help_Index {

namespace {

// The rows of the kana table by vowel: あ段, い段, う段, え段, お段.
const QString Vowel_Rows[5] = {
    QStringLiteral("あかさたなはまやらわ"), QStringLiteral("いきしちにひみりゐ"), QStringLiteral("うくすつぬふむゆる"),
    QStringLiteral("えけせてねへめれゑ"), QStringLiteral("おこそとのほもよろを"),
};
// Runs parallel to Vowel_Rows: the row at index v has the vowel at index v.
const QString Vowels = QStringLiteral("あいうえお");

// The two strings pair up by position and must stay equally long: ゃ at index 6 gives や.
QChar Large(QChar c)
{
    static const QString small = QStringLiteral("ぁぃぅぇぉっゃゅょゎゕゖ");
    static const QString large = QStringLiteral("あいうえおつやゆよわかけ");
    const qsizetype at = small.indexOf(c);
    return at >= 0 ? large[at] : c;
}

// The rows hold only large, unvoiced kana, so the caller passes a base character. Anything else,
// such as ん or a letter, gives a null QChar.
QChar Vowel_Of(QChar c)
{
    for (int v = 0; v < 5; ++v)
        if (Vowel_Rows[v].contains(c))
            return Vowels[v];
    return {};
}

// A number as it is compared: its digits right-aligned in a fixed width,
// so that F1 comes before F5 and F5 before F11.
QString Number_Key(QStringView digits)
{
    // "5" becomes "0000000005" and "11" becomes "0000000011", so comparing text compares values;
    // "007" equals "7". Numbers of ten digits or more are not padded.
    constexpr int Width = 10;
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.mid(1);
    return digits.size() >= Width ? digits.toString() : QString(Width - digits.size(), u'0') + digits.toString();
}

// The reading as it is compared: hiragana, letters in lower case, numbers
// by their value, marks and spaces left out, a long-vowel mark written as
// its vowel. `plain`: voiced marks left out and small kana as large ones as
// well.
QString Key(const QString& reading, bool plain)
{
    QString out;
    QChar lastBase;
    // The decomposition splits が into か and a combining voiced mark and turns full-width digits
    // into ASCII ones; the tests below rely on both.
    const QString decomposed = reading.normalized(QString::NormalizationForm_KD).toLower();
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        QChar c = decomposed[i];
        if (c >= u'0' && c <= u'9') {
            qsizetype end = i;
            while (end < decomposed.size() && decomposed[end] >= u'0' && decomposed[end] <= u'9')
                ++end;
            out += Number_Key(QStringView(decomposed).mid(i, end - i));
            lastBase = decomposed[end - 1];
            i = end - 1;
            continue;
        }
        const char16_t u = c.unicode();
        // The two kana blocks lie 0x60 apart: カ U+30AB becomes か U+304B.
        if (u >= 0x30A1 && u <= 0x30F6)
            c = QChar(char16_t(u - 0x60));   // katakana as hiragana
        if (c == u'ー') {
            // カー becomes かあ. A mark with no kana before it, or after a sound without a vowel row,
            // is dropped.
            if (!lastBase.isNull() && !Vowel_Of(lastBase).isNull())
                out += Vowel_Of(lastBase);
            continue;
        }
        if (c == QChar(0x3099) || c == QChar(0x309A)) {   // voiced, half-voiced
            if (!plain)
                out += c;
            continue;
        }
        if (c.isSpace() || c == u'・' || c.isPunct())
            continue;
        // The large form is remembered even for the fine key, because the vowel rows lack small
        // kana: ファー needs the あ of its ァ.
        lastBase = Large(c);
        out += plain ? lastBase : c;
    }
    return out;
}

} // namespace

std::vector<Keyword> Read_Source(const QString& text, QString* error)
{
    std::vector<Keyword> out;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        // The first bad line discards all that was read. The error is written only on failure, so
        // a caller must pass an empty string to tell failure from an empty source; null is
        // accepted.
        auto fail = [&](const char* what) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(i + 1).arg(QString::fromUtf8(what));
            return std::vector<Keyword>{};
        };
        if (fields.size() != 3)
            return fail("not reading TAB keyword TAB page");
        Keyword k{fields[0].trimmed(), fields[1].trimmed(), fields[2].trimmed()};
        if (k.reading.isEmpty() || k.name.isEmpty() || k.local.isEmpty())
            return fail("an empty field");
        for (QChar c : k.reading)
            if (c.script() == QChar::Script_Han)
                return fail("a reading written in kanji");
        out.push_back(std::move(k));
    }
    return out;
}

bool Reading_Before(const Keyword& a, const Keyword& b)
{
    // かき and がき share the coarse key かき; in the fine key the voiced mark U+3099 sorts after き, so
    // かき comes first.
    const auto key = [](const Keyword& k) { return std::make_tuple(Key(k.reading, true), Key(k.reading, false), k.name); };
    return key(a) < key(b);
}

std::vector<Keyword> Sorted(std::vector<Keyword> keywords)
{
    std::stable_sort(keywords.begin(), keywords.end(), Reading_Before);
    return keywords;
}

QString Sitemap(const std::vector<Keyword>& keywords)
{
    // The values stand inside quoted attributes, so quotes must be escaped as well as < and &.
    const auto escaped = [](QString t) { return t.toHtmlEscaped(); };
    QString out = QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\n"
                                 "<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></HEAD><BODY>\n"
                                 "<UL>\n");
    // The three-argument arg() fills all places in one pass, so a "%2" inside a keyword is not
    // taken for a place.
    for (const Keyword& k : keywords)
        out += QStringLiteral("<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"%1\"><param name=\"Local\" value=\"%2\">"
                              "<param name=\"Reading\" value=\"%3\"></OBJECT>\n")
                   .arg(escaped(k.name), escaped(k.local), escaped(k.reading));
    out += QStringLiteral("</UL>\n</BODY></HTML>\n");
    return out;
}

} // namespace Help_Index
