// The customer master "顧客マスタ": every customer of the table 顧客 in one
// grid, edited in place and written back when the window closes; a new
// customer is stored at once, deletions after the user's OK. Its "選　択"
// copies the current row into the header screen's customer slot named by
// Kokyaku_Sele.
#pragma once

#include "GridCommands.h"
#include "SaveFailure.h"
#include "GridWindow.h"

#include "forms/ControlArray.h"
#include "forms/Form.h"
#include "grid/FlexGrid.h"

#include <QPushButton>
#include <QVariantList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// The nine text fields of a customer, in the order of the header screen's
// slot boxes 0 to 8 and of the master grid's columns 2 to 10.
struct Kokyaku_Field {
    const char16_t* name;      // field of 顧客
    int size;                  // characters
    const char16_t* header;    // grid header of the master
    const char16_t* csvName;   // name in the header line of the CSV file
    int imeMode;               // input method on the header screen's box: 3, 4 or 6
};
extern const std::array<Kokyaku_Field, 9> Kokyaku_Fields;

class KKyaku1 : public ob::forms::Form, public GridWindow::Commands {
    Q_OBJECT
public:
    explicit KKyaku1(QWidget* parent = nullptr);
    ~KKyaku1() override;

    // The program's one customer master, made on first use. Its choice goes
    // to the header screen by "Main001.Set_Slot_Texts", its popup menu is the
    // main window's (Main_Window::Current()).
    static KKyaku1* Instance();
    // Registers the routines of the program's customer master under the
    // names the main window and the header screen call (Routine_Table, and
    // "KKyaku1.Show": shown as a child window, or brought to the front).
    static void Register_Routines();

    ob::grid::FlexGrid* vsFlexGrid1 = nullptr;
    ob::forms::ControlArray<QPushButton> Command1{QStringLiteral("Command1")};   // 新　規, 選　択, ｷｬﾝｾﾙ

    // ---- Grid-window routines (the main window dispatches to these) --------
    // The common grid-window commands with the customer master's rules: a
    // row is empty when 会社名 and 顧客氏名 are; the customer number in
    // column 1 is never copied, cut or pasted over; deleting a row deletes
    // its customer, after one question for the whole command.
    void KKyaku1_RemoveItem();
    void KKyaku1_Set_Clipboard(int Shori_flg);   // 1 copy, 2 cut
    void KKyaku1_Get_Clipboard();
    void KKyaku1_Array();
    void KKyaku1_Sort_RTN(const QString& Shori_flg, int Sort_Key);
    void KKyaku1_ReSet_LineNo();
    void KKyaku1_OutPut_CSV();

    // The commands the main window runs on this grid: no line insert and no
    // moves to the first or last line.
    ob::grid::FlexGrid* Grid() const override { return vsFlexGrid1; }
    bool Offers(GridWindow::Role role) const override
    {
        using GridWindow::Role;
        return role == Role::RemoveItem || role == Role::Set_Clipboard || role == Role::Get_Clipboard
            || role == Role::Array || role == Role::Sort_RTN;
    }
    void RemoveItem() override { KKyaku1_RemoveItem(); }
    void Set_Clipboard(int Shori_flg) override { KKyaku1_Set_Clipboard(Shori_flg); }
    void Get_Clipboard() override { KKyaku1_Get_Clipboard(); }
    void Array() override { KKyaku1_Array(); }
    void Sort_RTN(const QString& Shori_flg, int Sort_Key) override { KKyaku1_Sort_RTN(Shori_flg, Sort_Key); }
    // The theme colours; the theme routines reach it under the window's name.
    void Set_Color_RTN(int R1, int G1, int B1, int R2, int G2, int B2, int SysColor);

    // ---- Buttons and the routines behind them ------------------------------
    void Command1_Click(int Index);
    void Set_Main001_Kokyaku();
    // The file the CSV export writes; false after a message when it could not.
    bool Write_CSV_RTN(const QString& Path);

    // The CSV text of the grid: the header line, then every row, each field
    // quoted with its double quotes doubled, CR LF after every line.
    QString CSV_Text() const;
    // One CSV line of the given fields (without the line end).
    static QString CSV_Line(const QStringList& fields);

    // The routines the main window reaches by name, with the arguments its
    // commands pass ("KKyaku1_Set_Clipboard" with 1 or 2, "KKyaku1_Sort_RTN"
    // with "a" or "d" and 0, "KKyaku1.KKyaku1_OutPut_CSV", "KKyaku1.Unload").
    // Each of the window that `window` gives at each call.
    using Routine = std::function<void(const QVariantList& args)>;
    static std::vector<std::pair<QString, Routine>> Routine_Table(const std::function<KKyaku1*()>& window);

    // How many estimate headers name any of these customers.
    static int Count_Estimates_Referring(const std::vector<int>& customerNos);

protected:
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(int& Cancel) override;

private:
    void Place_Controls();
    void Set_vsF1_Kokyaku();
    void Set_Kokyaku_Data();
    // Stores the grid; the text of a failure (the file and its cause),
    // nothing when every row was stored.
    std::optional<Save_Failure::Failure> UpDate_Kokyaku_TBL();
    void ReSet_LineNo_Sort();
    void New_Customer();
    int Row_Key(int row) const;
    bool Row_Empty(int row) const;   // 会社名 and 顧客氏名 both empty text
    // Asks before customers are deleted, naming how many there are and how
    // many estimates refer to them; true when the user agreed (or when none
    // of the rows holds a stored customer).
    bool Confirm_Delete(const std::vector<int>& keys);
    // Deletes the customer of a stored row; false when it was not there.
    bool Delete_Customer(int key);
    // The customer numbers of the rows that a tidy removes.
    std::vector<int> Keys_Tidy_Removes() const;
    void After_User_Resize(int Row, int Col);
    // The header's slot `slot` takes the customer of grid row `row`.
    void Show_In_Slot(int slot, int row);
    // Each slot of the header that shows a customer of the grid takes the
    // grid's texts, as just stored: closing the header then writes them and
    // not the texts the slot had before.
    void Show_Stored_In_Slots();
    void Report_Database_Failure(const QString& detail);

    GridWindow::Contract m_contract;
    bool m_prepared = false;
    QString m_lastCsv;
};
