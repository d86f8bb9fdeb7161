#include "StagingSheet.h"

#include "Declare1.h"
#include "MDIForm1.h"
#include "Main002.h"
#include "Routines.h"

#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Units.h"
#include "grid/FlexGrid.h"

#include <QMdiSubWindow>
#include <QPushButton>

#include <algorithm>

using namespace ob::forms;
using ob::grid::FlexGrid;

namespace {

constexpr int Sort_Columns = 6;

// The detail grid of the detail-entry screen as the moves see it.
class Detail_Grid final : public Staging_Moves::Detail_Target {
public:
    explicit Detail_Grid(Main002& w) : w_(w) {}
    bool Timber_Layout() const override { return Declare1::Sekisan_Mode != QLatin1String("sekisan"); }
    int First_Free_Row() override
    {
        int last = 1;
        w_.Main002_Search_Last_Row(last);
        return last;
    }
    int Last_Line_Row() const override { return w_.vsFlexGrid1->Rows() - 1; }
    void Set_Text(int row, int col, const QString& text) override { w_.vsFlexGrid1->SetTextMatrix(row, col, text); }
    void Set_Check(int row, int col) override
    {
        w_.vsFlexGrid1->SetCellCheckedRange(row, col, row, col, ob::grid::Check::Checked);
    }

private:
    Main002& w_;
};

} // namespace

Staging_Sheet::Staging_Sheet(const QString& name, int* openFlag, Exchange_File::Contents contents,
                             const QStringList& buttons, QWidget* parent)
    : Form(name, parent), openFlag_(openFlag), file_(Declare1::Read_File), contents_(std::move(contents))
{
    SetCaption(QStringLiteral("Work1"));
    vsFlexGrid1 = new FlexGrid(this);
    vsFlexGrid1->setObjectName(QStringLiteral("vsFlexGrid1"));
    vsFlexGrid1->SetEditable(false);
    for (int i = 0; i < buttons.size(); ++i) {
        auto* b = Command1.Add(i, new QPushButton(buttons[i], this));
        connect(b, &QPushButton::clicked, this,
                guardedSlot(Name(), QStringLiteral("Command1_Click"), [this, i] { Command1_Click(i); }));
    }
}

void Staging_Sheet::Open(Exchange_File::Kind kind,
                         const std::function<Staging_Sheet*(Exchange_File::Contents, QWidget*)>& make)
{
    Main002* detail = Main002::Instance();
    if (!detail)
        return;
    Exchange_File::Contents c = Exchange_File::Read(kind, Declare1::Read_File);
    if (!c.ok) {
        MsgBox(c.message, Buttons::OK, QStringLiteral("注　意"));
        return;
    }
    MDIForm1* main = MDIForm1::instance();
    Staging_Sheet* sheet = make(std::move(c), main);
    connect(sheet, &Form::unloaded, sheet, [sheet] {
        if (QMdiSubWindow* sub = sheet->MdiWindow())
            sub->deleteLater();
        sheet->deleteLater();
    });
    if (main && main->mdiArea())
        sheet->ShowInMdi(main->mdiArea());
    else
        sheet->Show();
}

void Staging_Sheet::Form_Load()
{
    if (Main002* detail = Main002::Instance())
        detail->Main002_Resize(Name());
    Sheet_Resize();
    *openFlag_ = 1;
    vsFlexGrid1->SetRowHeightMin(300);
    Set_vsF1_RTN();
}

int Staging_Sheet::recordColumn() const { return vsFlexGrid1->Cols() - 1; }

void Staging_Sheet::Set_vsF1_RTN()
{
    FlexGrid& g = *vsFlexGrid1;
    const std::vector<Column> layout = Layout();
    const int visible = int(layout.size());
    g.SetRows(1);
    g.SetCols(1);
    g.SetRows(int(contents_.records.size()) + 1);
    // The visible columns, six sort keys, and the record each row holds.
    g.SetCols(1 + visible + Sort_Columns + 1);
    g.SetBackColorAlternate(QColor(192, 255, 255));
    g.SetExtendLastCol(false);
    g.SetAllowUserResizing(ob::grid::UserResizing::Both);
    g.SetFillStyle(ob::grid::FillStyle::Repeat);
    g.SetColWidth(0, 600);
    g.SetTextMatrix(0, 0, QString());
    for (int c = 0; c < visible; ++c) {
        g.SetColWidth(c + 1, layout[c].width);
        g.SetTextMatrix(0, c + 1, QString::fromUtf16(layout[c].header));
        g.SetFixedAlignment(c + 1, 4);
        if (layout[c].centred)
            g.SetColAlignment(c + 1, 4);
    }
    for (int k = 1; k <= Sort_Columns + 1; ++k) {
        g.SetColWidth(visible + k, 0);
        if (k <= Sort_Columns)
            g.SetTextMatrix(0, visible + k, QStringLiteral("ソート_%1").arg(k));
    }
    for (int i = 0; i < int(contents_.records.size()); ++i) {
        const QStringList cells = Cells(contents_.records[i]);
        for (int c = 0; c < std::min<int>(visible, cells.size()); ++c)
            g.SetTextMatrix(i + 1, c + 1, cells[c]);
        g.SetTextMatrix(i + 1, recordColumn(), QString::number(i));
    }
    Set_LineNo_RTN();
}

void Staging_Sheet::Set_LineNo_RTN()
{
    for (int r = 1; r < vsFlexGrid1->Rows(); ++r)
        vsFlexGrid1->SetTextMatrix(r, 0, QString::number(r));
}

int Staging_Sheet::Search_Last_Row() const { return vsFlexGrid1->Rows(); }

int Staging_Sheet::firstSortColumn() const { return recordColumn() - Sort_Columns; }

bool Staging_Sheet::Offers(GridWindow::Role role) const
{
    using GridWindow::Role;
    return role == Role::Sort_RTN || role == Role::Move_First_Row || role == Role::Move_Last_Row
           || role == Role::Search_Last_Row;
}

void Staging_Sheet::Sort_RTN(const QString& Shori_flg, int Sort_Key)
{
    FlexGrid& g = *vsFlexGrid1;
    const int last = Search_Last_Row();
    if (last <= 1)
        return;
    using ob::grid::SortSetting;
    if (Shori_flg == QLatin1String("a") || Shori_flg == QLatin1String("d")) {
        const int col = g.Col();
        if (col <= 0 || col >= firstSortColumn())
            return;
        g.SortRows(1, last - 1, col, col,
                   Shori_flg == QLatin1String("a") ? SortSetting::GenericAscending : SortSetting::GenericDescending);
        g.Select(1, col, last - 1, col);
    } else if (Shori_flg == QLatin1String("aa") || Shori_flg == QLatin1String("dd")) {
        const int keys = std::clamp(Sort_Key, 1, Sort_Columns);
        const int first = firstSortColumn();
        g.SortRows(1, last - 1, first, first + keys - 1,
                   Shori_flg == QLatin1String("aa") ? SortSetting::GenericAscending : SortSetting::GenericDescending);
        g.Select(1, 1);
    } else {
        return;
    }
    Set_LineNo_RTN();
}

void Staging_Sheet::Set_Sort_Key(const std::array<int, 6>& keys)
{
    FlexGrid& g = *vsFlexGrid1;
    for (int r = 1; r < g.Rows(); ++r)
        for (int k = 0; k < Sort_Columns; ++k)
            if (keys[k] > 0 && keys[k] < firstSortColumn())
                g.SetTextMatrix(r, firstSortColumn() + k, g.TextMatrix(r, keys[k]));
}

void Staging_Sheet::Move_First_Row()
{
    if (Search_Last_Row() < 2)
        return;
    vsFlexGrid1->Select(1, 1);
    vsFlexGrid1->ShowCell(1, 1);
}

void Staging_Sheet::Move_Last_Row()
{
    const int last = Search_Last_Row();
    if (last < 2)
        return;
    vsFlexGrid1->Select(last - 1, 1);
    vsFlexGrid1->ShowCell(last - 1, 1);
}

int Staging_Sheet::recordOfRow(int row) const { return vsFlexGrid1->TextMatrix(row, recordColumn()).toInt(); }

std::vector<const Exchange_File::Record*> Staging_Sheet::Rows_In_Order() const
{
    std::vector<const Exchange_File::Record*> rows;
    for (int r = 1; r < vsFlexGrid1->Rows(); ++r)
        rows.push_back(&contents_.records.at(recordOfRow(r)));
    return rows;
}

void Staging_Sheet::Move(const Move_Function& move)
{
    Main002* detail = Main002::Instance();
    FlexGrid& g = *vsFlexGrid1;
    if (!detail || g.Rows() < 2 || g.Row() < 1)
        return;
    // The sheet's rows in grid order, so the moves read them as shown.
    std::vector<Exchange_File::Record> shown;
    for (const Exchange_File::Record* r : Rows_In_Order())
        shown.push_back(*r);
    const int first = std::min(g.Row(), std::max(g.RowSel(), 1)) - 1;
    const int last = std::max(g.Row(), g.RowSel()) - 1;
    Detail_Grid target(*detail);
    const Staging_Moves::Result result = move(shown, first, last, target);
    for (const QString& m : result.messages)
        MsgBox(m, Buttons::OK, QString());
    for (auto it = result.taken.rbegin(); it != result.taken.rend(); ++it)
        g.RemoveItem(*it + 1);
    if (result.taken.empty())
        return;
    Set_LineNo_RTN();
    detail->Goukei_Saikeisan();
    detail->Reset_LineNo();
    detail->Main002_Move_Last_Row();
}

void Staging_Sheet::Finish()
{
    Unload();
    if (Main002* detail = Main002::Instance())
        if (QMdiSubWindow* sub = detail->MdiWindow())
            sub->showMaximized();
}

void Staging_Sheet::Form_Resize()
{
    const double w = ScaleWidth(), h = ScaleHeight();
    const int n = Command1.Count();
    if (n == 0)
        return;
    const double bw = w / (n == 2 ? 2 : n);
    for (int i = 0; i < n; ++i)
        placeTwips(&Command1(i), bw * i, h - 525 - 1, bw, 525);
    if (h > 3)
        placeTwips(vsFlexGrid1, 0, 0, w, std::max(0.0, h - 525 - 2));
}

void Staging_Sheet::Sheet_Resize()
{
    QMdiSubWindow* sub = MdiWindow();
    if (!sub || !sub->mdiArea())
        return;
    const QSize area = sub->mdiArea()->viewport()->size();
    sub->showNormal();
    sub->setGeometry(0, area.height() / 2, area.width(), area.height() - area.height() / 2);
}

void Staging_Sheet::Sheet_Resize2(double Top_si, double Height_si)
{
    QMdiSubWindow* sub = MdiWindow();
    if (!sub || !sub->mdiArea())
        return;
    const QSize area = sub->mdiArea()->viewport()->size();
    sub->setGeometry(0, twipsToPixels(Top_si), area.width(), twipsToPixels(Height_si));
}

void Staging_Sheet::Form_Unload(int&)
{
    *openFlag_ = 0;
    QString message;
    if (!Exchange_File::Rewrite(file_, Rows_In_Order(), contents_.tail, &message))
        MsgBox(message, Buttons::OK, QStringLiteral("注　意"));
}

void Staging_Sheet::Register_Sheet(const QString& show, const QString& unload, const QString& resize2,
                                   const std::function<void()>& open, const std::function<Staging_Sheet*()>& find)
{
    Routines::RegisterVoid(show, [open](const QVariantList&) { open(); });
    Routines::RegisterVoid(unload, [find](const QVariantList&) {
        if (Staging_Sheet* s = find())
            s->Unload();
    });
    Routines::RegisterVoid(resize2, [find](const QVariantList& a) {
        if (Staging_Sheet* s = find())
            s->Sheet_Resize2(a.value(0).toDouble(), a.value(1).toDouble());
    });
}
