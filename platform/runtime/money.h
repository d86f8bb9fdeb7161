// Money: the fixed-point currency of amounts and prices, a 64-bit integer
// counting ten-thousandths. Never held as a double.
#pragma once

#include <QMetaType>
#include <QString>

#include <compare>
#include <cstdint>

namespace ob::rt {

class Money {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;

    static constexpr Money fromScaled(std::int64_t tenThousandths) { Money m; m.v_ = tenThousandths; return m; }
    // Whole units (yen). Overflow raises error 6.
    static Money fromInt(std::int64_t units);
    // Nearest ten-thousandth of the double's exact value, ties to even.
    // NaN, infinity and values beyond the range raise error 6.
    static Money fromDouble(double value);
    // Plain number text ("-1234.5", "12", ".25"); more than four decimals
    // round to the nearest, ties to even. Returns false on text that is not a number.
    static bool parse(const QString& text, Money& out);

    constexpr std::int64_t scaled() const { return v_; }
    double toDouble() const;
    // Plain number text: "-" for negatives, at most four decimals, no trailing
    // zeros, no "0" before the point (".5", "-1234.25", "0").
    QString toString() const;

    constexpr bool isZero() const { return v_ == 0; }
    constexpr int sign() const { return v_ > 0 ? 1 : (v_ < 0 ? -1 : 0); }

    Money operator-() const;
    Money& operator+=(Money o);
    Money& operator-=(Money o);
    friend Money operator+(Money a, Money b) { a += b; return a; }
    friend Money operator-(Money a, Money b) { a -= b; return a; }
    friend constexpr bool operator==(Money a, Money b) = default;
    friend constexpr auto operator<=>(Money a, Money b) = default;

private:
    std::int64_t v_ = 0;
};

} // namespace ob::rt

// Money travels in QVariant (grid cells, field values).
Q_DECLARE_METATYPE(ob::rt::Money)
