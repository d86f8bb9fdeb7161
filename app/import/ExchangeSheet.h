// The staging sheets of the sibling programs' exchange files: one row per
// record of the file; moves into the detail grid, removal of the moved rows,
// and the rewrite of the file with the rows that are left when the sheet
// closes. Work1, Work12 and Work13 give the layout of their grid and the
// work of their buttons.
#pragma once

#include "ExchangeFile.h"
#include "StagingMoves.h"
#include "StagingSheet.h"
#include "Windows.h"

#include <functional>

class Exchange_Sheet : public Staging_Sheet {
    Q_OBJECT
public:
    struct Column {
        const char16_t* header;
        int width;
        bool centred;
    };

    const QString& File() const { return file_; }
    // The sheet's rows: the records in the grid's order.
    std::vector<const Exchange_File::Record*> Rows_In_Order() const;

    // Reads Read_File and shows the sheet under the detail screen; a file
    // that cannot be read or shown whole is told (file and line) and no
    // sheet opens.
    static void Open(Exchange_File::Kind kind,
                     const std::function<Exchange_Sheet*(Exchange_File::Contents, QWidget* parent)>& make);

    // Registers the Show, Unload and Resize2 routines of the sheet class of
    // that window name, its sheet the window table's current one: show reads
    // a file of the kind and makes the sheet unless one is there.
    template <class Sheet>
    static void Register_Sheet_Of(const QString& name, Exchange_File::Kind kind, const QString& show,
                                  const QString& unload, const QString& resize2)
    {
        Register_Sheet(
            show, unload, resize2,
            [name, kind] {
                if (!Windows::Current<Sheet>(name))
                    Open(kind, [](Exchange_File::Contents c, QWidget* p) { return new Sheet(std::move(c), p); });
            },
            [name] { return static_cast<Staging_Sheet*>(Windows::Current<Sheet>(name)); });
    }

protected:
    Exchange_Sheet(const QString& name, Exchange_File::Kind kind, Exchange_File::Contents contents,
                   const QStringList& buttons, QWidget* parent);

    // The visible columns after the row numbers, then six hidden sort keys.
    virtual std::vector<Column> Layout() const = 0;

    // Moves the selected rows by the move given, whole or not at all; shows
    // its messages, takes the moved rows off the sheet and lets the detail
    // screen catch up.
    using Move_Function = std::function<Staging_Moves::Result(const std::vector<Exchange_File::Record>& shown,
                                                              int first, int last, Staging_Moves::Detail_Target&)>;
    void Move(const Move_Function& move);

    void Loaded() override;
    void Form_Unload(int& Cancel) override;

private:
    void Set_vsF1_RTN();
    int recordOfRow(int row) const;
    int recordColumn() const;

    QString file_;
    Exchange_File::Kind kind_;
    Exchange_File::Contents contents_;
    // Every record has its row: only then does closing rewrite the file.
    bool complete_ = false;
};
