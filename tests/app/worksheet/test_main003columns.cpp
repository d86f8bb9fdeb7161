// The worksheet's two column tables agree with the stored tables its
// whole-estimate fill reads, and keep the detail-entry grid's numbering.
#include "DBSchema.h"
#include "Main002Columns.h"
#include "Main003Columns.h"

#include <gtest/gtest.h>

using GridWindow::Column_Table;
using GridWindow::Kind;
using ob::dao::FieldType;

namespace {

// Holds both worksheet layouts, detail and timber, against two references: the column table of the
// detail-entry grid and the schema of the stored table. For each layout the loop finds a column's
// counterpart in the grid by number, then its field in the schema by name. Kind_Fits then decides
// whether the cell kind can show the stored type. The summed and empty-row columns are compared
// once per layout, after the loop.
bool Kind_Fits(Kind kind, FieldType type)
{
    switch (kind) {
    case Kind::Text:
    case Kind::DropDown: return type == FieldType::Text;
    case Kind::Money: return type == FieldType::Currency;
    case Kind::Number: return type == FieldType::Double || type == FieldType::Long;
    case Kind::Check: return type == FieldType::Long;
    }
    return false;
}

TEST(Main003Columns, TheTablesAgreeWithTheSchemaAndTheDetailGrid)
{
    struct Layout {
        const char* table;
        bool timber;
        int cols;
        const Column_Table& detail;
    };
    const Layout layouts[] = {{"積算2", false, 28, Main002Columns::Sekisan_Table()},
                              {"材積1", true, 30, Main002Columns::Zaiseki_Table()}};
    for (const Layout& l : layouts) {
        const Column_Table& t = Main003Columns::Table(l.timber);
        const DBSchema::Table& schema = DBSchema::Table_Of(QString::fromUtf8(l.table));
        EXPECT_EQ(t.Cols(), l.cols);
        EXPECT_EQ(Main003Columns::Sheet_Of(l.timber).cols, l.cols);
        for (const GridWindow::Column& c : t.Columns()) {
            // Every column but the Group column is the detail grid's.
            const GridWindow::Column* d = l.detail.At(c.col);
            // Fatal, because d is dereferenced just below; a missing column ends the whole test,
            // so later columns and layouts go unchecked.
            ASSERT_NE(d, nullptr) << c.col;
            EXPECT_EQ(c.caption, d->caption) << c.col;
            if (c.col == Main003Columns::Sheet_Of(l.timber).group) {
                EXPECT_TRUE(c.field.isEmpty());
                EXPECT_EQ(c.width, 0);
                continue;
            }
            EXPECT_EQ(c.field, d->field) << c.col;
            EXPECT_EQ(c.purchaseCostOnly, d->purchaseCostOnly) << c.col;
            // A column without a field has nothing stored to compare, and the key is named by
            // schema.Key, so neither is looked up among schema.Fields.
            if (c.field.isEmpty() || c.field == schema.Key)
                continue;
            auto f = std::find_if(schema.Fields.begin(), schema.Fields.end(), [&](const auto& x) { return x.name == c.field; });
            ASSERT_NE(f, schema.Fields.end()) << c.field.toStdString();
            EXPECT_TRUE(Kind_Fits(c.kind, f->type)) << c.field.toStdString();
        }
        // The summed columns are those of the subtotal row.
        const std::vector<int> summed = t.Summed_Columns();
        const Main003Columns::Sheet& s = Main003Columns::Sheet_Of(l.timber);
        // Vector equality also compares order, so Summed_Columns must list the five columns in the
        // same sequence as sums.
        EXPECT_EQ(summed, std::vector<int>(s.sums, s.sums + 5));
        EXPECT_EQ(t.Empty_Row_Columns(), Main003Columns::Empty_Columns);
    }
}

} // namespace
