// The program-wide state of a print run and what the report modules use of
// it: the report control of the main window, the printer or preview object
// of the current run, the layer mask kept with each preview, the data the
// print command took before the run (the modules read no live window), the
// page output, the progress bar and the failure path of the drivers.
//
// A run, as the print dialogs drive it:
//   Open(mode)            printer (mode "print") or preview ("view") opened
//   Report_Modules::Call  the module entries add their pages (Send_Page)
//   Close()               the job ends: printed when a page was sent,
//                         abandoned (no sheet, no PDF file) when none was
// A driver that fails calls Driver_Failure(): one message, the run is taken
// down (preview closed and deleted, job abandoned, printer deleted) and
// Taken_Down() tells the dialog to call no further entry of the command.
#pragma once

#include "CVORIVE30Ctrl.h"
#include "GridCells.h"

#include <QString>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

class QWidget;

namespace Print_Run {

using kt::control::CVORIVE30Ctrl;
using kt::control::CWRPreview;
using kt::control::CWRPrinter;
using kt::control::CWRReport;

// ---- The report control ------------------------------------------------
// The program's one report control (the main window's VE3ZOZO1), connected
// to the engine on first use. Throws a run-time error when the engine cannot
// be reached.
CVORIVE30Ctrl& VE3ZOZO1();
// Whether the control exists already (nothing is created).
bool Has_Control();
// Replaces the control (tests; nullptr lets the next use create one). The
// events of the old control are left as they were.
void Set_Control(std::shared_ptr<CVORIVE30Ctrl> control);
// Called whenever the control is created, to install its event handlers.
inline std::function<void(CVORIVE30Ctrl&)> On_Control_Created;

// ---- Program-wide run state ------------------------------------------
// Printer_Open_flg and Preview_Open_flg live in Declare1.
inline std::shared_ptr<CWRPrinter> WR_Printer;   // printer of the current run in mode "print"
inline std::shared_ptr<CWRPreview> WR_Preview;   // preview shown in PrevWindow
// Layer mask of the last command that set one: position i is template
// layer i; "1" prints it from the preview, another digit does not, an empty
// position or a character that is no digit counts as "1". Empty at start.
inline QString Layer_flg;

// The printer a run opens: the one chosen in the printer setup, the
// system's default when none was chosen. Tests and the frame set it.
inline std::function<QString()> Chosen_Printer;
// The printer kept in the printer setup (empty: the system's default), as
// it is kept, without asking the spooler. The frame sets it.
inline std::function<QString()> Kept_Printer;
// Called when the printer setup has changed the kept printer (the print
// dialogs name it anew).
inline std::function<void()> Printer_Changed;
// The window handle handed to OpenPrinter; none (0) unless set: the
// engine's printer takes no owner window.
inline std::function<int32_t()> Owner_Window;

// Every mask a print command stores goes with the preview it made, so that
// printing from a preview uses the mask of the run that made its pages.
void Keep_Layer_Mask(const std::shared_ptr<CWRPreview>& preview, const QString& mask);
// The mask kept with the preview, else Layer_flg.
QString Layer_Mask_Of(const CWRPreview* preview);
// Whether layer `layer` (1 to 5) goes to paper under `mask`.
bool Layer_On(const QString& mask, int layer);

// ---- What the print command took before the run ---------------------
// The modules read these instead of the windows: a text changed while the
// run serves events cannot reach half of a document.
struct Print_Data {
    QString Document;                   // "Print01" … "Print04"
    QString Document_Word;              // "表紙", "見積書", "請求書", "実行予算書"
    // The estimate header (Main001): Text1(0..11), Text2(0..8), Text5(0..18).
    std::array<QString, 12> Main001_Text1{};
    std::array<QString, 9> Main001_Text2{};
    std::array<QString, 19> Main001_Text5{};
    bool Main001_Text5_3_Visible = true; // Text5(3) not hidden (list-price mode hides it)
    // The totals panel of the main window: amount, tax, amount with tax,
    // the tax computed from the amount at Tax_Rate (the same rate below).
    std::array<QString, 3> Totals{};
    double Tax_Rate = 0;                // the rate (0.1 for 10 %)
    std::array<QString, 7> User_Data{};
    QString Kouza1, Kouza2, Kouza3, Invoice_No;
    // Print font and offsets.
    QString Font_flg, Font_Name, Font_Style;
    double Font_Size = 0;
    std::array<QString, 2> POption_Data{};
    QString Genka_Mode;
    // Options of the dialog.
    int32_t Kaipage_flg = 0;            // 0 none, 1 by breakdown item, 2 by subtotal
    int32_t Kaisha_Keishou = 0;         // 1 "御中", 0 none
    int32_t Kokyaku_Keishou = 0;        // 0 none, 1 "御中", 2 "殿", 3 "様"
    int32_t Zei_flg = 0;                // 1 tax included
    QString Waku_Color;                 // "青" or "黒" (landscape layouts)
    int16_t Zero_flg = 0;               // estimate and invoice: 0 none, 1 quantity, 2 unit price, 3 both
    QString Zero_flg3;                  // execution budget: "111" quantity, cost, unit price
    std::array<QString, 3> Print_Date{}; // invoice: era year, month, day as typed
    // The execution budget table (Jikkou1's cells) and its extent: the
    // first row of the first run of 20 empty keys (1 when it holds no line).
    std::shared_ptr<const GridWindow::Cells> Table;
    int32_t Last_Row = 1;
};
// The data of the current command (set by the dialog before the run opens).
const Print_Data& Data();
void Set_Data(Print_Data data);
// The name a PDF file of the current document is offered under: its word
// and the estimate number, "見積書_123.pdf" ("見積書.pdf" without a number),
// each character a file name cannot hold made "_". Empty while no print
// command has named its document.
QString Pdf_File_Name();
// Jikkou1_Search_Last_Row on the table of the data: the first row of the
// first run of 20 empty keys; 1 when the table holds no line (or none was taken).
void Search_Last_Row(int32_t& Last_Row);
// The cell of the table of the data ("" outside it or without a table).
QString Cell(int row, int col);

// ---- Opening and closing a run (the dialogs' Open_Print_RTN / Close_Print_RTN)
// Opens the printer ("print" or anything but "view") or the preview
// ("view"; `show_host` shows PrevWindow first and answers its handle).
// Throws what the control raises. Without `output` (a run that will send
// no page) the run's state is reset and nothing is opened.
void Open(const QString& mode, const std::function<int32_t()>& show_host, bool output = true);
// Ends the job when a printer is held: printed when a page was sent,
// abandoned when none was. Never touches the preview. When the spooler
// does not take the job it raises with the printer still held, for the
// failure path (Driver_Failure) to report and take down.
void Close();
// The unload of a dialog: the preview deleted, an open printer abandoned
// and deleted; nothing raised.
void Release_All();
// Deletes a held preview (its close event clears WR_Preview and unloads
// PrevWindow); the deletion goes through a reference kept across the close.
void Delete_Preview();

// ---- What the drivers call ---------------------------------------------
// One page of `report`: in mode "view" added to WR_Preview under the label
// (a top-level entry of the index tree), otherwise printed through
// WR_Printer. Raises error 91 when the run's object is gone (closed preview,
// failed run), which the driver's failure path then reports.
void Send_Page(const QString& mode, const std::shared_ptr<CWRReport>& report, const QString& label);
// Pages sent through the printer since it was opened.
int Pages_Printed();
// Pages added to the preview since the run opened.
int Pages_Shown();
// The progress bar of PProgress (the drivers set 20, 30, 90 in mode
// "print", the continuous form's detail 70 and 80 after its load too).
// Never lets events run: the drivers yield themselves.
void Progress(int value);
// "出力データが有りません" (title "注意", OK), the progress window gone first
// (as before every box of a run).
void Show_No_Data();
// A warning shown at most once in one print command (Set_Data starts one).
void Warn_Once(const QString& text, const QString& title);
// The failure path of a driver, inside its catch: shows "エラーコード：" with
// the control's last error and text (or the error's number and
// description when the control has none), titled with the program's title,
// then takes the run down; a failure while taking it down is absorbed.
void Driver_Failure(const std::exception_ptr& error);
// The message of the failure path alone, nothing taken down (printing from
// the preview reports its failures this way). A cancel of the user's (the
// PDF file dialog cancelled) shows nothing.
void Report_Failure(const std::exception_ptr& error);
// The title of that message: the program's, as its main window shows it.
QString Failure_Title();
// Whether the control's last error is the user's own cancel.
bool Cancelled_By_User();
// True from a driver failure until the next Open().
bool Taken_Down();

// ---- The look before a run ------------------------------------------------
// While a Look_Run lives, the module entries lay out and fill their pages
// in mode kLook_Mode and send none; the messages a run shows (no data, a
// failure) are kept back for the run that follows, and the places of the
// texts the fills shortened are kept.
inline const QString kLook_Mode = QStringLiteral("look");
class Look_Run {
public:
    Look_Run();
    ~Look_Run();
    Look_Run(const Look_Run&) = delete;
    Look_Run& operator=(const Look_Run&) = delete;
    // Where the shortened texts stand, in the order filled, each once.
    QStringList Shortened() const;
    // Whether an entry found no data to print ("出力データが有りません" kept
    // back): the run that follows then opens no printer, and asks for no
    // PDF file, for pages that cannot come.
    bool Found_No_Data() const;
};
// Whether a look is under way.
bool Looking();
// A text shortened on paper, kept while a look is under way.
void Note_Shortened(const QString& place);
// The question before a run that shortens texts: the places (the first 20
// and how many more) and whether to go on.
QString Shortened_Question(const QStringList& places);

// The message of the failure path for an error (tests): the kit's code and
// text, and below it, where the spooler said what went wrong or the text
// leaves the user without a next step, what happened and what to do.
QString Failure_Text(const std::exception_ptr& error);
// That second line for a kit code (without its sign) and the spooler's last
// trouble; empty where there is nothing to add.
QString Next_Step(int32_t code);

// Back to the state at start (tests): objects released, masks forgotten.
void Reset();

} // namespace Print_Run
