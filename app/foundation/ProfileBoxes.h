// The lengths the profile window's boxes take, each what its block holds
// whole on every document that prints it, and the reading of the invoice
// registration number.
#pragma once

#include <QString>

#include <optional>

namespace Profile_Boxes {

// Text1(0) … Text1(8): company name (two lines), postcode (two parts),
// address (two lines), telephone, fax, remarks.
inline constexpr int kCompany_Line = 30;
inline constexpr int kPostcode_First = 8;
inline constexpr int kPostcode_Second = 8;
inline constexpr int kAddress_Line = 40;
inline constexpr int kPhone = 20;
inline constexpr int kRemarks = 100;
inline constexpr int kProfile_Lengths[9] = {kCompany_Line, kCompany_Line, kPostcode_First, kPostcode_Second,
                                            kAddress_Line, kAddress_Line, kPhone,          kPhone,
                                            kRemarks};
// Text4 … Text6, the bank lines of the invoices.
inline constexpr int kBank_Line = 40;
// Text7: "T" and 13 digits; the box takes a blank or two more, which the
// reading drops.
inline constexpr int kRegistration_Number = 16;

// The registration number as typed: empty, or "T" and 13 digits, a
// full-width digit or letter and a lower-case "t" taken as the half-width
// capital, blanks at either end dropped. Nothing for any other text.
std::optional<QString> Registration_Number(const QString& typed);

} // namespace Profile_Boxes
