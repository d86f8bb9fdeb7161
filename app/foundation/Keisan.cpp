/*
 * Holds the money arithmetic of the estimate: rounding, discounts, selling prices, profit rates,
 * amounts, tax and timber volume. Inputs are turned into Decimal, calculated there and converted
 * back only at the end, so binary fractions do not disturb the rounding. Unit prices follow the
 * rounding option in Declare1 and tax follows its own settings there, while amounts are only
 * converted to Money.
 */
#include "Keisan.h"

#include "Declare1.h"

namespace Keisan {

using ob::rt::Decimal;
using R = Decimal::Rounding;

namespace {

Decimal dec(double v) { return Decimal::fromDouble(v); }
Decimal dec(Money m) { return Decimal::fromMoney(m); }
Decimal dec(int v) { return Decimal::fromInt(v); }

const Decimal Hundred = Decimal::fromInt(100);

// Decimals kept by a digit code (negative: integer digits zeroed).
int keptDecimals(int keta)
{
    // Code 1 gives -1, so 1234 truncates to 1230; code -1 gives 0, whole units; code -2 gives 1,
    // one decimal. Code 0 means no rounding and is handled by the callers before they get here.
    return keta > 0 ? -keta : -keta - 1;
}

bool modeOf(const QString& mode, R& r)
{
    // Both the digit and the word form of a setting are accepted. On any other text r stays
    // unassigned, so callers must test the answer before using it.
    if (mode == QLatin1String("0") || mode == QLatin1String("shishagonyu"))
        r = R::HalfUp;
    else if (mode == QLatin1String("1") || mode == QLatin1String("kirisute"))
        r = R::Truncate;
    else if (mode == QLatin1String("2") || mode == QLatin1String("kiriage"))
        r = R::Up;
    else
        return false;
    return true;
}

void roundDouble(double value, int keta, R mode, double& result)
{
    if (keta == 0) {
        result = value;
        return;
    }
    result = 0;
    if (value == 0)
        return;
    result = dec(value).roundTo(keptDecimals(keta), mode).toDouble();
}

// The unit-price rounding of the detail-entry options (index 3), at whole units.
// An option outside "0", "1", "2" (a hand-edited settings file) rounds nothing.
Money unitPriceRounding(const Decimal& price)
{
    R r;
    if (!modeOf(Declare1::MOption_Data[3], r))
        return price.toMoney();
    return price.roundTo(keptDecimals(-1), r).toMoney();
}

void profitRate(Money selling, Money cost, double& rate)
{
    // The sign cases are settled first, so the divisions below only see two nonzero values of the
    // same sign.
    rate = 0;
    const Decimal s = dec(selling), c = dec(cost);
    const int ss = s.sign(), cs = c.sign();
    Decimal r;
    if (ss > 0 && cs <= 0) {
        rate = 100;
        return;
    }
    if (ss <= 0 && cs > 0) {
        rate = -100;
        return;
    }
    if (ss == 0 && cs < 0) {
        rate = 100;
        return;
    }
    if (ss < 0 && cs == 0) {
        rate = -100;
        return;
    }
    if (ss == 0 && cs == 0)
        return;
    // The divisor is whichever value lies further from zero. Selling 1000 against cost 800 gives
    // 20, and selling 800 against cost 1000 gives -20; with both negative, -800 against -1000
    // gives 20.
    if (ss < 0) {                      // both negative
        if (s < c)
            r = -((s - c) * Hundred / s);
        else
            r = (c - s) * Hundred / c;
    } else {                           // both positive
        if (s >= c)
            r = (s - c) * Hundred / s;
        else
            r = -((c - s) * Hundred / c);
    }
    // Limited before rounding, so 99.7 becomes 99 and not 100: plus or minus 100 comes only from
    // the sign cases above.
    const Decimal top = Decimal::fromInt(99), bottom = Decimal::fromInt(-99);
    if (r > top)
        r = top;
    if (r < bottom)
        r = bottom;
    rate = r.roundTo(0, R::HalfUp).toDouble();
}

Money product(Money unitPrice, double quantity)
{
    return (dec(unitPrice) * dec(quantity)).toMoney();
}

} // namespace

Decimal Marume(const Decimal& value, int keta, const QString& mode)
{
    R r;
    // An unknown mode yields a default Decimal, not the unrounded value, unlike unitPriceRounding.
    // It is tested before the digit code, so this holds for code 0 too.
    if (!modeOf(mode, r))
        return {};
    if (keta == 0)
        return value;
    return value.roundTo(keptDecimals(keta), r);
}

void Kirisute_RTN(double value, int keta, double& result) { roundDouble(value, keta, R::Truncate, result); }
void Shishagonyu_RTN(double value, int keta, double& result) { roundDouble(value, keta, R::HalfUp, result); }
void Kiriage_RTN(double value, int keta, double& result) { roundDouble(value, keta, R::Up, result); }

void Nebiki_Keisan(Money price, double rate, Money& result)
{
    // A price of 1000 at rate 15 gives 1000 * 85 / 100 = 850 before the unit-price rounding.
    result = unitPriceRounding(dec(price) * (Hundred - dec(rate)) / Hundred);
}

void Tanka_Keisan(Money cost, double rate, Money& price)
{
    // Cost 800 at rate 20 becomes 960 as a mark-up, but 1000 on basis 0, where the rate is a share
    // of the selling price. For a negative cost the sign of the rate is swapped, so a positive
    // rate still raises the price: -800 becomes -640 as a mark-up.
    const Decimal c = dec(cost), r = dec(rate);
    Decimal p;
    if (c.isZero()) {
        p = Decimal();
    } else if (r.sign() < 0) {
        // A negative rate ignores the basis.
        p = c.sign() > 0 ? c * (Hundred + r) / Hundred : c * (Hundred - r) / Hundred;
    } else if (Declare1::Rieki_Kijun != 0) {
        // Any basis other than 0 is the mark-up, as the profile window shows it.
        p = c.sign() > 0 ? c * (Hundred + r) / Hundred : c * (Hundred - r) / Hundred;
    } else {
        p = c.sign() > 0 ? c * Hundred / (Hundred - r) : c * Hundred / (Hundred + r);
    }
    price = unitPriceRounding(p);
}

void Genka_Kingaku_Keisan(Money unitPrice, double quantity, Money& amount) { amount = product(unitPrice, quantity); }
void Kingaku_Keisan(Money unitPrice, double quantity, Money& amount) { amount = product(unitPrice, quantity); }
void Shiire_Kingaku_Keisan(Money unitPrice, double quantity, Money& amount) { amount = product(unitPrice, quantity); }

void Rieki_Keisan(Money selling, Money cost, Money& profit) { profit = selling - cost; }
void Saishuu_Rieki_Keisan(Money selling, Money purchaseCost, Money& profit) { profit = selling - purchaseCost; }

void Riekiritu_Keisan1(Money selling, Money cost, double& rate) { profitRate(selling, cost, rate); }
void Riekiritu_Keisan2(Money selling, Money cost, double& rate) { profitRate(selling, cost, rate); }

void Zei_Keisan(Money amount, double& tax, Money& withTax)
{
    // Tax_Rate is a fraction, not a percentage. With rate 0.1, digit code -1 and truncation, 1005
    // gives 100.5, then tax 100 and a total of 1105; both results come from the same rounded tax.
    const Decimal t = Marume(dec(amount) * dec(Declare1::Tax_Rate), Declare1::Tax_Keta, Declare1::Tax_Marume);
    tax = t.toDouble();
    withTax = amount + t.toMoney();
}

void Get_Zaiseki(double length, double thickness, double width, double& volume, int maruta)
{
    volume = 0;
    const Decimal ten = dec(10), tenThousand = dec(10000);
    const Decimal l = dec(length);
    // Millimetres to centimetres, a negative size too (厚 -105 is -10.5 cm):
    // left as it is, it would give a volume a hundred times too large.
    const Decimal t = dec(thickness) / ten, w = dec(width) / ten;
    Decimal v;
    // Sawn timber multiplies both sides: length 4 with 105 by 105 gives 4 * 10.5 * 10.5 / 10000 =
    // 0.0441. With maruta 1 the thickness serves as the diameter and the width is ignored.
    if (maruta != 1) {
        v = l * t * w / tenThousand;
    } else if (l < dec(6)) {
        v = t * t * l / tenThousand;
    } else {
        // From length 6 the diameter grows by half a centimetre for each whole unit of length
        // above 4. Length 6.5 and thickness 200 give 20 + 2 / 2 = 21, and the volume 0.28665
        // rounds to 0.2867.
        const Decimal d = t + (l - dec(4)).trunc() / dec(2);
        v = d * d * l / tenThousand;
    }
    volume = v.roundTo(4, R::HalfUp).toDouble();
}

} // namespace Keisan
