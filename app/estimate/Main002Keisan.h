// The line calculations of the detail-entry screen: a standard detail line
// (Sekisan_Keisan) or a timber-volume line (Zaiseki_Keisan) recomputed after
// one of its cells changed, the rounding of the automatic selling price, the
// running totals of the level and of the estimate moved by differences, and
// the recount of the level's totals from the grid (Goukei_Saikeisan).
//
// Plain code on the grid's cells: the screen hands in its grid, tests a grid
// without a screen. Messages go through the prompter; the main window's
// status bar and totals panel through Main_Window::Current().
#pragma once

#include "GridCells.h"
#include "Main002Columns.h"
#include "NumberInput.h"
#include "runtime/money.h"

#include <QString>
#include <QStringView>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class Main002Keisan {
public:
    using Money = ob::rt::Money;

    // Column numbers and messages of the two layouts. Constants, so that
    // the layouts other windows derive from them are constants too, whatever
    // order the units start in.
    struct Layout {
        int volume, quantity;    // quantity: 数量 (standard) or 材積合計 (timber)
        int cost, costAmount, rate, unitPrice, sellPrice, amount, profit;
        int purchase, purchaseAmount, finalRate, finalProfit;
        int ko;                  // 子 (standard only; -1 where the layout has none)
        QStringView unitRangeMsgList, unitHundredMsgList;   // list-price messages of the unit-price step
        // Cost-base range messages: of the unit-price step (a rate typed or
        // taken) and of a typed unit price.
        QStringView unitRangeMsg = u"利益率は -100% から 100% で入力して下さい。";
        QStringView typedPriceRangeMsg = u"利益率は -100% から 100% で入力して下さい。";
    };
    static const Layout Sekisan;
    static const Layout Zaiseki;

    // The columns whose texts all empty make a row empty: 名称 and 規格・仕様
    // in the standard layout, 材種 alone in the timber layout. The saves, the
    // searches, the tidy and the recounts all use this one rule.
    static std::vector<int> Empty_Columns(bool timber);

    explicit Main002Keisan(GridWindow::Cells& cells) : m_cells(&cells) {}
    // The same calculations on grids of other windows: their own column
    // numbers and messages, and, with moveEstimateTotals false, nothing moved
    // but the row itself (no totals boxes, status bar or totals panel).
    Main002Keisan(GridWindow::Cells& cells, const Layout& sekisan, const Layout& zaiseki, bool moveEstimateTotals)
        : m_cells(&cells), m_sekisan(&sekisan), m_zaiseki(&zaiseki), m_moveEstimateTotals(moveEstimateTotals)
    {
    }
    void setCells(GridWindow::Cells& cells) { m_cells = &cells; }

    // Level totals, shown in the boxes Text1(0) to (4).
    Money Goukei_Genka_Kingaku, Goukei_Kingaku, Goukei_Rieki, Goukei_Shiire_Kingaku, Goukei_Saishuu_Rieki;
    // Box k of the totals panel gets a text (set by the screen).
    std::function<void(int box, const QString& text)> Show_Box;

    // What cell (Row, Col) held before the edit being calculated. An edit
    // whose amounts would leave the money range gives the cell back its text
    // and leaves the line's figures as they were; the column is named, in a
    // message of its own or, for a paste, among the cells the paste left.
    struct Edit_Before {
        QString text;
        Number_Input::Paste_Left_Cells* pasteLeft = nullptr;
    };
    // Without what the cell held, an overflowing edit empties the cell.
    void Sekisan_Keisan(int Row, int Col, const Edit_Before* before = nullptr);
    void Zaiseki_Keisan(int Row, int Col, const Edit_Before* before = nullptr);
    // The same calculation of a standard (timber false) or timber line run
    // quietly: false when a figure overflows, the row's cells and the totals
    // then as they were before it. Nothing is told or taken out.
    bool Try_Keisan(bool timber, int Row, int Col);
    static void Uritanka_Marume_RTN(Money Price, Money& Result);

    void Set_Goukei_Genka_Kingaku(Money New, Money Old);
    void Set_Goukei_Kingaku(Money New, Money Old);
    void Set_Goukei_Rieki(Money New, Money Old);
    void Set_Goukei_Shiire_Kingaku(Money New, Money Old);
    void Set_Goukei_Saishuu_Rieki(Money New, Money Old);

    // Recounts the level totals over the used rows of the layout in
    // `Sekisan_Mode` and moves the estimate totals by the difference.
    void Goukei_Saikeisan();
    // The five level totals as an array, in box order.
    std::array<Money, 5> Level_Totals() const;
    void Set_Level_Totals(const std::array<Money, 5>& t);
    // Shows the level totals in the five boxes.
    void Show_Level_Totals();

    // The line whose lower level the grid shows, while that level is new to
    // it: its amounts in the order of Goukei_Array (Keisan::Line_Amounts),
    // or none. Storing the level with a line in it makes the parent the
    // subtotal of those lines, which the estimate totals count in its place;
    // so while the grid holds a line, the running estimate totals leave the
    // parent's own amounts out. Setting it takes the totals as counting them.
    void Set_New_Parent(const std::optional<std::array<Money, 5>>& amounts);
    // Takes the new parent's amounts out of the estimate totals, or puts them
    // back, as the grid has come to hold a line or none. The line
    // calculations and the level recount call it; so do commands that
    // change rows without either.
    void Follow_Level_Lines();

    // The money value a cell reads as: its leading number, separators
    // skipped, exactly; 0 for empty or non-numeric text.
    static Money Cell_Money(QStringView text);
    static double Cell_Double(QStringView text);
    // A number typed or pasted into a number cell, as the cell keeps it:
    // full-width digits, sign, comma and point made plain, blanks, a leading
    // yen sign ("\", "¥", "￥") and thousands separators dropped ("¥3,000"
    // gives "3000", "－１２．５" gives "-12.5"); the empty text stays empty.
    // No value for text that is not a number.
    static std::optional<QString> Number_Text(const QString& typed);
    // A number typed or pasted into a number cell of the detail grid or the
    // worksheet: its plain text (Number_Text) as text, or refused when it is
    // no number or beyond what the column stores (the double range, the
    // money range); an amount that overflows the money range only as a
    // product is the calculation's overflow, told and taken out there. Only
    // the status and the text are set.
    static Number_Input::Reading Number_Cell(const QString& typed, bool doubleColumn);
    // The message of a refused number cell under that column caption.
    static QString Number_Cell_Message(const Number_Input::Reading& refused, const QString& caption);
    // A field pasted into a number cell, made its plain number; refused (the
    // cell is left as it is) as Number_Cell refuses it.
    static Number_Input::Reading Take_Pasted_Number(QString& field, bool doubleColumn);

private:
    Money money(int r, int c) const;
    double num(int r, int c) const;
    void setMoney(int r, int c, Money v);
    void setNum(int r, int c, double v);
    bool hidden(int c) const;
    void box(int k, Money v);
    void panel(int index, Money delta);
    // Moves the five estimate totals (Goukei_Array's order) by deltas; the
    // main window's totals panel follows once.
    void moveEstimateTotals(const std::array<Money, 5>& deltas);

    std::optional<std::array<Money, 5>> m_newParent;
    bool m_parentOut = false;   // its amounts taken out of the estimate totals

    Money roundAmount(Money v) const;
    void stepVolume(int r);
    void stepTotalVolume(int r);
    void stepCostAmount(const Layout& L, int r);
    void stepRateOrCost(const Layout& L, int r);
    void stepUnitPrice(const Layout& L, int r);
    void stepAmount(const Layout& L, int r);
    void stepProfit(const Layout& L, int r);
    void stepPurchaseAmount(const Layout& L, int r);
    void stepFinalRate(const Layout& L, int r);
    void stepFinalProfit(const Layout& L, int r);
    void sellingChain(const Layout& L, int r);   // Amount, Profit, Final profit rate, Final profit
    void quantityChain(const Layout& L, int r, bool unitPrice);
    bool priceColumn(const Layout& L, int r, int c);
    // The steps of Sekisan_Keisan and Zaiseki_Keisan.
    void sekisanSteps(int Row, int Col);
    void zaisekiSteps(int Row, int Col);
    // Runs a line calculation; when a figure overflows, the row's cells and
    // the totals are put back as they were before it and false is returned.
    bool runOrUndo(int r, const std::function<void()>& calculation);
    // The calculation after an edit of (r, c): an edit that overflows is
    // told, taken out and the line calculated without it.
    void calculateEdit(int r, int c, const std::function<void()>& calculation, const Edit_Before* before);

    GridWindow::Cells* m_cells;
    const Layout* m_sekisan = &Sekisan;
    const Layout* m_zaiseki = &Zaiseki;
    bool m_moveEstimateTotals = true;
    bool m_recounting = false;
};

// The detail-entry screen's layouts.
inline constexpr Main002Keisan::Layout Main002Keisan::Sekisan{
    -1, Main002Columns::Sekisan::Col_Suuryou, Main002Columns::Sekisan::Col_Genka,
    Main002Columns::Sekisan::Col_Genka_Kingaku, Main002Columns::Sekisan::Col_Rieki_Ritu,
    Main002Columns::Sekisan::Col_Tanka, Main002Columns::Sekisan::Col_Uri_Tanka,
    Main002Columns::Sekisan::Col_Kingaku, Main002Columns::Sekisan::Col_Rieki,
    Main002Columns::Sekisan::Col_Shiire_Genka, Main002Columns::Sekisan::Col_Shiire_Kingaku,
    Main002Columns::Sekisan::Col_Saishuu_Ritu, Main002Columns::Sekisan::Col_Saishuu_Rieki,
    Main002Columns::Sekisan::Col_Ko,
    u"値引き率は -100% から 100% で入力して下さい。",
    u"値引き率 -100% は 定価が 0 の時のみ"};
inline constexpr Main002Keisan::Layout Main002Keisan::Zaiseki{
    Main002Columns::Zaiseki::Col_Zaiseki, Main002Columns::Zaiseki::Col_Zaiseki_Goukei,
    Main002Columns::Zaiseki::Col_Genka, Main002Columns::Zaiseki::Col_Genka_Kingaku,
    Main002Columns::Zaiseki::Col_Rieki_Ritu, Main002Columns::Zaiseki::Col_Tanka,
    Main002Columns::Zaiseki::Col_Uri_Tanka, Main002Columns::Zaiseki::Col_Kingaku,
    Main002Columns::Zaiseki::Col_Rieki, Main002Columns::Zaiseki::Col_Shiire_Genka,
    Main002Columns::Zaiseki::Col_Shiire_Kingaku, Main002Columns::Zaiseki::Col_Saishuu_Ritu,
    Main002Columns::Zaiseki::Col_Saishuu_Rieki, -1,
    u"値引率は -100% から 100% で入力して下さい。",
    u"値引率 -100% は 定価が 0 の時のみ"};
