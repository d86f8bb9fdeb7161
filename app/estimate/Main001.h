// The estimate header screen "顧客・概要": the open estimate's number, dates,
// name and person in charge, its three customers on tab pages of their own
// and the overview page. Loaded for as long as an estimate is open; closing
// it stores the customers and the header and closes the estimate.
#pragma once

#include "SaveFailure.h"

#include "runtime/money.h"

#include "forms/ControlArray.h"
#include "forms/Form.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <QVariantList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class Main001 : public ob::forms::Form {
    Q_OBJECT
public:
    explicit Main001(QWidget* parent = nullptr);
    ~Main001() override;

    // The program's one header window, made on first use. It reaches the
    // main window's totals panel, status bar and tree through
    // Main_Window::Current() and the windows that depend on the open
    // estimate through the window table.
    static Main001* Instance();
    // Registers the routines of the program's header window under the names
    // the main window and the other windows call: "Main001.Show",
    // "Main001.Unload", "Main001.UpDate_Sekisan1_TBL" and
    // "Main001.Set_Slot_Texts" (slot, nine texts).
    static void Register_Routines();

    // ---- Controls ----------------------------------------------------------
    ob::forms::ControlArray<QLineEdit> Text1{QStringLiteral("Text1")};   // 0 to 11
    ob::forms::ControlArray<QLineEdit> Text2{QStringLiteral("Text2")};   // customer slot 1, 0 to 8
    ob::forms::ControlArray<QLineEdit> Text3{QStringLiteral("Text3")};   // customer slot 2
    ob::forms::ControlArray<QLineEdit> Text4{QStringLiteral("Text4")};   // customer slot 3
    ob::forms::ControlArray<QLineEdit> Text5{QStringLiteral("Text5")};   // overview page, 0 to 18
    ob::forms::ControlArray<QLabel> Label1{QStringLiteral("Label1")};    // 0 to 47
    ob::forms::ControlArray<QLabel> Label2{QStringLiteral("Label2")};    // 0 to 26
    ob::forms::ControlArray<QPushButton> Command1{QStringLiteral("Command1")};   // "選択" 0 to 2
    QComboBox* Combo1 = nullptr;
    QTabWidget* SSTab1 = nullptr;

    // The nine boxes of a customer slot (1 to 3).
    const ob::forms::ControlArray<QLineEdit>& Slot_Boxes(int slot) const;

    // ---- Public routines ---------------------------------------------------
    // The header save: writes the open estimate's row of 積算1 (a new
    // estimate gets its row and number here). False, after one box that
    // names the file and the cause, when nothing could be stored: what was
    // typed stays on the screen for the next try.
    bool UpDate_Sekisan1_TBL();
    // The theme colours; the theme routines reach it under the window's name.
    void Set_Color_RTN(int R1, int G1, int B1, int R2, int G2, int B2, int SysColor);

    // The routines above, of the window that `window` gives at each call;
    // "Main001.UpDate_Sekisan1_TBL" gives whether the header was stored.
    using Routine = std::function<QVariant(const QVariantList& args)>;
    static std::vector<std::pair<QString, Routine>> Routine_Table(const std::function<Main001*()>& window);

    // ---- Routines of the screen (public for the main window and tests) -----
    void Read_Mitumori_RTN();
    void Set_Sekisan1_RTN();
    void Set_Kokyaku_RTN();
    // Stores the three customer slots; false, after one box, as the header save.
    bool UpDate_Kokyaku_TBL();
    void Set_Kokyaku_Fields_RTN(int Slot);
    // Writes a customer taken from the customer master into a slot's boxes.
    void Set_Slot_Texts(int Slot, const std::array<QString, 9>& texts);

    // Events, as the controls raise them.
    void Text1_Change(int Index);
    void Text5_Change(int Index);
    void Text1_GotFocus(int Index);
    void Text5_GotFocus(int Index);
    void Text1_KeyDown(int Index, int KeyCode, int Shift);
    void Text5_KeyDown(int Index, int KeyCode, int Shift);
    void Kokyaku_GotFocus(int Slot, int Index);
    void Kokyaku_KeyDown(int Slot, int Index, int KeyCode, int Shift);
    void Command1_Click(int Index);

    // The input-method mode last set on a box (3 closed, 4 hiragana, 6
    // half-width katakana; 0 before the box first had the focus).
    static int IME_Mode(const QWidget* box);

    // ---- Text rules, without a screen ---------------------------------------
    // "YY/MM/DD" from the three boxes of a date: a two-character part as it
    // is, one character with a "0" before it, anything else "00". Full-width
    // digits count as their half-width ones.
    static QString Date_Text(const QString& year, const QString& month, const QString& day);
    // The three boxes of a stored date: characters 1-2, 4-5 and 7-8 of the
    // trimmed text, "00" (or nothing there) giving an empty box.
    static std::array<QString, 3> Date_Parts(const QString& stored);
    // The estimate number box as stored in 工事NO: the number read from the
    // start of the text, made whole; 0 when not above 0 or beyond the range.
    static int Kouji_No_From_Text(const QString& text);

    // Why the screen refuses what was typed into the estimate number box or
    // into the boxes of a date; empty when it takes it. A number is digits
    // only (blanks around them allowed) up to 2147483647; a date part is at
    // most two digits, 0 or empty meaning unset, and a month and a day that
    // are both set must name a day of that month (of that year when the year
    // is set: 平成 for 21 to 31, as the era label reads, else 令和).
    static QString Kouji_No_Refusal(const QString& text);
    static QString Date_Refusal(const QString& year, const QString& month, const QString& day);

    // The year box and era label of every date (the boxes of Text1, then Text5).
    struct Era_Link {
        bool inText5;
        int yearBox;
        int label;
    };
    static const std::array<Era_Link, 8>& Era_Links();

protected:
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QWidget* buildCustomerPage(int slot, ob::forms::ControlArray<QLineEdit>& boxes);
    QWidget* buildOverviewPage();
    void addDate(ob::forms::ControlArray<QLineEdit>& boxes, int firstBox, int captionLabel, const QString& caption,
                 QWidget* parent, double captionLeft, double eraLeft, const std::array<double, 3>& boxLefts,
                 double top);
    QLabel* addLabel(ob::forms::ControlArray<QLabel>& labels, int index, const QString& caption, QWidget* parent,
                     double left, double top, double width);
    QLineEdit* addBox(ob::forms::ControlArray<QLineEdit>& boxes, int index, QWidget* parent, double left, double top,
                      double width, bool centred, int maxLength = 0);
    void Reset_Design_State();
    void Set_Captions_By_Mode();
    void Fill_Slot_From_Row(int slot);
    void Era_Change(bool inText5, int Index);
    void Fill_Date(ob::forms::ControlArray<QLineEdit>& boxes, int firstBox, const QString& stored);
    static void Set_IME_Mode(QLineEdit* box, int mode);
    void Report_Database_Failure(const QString& what, const QString& detail);
    // The saves themselves: the text of a failure (what could not be
    // stored and why), nothing when everything was stored.
    std::optional<Save_Failure::Failure> Store_Customers();
    std::optional<Save_Failure::Failure> Store_Header();
    // Both saves, as the window closes; false when the window stays open
    // (the user was told, or chose to keep it while the program ends).
    bool Store_Before_Closing();
    void Yield();
    // Runs an entry from the event loop inside the program's event guard.
    bool Guarded(const char* routine, const std::function<void()>& entry);
    bool Dispatch_Box_Event(QObject* watched, QEvent* event);
    // The refusal of what the box now holds when it is the number box or a
    // date box ("" for any other box).
    QString Entry_Refusal(QLineEdit* box) const;
    // Checks the box that loses the focus (or holds it when the header is
    // saved): a refused entry goes back to what the box held when it took
    // the focus and the reason is shown, at once or as the next event.
    bool Settle_Entry(QLineEdit* box, bool deferMessage);

    bool m_customerSaveRunning = false;
    QLineEdit* m_entryBox = nullptr;   // the box that has the focus, and its text then
    QString m_entryText;
};
