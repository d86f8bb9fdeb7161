// Exact decimal numbers for the calculation rules: a 128-bit mantissa and a
// count of decimals. Sums, differences and products are exact; a quotient
// keeps 24 decimals. Doubles enter through their 15-significant-digit text,
// so a value is worked on as its decimal text reads (0.7 is exactly 0.7).
#pragma once

#include "money.h"

#include <QString>
#include <QStringView>

#include <cstdint>

namespace ob::rt {

class Decimal {
public:
    enum class Rounding {
        Truncate,   // toward zero
        HalfUp,     // halves away from zero
        Up,         // away from zero when any digit below the place is not zero
        HalfEven,   // halves to the even neighbour
    };

    Decimal() = default;
    static Decimal fromInt(std::int64_t v);
    static Decimal fromMoney(Money m);
    // The double's text with at most 15 significant digits, read exactly.
    // NaN and infinity raise error 6.
    static Decimal fromDouble(double v);
    // Plain text: optional blanks, optional sign, digits with an optional
    // "." (one side may be empty). Returns false on anything else.
    static bool parse(QStringView text, Decimal& out);

    // General number text: "-" for negatives, no trailing zeros, no "0"
    // before the point (".5", "-.25", "1234", "0").
    QString toString() const;
    double toDouble() const;
    // Nearest ten-thousandth, ties to even; out of range raises error 6.
    Money toMoney() const;

    int sign() const { return m_ > 0 ? 1 : (m_ < 0 ? -1 : 0); }
    bool isZero() const { return m_ == 0; }
    int scale() const { return s_; }

    // Rounds so that `decimals` decimals remain; a negative count zeroes that
    // many integer digits (-2 gives a multiple of 100).
    Decimal roundTo(int decimals, Rounding mode) const;
    // True when a digit below the kept decimals is not zero.
    bool hasDigitsBelow(int decimals) const;
    // Integer part, toward zero.
    Decimal trunc() const { return roundTo(0, Rounding::Truncate); }

    Decimal operator-() const;
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    // Division by zero raises error 11.
    friend Decimal operator/(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend bool operator!=(const Decimal& a, const Decimal& b) { return compare(a, b) != 0; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return compare(a, b) < 0; }
    friend bool operator<=(const Decimal& a, const Decimal& b) { return compare(a, b) <= 0; }
    friend bool operator>(const Decimal& a, const Decimal& b) { return compare(a, b) > 0; }
    friend bool operator>=(const Decimal& a, const Decimal& b) { return compare(a, b) >= 0; }
    static int compare(const Decimal& a, const Decimal& b);

private:
    using I = __int128;
    Decimal(I m, int s) : m_(m), s_(s) { fit(); }
    void fit();          // keeps the mantissa within bounds, drops trailing zeros
    I m_ = 0;
    int s_ = 0;          // decimals, 0 or more
};

} // namespace ob::rt
