/*
 * Runs the print command shared by the print dialogs and keeps what they have in common: a
 * registry of open windows, the copy of the data to print, and the label naming the output
 * printer. A command drops the previous run, disables the options, copies the data, runs the
 * reports once as a look for shortened texts, then opens the real run and calls the steps of the
 * chosen layout. The derived dialogs steer it through Before_Data, Read_Options, Chosen_Layout and
 * Doc_Name. The printer queues are looked up on a pool thread, but the answer is stored on the
 * application's thread.
 */
#include "PrintDialogs.h"

#include "Print_Checks.h"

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
#include "Windows.h"

#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Runtime.h"
#include "forms/Units.h"

#include "spooler/Answers.h"
#include "spooler/Devices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QThreadPool>
#include <QTimer>

#include <map>

using namespace ob::forms;

namespace Print_Dialogs {

namespace {

std::map<QString, QPointer<Form>>& open_windows()
{
    // Entries are not removed when a window is destroyed; the QPointer turns null instead, so
    // whoever walks the map has to expect null windows.
    static std::map<QString, QPointer<Form>> windows;
    return windows;
}

bool Is_Print_Window(const QWidget* w)
{
    static const QStringList names{QStringLiteral("Print01"), QStringLiteral("Print02"), QStringLiteral("Print03"),
                                   QStringLiteral("Print04"), QStringLiteral("PFont1"), QStringLiteral("PProgress")};
    // Goes by object name, so a new print window must be added to the list or an open dialog will
    // push itself in front of it.
    return w && names.contains(w->objectName());
}

template <size_t N>
void Copy_Texts(const ControlArray<QLineEdit>& boxes, std::array<QString, N>& texts)
{
    // The size of the target array sets how many boxes are read; a number with no box gives an
    // empty text.
    for (size_t i = 0; i < N; ++i)
        texts[i] = boxes.Exists(int(i)) ? boxes(int(i)).text() : QString();
}

// Re-enables the options and clears View_flg however the command ends.
class Options_Off {
public:
    Options_Off(std::function<void(bool)> enable, int& view_flg) : enable_(std::move(enable)), view_(view_flg)
    {
        // The reference to View_flg means this object must not outlive its dialog. As a local of
        // Command1_Click it also covers the early returns there.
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
    // A copy lets the reports work on fixed contents while the user's grid can change. Column
    // widths and non-empty texts are what is carried over.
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
    // With the header window not shown, its fields in the data are left untouched.
    if (Windows::Is_Shown(QStringLiteral("Main001"))) {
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
        // The print commands have refused a box that holds no amount.
        if (const std::optional<ob::rt::Money> amount = Modu1::Yen_Amount(amountText); !amountText.isEmpty() && amount) {
            // Tax and total are worked out again from the amount instead of being read from their
            // boxes. If the amount is empty or cannot be read, Totals[1] and Totals[2] are left
            // unset.
            const std::array<QString, 5> boxes = Keisan::Goukei_Box_Texts(*amount);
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
    // Both the function and the cells it returns may be missing; the data then carries no table.
    // The last row is searched in the copy, so that it fits the table that is printed.
    if (Jikkou1_Cells) {
        if (const std::shared_ptr<const GridWindow::Cells> cells = Jikkou1_Cells()) {
            d.Table = Copy_Of(*cells);
            d.Last_Row = Last_Row_Of(*d.Table);
        }
    }
    return d;
}

void Register(const QString& name, Form* window)
{
    // A second window of the same name takes over the entry; the destructor of Print_Dialog relies
    // on this to tell whether it is still the current one.
    open_windows()[name] = window;
    Print_Run::Printer_Changed = &Show_Printer;
}

Form* Find(const QString& name)
{
    const auto it = open_windows().find(name);
    // Null means either a name that was never registered or a window that is gone.
    return it == open_windows().end() ? nullptr : it->second.data();
}

void Activate(Form* window)
{
    if (!window || !window->IsLoaded())
        return;
    if (window->MdiWindow()) {
        // The program's window is the active one again (a window of the
        // run, such as its progress, took that from it).
        if (!window->window()->isActiveWindow())
            window->window()->activateWindow();
        window->ActivateInMdi();
    } else {
        window->activateWindow();
    }
    // The control it had keeps the focus: Enter presses what it pressed.
    if (!window->isAncestorOf(QApplication::focusWidget()))
        window->setFocus();
}

void Focus_After_Progress()
{
    // Each dialog shown is activated in turn, so if several are open the last in this order,
    // Print03, ends up in front.
    for (const char* name : {"Print01", "Print02", "Print04", "Print03"})
        if (Windows::Is_Shown(QString::fromLatin1(name)))
            Activate(Find(QString::fromLatin1(name)));
}

namespace {

QString g_known_default;      // the system's default queue, as the last look found it
QStringList g_known_queues;   // and the queues
bool g_look_running = false;
bool g_look_again = false;    // the printer changed while a look ran

QString Shown_Queue()
{
    const QString kept = Print_Run::Kept_Printer ? Print_Run::Kept_Printer() : QString();
    // The kept printer is shown while no queue list is known or when the list contains it. If the
    // list is known and lacks it, the default queue is shown: kept "A" with queues "B" and "C" and
    // default "B" gives "B".
    if (!kept.isEmpty() && (g_known_queues.isEmpty() || g_known_queues.contains(kept)))
        return kept;
    return g_known_default;
}

void Set_Printer_Labels()
{
    const QString caption = Printer_Caption(Shown_Queue());
    // The cast passes over destroyed windows and registered windows that are not print dialogs; a
    // dialog may also have no label.
    for (const auto& [name, window] : open_windows())
        if (auto* dialog = qobject_cast<Print_Dialog*>(window.data()); dialog && dialog->Printer_Label)
            dialog->Printer_Label->setText(caption);
}

void Look_At_Queues()
{
    // One look runs at a time. Requests made meanwhile are just noted, so three of them lead to
    // one further look, not three.
    if (g_look_running) {
        g_look_again = true;
        return;
    }
    g_look_running = true;
    QThreadPool::globalInstance()->start([] {
        // Nothing may escape a pool thread, and the answer below always comes
        // (it ends the look): a look that failed counts as no answer.
        std::optional<ob::spooler::QueueNames> look;
        try {
            look = ob::spooler::LookAtQueues();
        } catch (...) {
            look.reset();
        }
        // Queued to the application object so that the answer runs on its thread: the g_ variables
        // have no lock, and the labels are widgets, which must not be touched from a pool thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            guardedSlot(QStringLiteral("Print_Dialogs"), QStringLiteral("Show_Printer"), [look] {
                g_look_running = false;
                // A failed look keeps the default and the queues of the last good one.
                if (look) {
                    g_known_default = look->defaultName;
                    g_known_queues = look->names;
                }
                Set_Printer_Labels();
                // By now g_look_running is false, so the new call is not turned away as a repeat.
                // The note is cleared first, or each look would start another.
                if (g_look_again) {
                    g_look_again = false;
                    Look_At_Queues();
                }
            }),
            Qt::QueuedConnection);
    });
}

} // namespace

QString Printer_Caption(const QString& queue)
{
    const QString where = queue.isEmpty()                          ? QStringLiteral("通常使うプリンター")
                          : queue == ob::spooler::kPdfDeviceName ? QStringLiteral("PDF ファイル")
                                                                   : queue;
    return QStringLiteral("出力先：") + where;
}

bool Looking_At_Printers() { return g_look_running; }

void Show_Printer()
{
    // The label is first set from what is already known, so that it does not wait for the spooler,
    // and again when the look answers. Without an application object there is nothing to deliver
    // an answer to, so no look is started.
    Set_Printer_Labels();
    if (QCoreApplication::instance())
        Look_At_Queues();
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
    // The open flag is shared by the dialogs of one name. If a newer one has registered meanwhile,
    // clearing the flag here would mark that one as closed.
    if (Find(Name()) == this)
        m_open_flag = 0;
}

void Print_Dialog::Add_Buttons(const std::array<QRect, 3>& twips, bool graphicalFonts)
{
    const QString captions[] = {QStringLiteral("画面出力"), QStringLiteral("印　刷")};
    // The rectangles come in the order preview, print, cancel. The button number reaches
    // Command1_Click, where 1 prints and 0 previews.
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
    SetCancelButton(Command2);
}

void Print_Dialog::Add_Printer_Label(const QRect& twips)
{
    Printer_Label = new QLabel(this);
    Printer_Label->setObjectName(QStringLiteral("Printer_Label"));
    // Plain text, so that a queue name containing markup characters is shown as it is.
    Printer_Label->setTextFormat(Qt::PlainText);
    placeTwips(Printer_Label, twips.x(), twips.y(), twips.width(), twips.height());
}

void Print_Dialog::Form_Load()
{
    m_open_flag = 1;
    Busy_flg = 0;
    View_flg = 0;
    if (QMdiSubWindow* sub = MdiWindow(); sub && sub->mdiArea()) {
        // The form can be loaded more than once; without this each load would add another
        // connection.
        disconnect(m_keep_in_front);
        m_keep_in_front = connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this,
                guardedSlot(Name(), QStringLiteral("Form_Deactivate"), [this](QMdiSubWindow* now) {
                    if (now && now != MdiWindow() && IsLoaded() && !Is_Print_Window(now->widget()))
                        Keep_In_Front();
                }));
    }
    Show_Printer();
}

void Print_Dialog::Keep_In_Front()
{
    // The dialog does not push in front of a progress window, a preview being made or an open
    // preview.
    if (Windows::Is_Shown(QStringLiteral("PProgress")) || View_flg == 1 || Print_Run::WR_Preview)
        return;
    // Deferred to the event loop so that the activation now being signalled can finish first. The
    // conditions are tested again because a preview or a progress window may have appeared before
    // the timer fires.
    QTimer::singleShot(0, this, guardedSlot(Name(), QStringLiteral("Form_Deactivate"), [this] {
        if (IsLoaded() && !Windows::Is_Shown(QStringLiteral("PProgress")) && View_flg != 1 && !Print_Run::WR_Preview)
            Activate(this);
    }));
}

void Print_Dialog::Command1_Click(int Index)
{
    // One print command at a time: another dialog's, the preview's or the
    // printer setup's may be waiting for the spooler.
    if (Busy_flg == 1 || ob::spooler::CommandRunning())
        return;
    // The look at the pages, the run and the job are one command to the
    // spooler: it is waited for once.
    const ob::spooler::CommandScope command;
    // What the last command left is dropped before the look and the new run begin.
    Print_Run::Delete_Preview();
    Print_Run::Close();
    // Declared outside the inner block, so the dialog still counts as busy while the final Close
    // hands over the job, and Form_Unload refuses to close it until then.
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
        // Before_Data has to precede Take_Data, as it may change the cost basis and with it the
        // table that is copied. Read_Options then writes into that copy, and Set_Data must come
        // before the look, which already calls the reports.
        Before_Data();
        Print_Run::Print_Data data = Take_Data(Name());
        data.Document_Word = Progress_Word();
        Read_Options(data);
        Print_Run::Set_Data(std::move(data));
        Declare1::Print_Doc_Name = Doc_Name();
        bool no_data = false;
        // Cancelling at the question returns before a run is opened; the options come back through
        // Options_Off.
        if (!Go_On_Despite_Shortened(&no_data))
            return;
        try {
            // Without data the entries say so as in a preview, before a
            // printer is opened or a PDF file asked for: no job, no file.
            Print_Run::Open(Print_Mode, &PrevWindow::Show_Window, Print_Mode != QStringLiteral("print") || !no_data);
        } catch (...) {
            Print_Run::Driver_Failure(std::current_exception());
            return;
        }
        const std::optional<Layout> layout = Chosen_Layout();
        // The mask that stands when no layout is chosen; a chosen layout replaces it just below.
        Print_Run::Layer_flg = QStringLiteral("00000");
        if (layout) {
            Print_Run::Layer_flg = layout->mask;
            // The preview is given the mask too, because Layer_flg is overwritten by the next
            // command.
            if (Print_Run::WR_Preview)
                Print_Run::Keep_Layer_Mask(Print_Run::WR_Preview, layout->mask);
            int16_t Reserved = 0;
            const bool printing = Print_Mode == QStringLiteral("print");
            if (printing) {
                Hooks::call(Hooks::PProgress_Show, QStringLiteral("印刷中"), Progress_Word() + QStringLiteral("　印刷中"));
                // Lets the progress window appear before the reports occupy this thread.
                DoEvents();
                Print_Run::Progress(10);
            }
            // A failed entry ends the command: the run it took down is gone,
            // and what it reported is reported once. An entry that failed
            // without reporting gets the document's failure text.
            try {
                // The steps share Page_No and Reserved, so breakdown and detail are handed the
                // same page number variable in turn.
                for (const Step& step : layout->steps) {
                    if (!Report_Modules::Call(step.module, this, Print_Mode, Reserved, Page_No)) {
                        // The progress window goes before the message box, so that it does not
                        // stay up behind the question.
                        if (printing)
                            Hooks::call(Hooks::PProgress_Unload);
                        if (!Print_Run::Taken_Down())
                            MsgBox(step.failure, Buttons::OK, QStringLiteral("印刷"));
                        break;
                    }
                }
            } catch (...) {
                // What an entry let escape takes the failure path of the
                // drivers: the progress window goes, the job is abandoned.
                Print_Run::Driver_Failure(std::current_exception());
                // The run is discarded here and the function left, so the Close at the end does
                // not send a half-made job.
                Print_Run::Release_All();
                return;
            }
            if (printing) {
                Print_Run::Progress(100);
                Hooks::call(Hooks::PProgress_Unload);
            }
        } else if (Print_Run::WR_Preview) {
            Print_Run::Keep_Layer_Mask(Print_Run::WR_Preview, Print_Run::Layer_flg);
        }
    }
    // A preview that got no page (nothing to print) is not left open.
    if (Print_Mode != QStringLiteral("print") && Print_Run::WR_Preview && Print_Run::Pages_Shown() == 0) {
        Print_Run::Delete_Preview();
        PrevWindow::Unload_Window();
    }
    // With a preview open the focus is left to it; otherwise it returns to this dialog.
    if (!Print_Run::WR_Preview)
        Activate(this);
    // The job goes to the spooler here: a spooler lost or refusing now is a
    // failure of the run like any other.
    try {
        Print_Run::Close();
    } catch (...) {
        Print_Run::Driver_Failure(std::current_exception());
    }
}

// Runs the chosen steps once in look mode to collect texts that would be shortened and to learn
// whether there is data. True means the command goes on; false comes from the user answering
// anything but OK.
bool Print_Dialog::Go_On_Despite_Shortened(bool* no_data)
{
    const std::optional<Layout> layout = Chosen_Layout();
    // Without a layout there is nothing to look at, and no_data keeps the value the caller gave
    // it.
    if (!layout)
        return true;
    QStringList places;
    {
        // The block ends the look before the question is asked and before the real run is opened.
        Print_Run::Look_Run look;
        // What keeps the look from its end (no data, a failure, an error)
        // the run itself then meets and reports.
        try {
            // Mode, reserved value and page number are local, so the look leaves Print_Mode alone
            // and the real run still starts at page 1.
            QString mode = Print_Run::kLook_Mode;
            int16_t reserved = 0;
            int32_t pageNo = 1;
            for (const Step& step : layout->steps) {
                // A module that does not take part in looks is passed over, so its shortened texts
                // are not reported.
                if (!Report_Modules::Looks(step.module))
                    continue;
                if (!Report_Modules::Call(step.module, this, mode, reserved, pageNo) || Print_Run::Taken_Down())
                    break;
            }
        } catch (...) {
        }
        // Read even after a look that broke off, so the places found up to then are still asked
        // about.
        places = look.Shortened();
        if (no_data)
            *no_data = look.Found_No_Data();
    }
    if (places.isEmpty())
        return true;
    return MsgBox(Print_Run::Shortened_Question(places), Buttons::OKCancel, QStringLiteral("注　意"), Icon::Exclamation) ==
           Answer::OK;
}

void Print_Dialog::Command2_Click() { Unload(); }

void Print_Dialog::Form_Unload(int& Cancel)
{
    // Setting Cancel keeps the window open: the running command still uses this dialog and its
    // controls.
    if (Busy_flg == 1) {
        Cancel = 1;
        return;
    }
    Print_Run::Release_All();
    PrevWindow::Unload_Window();
    m_open_flag = 0;
    // Deferred so that this window can finish closing first. The chooser is the timer's context
    // object, so the call is dropped if the chooser is destroyed before it fires.
    if (PFont1* chooser = PFont1::Instance(); chooser && chooser->IsLoaded())
        QTimer::singleShot(0, chooser,
                           guardedSlot(chooser->Name(), QStringLiteral("Form_Activate"), [chooser] { Activate(chooser); }));
}

namespace {

QCheckBox* Box(ControlArray<QCheckBox>& array, int index, const QString& caption, QWidget* frame, int left, int top,
               int width)
{
    auto* box = array.Add(index, new QCheckBox(caption, frame));
    placeTwips(box, left, top, width, 300);
    return box;
}

} // namespace

void Estimate_Options_Dialog::Add_Layout_List(const QStringList& texts)
{
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    // Typed text is accepted but does not become a list entry, so the rows keep matching the
    // layout table.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    for (const QString& text : texts)
        Combo1->addItem(text);
    placeTwips(Combo1, 240, 180, 3495, 360);
}

void Estimate_Options_Dialog::Add_Options(bool withDateFrame)
{
    const QString titles[] = {QStringLiteral("印刷モード"), QStringLiteral("改ページ"),
                              QStringLiteral("金額が\"0\"の時の印刷制限"), QStringLiteral("会社名敬称"),
                              QStringLiteral("顧客名敬称"), QStringLiteral("消費税"), QStringLiteral("印刷日付")};
    const QRect places[] = {{240, 660, 3495, 1095},  {240, 1860, 3495, 615},  {240, 2580, 3495, 975},
                            {3900, 180, 2955, 615},  {3900, 900, 2955, 975},  {3900, 1980, 2955, 615},
                            {3900, 2700, 2955, 735}};
    // The seventh frame, for the print date, exists just for dialogs that ask for it; Frame(7)
    // must not be used otherwise.
    const int frames = withDateFrame ? 7 : 6;
    // Frames are numbered from 1 and have to be created before the boxes, which are placed inside
    // them.
    for (int i = 0; i < frames; ++i) {
        auto* f = Frame.Add(i + 1, new QGroupBox(titles[i], this));
        f->setObjectName(QStringLiteral("Frame%1").arg(i + 1));
        placeTwips(f, places[i].x(), places[i].y(), places[i].width(), places[i].height());
    }
    Box(Check1, 0, QStringLiteral("全件（内訳＋明細）印刷"), &Frame(1), 120, 270, 2835);
    Box(Check1, 1, QStringLiteral("内訳印刷"), &Frame(1), 120, 660, 1335);
    Box(Check1, 2, QStringLiteral("明細印刷"), &Frame(1), 1800, 660, 1335);
    Box(Check2, 0, QStringLiteral("内訳項目"), &Frame(2), 120, 240, 1335);
    Box(Check2, 1, QStringLiteral("小 計"), &Frame(2), 1800, 240, 1335);
    Box(Check7, 0, QStringLiteral("数量が\"0\"の時、印刷しない"), &Frame(3), 120, 240, 3000);
    Box(Check7, 1, QStringLiteral("単価が\"0\"の時、印刷しない"), &Frame(3), 120, 600, 3000);
    Box(Check3, 0, QStringLiteral("御　中"), &Frame(4), 120, 240, 1215);
    Box(Check3, 1, QStringLiteral("な　し"), &Frame(4), 1560, 240, 1215);
    Box(Check4, 0, QStringLiteral("御　中"), &Frame(5), 120, 240, 1215);
    Box(Check4, 1, QStringLiteral("殿"), &Frame(5), 1560, 240, 1215);
    Box(Check4, 2, QStringLiteral("様"), &Frame(5), 120, 600, 1215);
    Box(Check4, 3, QStringLiteral("な　し"), &Frame(5), 1560, 600, 1215);
    Box(Check5, 0, QStringLiteral("含　む"), &Frame(6), 120, 240, 1215);
    Box(Check5, 1, QStringLiteral("含まない"), &Frame(6), 1560, 240, 1215);
    // The rules are attached once the boxes exist. Check2 and Check7 get none, so both boxes of
    // either group may be ticked together.
    Print_Checks::One_Or_None(Check1, Name());
    Print_Checks::One_Or_None(Check4, Name());
    Print_Checks::One_Or_None(Check5, Name());
    Print_Checks::Opposite_Pair(Check3, 0, 1, Name());
}

void Estimate_Options_Dialog::Set_Option_Defaults()
{
    // Covers print mode, page break and zero suppression. Honorifics and tax are left as they are,
    // so a dialog with defaults of its own sets them after this call.
    Check1(0).setChecked(true);
    Check1(1).setChecked(false);
    Check2(0).setChecked(false);
    Check2(1).setChecked(false);
    Check7(0).setChecked(true);
    Check7(1).setChecked(true);
}

void Estimate_Options_Dialog::Colour_Controls()
{
    std::vector<QWidget*> coloured{&Command1(0), &Command1(1), Command2};
    Frame.ForEach([&](int, QGroupBox& f) { coloured.push_back(&f); });
    for (auto* group : {&Check1, &Check2, &Check3, &Check4, &Check5, &Check7})
        group->ForEach([&](int, QCheckBox& b) { coloured.push_back(&b); });
    Print_Checks::Apply_Back_Color(coloured);
}

void Estimate_Options_Dialog::Read_Common_Options(Print_Run::Print_Data& d) const
{
    d.Kaipage_flg = 0;
    if (Check2(0).isChecked())
        d.Kaipage_flg = 1;
    // Tested last, so the subtotal break, 2, wins when both boxes are ticked.
    if (Check2(1).isChecked())
        d.Kaipage_flg = 2;
    d.Kaisha_Keishou = Check3(0).isChecked() ? 1 : 0;
    d.Kokyaku_Keishou = 0;
    // Codes by box position: 御中 1, 殿 2, 様 3, なし 0. Ticking 様, box 2, therefore gives 3, and no
    // tick at all gives 0, the same as なし.
    const int codes[] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i)
        if (Check4(i).isChecked())
            d.Kokyaku_Keishou = codes[i];
    d.Zei_flg = Check5(0).isChecked() ? 1 : 0;
    // A sum of two bits: 1 for quantity and 2 for unit price. The defaults tick both and give 3;
    // unit price alone gives 2.
    d.Zero_flg = int16_t((Check7(0).isChecked() ? 1 : 0) + (Check7(1).isChecked() ? 2 : 0));
}

Print_Dialog::Layout Estimate_Options_Dialog::Layout_Of(const QString& mask, const Step& breakdown,
                                                        const Step& detail) const
{
    Layout chosen{mask, {}};
    // Relies on at most one mode being ticked, which One_Or_None is attached for: 全件 together with
    // 内訳 would yield breakdown, detail and breakdown again. With none ticked the layout has a mask
    // but no steps.
    if (Check1(0).isChecked())
        chosen.steps = {breakdown, detail};
    if (Check1(1).isChecked())
        chosen.steps.push_back(breakdown);
    if (Check1(2).isChecked())
        chosen.steps.push_back(detail);
    return chosen;
}

} // namespace Print_Dialogs
