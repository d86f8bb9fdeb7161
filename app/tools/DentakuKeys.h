// The calculator's key machine: a four-function calculator that works from
// left to right as the keys come, without precedence, on a display of at
// most fourteen typed characters. No window: the dialog Dentaku feeds it
// the buttons and keys and shows its display.
#pragma once

#include <QString>

#include <optional>

namespace Dentaku_Keys {

enum class Key { Digit, Point, Plus, Minus, Times, Divide, Equals, BackSpace, Clear };

struct Press {
    Key key;
    int digit = 0;   // for Key::Digit
};

// The key of a typed character or of Enter, Space, Backspace and Esc
// (Qt key codes); nothing for any other key.
std::optional<Press> From_Key(int qtKey, const QString& text);

class Machine {
public:
    // The state every opening starts in: display "0", nothing pending.
    void Clear();
    void Digit(int d);
    void Point();
    void Operator(Key op);   // Plus, Minus, Times, Divide or Equals
    void BackSpace();
    void Run(const Press& p);

    const QString& Display() const { return display_; }
    bool Error() const { return error_; }
    // The value shown (not the result of a pending operation); 0 for "ERROR".
    double Hand_Over_Value() const;

private:
    QString plainDisplay() const;   // blanks, "\" and "," removed
    void showError();
    void show(const QString& plain);

    QString display_ = QStringLiteral("0");
    double ruikei_ = 0;     // the value left of the pending operator
    Key pending_ = Key::Equals;   // Equals: none pending
    bool justOperated_ = false;   // the next digit starts a new entry
    bool error_ = false;
};

// The largest result the display takes; anything above it shows "ERROR".
inline constexpr double Max_Value = 99999999999999.0;
inline constexpr int Max_Entry_Length = 14;

} // namespace Dentaku_Keys
