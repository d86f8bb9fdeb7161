// The staging grid of a CSV import path, configured by the path's
// Staging_Declaration: every line of CSV_File read into one row by the
// mapping of the column-mapping dialog, the rows shown below the target
// window, moved by the path's "移　　動", and the rows left offered for
// saving as a CSV file when the sheet closes ("CSVファイルを保存しますか？").
#pragma once

#include "CSVImport.h"
#include "StagingSheet.h"

#include "GridCells.h"

#include <QColor>

#include <functional>

class CSV_Sheet : public Staging_Sheet {
    Q_OBJECT
public:
    CSV_Sheet(const CSV_Import::Staging_Declaration& declaration, QWidget* parent = nullptr);

    // Shows the sheet of the declaration below its target window and fills
    // it from CSV_File by the mapping (its load event, then Form_Load2).
    // Nothing when a sheet of that name is open already; a file that can no
    // longer be read is told and no sheet stays open.
    static CSV_Sheet* Open(const CSV_Import::Staging_Declaration& declaration, const CSV_Import::Mapping& mapping);
    // The open sheet of that name (the window table's current one), or nullptr.
    static CSV_Sheet* Find(const QString& name);
    // Registers the sheet's Unload and Resize2 routines under the names given.
    static void Register(const QString& name, const CSV_Import::Staging_Routines& routines);

    const CSV_Import::Staging_Declaration& Declaration() const { return declaration_; }
    const CSV_Import::Mapping& Current_Mapping() const { return mapping_; }

    // Stores the mapping, lays out the grid and reads every line of CSV_File;
    // false (told to the user) when the file can no longer be read.
    bool Form_Load2(const CSV_Import::Mapping& mapping);

    // The staged rows as cells (row 0 the header), for the moves.
    GridWindow::Cells& Staged_Cells() { return cells_; }
    // Takes rows first to last off the grid and numbers the rest again.
    void Remove_Rows(int first, int last);

    // Moves the selected rows into the detail-entry screen by the move
    // given (staged cells, first and last row): its messages shown, the rows
    // it took off the sheet, the level's totals recounted, the detail grid
    // numbered again with its cursor on the last line. Nothing without a
    // detail screen or without data rows.
    using Block_Move = std::function<Staging_Moves::Result(const GridWindow::Cells& staged, int first, int last,
                                                           Staging_Moves::Detail_Target& target)>;
    void Move_Into_Detail_Screen(const Block_Move& move);
    // Moves the selected rows into the target by the move given: its
    // messages shown, the rows it took off the sheet, the rows it left for a
    // figure that does not read marked in Refused_Row_Color. True when rows left.
    bool Move_Into(Staging_Moves::Detail_Target& target, const Block_Move& move);

    void Command1_Click(int Index) override;

    static const QColor Refused_Row_Color;

protected:
    void Form_Unload(int& Cancel) override;
    void Make_Room() override;
    void After_Close() override;

private:
    void Set_vsF1_RTN(int lines);
    void Read_CSV_RTN(const QStringList& lines);
    // The offer to save the rows left, made again after a save that failed
    // until one is written or the user declines.
    void Offer_Save();

    const CSV_Import::Staging_Declaration& declaration_;
    CSV_Import::Mapping mapping_;
    GridWindow::FlexCells cells_;
    bool filled_ = false;   // the file was read into the grid
};
