// The block of a cover and of a header page: the addressee with its
// honorifics, the amount with or without tax, the construction name, site,
// outline, period, payment terms and validity date, and the own company.
// The cover writes it into "K_1" … "K_8", the header page into "Ko_1" …
// "Ko_8"; both write "Zei_4", "Zei_5" and the company fields. The two print
// their dates in two forms of their own.
#pragma once

#include "ReportGather.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace Reports {

enum class Date_Form {
    Cover,         // the completion part and the validity with full-width blanks
    Header_Page,   // half-width blanks, full-width only where a part is empty
};

struct Block_Form {
    QString prefix;   // "K_" or "Ko_"
    Date_Form dates = Date_Form::Cover;
    // The invoices: the customer's address and postcode in place of the
    // payment terms and the validity, the period from the work's own dates,
    // the tax-rate line, the bank lines and the registration number.
    bool invoice = false;
};

// The options of the print command the block reads.
struct Block_Options {
    int32_t Kaisha_Keishou = 0;    // 1 " 御中" after the company name
    int32_t Kokyaku_Keishou = 0;   // 1 " 御中", 2 " 殿", 3 " 様" after the customer name
    int32_t Zei_flg = 0;           // 1 the amount with tax, and the amount and the tax apart
};

// Every ";" and "；" made a line break (CR LF).
QString Line_Breaks(const QString& text);
// The era name of a year as typed: "平成" for 21 to 31, else the current era.
QString Era_Of(const QString& yearText, const QString& gengou);
// The construction period: the planned start (when its year is given and
// shown), "　～　", then the completion date with the era of its own year.
QString Period_Text(const Screen_Texts& s, Date_Form form);
// The validity date of the estimate.
QString Validity_Text(const Screen_Texts& s, Date_Form form);

// The fields of the block: prefix 1 to 8, "Zei_4", "Zei_5", "U_1" … "U_5",
// "YUBIN", "TEL", "FAX"; an invoice's own fields after them.
QStringList Block_Names(const Block_Form& form);
// Writes the block into the buffer; a field whose source is empty is left
// as it is (the clear before the page empties it).
void Write_Block(Page_Buffer& buffer, const Block_Form& form, const Screen_Texts& s, const Block_Options& options);

// The invoice's period: the work's start and completion dates
// (Text5(9) to (14)), each its planned date where its year is empty; in the
// list-price mode (start hidden) the delivery date alone.
QString Invoice_Period_Text(const Screen_Texts& s);
// Whether an invoice prints its tax, the tax-rate line and the amount per
// rate: with tax, and whenever it prints a registration number.
bool Invoice_States_Tax(int32_t zeiFlg, const QString& invoiceNo);
// The caption of the tax of an invoice printed without it, the tax to be
// added.
inline const QString kSeparate_Tax_Caption = QStringLiteral("消費税額（別途）");
// The tax-rate line of an invoice: " 10%対象額" for 0.1.
QString Rate_Text(double taxRate);
// The fields an invoice adds to the block: "Zei_6", "Zei_7", "Furi1" …
// "Furi3", "Furi5".
QStringList Invoice_Names();

// The cover's own header: the estimate number without its blanks and the
// estimate date as typed, "H_1" … "H_4".
void Write_Cover_Header(Page_Buffer& buffer, const Screen_Texts& s);

} // namespace Reports
