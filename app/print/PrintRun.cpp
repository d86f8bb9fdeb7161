#include "PrintRun.h"

#include "Declare1.h"
#include "Hooks.h"

#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "runtime/errors.h"
#include "spooler/Answers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>

#include <map>

namespace Print_Run {

namespace {

using kt::control::Value;

void Release_Control();

// The report control belongs to the application object: a keeper that is
// its child holds it, and lets go of the run's printer and preview and then
// of the control (whose engine takes every preview with it) when the
// application ends its event loop, at the latest when the application
// object goes. So nothing of the engine outlives the application, nor is
// left for the destruction of static data, whose order is not ours.
class Control_Keeper final : public QObject {
public:
    explicit Control_Keeper(QCoreApplication* app) : QObject(app)
    {
        if (app)
            connect(app, &QCoreApplication::aboutToQuit, this,
                    ob::forms::guardedSlot(QStringLiteral("Print_Run"), QStringLiteral("Release_Control"),
                                           [] { Release_Control(); }));
    }
    ~Control_Keeper() override;
    std::shared_ptr<CVORIVE30Ctrl> control;
};

Control_Keeper* g_keeper = nullptr;

Control_Keeper::~Control_Keeper()
{
    Release_Control();
    if (g_keeper == this)
        g_keeper = nullptr;
}

std::shared_ptr<CVORIVE30Ctrl>& control_slot()
{
    if (!g_keeper)
        g_keeper = new Control_Keeper(QCoreApplication::instance());
    return g_keeper->control;
}

// Masks by preview; the weak reference tells a preview that is gone.
struct Kept_Mask {
    std::weak_ptr<CWRPreview> preview;
    QString mask;
};
std::map<const CWRPreview*, Kept_Mask>& masks()
{
    static std::map<const CWRPreview*, Kept_Mask> kept;
    return kept;
}

Print_Data& data_slot()
{
    static Print_Data data;
    return data;
}

int g_pages_printed = 0;
int g_pages_shown = 0;   // added to the preview since the run opened
bool g_taken_down = false;

// Error 91, as a call on an object that is no longer there raises it.
[[noreturn]] void Raise_No_Object()
{
    throw ob::rt::RuntimeError(91, QStringLiteral("オブジェクト変数または With ブロック変数が設定されていません。"));
}

void Forget_Dead_Masks()
{
    for (auto it = masks().begin(); it != masks().end();)
        it = it->second.preview.expired() ? masks().erase(it) : std::next(it);
}

// Runs a clean-up call; its own failure must not end the program nor hide
// the first failure.
template <class F> void Absorbed(F&& f)
{
    try {
        f();
    } catch (...) {
    }
}

} // namespace

// ---- The report control --------------------------------------------------

CVORIVE30Ctrl& VE3ZOZO1()
{
    std::shared_ptr<CVORIVE30Ctrl>& control = control_slot();
    if (!control) {
        control = CVORIVE30Ctrl::Create();
        if (!control)
            throw ob::rt::RuntimeError(429, QStringLiteral("ActiveX コンポーネントはオブジェクトを作成できません。"));
        if (On_Control_Created)
            On_Control_Created(*control);
    }
    return *control;
}

bool Has_Control() { return g_keeper && g_keeper->control; }

void Set_Control(std::shared_ptr<CVORIVE30Ctrl> control)
{
    control_slot() = std::move(control);
    if (control_slot() && On_Control_Created)
        On_Control_Created(*control_slot());
}

// ---- Layer masks ------------------------------------------------------------

void Keep_Layer_Mask(const std::shared_ptr<CWRPreview>& preview, const QString& mask)
{
    if (!preview)
        return;
    Forget_Dead_Masks();
    masks()[preview.get()] = Kept_Mask{preview, mask};
}

QString Layer_Mask_Of(const CWRPreview* preview)
{
    const auto it = masks().find(preview);
    if (preview && it != masks().end() && !it->second.preview.expired())
        return it->second.mask;
    return Layer_flg;
}

bool Layer_On(const QString& mask, int layer)
{
    if (layer < 1 || layer > mask.size())
        return true;
    const QChar c = mask.at(layer - 1);
    if (c < u'0' || c > u'9')
        return true;
    return c == u'1';
}

// ---- Data of the command ------------------------------------------------

const Print_Data& Data() { return data_slot(); }

namespace {
// The warnings of the current print command.
QStringList& warned()
{
    static QStringList texts;
    return texts;
}
} // namespace

void Set_Data(Print_Data data)
{
    data_slot() = std::move(data);
    warned().clear();
}

QString Pdf_File_Name()
{
    const Print_Data& d = data_slot();
    if (d.Document_Word.isEmpty())
        return QString();
    QString name = d.Document_Word;
    if (const QString number = d.Main001_Text1[1].trimmed(); !number.isEmpty())
        name += QLatin1Char('_') + number;
    // What no file system of the users' machines takes in a name.
    for (QChar& c : name)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return name + QStringLiteral(".pdf");
}

void Search_Last_Row(int32_t& Last_Row)
{
    Last_Row = data_slot().Table ? data_slot().Last_Row : 1;
}

QString Cell(int row, int col)
{
    const std::shared_ptr<const GridWindow::Cells>& table = data_slot().Table;
    if (!table || row < 0 || col < 0 || row >= table->Rows() || col >= table->Cols())
        return QString();
    return table->TextMatrix(row, col);
}

// ---- Opening and closing -------------------------------------------------

void Open(const QString& mode, const std::function<int32_t()>& show_host, bool output)
{
    using namespace Declare1;
    Printer_Open_flg = false;
    Preview_Open_flg = false;
    g_taken_down = false;
    g_pages_printed = 0;
    g_pages_shown = 0;
    if (!output)
        return;
    CVORIVE30Ctrl& control = VE3ZOZO1();
    if (mode != QStringLiteral("view")) {
        const QString name = Chosen_Printer ? Chosen_Printer() : QString();
        WR_Printer = name.isEmpty() ? control.CreatePrinter() : control.CreatePrinter(Value::str(name));
        WR_Printer->setCancelDlg(false);
        WR_Printer->OpenPrinter(Owner_Window ? Owner_Window() : 0);
        Printer_Open_flg = true;
        return;
    }
    if (!WR_Preview)
        WR_Preview = control.CreatePreview();
    const std::shared_ptr<CWRPreview> preview = WR_Preview;
    const int32_t host = show_host ? show_host() : 0;
    preview->setParentWindow(host);
    preview->setPreviewMode(kt::control::wrPREVDSPMODE_SINGLE);
    preview->setWindowCaption(QStringLiteral("ぺるもか"));
    preview->setMaxWindow(true);
    preview->OpenPreview(kt::control::wrPREVIEWMODE_CHILD);
    Preview_Open_flg = true;
    preview->setLabelTreeWindow(true);
}

void Close()
{
    if (!WR_Printer)
        return;
    const std::shared_ptr<CWRPrinter> printer = WR_Printer;
    const bool sent = g_pages_printed > 0;
    Declare1::Printer_Open_flg = false;
    // A run that sent no page is abandoned: no blank sheet, no empty file.
    // A job the spooler did not take leaves the printer to the failure
    // path, which reads the control's error before the printer goes.
    printer->ClosePrinter(sent);
    WR_Printer = nullptr;
    printer->Delete();
}

void Delete_Preview()
{
    if (!WR_Preview)
        return;
    const std::shared_ptr<CWRPreview> preview = WR_Preview;   // the close event clears WR_Preview
    WR_Preview = nullptr;
    Declare1::Preview_Open_flg = false;
    preview->Delete();
}

void Release_All()
{
    Absorbed([] { Delete_Preview(); });
    WR_Preview = nullptr;
    if (const std::shared_ptr<CWRPrinter> printer = WR_Printer) {
        WR_Printer = nullptr;
        if (Declare1::Printer_Open_flg)
            Absorbed([&] { printer->ClosePrinter(false); });
        Absorbed([&] { printer->Delete(); });
    }
    Declare1::Printer_Open_flg = false;
}

// ---- What the drivers call ------------------------------------------------

namespace {

bool g_looking = false;
bool g_look_found_no_data = false;
QStringList& shortened_places()
{
    static QStringList places;
    return places;
}

} // namespace

Look_Run::Look_Run()
{
    g_looking = true;
    g_look_found_no_data = false;
    shortened_places().clear();
}

Look_Run::~Look_Run()
{
    g_looking = false;
    shortened_places().clear();
}

QStringList Look_Run::Shortened() const { return shortened_places(); }

bool Look_Run::Found_No_Data() const { return g_look_found_no_data; }

bool Looking() { return g_looking; }

void Note_Shortened(const QString& place)
{
    if (g_looking && !shortened_places().contains(place))
        shortened_places() << place;
}

QString Shortened_Question(const QStringList& places)
{
    constexpr qsizetype kShown = 20;
    QString text = QStringLiteral("次の欄は文字が枠に収まらないため、収まる行までを印刷し、最後を「…」とします。\n");
    for (qsizetype i = 0; i < places.size() && i < kShown; ++i)
        text += u'\n' + places[i];
    if (places.size() > kShown)
        text += QStringLiteral("\nほか %1 箇所").arg(places.size() - kShown);
    return text + QStringLiteral("\n\nこのまま続けますか？");
}

void Send_Page(const QString& mode, const std::shared_ptr<CWRReport>& report, const QString& label)
{
    if (g_looking)
        return;   // a look sends nothing
    if (mode == QStringLiteral("view")) {
        const std::shared_ptr<CWRPreview> preview = WR_Preview;
        if (!preview)
            Raise_No_Object();
        preview->setParentLabel(0);
        preview->setLabelName(label);
        preview->ReportPrint(report);
        ++g_pages_shown;
        return;
    }
    const std::shared_ptr<CWRPrinter> printer = WR_Printer;
    if (!printer)
        Raise_No_Object();
    printer->ReportPrint(report);
    ++g_pages_printed;
}

int Pages_Printed() { return g_pages_printed; }

int Pages_Shown() { return g_pages_shown; }

namespace {
// The progress window goes before any box: nothing is printing meanwhile.
void Progress_Off()
{
    Absorbed([] { Hooks::call(Hooks::PProgress_Unload); });
}
} // namespace

void Progress(int value) { Hooks::call(Hooks::PProgress_Value, value); }

void Show_No_Data()
{
    if (g_looking) {
        g_look_found_no_data = true;
        return;
    }
    Progress_Off();
    ob::forms::MsgBox(QStringLiteral("出力データが有りません"), ob::forms::Buttons::OK, QStringLiteral("注意"));
}

void Warn_Once(const QString& text, const QString& title)
{
    if (warned().contains(text))
        return;
    warned() << text;
    Progress_Off();
    ob::forms::MsgBox(text, ob::forms::Buttons::OK, title, ob::forms::Icon::Exclamation);
}

namespace {

// A paper the kit names by its sides is named by the document's layout
// too, as the print dialog shows it: "ヒサゴ　３８３　連帳（15 × 11 インチ）";
// a paper with a name is named so ("A4").
QString Paper_Of_Document(const QString& paper)
{
    if (paper.contains(QChar(0x00D7)) && !Declare1::Print_Doc_Name.isEmpty())
        return Declare1::Print_Doc_Name + QStringLiteral("（") + paper + QStringLiteral("）");
    return paper;
}

} // namespace

QString Next_Step(int32_t code)
{
    using ob::spooler::Trouble;
    const Trouble trouble = ob::spooler::LastTrouble();
    const QString queue = ob::spooler::TroubleQueue();
    const QString printer = queue.isEmpty() ? QString() : QStringLiteral("（") + queue + QStringLiteral("）");
    const QString reason = ob::spooler::TroubleReason();
    switch (trouble) {
    case Trouble::NotAnswering:
        return code == 10105 ? QStringLiteral("プリンターが応答しません。印刷サービスが動いているか確かめて、しばらくしてからもう一度印刷して下さい。")
                             : QStringLiteral("プリンターが応答しないため、印刷されていません。印刷サービスが動いているか確かめて、もう一度印刷して下さい。");
    case Trouble::NotRunning:
        return code == 10105 ? QStringLiteral("印刷サービスが動いていません。印刷サービスを起動してから、もう一度印刷して下さい。")
                             : QStringLiteral("印刷サービスとの接続が切れたため、印刷されていません。印刷サービスが動いているか確かめて、もう一度印刷して下さい。");
    case Trouble::Refused:
        return QStringLiteral("このプリンター") + printer + QStringLiteral("は印刷を受け付けていません") +
               (reason.isEmpty() ? QString() : QStringLiteral("（") + reason + QStringLiteral("）")) +
               QStringLiteral("。プリンターの設定で別のプリンターを選ぶか、しばらくしてからもう一度印刷して下さい。");
    case Trouble::NoPaper:
        if (code == 13002)
            return Paper_Of_Document(reason) + QStringLiteral(" の用紙がこのプリンター") + printer +
                   QStringLiteral("にありません。プリンターの設定で別のプリンターを選んで下さい。");
        break;
    case Trouble::None: break;
    }
    if (code == 13002)
        return QStringLiteral("この用紙はこのプリンターにありません。プリンターの設定で別のプリンターを選んで下さい。");
    return QString();
}

QString Failure_Text(const std::exception_ptr& error)
{
    const QString Prefix = QStringLiteral("エラーコード：");
    const QString Gap = QStringLiteral("   ");
    QString text;
    int32_t code = 0;
    if (Has_Control() && VE3ZOZO1().LastError() != 0) {
        code = VE3ZOZO1().LastError();
        text = Prefix + QString::number(code) + Gap + VE3ZOZO1().LastErrorText();
    } else {
        const ob::forms::CaughtError caught = ob::forms::readCaughtError(error);
        text = Prefix + QString::number(caught.number) + Gap + caught.description;
    }
    // What to do next, below the kit's own words.
    if (const QString next = Next_Step(code); !next.isEmpty())
        text += QStringLiteral("\r\n") + next;
    return text;
}

bool Cancelled_By_User()
{
    return Has_Control() && VE3ZOZO1().LastError() == 10112;
}

void Report_Failure(const std::exception_ptr& error)
{
    // The user's own cancel (the PDF file dialog) ends the run quietly.
    if (Cancelled_By_User())
        return;
    QString text;
    Absorbed([&] { text = Failure_Text(error); });
    ob::forms::MsgBox(text, ob::forms::Buttons::OK, Failure_Title());
}

QString Failure_Title()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && !w->windowTitle().isEmpty())
            return w->windowTitle();
    return QGuiApplication::applicationDisplayName();
}

void Driver_Failure(const std::exception_ptr& error)
{
    g_taken_down = true;
    if (g_looking)
        return;   // the run after the look reports it
    Progress_Off();
    Report_Failure(error);
    if (const std::shared_ptr<CWRPreview> preview = WR_Preview) {
        if (Declare1::Preview_Open_flg) {
            Declare1::Preview_Open_flg = false;
            Absorbed([&] { preview->ClosePreview(); });
        }
        Absorbed([&] { preview->Delete(); });
        WR_Preview = nullptr;
    }
    if (const std::shared_ptr<CWRPrinter> printer = WR_Printer) {
        if (Declare1::Printer_Open_flg)
            Absorbed([&] { printer->ClosePrinter(false); });
        Absorbed([&] { printer->Delete(); });
        WR_Printer = nullptr;
    }
    Declare1::Printer_Open_flg = false;
    Declare1::Preview_Open_flg = false;
    if (Has_Control())
        VE3ZOZO1().ClearLastError();
}

bool Taken_Down() { return g_taken_down; }

namespace {
void Release_Control()
{
    Absorbed([] { Release_All(); });
    WR_Preview = nullptr;
    WR_Printer = nullptr;
    masks().clear();
    if (!g_keeper || !g_keeper->control)
        return;
    const std::shared_ptr<CVORIVE30Ctrl> control = std::move(g_keeper->control);
    g_keeper->control = nullptr;
    Absorbed([&] { control->FinalRelease(); });
}
} // namespace

void Reset()
{
    Release_All();
    WR_Printer = nullptr;
    WR_Preview = nullptr;
    Layer_flg.clear();
    masks().clear();
    data_slot() = Print_Data{};
    warned().clear();
    g_pages_printed = 0;
    g_pages_shown = 0;
    g_taken_down = false;
}

} // namespace Print_Run
