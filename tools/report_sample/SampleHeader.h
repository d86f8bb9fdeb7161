// The texts of the sample's block a "--header" file replaces: a UTF-8 file
// of "key=value" lines, the company profile ("company", "postcode",
// "address", "tel", "fax", "bank1" … "bank3", "invoice_no"; ";" as the user
// types it for a line break), the estimate's customer ("customer_company",
// "customer_name", and on the invoices "customer_postcode",
// "customer_address"), whether the amount includes the tax ("tax", 1 or 0;
// 1 unless given), the header's texts ("construction", "site", "outline",
// "payment") and a logo ("logo", a BMP, JPEG or TIFF picture, its path
// relative to the file).
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace Report_Sample {

// The keys a header file may set.
const QStringList& Header_Keys();

// The values of a header file by key ("logo" as an absolute path); nothing,
// and `error` naming the line, for an unknown key, a line without "=", or a
// logo that is no BMP, JPEG or TIFF picture. `folder`: the file's own folder.
std::optional<QMap<QString, QString>> Header_From_File(const QByteArray& bytes, const QString& folder, QString* error);

} // namespace Report_Sample
