/*
 * Reads "key=value" text line by line, checks each key against a fixed list and tests the values
 * of the logo and the tax. The first bad line ends the reading, so the caller gets either the
 * whole map or nothing.
 */
#include "SampleHeader.h"

#include <QDir>
#include <QImageReader>

namespace Report_Sample {

const QStringList& Header_Keys()
{
    static const QStringList keys{"company",          "postcode",      "address",      "tel",  "fax",
                                  "bank1",            "bank2",         "bank3",        "invoice_no",
                                  "customer_company", "customer_name", "construction", "site", "outline",
                                  "payment",          "logo",          "customer_postcode", "customer_address",
                                  "tax"};
    return keys;
}

std::optional<QMap<QString, QString>> Header_From_File(const QByteArray& bytes, const QString& folder, QString* error)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QMap<QString, QString> values;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Values are not trimmed, so a carriage return left here would become part of them and
        // "tax=1" would be refused.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const auto fail = [&](const QString& what) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(i + 1).arg(what);
            return std::nullopt;
        };
        // The first "=" divides the line, so "outline=a=b" gives the value "a=b".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            return fail(QStringLiteral("\"%1\" is no \"key=value\"").arg(line));
        const QString key = line.left(equals).trimmed();
        QString value = line.mid(equals + 1);
        if (!Header_Keys().contains(key))
            return fail(QStringLiteral("no key \"%1\" (the keys: %2)").arg(key, Header_Keys().join(QStringLiteral(", "))));
        if (key == QLatin1String("logo")) {
            value = QDir(folder).absoluteFilePath(value);
            // The pictures the image object reads.
            QImageReader reader(value);
            const QByteArray format = reader.format();
            // A file that is missing or cannot be read as a picture has an empty size and is
            // refused here too.
            if (reader.size().isEmpty() || (format != "bmp" && format != "jpeg" && format != "tiff"))
                return fail(QStringLiteral("logo \"%1\" is no BMP, JPEG or TIFF picture").arg(value));
        }
        if (key == QLatin1String("tax") && value != QLatin1String("0") && value != QLatin1String("1"))
            return fail(QStringLiteral("tax is 1 (included) or 0 (not included), not \"%1\"").arg(value));
        // A repeated key keeps its last value. An empty value is stored as well and later blanks
        // the sample's text.
        values[key] = value;
    }
    return values;
}

} // namespace Report_Sample
