// Calculation rules: rounding at a digit code, unit price from cost and
// profit rate, discount, line amounts and profits, profit rate, consumption
// tax and timber volume. Inputs are arguments, results out-parameters. The
// routines read the settings of Declare1 (MOption_Data, Rieki_Kijun,
// Tax_Rate, Tax_Marume, Tax_Keta) at every call and write nothing shared.
//
// Every figure is worked out on exact decimals (a double enters as its
// 15-significant-digit text), so 45 x 0.7 is 31.5 and not 31.4999...
// Arithmetic faults (division by zero, Money overflow) raise
// ob::rt::RuntimeError with the numbers 11 and 6.
#pragma once

#include "runtime/decimal.h"
#include "runtime/money.h"

#include <QString>

namespace Keisan {

using ob::rt::Money;

// Digit code n: n > 0 zeroes the n lowest integer digits; 0 leaves the value;
// -1 gives whole units; -n (n >= 2) keeps n - 1 decimals.
void Kirisute_RTN(double value, int keta, double& result);     // truncate, toward zero
void Shishagonyu_RTN(double value, int keta, double& result);  // half up, halves away from zero
void Kiriage_RTN(double value, int keta, double& result);      // up, away from zero by magnitude

// The same rules on exact decimals, for callers that already hold one.
// mode: "0" half up, "1" truncate, "2" up (the option values) or the
// keywords "shishagonyu", "kirisute", "kiriage"; any other mode gives 0.
ob::rt::Decimal Marume(const ob::rt::Decimal& value, int keta, const QString& mode);

void Nebiki_Keisan(Money price, double rate, Money& result);
void Tanka_Keisan(Money cost, double rate, Money& price);
void Genka_Kingaku_Keisan(Money unitPrice, double quantity, Money& amount);
void Kingaku_Keisan(Money unitPrice, double quantity, Money& amount);
void Shiire_Kingaku_Keisan(Money unitPrice, double quantity, Money& amount);
void Rieki_Keisan(Money selling, Money cost, Money& profit);
void Saishuu_Rieki_Keisan(Money selling, Money purchaseCost, Money& profit);
void Riekiritu_Keisan1(Money selling, Money cost, double& rate);
void Riekiritu_Keisan2(Money selling, Money cost, double& rate);
void Zei_Keisan(Money amount, double& tax, Money& withTax);
void Get_Zaiseki(double length, double thickness, double width, double& volume, int maruta);

} // namespace Keisan
