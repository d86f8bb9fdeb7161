#include "CSVReader.h"

#include "codepage/codepage.h"
#include "runtime/errors.h"
#include "runtime/seqfile.h"
#include "runtime/text.h"

#include <QFile>
#include <QFileInfo>

namespace CSV_Reader {

QStringList Parse_Lines(const QByteArray& bytes)
{
    static const QByteArray Bom("\xEF\xBB\xBF", 3);
    const QString text = bytes.startsWith(Bom) ? QString::fromUtf8(bytes.mid(Bom.size()))
                                               : ob::codepage::decode(bytes);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

Lines Read_Lines(const QString& path)
{
    Lines result;
    const QString resolved = ob::rt::resolvePath(path);
    QFile f(resolved);
    if (!QFileInfo::exists(resolved)) {
        result.ok = false;
        result.error_number = ob::rt::ErrFileNotFound;
        result.error_text = QStringLiteral("ファイルが見つかりません。");
        return result;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        result.ok = false;
        result.error_number = ob::rt::ErrPathFileAccess;
        result.error_text = QStringLiteral("ファイルを読み込めません。") + f.errorString();
        return result;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        result.ok = false;
        result.error_number = ob::rt::ErrPathFileAccess;
        result.error_text = QStringLiteral("ファイルを読み込めません。") + f.errorString();
        return result;
    }
    result.lines = Parse_Lines(bytes);
    return result;
}

int Field_Count(const QString& firstLine) { return int(firstLine.count(u',')) + 1; }

std::vector<Entry> Split_Line(const QString& line, int n, Blanks blanks)
{
    std::vector<Entry> entries(std::max(n, 0));
    QString w;
    bool inQuotes = false;
    int k = 1;
    const auto store = [&] {
        if (k > n)
            return;   // a field the first line has no place for
        Entry& e = entries[k - 1];
        if (blanks == Blanks::Trimmed)
            e.text = w.isEmpty() ? QString::fromUtf16(Empty_Field_Text) : ob::rt::Trim(w);
        else
            e.text = w;
        e.number = QString::number(k);
    };
    const qsizetype L = line.size();
    for (qsizetype i = 0; i < L; ++i) {
        const QChar c = line[i];
        const bool last = i == L - 1;
        if (c == u',') {
            if (inQuotes) {
                w += c;
            } else {
                store();
                ++k;
                w.clear();
            }
        } else if (c == u'"') {
            if (inQuotes && !last && line[i + 1] == u'"') {
                // A doubled quote inside a quoted field: one quote of the text.
                w += c;
                ++i;
                if (i == L - 1)
                    store();
                continue;
            }
            inQuotes = !inQuotes;
            if (last) {
                store();
                w.clear();
            } else if (line[i + 1] != u',' && !w.isEmpty()) {
                w += c;
            }
        } else {
            w += c;
            if (last)
                store();
        }
    }
    return entries;
}

QString Quoted(const QString& text)
{
    QString q = text;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString Bare_Number(double value) { return ob::rt::NumText(value); }

} // namespace CSV_Reader
