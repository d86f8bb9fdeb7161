/*
 * Builds the customer grid's column table from Kokyaku_Fields, with the hidden key column put in
 * front, and converts between input-method modes and the mode numbers that field list holds.
 * Table() runs that conversion for each text column while it builds the table, once, on its first
 * call.
 */
#include "KKyaku1Columns.h"

#include "KKyaku1.h"

namespace KKyaku1Columns {

using GridWindow::Column;
using GridWindow::Ime;
using GridWindow::Kind;

int Ime_Mode_Number(Ime ime)
{
    switch (ime) {
    case Ime::Closed: return 3;
    case Ime::Hiragana: return 4;
    case Ime::Half_Katakana: return 6;
    case Ime::Open:
    case Ime::Unchanged: break;
    }
    return 0;
}

Ime Ime_Of_Mode_Number(int mode)
{
    // Any other number, 0 included, becomes Unchanged, so Open does not survive a round trip: it
    // goes out as 0 and comes back as Unchanged.
    return mode == 3 ? Ime::Closed : mode == 4 ? Ime::Hiragana : mode == 6 ? Ime::Half_Katakana : Ime::Unchanged;
}

const GridWindow::Column_Table& Table()
{
    static const GridWindow::Column_Table table([] {
        // Indexed by k like Kokyaku_Fields, so a reordered field needs its width moved too: k = 5
        // gives 5000 for column 7, Col_Juusho.
        static constexpr int widths[9] = {3000, 3000, 3000, 3000, 1000, 5000, 1500, 1500, 3000};
        std::vector<Column> columns;
        Column key;
        key.col = Col_No;
        key.field = QStringLiteral("顧客NO");
        key.kind = Kind::Number;
        key.width = 0;
        key.caption = QStringLiteral("RecNo");
        key.writable = false;
        columns.push_back(key);
        for (int k = 0; k < int(Kokyaku_Fields.size()); ++k) {
            const Kokyaku_Field& f = Kokyaku_Fields[size_t(k)];
            Column c;
            c.col = Col_Of_Field(k);
            c.field = QString::fromUtf16(f.name);
            c.kind = Kind::Text;
            c.width = widths[k];
            c.caption = QString::fromUtf16(f.header);
            // A row is empty when 会社名 and 顧客氏名 both are.
            c.emptyRowMember = c.col == Col_Kaisha || c.col == Col_Kokyaku;
            c.ime = Ime_Of_Mode_Number(f.imeMode);
            columns.push_back(c);
        }
        return columns;
    }());
    return table;
}

} // namespace KKyaku1Columns
