// The size a text prints at: the object's own size (the template's, or the
// one the layout gave it) whenever the text fits its box there, else the
// largest size down to 7 points, in half points, at which it does, rather
// than a text cut at its box. "Fits" is what the kit's own row layout says:
// the rows it breaks the text into lie wholly inside the box. A text of
// several lines (a line break where the user typed ";") first keeps each
// typed line on a row of its own; only when no size down to 7 points lets
// it does a typed line wrap onto more rows. A text that does not fit even
// at 7 points prints at 7 points, cut at its box. A figure (a number on one
// row, set to the right) never loses a digit or its sign: it goes on down
// to 5 points.
#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace kt::control {
class CWRObject;
}

namespace Reports {

inline constexpr double kSmallest_Points = 7;
inline constexpr double kSmallest_Figure_Points = 5;

// The size, from `largest` down to `smallest`, at which `object` lays
// `text` out whole; the text is in the object afterwards, at that size.
double Fit_Text(kt::control::CWRObject& object, const QString& text, double largest, double smallest,
                double mmPerUnit);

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
    // Writes `text` into the object `name` at the size that fits.
    void Write(kt::control::CWRObject& object, const QString& name, const QString& text);

private:
    struct Own {
        double points = 0, width = 0, height = 0;   // the object's size, its box in report units
        bool multiLine = false;
        double smallest = kSmallest_Points;
        double current = 0;                         // the size it has now
        std::optional<QString> held;                // the text written at its own size, if it still holds it
    };
    Own& Own_Of(kt::control::CWRObject& object, const QString& name);

    QHash<QString, Own> m_own;
    double m_mmPerUnit;
};

} // namespace Reports
