/*
 * Turns the HTML-like text of a sitemap into a tree of entries. ReadSitemap decodes the bytes and
 * walks the tags in one pass: object tags open and close a pending entry, param tags fill it, and
 * list tags move the place where finished entries are stored. Attribute and Entities supply the
 * parameter values.
 */
#include "help/Sitemap.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace ob::help {

namespace {

// The value may stand in double quotes, single quotes or none, captured as group 2, 3 or 4. `name`
// goes into the pattern unescaped, so it must be a plain word.
QString Attribute(const QString& tag, const QString& name)
{
    const QRegularExpression re(QStringLiteral("\\b%1\\s*=\\s*(\"([^\"]*)\"|'([^']*)'|([^\\s>]+))").arg(name),
                                QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(tag);
    if (!m.hasMatch())
        return {};
    // The start position tells a group that matched empty text, as in value="", from one that took
    // no part.
    for (int i = 2; i <= 4; ++i)
        if (m.capturedStart(i) >= 0)
            return m.captured(i);
    return {};
}

QString Entities(QString s)
{
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&#39;"), QLatin1String("'"));
    // Comes last, so that "&amp;lt;" ends as the text "&lt;" and is not decoded twice to "<".
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

} // namespace

std::vector<SitemapEntry> ReadSitemap(const QByteArray& bytes)
{
    QStringDecoder dec = QStringDecoder::decoderForHtml(bytes);
    if (!dec.isValid())
        dec = QStringDecoder(QStringDecoder::Utf8);
    const QString text = dec.decode(bytes);

    std::vector<SitemapEntry> top;
    // The lists open at this point, outermost first; each collects its entries.
    std::vector<std::vector<SitemapEntry>*> open;
    std::vector<SitemapEntry>* current = &top;
    bool inObject = false;
    SitemapEntry pending;
    static const QRegularExpression tagRe(QStringLiteral("<\\s*(/?)\\s*([A-Za-z]+)([^>]*)>"));
    for (auto it = tagRe.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        const QString attrs = m.captured(3);
        if (name == u"ul") {
            if (!closing) {
                // A nested list belongs to the entry before it.
                open.push_back(current);
                // The first list has no entry before it, so its entries go to the same place. For
                // a list holding A, a nested list with B, then C, B becomes a child of A and the
                // closing tag puts C beside A.
                if (!current->empty())
                    current = &current->back().children;
            } else if (!open.empty()) {
                current = open.back();
                open.pop_back();
            }
        } else if (name == u"object") {
            if (!closing && Attribute(attrs, QStringLiteral("type")).compare(u"text/sitemap", Qt::CaseInsensitive) == 0) {
                inObject = true;
                pending = {};
            } else if (closing && inObject) {
                inObject = false;
                // An entry with only a page is named after it; one with neither name nor page is
                // dropped.
                if (!pending.name.isEmpty() || !pending.local.isEmpty()) {
                    if (pending.name.isEmpty())
                        pending.name = pending.local;
                    current->push_back(std::move(pending));
                }
                pending = {};
            }
        } else if (name == u"param" && inObject) {
            const QString key = Attribute(attrs, QStringLiteral("name")).toLower();
            const QString value = Entities(Attribute(attrs, QStringLiteral("value")));
            // The first non-empty value of each key wins; later ones in the same object are
            // ignored.
            if (key == u"name" && pending.name.isEmpty())
                pending.name = value;
            else if (key == u"local" && pending.local.isEmpty())
                pending.local = value;
            else if (key == u"reading" && pending.reading.isEmpty())
                pending.reading = value;
        }
    }
    return top;
}

} // namespace ob::help
