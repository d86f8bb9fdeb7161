// What the four print dialogs share: the print command of a run (the
// sequence from deleting the last preview to closing the job), the focus
// and unload rules, the data the command takes for the report modules, and
// the table of open dialogs that the document chooser and the progress
// window reach.
#pragma once

#include "PrintRun.h"

#include "forms/ControlArray.h"
#include "forms/Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <optional>
#include <vector>

namespace Print_Dialogs {

// The execution budget table's cells as the table window shows them
// (installed by that window; nullptr while it is not open).
inline std::function<std::shared_ptr<const GridWindow::Cells>()> Jikkou1_Cells;
// The first row of the first run of 20 empty keys of the cells.
int32_t Last_Row_Of(const GridWindow::Cells& cells);

// The data of a command, taken from the windows as they stand: the header
// screen, the totals (tax at the current rate), the profile, the print font
// and offsets, the table. The dialog adds its options.
Print_Run::Print_Data Take_Data(const QString& document);

// The open dialogs by name ("Print01" … "Print04", "PFont1").
void Register(const QString& name, ob::forms::Form* window);
ob::forms::Form* Find(const QString& name);
// The focus goes to each open print dialog in the order Print01, Print02,
// Print04, Print03: the last of them keeps it.
void Focus_After_Progress();
// True while one of the print dialogs runs a command.
bool Any_Busy();
// Where a print run goes, as the dialogs name it: "出力先：" and the queue,
// "PDF ファイル" for the pseudo printer, "通常使うプリンター" while the
// system's default is not known.
QString Printer_Caption(const QString& queue);
// Names the printer in every open print dialog: the one kept in the printer
// setup at once, then, when the spooler has answered a look on a thread of
// its own, the queue a run would open (the kept one while the spooler has
// it, else the system's default). At every load of a dialog, and when the
// printer setup changes the printer.
void Show_Printer();
// True while that look runs (tests).
bool Looking_At_Printers();

// Activates a window of the program (MDI child or top-level).
void Activate(ob::forms::Form* window);

// A print dialog: its commands run the print run; a subclass gives its
// controls, options, layouts and texts.
class Print_Dialog : public ob::forms::Form {
    Q_OBJECT
public:
    QString Print_Mode;
    int Busy_flg = 0;
    int View_flg = 0;

    ob::forms::ControlArray<QPushButton> Command1{QStringLiteral("Command1")};
    QPushButton* Command2 = nullptr;
    QLabel* Printer_Label = nullptr;   // where a run goes (Show_Printer)

    // The print command: index 0 "画面出力" (mode "view"), 1 "印　刷" ("print").
    void Command1_Click(int Index);
    void Command2_Click();
    // Before a run: looks at the pages the chosen layout prints and, when
    // it shortens texts, asks whether to go on. True to go on; `no_data`
    // tells whether an entry found nothing to print.
    bool Go_On_Despite_Shortened(bool* no_data = nullptr);

    // One report entry of a layout and the text shown when it fails.
    struct Step {
        QString module;
        QString failure;
    };
    struct Layout {
        QString mask;             // layer mask of the layout
        std::vector<Step> steps;  // in calling order
    };

protected:
    Print_Dialog(const QString& name, int& open_flag);
    ~Print_Dialog() override;

    // The buttons at their places (twips), "画面出力", "印　刷", "キャンセル".
    void Add_Buttons(const std::array<QRect, 3>& twips, bool graphicalFonts);
    // The line that names the printer, at its place (twips).
    void Add_Printer_Label(const QRect& twips);

    virtual QString Doc_Name() const = 0;
    virtual QString Progress_Word() const = 0;   // "見積書"
    virtual void Enable_Options(bool on) = 0;
    // Before the data is taken (the budget dialog's cost-basis switch).
    virtual void Before_Data() {}
    virtual void Read_Options(Print_Run::Print_Data& data) = 0;
    // The layout chosen; nothing when the layout text matches none.
    virtual std::optional<Layout> Chosen_Layout() const = 0;

    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
    // Deactivation rule: back in front unless the progress window is shown,
    // a view command runs or a preview exists.
    void Keep_In_Front();

    int& m_open_flag;

private:
    QMetaObject::Connection m_keep_in_front;   // the MDI area's activation, made at each load
};

// The estimate and invoice dialogs: the same layout list box, the six option
// frames (print mode, page breaks, zero suppression, company and customer
// honorifics, tax) with their check boxes, their defaults and the way the
// command reads them.
class Estimate_Options_Dialog : public Print_Dialog {
    Q_OBJECT
public:
    QComboBox* Combo1 = nullptr;
    ob::forms::ControlArray<QGroupBox> Frame{QStringLiteral("Frame")};    // Frame1 … by number
    ob::forms::ControlArray<QCheckBox> Check1{QStringLiteral("Check1")};  // 印刷モード
    ob::forms::ControlArray<QCheckBox> Check2{QStringLiteral("Check2")};  // 改ページ
    ob::forms::ControlArray<QCheckBox> Check3{QStringLiteral("Check3")};  // 会社名敬称
    ob::forms::ControlArray<QCheckBox> Check4{QStringLiteral("Check4")};  // 顧客名敬称
    ob::forms::ControlArray<QCheckBox> Check5{QStringLiteral("Check5")};  // 消費税
    ob::forms::ControlArray<QCheckBox> Check7{QStringLiteral("Check7")};  // 金額が"0"の時の印刷制限

protected:
    using Print_Dialog::Print_Dialog;

    // The editable layout list box with its entries.
    void Add_Layout_List(const QStringList& texts);
    // The six option frames and, with a date frame, the seventh "印刷日付";
    // then the check boxes of the six and their grouping rules.
    void Add_Options(bool withDateFrame);
    // The defaults of print mode, page breaks and zero suppression.
    void Set_Option_Defaults();
    // The buttons, frames and check boxes in the dialogs' back colour.
    void Colour_Controls();
    // Page breaks, honorifics, tax and zero suppression into the data.
    void Read_Common_Options(Print_Run::Print_Data& d) const;
    // The steps of the print mode: both (breakdown first), one or the other.
    Layout Layout_Of(const QString& mask, const Step& breakdown, const Step& detail) const;
};

} // namespace Print_Dialogs
