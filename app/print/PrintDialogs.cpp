#include "PrintDialogs.h"

#include "Declare1.h"
#include "Hooks.h"
#include "Keisan_Goukei.h"
#include "MDIForm1.h"
#include "Main001.h"
#include "Modu1.h"
#include "PFont1.h"
#include "PProgress.h"
#include "PrevWindow.h"
#include "ReportModules.h"
#include "SheetTable.h"

#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Runtime.h"
#include "forms/Units.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QTimer>

#include <map>

using namespace ob::forms;

namespace Print_Dialogs {

namespace {

std::map<QString, QPointer<Form>>& open_windows()
{
    static std::map<QString, QPointer<Form>> windows;
    return windows;
}

bool Is_Print_Window(const QWidget* w)
{
    static const QStringList names{QStringLiteral("Print01"), QStringLiteral("Print02"), QStringLiteral("Print03"),
                                   QStringLiteral("Print04"), QStringLiteral("PFont1"), QStringLiteral("PProgress")};
    return w && names.contains(w->objectName());
}

template <size_t N>
void Copy_Texts(const ControlArray<QLineEdit>& boxes, std::array<QString, N>& texts)
{
    for (size_t i = 0; i < N; ++i)
        texts[i] = boxes.Exists(int(i)) ? boxes(int(i)).text() : QString();
}

// Re-enables the options and clears View_flg however the command ends.
class Options_Off {
public:
    Options_Off(std::function<void(bool)> enable, int& view_flg) : enable_(std::move(enable)), view_(view_flg)
    {
        enable_(false);
    }
    ~Options_Off()
    {
        enable_(true);
        view_ = 0;
    }

private:
    std::function<void(bool)> enable_;
    int& view_;
};

// The cells as they stand, kept apart from the window's grid.
std::shared_ptr<const GridWindow::Cells> Copy_Of(const GridWindow::Cells& cells)
{
    auto copy = std::make_shared<GridWindow::DataCells>(cells.Rows(), cells.Cols());
    for (int c = 0; c < cells.Cols(); ++c)
        copy->SetColWidth(c, cells.ColWidth(c));
    for (int r = 0; r < cells.Rows(); ++r)
        for (int c = 0; c < cells.Cols(); ++c)
            if (const QString text = cells.TextMatrix(r, c); !text.isEmpty())
                copy->SetTextMatrix(r, c, text);
    return copy;
}

} // namespace

int32_t Last_Row_Of(const GridWindow::Cells& cells) { return SheetTable::Search_Last_Row(cells); }

Print_Run::Print_Data Take_Data(const QString& document)
{
    using namespace Declare1;
    Print_Run::Print_Data d;
    d.Document = document;
    if (Main001_FLG == 1) {
        Main001* header = Main001::Instance();
        Copy_Texts(header->Text1, d.Main001_Text1);
        Copy_Texts(header->Text2, d.Main001_Text2);
        Copy_Texts(header->Text5, d.Main001_Text5);
        // The box sits on a tab page: "not hidden", whichever page is on top.
        d.Main001_Text5_3_Visible = header->Text5.Exists(3) && !header->Text5(3).isHidden();
    }
    // Tax and amount with tax from the amount at the rate printed beside them.
    if (MDIForm1* main = MDIForm1::instance()) {
        const QString amountText = main->Text1(0).text();
        d.Totals[0] = amountText;
        if (!amountText.isEmpty()) {
            const std::array<QString, 5> boxes = Keisan::Goukei_Box_Texts(Modu1::Yen_Amount(amountText));
            d.Totals[1] = boxes[1];
            d.Totals[2] = boxes[2];
        }
    }
    d.Tax_Rate = Tax_Rate;
    d.User_Data = User_Data;
    d.Kouza1 = Kouza1;
    d.Kouza2 = Kouza2;
    d.Kouza3 = Kouza3;
    d.Invoice_No = Invoice_No;
    d.Font_flg = Font_flg;
    d.Font_Name = Font_Name;
    d.Font_Size = Font_Size;
    d.Font_Style = Font_Style;
    d.POption_Data = POption_Data;
    d.Genka_Mode = Genka_Mode;
    if (Jikkou1_Cells) {
        if (const std::shared_ptr<const GridWindow::Cells> cells = Jikkou1_Cells()) {
            d.Table = Copy_Of(*cells);
            d.Last_Row = Last_Row_Of(*d.Table);
        }
    }
    return d;
}

void Register(const QString& name, Form* window) { open_windows()[name] = window; }

Form* Find(const QString& name)
{
    const auto it = open_windows().find(name);
    return it == open_windows().end() ? nullptr : it->second.data();
}

void Activate(Form* window)
{
    if (!window || !window->IsLoaded())
        return;
    if (QMdiSubWindow* sub = window->MdiWindow()) {
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
    } else {
        window->activateWindow();
    }
    window->setFocus();
}

void Focus_After_Progress()
{
    using namespace Declare1;
    const std::pair<const char*, int*> order[] = {
        {"Print01", &Print01_Open_flg}, {"Print02", &Print02_Open_flg},
        {"Print04", &Print04_Open_flg}, {"Print03", &Print03_Open_flg}};
    for (const auto& [name, flag] : order)
        if (*flag == 1)
            Activate(Find(QString::fromLatin1(name)));
}

bool Any_Busy()
{
    for (const auto& [name, window] : open_windows())
        if (auto* dialog = qobject_cast<Print_Dialog*>(window.data()); dialog && dialog->Busy_flg == 1)
            return true;
    return false;
}

// ---- The print dialog -----------------------------------------------------

Print_Dialog::Print_Dialog(const QString& name, int& open_flag) : Form(name), m_open_flag(open_flag)
{
    Register(name, this);
}

Print_Dialog::~Print_Dialog()
{
    if (Find(Name()) == this)
        m_open_flag = 0;
}

void Print_Dialog::Add_Buttons(const std::array<QRect, 3>& twips, bool graphicalFonts)
{
    const QString captions[] = {QStringLiteral("画面出力"), QStringLiteral("印　刷")};
    for (int i = 0; i < 2; ++i) {
        auto* b = Command1.Add(i, new QPushButton(captions[i], this));
        if (graphicalFonts)
            b->setFont(makeFont(QStringLiteral("ＭＳ 明朝"), 12));
        placeTwips(b, twips[size_t(i)].x(), twips[size_t(i)].y(), twips[size_t(i)].width(), twips[size_t(i)].height());
        connect(b, &QPushButton::clicked, this, guardedSlot(Name(), QStringLiteral("Command1_Click"), [this, i] {
                    Command1_Click(i);
                }));
    }
    Command2 = new QPushButton(QStringLiteral("キャンセル"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    if (graphicalFonts)
        Command2->setFont(makeFont(QStringLiteral("ＭＳ ゴシック"), 10.5));
    placeTwips(Command2, twips[2].x(), twips[2].y(), twips[2].width(), twips[2].height());
    connect(Command2, &QPushButton::clicked, this,
            guardedSlot(Name(), QStringLiteral("Command2_Click"), [this] { Command2_Click(); }));
}

void Print_Dialog::Form_Load()
{
    m_open_flag = 1;
    Busy_flg = 0;
    View_flg = 0;
    if (QMdiSubWindow* sub = MdiWindow(); sub && sub->mdiArea()) {
        connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* now) {
            if (now && now != MdiWindow() && IsLoaded() && !Is_Print_Window(now->widget()))
                Keep_In_Front();
        }, Qt::UniqueConnection);
    }
}

void Print_Dialog::Keep_In_Front()
{
    if (Declare1::PProgress_Open_flg == 1 || View_flg == 1 || Print_Run::WR_Preview)
        return;
    QTimer::singleShot(0, this, guardedSlot(Name(), QStringLiteral("Form_Deactivate"), [this] {
        if (IsLoaded() && Declare1::PProgress_Open_flg != 1 && View_flg != 1 && !Print_Run::WR_Preview)
            Activate(this);
    }));
}

void Print_Dialog::Command1_Click(int Index)
{
    if (Busy_flg == 1)
        return;
    Print_Run::Delete_Preview();
    Print_Run::Close();
    ScopedFlag<int> busy(Busy_flg);
    {
        Options_Off options([this](bool on) { Enable_Options(on); }, View_flg);
        int32_t Page_No = 1;
        if (PFont1* chooser = PFont1::Instance(); chooser && chooser->IsLoaded())
            chooser->SetFont_flg();
        if (Index == 1) {
            Print_Mode = QStringLiteral("print");
            View_flg = 0;
        } else {
            Print_Mode = QStringLiteral("view");
            View_flg = 1;
        }
        Before_Data();
        Print_Run::Print_Data data = Take_Data(Name());
        Read_Options(data);
        Print_Run::Set_Data(std::move(data));
        Declare1::Print_Doc_Name = Doc_Name();
        try {
            Print_Run::Open(Print_Mode, &PrevWindow::Show_Window);
        } catch (...) {
            Print_Run::Driver_Failure(std::current_exception());
            return;
        }
        const std::optional<Layout> layout = Chosen_Layout();
        Print_Run::Layer_flg = QStringLiteral("00000");
        if (layout) {
            Print_Run::Layer_flg = layout->mask;
            if (Print_Run::WR_Preview)
                Print_Run::Keep_Layer_Mask(Print_Run::WR_Preview, layout->mask);
            int16_t Reserved = 0;
            const bool printing = Print_Mode == QStringLiteral("print");
            if (printing) {
                Hooks::call(Hooks::PProgress_Show, QStringLiteral("印刷中"), Progress_Word() + QStringLiteral("　印刷中"));
                DoEvents();
                Print_Run::Progress(10);
            }
            // A failed entry ends the command: the run it took down is gone,
            // and what it reported is reported once.
            try {
                for (const Step& step : layout->steps) {
                    if (!Report_Modules::Call(step.module, this, Print_Mode, Reserved, Page_No)) {
                        MsgBox(step.failure, Buttons::OK, QStringLiteral("印刷"));
                        break;
                    }
                }
            } catch (...) {
                // What an entry let escape: the job is abandoned, the progress window goes.
                if (printing)
                    Hooks::call(Hooks::PProgress_Unload);
                Print_Run::Release_All();
                throw;
            }
            if (printing) {
                Print_Run::Progress(100);
                Hooks::call(Hooks::PProgress_Unload);
            }
        } else if (Print_Run::WR_Preview) {
            Print_Run::Keep_Layer_Mask(Print_Run::WR_Preview, Print_Run::Layer_flg);
        }
    }
    if (!Print_Run::WR_Preview)
        Activate(this);
    Print_Run::Close();
}

void Print_Dialog::Command2_Click() { Unload(); }

void Print_Dialog::Form_Unload(int& Cancel)
{
    if (Busy_flg == 1) {
        Cancel = 1;
        return;
    }
    Print_Run::Release_All();
    PrevWindow::Unload_Window();
    m_open_flag = 0;
    if (PFont1* chooser = PFont1::Instance(); chooser && chooser->IsLoaded())
        QTimer::singleShot(0, chooser, [chooser] { Activate(chooser); });
}

} // namespace Print_Dialogs
