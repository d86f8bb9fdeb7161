// The customer master's and the estimate list's column tables agree with
// the stored tables and with what the windows have always shown.
#include "DBSchema.h"
#include "KKyaku1.h"
#include "KKyaku1Columns.h"
#include "SeleM1Columns.h"

#include <gtest/gtest.h>

#include <set>

using GridWindow::Column;
using GridWindow::Column_Table;
using GridWindow::Ime;

namespace {

// Gives a pointer into the table's own field list, so it stays valid only while that table lives.
// Names must match exactly, and an unknown name gives nullptr.
const ob::dao::FieldDef* Field_Of(const DBSchema::Table& t, const QString& name)
{
    for (const ob::dao::FieldDef& f : t.Fields)
        if (f.name == name)
            return &f;
    return nullptr;
}

TEST(KKyaku1Columns, EveryFieldOfTheCustomerTableHasItsColumnInTheSlotOrder)
{
    using namespace KKyaku1Columns;
    const DBSchema::Table& t = DBSchema::Table_Of(QStringLiteral("顧客"));
    const Column_Table& table = Table();
    EXPECT_EQ(table.Cols(), Cols);
    EXPECT_EQ(table.At(Col_No)->field, t.Key);
    // Col_Of_Field turns a place in Kokyaku_Fields into a grid column. Caption, input mode and
    // size are compared at that place, so a field inserted in one list but not the other fails
    // here.
    for (int k = 0; k < int(Kokyaku_Fields.size()); ++k) {
        const Kokyaku_Field& f = Kokyaku_Fields[size_t(k)];
        const Column* c = table.At(Col_Of_Field(k));
        // This has to stop the test, since the pointer is dereferenced on the next line.
        ASSERT_NE(c, nullptr) << k;
        EXPECT_EQ(c->field, QString::fromUtf16(f.name)) << k;
        EXPECT_EQ(c->caption, QString::fromUtf16(f.header)) << k;
        EXPECT_EQ(Ime_Mode_Number(c->ime), f.imeMode) << k;
        const ob::dao::FieldDef* d = Field_Of(t, c->field);
        ASSERT_NE(d, nullptr) << c->field.toStdString();
        EXPECT_EQ(d->size, f.size) << c->field.toStdString();
    }
    EXPECT_EQ(table.Empty_Row_Columns(), (std::vector<int>{Col_Kaisha, Col_Kokyaku}));
    EXPECT_EQ(table.At(Col_Kaisha)->field, QStringLiteral("会社名"));
    EXPECT_EQ(table.At(Col_Kokyaku)->field, QStringLiteral("顧客名"));
}

TEST(KKyaku1Columns, InputMethodModesReadBothWays)
{
    using namespace KKyaku1Columns;
    // Each pair is run in both directions, so two modes sharing one number would fail on the way
    // back.
    const std::pair<int, Ime> cases[] = {{3, Ime::Closed}, {4, Ime::Hiragana}, {6, Ime::Half_Katakana}, {0, Ime::Unchanged}};
    for (const auto& [mode, ime] : cases) {
        EXPECT_EQ(Ime_Of_Mode_Number(mode), ime) << mode;
        EXPECT_EQ(Ime_Mode_Number(ime), mode) << mode;
    }
}

// The list's fields come from the estimate header and its first customer.
TEST(SeleM1Columns, EveryColumnShowsAFieldOfTheHeaderOrItsCustomer)
{
    using namespace SeleM1Columns;
    const DBSchema::Table& header = DBSchema::Table_Of(QStringLiteral("積算1"));
    const DBSchema::Table& customer = DBSchema::Table_Of(QStringLiteral("顧客"));
    const Column_Table& table = Table();
    EXPECT_EQ(table.Cols(), Cols);
    EXPECT_EQ(table.At(Col_Mitumori_No)->field, header.Key);
    EXPECT_EQ(table.At(Col_Mitumori_No)->width, 0) << "the key stays hidden";
    std::set<int> seen;
    for (const Column& c : table.Columns()) {
        // The insert reports false when the column number was met before, which catches two
        // entries claiming one column.
        EXPECT_TRUE(seen.insert(c.col).second) << c.col;
        // The hidden key was already compared with the header's key above and is left out of the
        // paste rule.
        if (c.col == Col_Mitumori_No)
            continue;
        EXPECT_TRUE(Field_Of(header, c.field) || Field_Of(customer, c.field)) << c.field.toStdString();
        EXPECT_TRUE(table.Paste_Skips(c.col)) << "the list is never typed into: " << c.col;
    }
    // With duplicates excluded, this count means that exactly one of the Cols grid columns has no
    // entry in the table.
    EXPECT_EQ(seen.size(), size_t(Cols - 1));
}

} // namespace
