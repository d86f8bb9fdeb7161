// The frame the three staging sheets share: an MDI child under the
// detail-entry screen with one read-only grid of one row per record of the
// exchange file and a row of buttons along the bottom; moves into the
// detail grid, removal of the moved rows, and the rewrite of the file with
// the rows that are left when the sheet closes. Work1, Work12 and Work13
// give the layout of their grid and the work of their buttons.
#pragma once

#include "ExchangeFile.h"
#include "GridCommands.h"
#include "StagingMoves.h"
#include "StagingSortTarget.h"

#include "forms/ControlArray.h"
#include "forms/Form.h"

#include <QPointer>

#include <array>
#include <functional>

class QPushButton;
class Main002;

namespace ob::grid {
class FlexGrid;
}

class Staging_Sheet : public ob::forms::Form, public GridWindow::Commands, public Staging_Sort_Target {
    Q_OBJECT
public:
    struct Column {
        const char16_t* header;
        int width;
        bool centred;
    };

    ob::grid::FlexGrid* vsFlexGrid1;
    ob::forms::ControlArray<QPushButton> Command1{"Command1"};

    const QString& File() const { return file_; }
    // The sheet's rows: the records in the grid's order.
    std::vector<const Exchange_File::Record*> Rows_In_Order() const;
    int Search_Last_Row() const override;   // the grid's row count

    // The main window's sort and first/last-row commands.
    bool Offers(GridWindow::Role role) const override;
    // "a"/"d": on the cursor column; "aa"/"dd": on the first Sort_Key hidden
    // sort columns, then the cursor to row 1, column 1.
    void Sort_RTN(const QString& Shori_flg, int Sort_Key) override;
    // Copies, in every row, the column each key names (0: none) into the
    // hidden sort columns.
    void Set_Sort_Key(const std::array<int, 6>& keys) override;
    void Move_First_Row() override;
    void Move_Last_Row() override;
    void Set_LineNo_RTN();
    // Lower half of the main window; Resize2 the place the detail screen leaves.
    void Sheet_Resize();
    void Sheet_Resize2(double Top_si, double Height_si);

    // Reads Read_File and shows the sheet under the detail screen; a file
    // that cannot be read is told (file and line) and no sheet opens.
    static void Open(Exchange_File::Kind kind,
                     const std::function<Staging_Sheet*(Exchange_File::Contents, QWidget* parent)>& make);

    // Registers the sheet's Show, Unload and Resize2 routines; open makes and
    // shows the sheet, find gives the open one.
    static void Register_Sheet(const QString& show, const QString& unload, const QString& resize2,
                               const std::function<void()>& open, const std::function<Staging_Sheet*()>& find);
    // The same for a sheet class whose open sheet is kept in current: show
    // reads a file of the kind and makes the sheet unless one is open.
    template <class Sheet>
    static void Register_Sheet_Of(const QPointer<Sheet>& current, Exchange_File::Kind kind, const QString& show,
                                  const QString& unload, const QString& resize2)
    {
        Register_Sheet(
            show, unload, resize2,
            [&current, kind] {
                if (!current)
                    Open(kind, [](Exchange_File::Contents c, QWidget* p) { return new Sheet(std::move(c), p); });
            },
            [&current] { return static_cast<Staging_Sheet*>(current.data()); });
    }

protected:
    Staging_Sheet(const QString& name, int* openFlag, Exchange_File::Contents contents, const QStringList& buttons,
                  QWidget* parent);

    // The visible columns after the row numbers, then six hidden sort keys.
    virtual std::vector<Column> Layout() const = 0;
    // Cell texts of a record, column 1 onwards.
    virtual QStringList Cells(const Exchange_File::Record& r) const = 0;
    virtual void Command1_Click(int Index) = 0;

    // Moves the selected rows by the move given; shows its messages, takes
    // the moved rows off the sheet and lets the detail screen catch up.
    using Move_Function = std::function<Staging_Moves::Result(const std::vector<Exchange_File::Record>& shown,
                                                              int first, int last, Staging_Moves::Detail_Target&)>;
    void Move(const Move_Function& move);
    // Unloads the sheet and maximises the detail screen.
    void Finish();

    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(int& Cancel) override;

private:
    void Set_vsF1_RTN();
    int recordOfRow(int row) const;
    int recordColumn() const;
    int firstSortColumn() const;

    int* openFlag_;
    QString file_;
    Exchange_File::Contents contents_;
};
