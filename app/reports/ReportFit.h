// The size a text prints at: the object's own size (the template's, or the
// one the layout gave it) whenever the text fits its box there, else the
// largest size down to 5 points, in half points, at which it does, rather
// than a text cut at its box. "Fits" is what the kit's own row layout says:
// the rows it breaks the text into lie wholly inside the box. A text of
// several lines (a line break where the user typed ";") first keeps each
// typed line on a row of its own; only when no size down to 5 points lets
// it does a typed line wrap onto more rows. A text that does not fit even
// at 5 points is shortened: it prints as many whole rows as the box holds
// at 5 points, the last ending in "…", so that no glyph is ever drawn in
// part and nothing runs over its neighbour. The rows of an underlined text
// stand apart by a quarter of its size, so that no underline touches the
// row below it. A figure (a number on one row,
// set to the right) follows the same rule; the lengths the program holds
// fit at 5 points.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace kt::control {
class CWRObject;
}

namespace Reports {

inline constexpr double kSmallest_Points = 5;
inline constexpr QChar kShortened_Mark = QChar(0x2026);   // …

// How a text went into its object.
struct Fitted {
    double points = 0;   // the size it prints at
    QString shown;       // the text the object holds: the text, or its beginning and "…"
    bool shortened = false;
};

// The size, from `largest` down to `smallest`, at which `object` lays
// `text` out whole, or the text shortened to the rows the box holds at
// `smallest`; the object holds the result afterwards.
Fitted Fit_Text(kt::control::CWRObject& object, const QString& text, double largest, double smallest,
                double mmPerUnit);

// One text that did not fit its box even at the smallest size.
struct Shortened_Text {
    QString name;   // the object's name
    QString text;   // the whole text
};

// The sizes of the objects of one loaded report: each object's own size,
// read the first time the fill writes it, so that a text that shrank on one
// page does not make the next page's smaller. Forgotten with the report.
// A text the object already holds at its own size, from the fill's last
// write, is not written again: the object keeps it laid out for the device.
class Text_Fit {
public:
    explicit Text_Fit(double mmPerUnit = 1) : m_mmPerUnit(mmPerUnit) {}
    // A new load: every object has its template's size again.
    void Forget(double mmPerUnit);
    // Writes `text` into the object `name` at the size that fits; false
    // when it had to be shortened.
    bool Write(kt::control::CWRObject& object, const QString& name, const QString& text);
    // The texts shortened since the last call, in the order written.
    std::vector<Shortened_Text> Take_Shortened();

private:
    struct Own {
        double points = 0, width = 0, height = 0;   // the object's size, its box in report units
        double current = 0;                         // the size it has now
        bool underlined = false;                    // its rows stand apart by a gap for the underline
        bool spaced = false;                        // and the gap is set for the size it has
        std::optional<QString> held;                // the text written at its own size, if it still holds it
    };
    Own& Own_Of(kt::control::CWRObject& object, const QString& name);

    QHash<QString, Own> m_own;
    std::vector<Shortened_Text> m_shortened;
    double m_mmPerUnit;
};

} // namespace Reports
