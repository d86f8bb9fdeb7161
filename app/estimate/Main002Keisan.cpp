/*
 * Calculates the figures of a line after an edit and keeps the totals of the level and of the
 * whole estimate in step. The grid's cell texts are the working state: each step reads its inputs
 * from the row, writes its result back and, for a summed column, passes the new and old value to a
 * Set_Goukei function. That function moves the level total by the difference, and the estimate
 * total in Declare1::Goukei_Array with it. The steps build on each other's cells, so their order
 * matters. An edit runs through calculateEdit and runOrUndo, which put the row and the totals back
 * when a figure overflows, while Goukei_Saikeisan adds the level up anew from its rows.
 */
#include "Main002Keisan.h"

#include "Declare1.h"
#include "Keisan.h"
#include "Main002Columns.h"
#include "GridWindow.h"
#include "MainWindowServices.h"
#include "Modu1.h"
#include "NumberInput.h"

#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "grid/CellFormat.h"
#include "runtime/decimal.h"
#include "runtime/errors.h"
#include "runtime/text.h"

#include <QRegularExpression>

using ob::rt::Decimal;
using ob::rt::Money;
using Declare1::MOption_Data;

namespace {

const QString Title = QStringLiteral("注　意");
const QString RateHundred = QStringLiteral("利益率 100% は 原価が 0 の時のみ");
const QString DiscountRange = QStringLiteral("値引き率は -100% から 100% で入力して下さい。");
const QString Overflow = QStringLiteral("金額が大きすぎるため計算できません。");

// Compares the option's text itself, whereas optionOn below goes by its numeric value.
bool listPriceBase() { return MOption_Data[7] == QLatin1String("1"); }
bool purchaseInUse() { return MOption_Data[8] == QLatin1String("1"); }
// Used here for three switches: 1 fills a zero rate from option 2, 4 fills an empty 売単価 from the
// unit price, and 9 fills an empty purchase cost from the cost.
bool optionOn(int i) { return ob::rt::Val(MOption_Data[size_t(i)]) == 1; }

// True while a calculation is tried quietly (Try_Keisan): nothing is told.
bool quiet = false;

// Quiet mode drops only the message. The correction that goes with it, such as a rate set back to
// 0, is still made by the step.
void warn(const QString& text)
{
    if (!quiet)
        ob::forms::MsgBox(text, ob::forms::Buttons::OK, Title);
}

// Turning the sign of a zero rate in list-price mode gives -0.0, which compares equal to 0 and is
// replaced here before it becomes cell text.
double plain(double v) { return v == 0 ? 0.0 : v; }   // no "-0"

} // namespace

namespace S = Main002Columns::Sekisan;
namespace Z = Main002Columns::Zaiseki;

std::vector<int> Main002Keisan::Empty_Columns(bool timber)
{
    static const std::vector<int> sekisan = Main002Columns::Sekisan_Table().Empty_Row_Columns();
    static const std::vector<int> zaiseki = Main002Columns::Zaiseki_Table().Empty_Row_Columns();
    return timber ? zaiseki : sekisan;
}

// ---- cells ------------------------------------------------------------------

Money Main002Keisan::Cell_Money(QStringView text)
{
    // Plain number text (what the program writes) reads exactly; anything
    // else as the grid reads a cell, to the nearest ten-thousandth.
    if (text.isEmpty())
        return Money();
    const QString t = ob::grid::unownedText(text);
    Money m;
    if (Money::parse(t, m))
        return m;
    return Money::fromDouble(ob::grid::cellValue(t));
}

double Main002Keisan::Cell_Double(QStringView text)
{
    return text.isEmpty() ? 0.0 : ob::grid::cellValue(ob::grid::unownedText(text));
}

Money Main002Keisan::money(int r, int c) const { return Cell_Money(m_cells->TextRef(r, c)); }
double Main002Keisan::num(int r, int c) const { return Cell_Double(m_cells->TextRef(r, c)); }
void Main002Keisan::setMoney(int r, int c, Money v) { m_cells->SetTextMatrix(r, c, v.toString()); }
void Main002Keisan::setNum(int r, int c, double v) { m_cells->SetTextMatrix(r, c, ob::rt::NumText(plain(v))); }
// Zero width is the one sign of a hidden column. For 売単価 it decides whether the selling price
// simply follows the unit price.
bool Main002Keisan::hidden(int c) const { return m_cells->ColWidth(c) == 0; }

// ---- rounding -----------------------------------------------------------------

Money Main002Keisan::roundAmount(Money v) const
{
    // An option text other than 0, 1 or 2 leaves the amount unrounded.
    const QString& mode = MOption_Data[0];
    if (mode != QLatin1String("0") && mode != QLatin1String("1") && mode != QLatin1String("2"))
        return v;
    return Keisan::Marume(Decimal::fromMoney(v), -1, mode).toMoney();
}

void Main002Keisan::Uritanka_Marume_RTN(Money Price, Money& Result)
{
    // Set first, so that the early returns below hand the price back unrounded. Price is a copy,
    // so the caller may pass the same variable for both.
    Result = Price;
    const QString& place = MOption_Data[6];
    const QString& mode = MOption_Data[5];
    // Option 6 counts from 0 and the digit position from 1: "2" gives 3.
    int keta = 0;
    if (place == QLatin1String("0"))
        keta = 1;
    else if (place == QLatin1String("1"))
        keta = 2;
    else if (place == QLatin1String("2"))
        keta = 3;
    else if (place == QLatin1String("3"))
        keta = 4;
    else
        return;
    if (mode != QLatin1String("0") && mode != QLatin1String("1") && mode != QLatin1String("2"))
        return;
    Result = Keisan::Marume(Decimal::fromMoney(Price), keta, mode).toMoney();
}

// ---- number cells ----

std::optional<QString> Main002Keisan::Number_Text(const QString& typed) { return Number_Input::Plain_Text(typed); }

Number_Input::Reading Main002Keisan::Number_Cell(const QString& typed, bool doubleColumn)
{
    using Number_Input::Status;
    Number_Input::Reading r;
    const std::optional<QString> plain = Number_Text(typed);
    if (!plain) {
        r.status = Status::Not_A_Number;
        return r;
    }
    // A figure beyond what its column stores is refused: a quantity of 400
    // digits would read as 0, a price beyond the money range (of 309 digits
    // too) would be kept as text that reads as 0.
    const auto range = doubleColumn ? Number_Input::Range::Double : Number_Input::Range::Money;
    // The column type decides the range: quantities and rates are held as doubles, prices as
    // Money, which ends much earlier.
    const Number_Input::Reading read = Number_Input::Read(*plain, range);
    if (read.status == Status::Too_Large) {
        r.status = Status::Too_Large;
        return r;
    }
    r.status = plain->isEmpty() ? Status::Empty : Status::Number;
    // A double column keeps the normalised text as typed. A money column replaces it below, so
    // 12.34561 is shown as 12.3456 and the cell never holds more digits than are calculated with.
    r.text = *plain;
    // A price shows what the line stores: to the ten-thousandth.
    if (!doubleColumn && read.status == Status::Number) {
        r.money = read.money;
        r.value = read.value;
        r.text = read.money.toString();
    }
    return r;
}

// The field is overwritten only when the reading is accepted; a refused text stays as it was
// pasted, for the caller to deal with.
Number_Input::Reading Main002Keisan::Take_Pasted_Number(QString& field, bool doubleColumn)
{
    const Number_Input::Reading r = Number_Cell(field, doubleColumn);
    if (r.ok())
        field = r.text;
    return r;
}

QString Main002Keisan::Number_Cell_Message(const Number_Input::Reading& refused, const QString& caption)
{
    if (refused.status == Number_Input::Status::Too_Large)
        return Number_Input::Cell_Message(refused, caption);
    return QStringLiteral("数値を入力して下さい。");
}

// ---- running totals ---------------------------------------------------------------

void Main002Keisan::box(int k, Money v)
{
    // Show_Box is a callback that may be unset. The level totals keep moving while the boxes are
    // held still by m_moveEstimateTotals.
    if (Show_Box && m_moveEstimateTotals)
        Show_Box(k, Modu1::Yen_Text(v));
}

void Main002Keisan::panel(int index, Money delta)
{
    if (!m_moveEstimateTotals)
        return;
    // Index is a place in Goukei_Array: 0 金額, 1 原価金額, 2 利益, 3 purchase amount, 4 final profit. The
    // panels lie two apart, so index 3 is shown in panel 8. The total moves by differences alone,
    // so an old value that is wrong by 100 leaves it wrong by 100.
    Declare1::Goukei_Array[size_t(index)] += delta;
    Main_Window::Current().Set_Panel_Text(2 + 2 * index, Modu1::Yen_Text(Declare1::Goukei_Array[size_t(index)]));
    // The totals panel's 値引 and 利益 follow the estimate totals as the status bar does.
    if (!delta.isZero() && !m_recounting)
        Main_Window::Current().Recompute_Totals();
}

// The boxes follow the Sum_ order, the estimate totals that of Goukei_Array, hence box 0 but panel
// 1. Going from 1,000 to 1,500 adds 500 to both. Without purchase costs the cost amount also
// stands in for the purchase amount at index 3.
void Main002Keisan::Set_Goukei_Genka_Kingaku(Money New, Money Old)
{
    const Money d = New - Old;
    Goukei_Genka_Kingaku += d;
    box(0, Goukei_Genka_Kingaku);
    panel(1, d);
    if (!purchaseInUse())
        panel(3, d);
}

void Main002Keisan::Set_Goukei_Kingaku(Money New, Money Old)
{
    const Money d = New - Old;
    Goukei_Kingaku += d;
    box(1, Goukei_Kingaku);
    panel(0, d);
}

// Without purchase costs the profit is the final profit as well, so index 4 moves along.
void Main002Keisan::Set_Goukei_Rieki(Money New, Money Old)
{
    const Money d = New - Old;
    Goukei_Rieki += d;
    box(2, Goukei_Rieki);
    panel(2, d);
    if (!purchaseInUse())
        panel(4, d);
}

// The level total moves in either mode, but index 3 only when purchase costs are in use. Otherwise
// Set_Goukei_Genka_Kingaku feeds it; the two conditions exclude each other, so nothing is counted
// twice.
void Main002Keisan::Set_Goukei_Shiire_Kingaku(Money New, Money Old)
{
    const Money d = New - Old;
    Goukei_Shiire_Kingaku += d;
    box(3, Goukei_Shiire_Kingaku);
    if (purchaseInUse())
        panel(3, d);
}

void Main002Keisan::Set_Goukei_Saishuu_Rieki(Money New, Money Old)
{
    const Money d = New - Old;
    Goukei_Saishuu_Rieki += d;
    box(4, Goukei_Saishuu_Rieki);
    if (purchaseInUse())
        panel(4, d);
}

// Same order as the Sum_ slots, which is not the order of Goukei_Array. Set_Level_Totals and
// runOrUndo rely on it.
std::array<Money, 5> Main002Keisan::Level_Totals() const
{
    return {Goukei_Genka_Kingaku, Goukei_Kingaku, Goukei_Rieki, Goukei_Shiire_Kingaku, Goukei_Saishuu_Rieki};
}

// Sets the sums alone. Boxes and estimate totals do not follow; Goukei_Saikeisan moves them itself
// afterwards.
void Main002Keisan::Set_Level_Totals(const std::array<Money, 5>& t)
{
    Goukei_Genka_Kingaku = t[0];
    Goukei_Kingaku = t[1];
    Goukei_Rieki = t[2];
    Goukei_Shiire_Kingaku = t[3];
    Goukei_Saishuu_Rieki = t[4];
}

void Main002Keisan::Show_Level_Totals()
{
    const auto t = Level_Totals();
    for (int k = 0; k < 5; ++k)
        box(k, t[size_t(k)]);
}

void Main002Keisan::Set_New_Parent(const std::optional<std::array<Money, 5>>& amounts)
{
    // The amounts must be in the order of Goukei_Array, since they go to the panels by index. They
    // still count in the estimate at this point, so m_parentOut starts as false.
    m_newParent = amounts;
    m_parentOut = false;
}

void Main002Keisan::Follow_Level_Lines()
{
    if (!m_newParent || !m_moveEstimateTotals)
        return;
    const bool timber = Declare1::Sekisan_Mode != QLatin1String("sekisan");
    // The search returns the row after the last used one, so 1 means a level without lines.
    const bool holdsLine = GridWindow::Search_Last_Row(*m_cells, Empty_Columns(timber)) > 1;
    if (holdsLine == m_parentOut)
        return;
    // Acts only when the level turns from empty to filled or back. With a parent amount of 5,000,
    // the first line entered takes 5,000 out of the estimate, further lines change nothing here,
    // and emptying the level puts the 5,000 back.
    m_parentOut = holdsLine;
    std::array<Money, 5> deltas = *m_newParent;
    if (holdsLine)
        for (Money& d : deltas)
            d = -d;
    moveEstimateTotals(deltas);
}

void Main002Keisan::moveEstimateTotals(const std::array<Money, 5>& deltas)
{
    {
        // Without the flag each of the five panels with a change would recompute the totals panel,
        // four times from half-moved totals.
        ob::forms::ScopedFlag<bool> once(m_recounting, true);   // the panel follows once, below
        for (int i = 0; i < 5; ++i)
            panel(i, deltas[size_t(i)]);
    }
    Main_Window::Current().Recompute_Totals();
}

void Main002Keisan::Goukei_Saikeisan()
{
    const bool timber = Declare1::Sekisan_Mode != QLatin1String("sekisan");
    const Layout& L = timber ? Zaiseki : Sekisan;
    // The last used row itself: one less than the search returns, 0 for an empty level.
    const int last = GridWindow::Search_Last_Row(*m_cells, Empty_Columns(timber)) - 1;
    if (Show_Box)
        for (int k = 0; k < 5; ++k)
            Show_Box(k, QString());
    // Old and new values in the order of Goukei_Array.
    auto inArrayOrder = [this] {
        const bool p = purchaseInUse();
        return std::array<Money, 5>{Goukei_Kingaku, Goukei_Genka_Kingaku, Goukei_Rieki,
                                    p ? Goukei_Shiire_Kingaku : Goukei_Genka_Kingaku,
                                    p ? Goukei_Saishuu_Rieki : Goukei_Rieki};
    };
    // Has to be taken before Set_Level_Totals replaces the sums. If the profit stood at 300 and
    // the rows add up to 250, the estimate moves by -50, leaving the other levels' share
    // untouched.
    const auto before = inArrayOrder();
    std::array<Money, 5> t{};
    const int cols[5] = {L.costAmount, L.amount, L.profit, L.purchaseAmount, L.finalProfit};
    for (int r = 1; r <= last; ++r)
        for (int k = 0; k < 5; ++k)
            t[size_t(k)] += money(r, cols[k]);
    Set_Level_Totals(t);
    // For an empty level the boxes stay blank, as cleared above, instead of showing zeros.
    if (last > 0)
        Show_Level_Totals();
    const auto after = inArrayOrder();
    std::array<Money, 5> deltas{};
    for (size_t i = 0; i < 5; ++i)
        deltas[i] = after[i] - before[i];
    moveEstimateTotals(deltas);
    Follow_Level_Lines();
}

// ---- steps --------------------------------------------------------------------------

void Main002Keisan::stepVolume(int r)
{
    const int maruta = m_cells->CellCheckedAt(r, Z::Col_Maruta) == ob::grid::Check::Checked ? 1 : 0;
    double v = 0;
    // The length goes first, ahead of thickness and width, unlike the column order. By the
    // captions it is in metres and the other two in millimetres.
    Keisan::Get_Zaiseki(num(r, Z::Col_Naga), num(r, Z::Col_Atsu), num(r, Z::Col_Haba), v, maruta);
    setNum(r, Z::Col_Zaiseki, v);
}

void Main002Keisan::stepTotalVolume(int r)
{
    // A plain product of doubles without rounding: a volume of 0.25 and a quantity of 10 give 2.5.
    // It reads the volume cell, so stepVolume must have run first after a change of size.
    setNum(r, Z::Col_Zaiseki_Goukei, num(r, Z::Col_Zaiseki) * num(r, Z::Col_Suuryou));
}

void Main002Keisan::stepCostAmount(const Layout& L, int r)
{
    // The old amount must be read before the cell is overwritten, because the totals move by new
    // minus old. The other summed steps do the same.
    const Money old = money(r, L.costAmount);
    Money v;
    Keisan::Genka_Kingaku_Keisan(money(r, L.cost), num(r, L.quantity), v);
    v = roundAmount(v);
    setMoney(r, L.costAmount, v);
    Set_Goukei_Genka_Kingaku(v, old);
    // A line whose 子 is 2 gets its cost amount only; its rate and purchase cost are not filled in
    // from the options.
    if (L.ko >= 0 && num(r, L.ko) == 2)
        return;
    // Filled in before stepUnitPrice runs, so the unit price already includes the default rate. A
    // rate of 0 counts as not entered.
    if (optionOn(1) && num(r, L.rate) == 0)
        setNum(r, L.rate, ob::rt::Val(MOption_Data[2]));
    // Copies the cost only while the purchase cost is 0, so an entered one stays. The columns that
    // depend on it are then brought up to date here, because a change of cost runs no purchase
    // step of its own.
    if (optionOn(9) && money(r, L.purchase).isZero()) {
        setMoney(r, L.purchase, money(r, L.cost));
        stepPurchaseAmount(L, r);
        stepFinalRate(L, r);
        stepFinalProfit(L, r);
    }
}

void Main002Keisan::stepRateOrCost(const Layout& L, int r)
{
    const bool list = listPriceBase();
    // Runs after a unit price is typed. With no cost but a rate, the cost is worked back from
    // price and rate; in all other cases price and cost stand and the rate gives way.
    if (money(r, L.cost).isZero() && num(r, L.rate) != 0) {
        const double rate = num(r, L.rate);
        if (rate > 100 || rate < -100) {
            warn(list ? DiscountRange : L.typedPriceRangeMsg.toString());
            setNum(r, L.rate, 0);
        }
        Money c;
        // The rate cell is read again, so a rate just refused enters as 0. A discount counts
        // downwards where a profit rate counts upwards: in list-price mode 20 is passed as -20,
        // and the rate coming back below is turned likewise.
        Keisan::Nebiki_Keisan(money(r, L.unitPrice), list ? -num(r, L.rate) : num(r, L.rate), c);
        setMoney(r, L.cost, c);
    } else {
        double rate = 0;
        Keisan::Riekiritu_Keisan2(money(r, L.unitPrice), money(r, L.cost), rate);
        setNum(r, L.rate, list ? -rate : rate);
    }
}

void Main002Keisan::stepUnitPrice(const Layout& L, int r)
{
    const bool list = listPriceBase();
    double rate = num(r, L.rate);
    if (rate > 100 || rate < -100) {
        warn((list ? L.unitRangeMsgList : L.unitRangeMsg).toString());
        setNum(r, L.rate, 0);
        rate = 0;
    }
    const Money cost = money(r, L.cost);
    // With a cost, a profit rate of 100% has no price that fits. In list-price mode the refused
    // value is -100, which would reach Tanka_Keisan as 100 after the change of sign.
    if (!cost.isZero() && rate == (list ? -100 : 100)) {
        warn(list ? L.unitHundredMsgList.toString() : RateHundred);
        setNum(r, L.rate, 0);
        rate = 0;
    }
    Money price;
    Keisan::Tanka_Keisan(cost, list ? -rate : rate, price);
    setMoney(r, L.unitPrice, price);
    // A visible 売単価 is filled only while it is 0, and rounded by its own option; a price the user
    // entered stays when the unit price changes.
    if (optionOn(4) && money(r, L.sellPrice).isZero() && !hidden(L.sellPrice)) {
        Money sell;
        Uritanka_Marume_RTN(money(r, L.unitPrice), sell);
        setMoney(r, L.sellPrice, sell);
        sellingChain(L, r);
    }
    // A hidden 売単価 cannot be entered, so it takes the unit price each time, unrounded. The test
    // above excludes this case, so the selling chain runs at most once.
    if (hidden(L.sellPrice)) {
        setMoney(r, L.sellPrice, money(r, L.unitPrice));
        sellingChain(L, r);
    }
}

void Main002Keisan::stepAmount(const Layout& L, int r)
{
    const Money old = money(r, L.amount);
    Money v;
    Keisan::Kingaku_Keisan(money(r, L.sellPrice), num(r, L.quantity), v);
    v = roundAmount(v);
    setMoney(r, L.amount, v);
    Set_Goukei_Kingaku(v, old);
}

void Main002Keisan::stepProfit(const Layout& L, int r)
{
    const Money old = money(r, L.profit);
    Money p;
    // Reads both amounts from the row, so they must be up to date by now. In list-price mode the
    // sign turns: a list amount of 1,000 sold at 800 gives -200, shown as a discount of 200.
    Keisan::Rieki_Keisan(money(r, L.amount), money(r, L.costAmount), p);
    if (listPriceBase())
        p = -p;
    setMoney(r, L.profit, p);
    Set_Goukei_Rieki(p, old);
}

void Main002Keisan::stepPurchaseAmount(const Layout& L, int r)
{
    const Money old = money(r, L.purchaseAmount);
    Money v;
    Keisan::Shiire_Kingaku_Keisan(money(r, L.purchase), num(r, L.quantity), v);
    v = roundAmount(v);
    setMoney(r, L.purchaseAmount, v);
    Set_Goukei_Shiire_Kingaku(v, old);
}

void Main002Keisan::stepFinalRate(const Layout& L, int r)
{
    double rate = 0;
    // Taken from the two line amounts, not the unit prices, so it must follow stepAmount and
    // stepPurchaseAmount. A rate is not summed, hence no total to move.
    Keisan::Riekiritu_Keisan1(money(r, L.amount), money(r, L.purchaseAmount), rate);
    setNum(r, L.finalRate, rate);
}

void Main002Keisan::stepFinalProfit(const Layout& L, int r)
{
    const Money old = money(r, L.finalProfit);
    Money v;
    Keisan::Saishuu_Rieki_Keisan(money(r, L.amount), money(r, L.purchaseAmount), v);
    setMoney(r, L.finalProfit, v);
    Set_Goukei_Saishuu_Rieki(v, old);
}

void Main002Keisan::sellingChain(const Layout& L, int r)
{
    // The amount comes first because the three steps after it read its cell.
    stepAmount(L, r);
    stepProfit(L, r);
    stepFinalRate(L, r);
    stepFinalProfit(L, r);
}

// ---- the two calculations ------------------------------------------------------------

// The columns both layouts share: cost, rate, unit price, selling price and
// purchase cost. False for any other column.
bool Main002Keisan::priceColumn(const Layout& L, int Row, int Col)
{
    // 利益 is the difference of 売金額 and 原価金額: it follows every change
    // of the cost amount, also while a 売単価 of the user's stays as it is.
    if (Col == L.cost) {
        stepCostAmount(L, Row);
        stepUnitPrice(L, Row);
        stepProfit(L, Row);
    } else if (Col == L.rate) {
        stepUnitPrice(L, Row);
    } else if (Col == L.unitPrice) {
        // Must precede the cost amount, since it may fill in the cost that is multiplied there.
        stepRateOrCost(L, Row);
        stepCostAmount(L, Row);
        if (hidden(L.sellPrice)) {
            setMoney(Row, L.sellPrice, money(Row, L.unitPrice));
            sellingChain(L, Row);
        }
        // Repeated outside the hidden case because a visible 売単価 skips the selling chain although
        // the cost amount may have changed.
        stepProfit(L, Row);
    } else if (Col == L.sellPrice) {
        sellingChain(L, Row);
    } else if (Col == L.purchase) {
        stepPurchaseAmount(L, Row);
        stepFinalRate(L, Row);
        stepFinalProfit(L, Row);
    } else {
        return false;
    }
    return true;
}

void Main002Keisan::quantityChain(const Layout& L, int Row, bool unitPrice)
{
    stepCostAmount(L, Row);
    if (unitPrice)
        stepUnitPrice(L, Row);
    // stepUnitPrice may already have run these steps through the selling chain. A second run finds
    // old and new equal and adds 0 to the totals.
    stepAmount(L, Row);
    stepProfit(L, Row);
    stepPurchaseAmount(L, Row);
    stepFinalRate(L, Row);
    stepFinalProfit(L, Row);
}

bool Main002Keisan::runOrUndo(int r, const std::function<void()>& calculation)
{
    // The row as it was, its texts one after another, for the undo.
    QString row;
    // The end of each cell's text in the joined string. Cells "12", "" and "5" give "125" with
    // ends 2, 2 and 3, so the empty cell comes back as a piece of length 0.
    std::vector<qsizetype> ends;
    ends.reserve(size_t(std::max(m_cells->Cols(), 0)));
    for (int c = 0; c < m_cells->Cols(); ++c) {
        row += m_cells->TextRef(r, c);
        ends.push_back(row.size());
    }
    const auto totals = Level_Totals();
    try {
        calculation();
        return true;
    } catch (const ob::rt::RuntimeError&) {
        // Only cells that differ are written back. The text of the edited cell was saved too, so
        // the new entry is still there after the undo and the caller decides what becomes of it.
        for (size_t c = 0; c < ends.size(); ++c) {
            const qsizetype from = c == 0 ? 0 : ends[c - 1];
            const QStringView was = QStringView(row).mid(from, ends[c] - from);
            if (m_cells->TextRef(r, int(c)) != was)
                m_cells->SetTextMatrix(r, int(c), was.toString());
        }
        // Back through the same steps, so that the estimate totals follow.
        Set_Goukei_Genka_Kingaku(totals[0], Goukei_Genka_Kingaku);
        Set_Goukei_Kingaku(totals[1], Goukei_Kingaku);
        Set_Goukei_Rieki(totals[2], Goukei_Rieki);
        Set_Goukei_Shiire_Kingaku(totals[3], Goukei_Shiire_Kingaku);
        Set_Goukei_Saishuu_Rieki(totals[4], Goukei_Saishuu_Rieki);
        return false;
    }
}

void Main002Keisan::calculateEdit(int r, int c, const std::function<void()>& calculation, const Edit_Before* before)
{
    if (!runOrUndo(r, calculation)) {
        if (!before) {
            warn(Overflow);
            // With no earlier text to return to, the cell is emptied and the line calculated from
            // that. Should this run fail as well, the other cells keep the values they had before
            // it.
            m_cells->SetTextMatrix(r, c, QString());
            runOrUndo(r, calculation);
        } else {
            // The line as it was before the edit: its figures are those of
            // the text the cell held.
            m_cells->SetTextMatrix(r, c, before->text);
            Number_Input::Reading refused;
            refused.status = Number_Input::Status::Too_Large;
            const QString caption = ob::rt::Trim(m_cells->TextMatrix(0, c));
            // A paste collects its refused cells, so the user is not stopped by one message per
            // cell.
            if (before->pasteLeft)
                before->pasteLeft->Add(refused, r, caption);
            else
                warn(Number_Input::Cell_Message(refused, caption));
        }
    }
    // Runs after success and refusal alike, since either may have left the level with its first
    // line or with none.
    Follow_Level_Lines();
}

void Main002Keisan::sekisanSteps(int Row, int Col)
{
    const Layout& L = *m_sekisan;
    if (Col == S::Col_Suuryou)
        quantityChain(L, Row, L.ko < 0 || num(Row, L.ko) != 2);
    else
        priceColumn(L, Row, Col);
}

void Main002Keisan::zaisekiSteps(int Row, int Col)
{
    const Layout& L = *m_zaiseki;
    // Relies on thickness, width and length being neighbouring columns, 5 to 7.
    if (Col >= Z::Col_Atsu && Col <= Z::Col_Naga) {
        stepVolume(Row);
        // Without a quantity only the volume is renewed. Once one is entered, the branch below
        // brings in the total volume and the amounts; a quantity of 0 passes there too and takes
        // the amounts to 0.
        if (num(Row, Z::Col_Suuryou) != 0) {
            stepTotalVolume(Row);
            quantityChain(L, Row, true);
        }
    } else if (Col == Z::Col_Suuryou) {
        stepTotalVolume(Row);
        quantityChain(L, Row, true);
    } else {
        priceColumn(L, Row, Col);
    }
}

void Main002Keisan::Sekisan_Keisan(int Row, int Col, const Edit_Before* before)
{
    calculateEdit(Row, Col, [&] { sekisanSteps(Row, Col); }, before);
}

void Main002Keisan::Zaiseki_Keisan(int Row, int Col, const Edit_Before* before)
{
    calculateEdit(Row, Col, [&] { zaisekiSteps(Row, Col); }, before);
}

bool Main002Keisan::Try_Keisan(bool timber, int Row, int Col)
{
    // The steps run for real: on success the results stay in the row and the totals have moved.
    // False means an overflow, with the row back as it was before the call, the entry under test
    // included. Unlike an edit, it does not run Follow_Level_Lines.
    ob::forms::ScopedFlag<bool> silent(quiet, true);
    return runOrUndo(Row, [&] { timber ? zaisekiSteps(Row, Col) : sekisanSteps(Row, Col); });
}
