// One page of a report module as plain data: the page buffer (one text per
// data object of the template, named after it), the fill that writes every
// text into the loaded report, the layout that moves the frames by the print
// offsets and gives the data objects the print font, and the texts of
// numbers and zero values. Every report module is this code with a shape and
// a field map of its own.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace kt::control {
class CWRReport;
}

namespace Reports {

// The data objects of a page: header fields, then line families of
// `lines` lines each ("N_1" … "N_26"). The buffer order, the order of the
// fill and of the clear, is the headers, then family after family, each
// from line 1 down.
struct Page_Shape {
    QStringList headers;    // "H_1" … "H_6"
    QStringList families;   // "N_", "M_", …
    int lines = 0;

    int Count() const { return int(headers.size()) + int(families.size()) * lines; }
    QStringList Names() const;
};

class Page_Buffer {
public:
    explicit Page_Buffer(Page_Shape shape);

    const Page_Shape& Shape() const { return m_shape; }
    int Size() const { return int(m_texts.size()); }
    const QString& At(int index) const { return m_texts[size_t(index)]; }
    const QString& Name(int index) const { return m_names[size_t(index)]; }

    // Empties every text (Clear_Page_Data_RTN).
    void Clear();
    // The text of a header field ("H_3") or of line `line` (from 1) of a
    // family ("Ki_"). A name the shape does not hold throws std::out_of_range:
    // a field map that names an object its template lacks is a program fault.
    QString& Field(const QString& name);
    QString& Line(const QString& family, int line);
    QString Text(const QString& name) const;

private:
    int indexOf(const QString& name) const;

    Page_Shape m_shape;
    QStringList m_names;
    std::vector<QString> m_texts;
};

// Writes every text of the buffer, the empty ones included, into the child
// of the same name of the frame `frameName` on layer 2 (Set_Report_Data_RTN).
// A missing frame or child raises the control's error at that object.
void Fill_Page(kt::control::CWRReport& report, const QString& frameName, const Page_Buffer& buffer);

// What the layout reads of the program's print settings: the two print
// offsets as typed (vertical, horizontal, in millimetres) and the print font
// of the document chooser.
struct Print_Settings {
    std::array<QString, 2> offsets;
    QString fontName;     // a font of the user's own; empty for the standard fonts
    double fontSize = 0;
    QString fontStyle;    // "11", "10", "01", "0"
    QString fontFlg;      // "G" or "M", bold "1"/"0", italic "1"/"0"
};

// The face, style and size the layout writes: a font of the user's own with
// its style and size, else "ＭＳ Ｐゴシック" for "G" and "ＭＳ Ｐ明朝" for
// anything else, the style from the flag's characters 2 and 3 and no size.
struct Print_Font {
    QString face;
    QString style;
    double size = 0;
};
Print_Font Choose_Print_Font(const Print_Settings& settings);

// Moves the frames "L1F01" (layer 1) and "L2F01" (layer 2) by the offsets,
// each one the template has (nothing is read or written when both are 0),
// then writes the print font
// into `fontObjects`, children of `frameName` on layer 2: the face on every
// one, the size when above 0, then bold and italic as the style asks (only
// ever switched on) (Set_Layout_RTN).
// The offsets are divided by `offsetDivisor` first (25.4 for a template in inches).
void Set_Layout(kt::control::CWRReport& report, const QString& frameName, const QStringList& fontObjects,
                const Print_Settings& settings, double offsetDivisor = 1);

// A print offset as a number: the number its text begins with, 0 for none.
double Offset_Value(const QString& text);

// A cell value as a report prints it: plain decimal text grouped in threes
// ("1,234,567", "1,234.5", "0.25", "-1,500", "0").
QString Number_Text(double value);

// The three zero flags of a print: zero quantities, zero costs, zero unit
// prices are not printed. A number field names the flags whose zeros it
// follows (its mask): a zero is blank when any flag of its mask is set.
enum Zero_Flag : uint8_t { Zero_Quantity = 1, Zero_Cost = 2, Zero_Unit_Price = 4 };

struct Zero_Rule {
    uint8_t flags = 0;

    bool Blanks(uint8_t mask) const { return (flags & mask) != 0; }

    // The estimate and invoice modules' code: 0 none, 1 quantity, 2 unit price, 3 both.
    static Zero_Rule From_Code(int16_t code);
    // The execution budget's three characters (quantity, cost, unit price),
    // "1" a flag set; a missing character counts as "0".
    static Zero_Rule From_Flags(const QString& flags);
};

// The code from the dialog's two zero check boxes (quantity, unit price).
int16_t Zero_Code(bool quantityChecked, bool unitPriceChecked);

} // namespace Reports
