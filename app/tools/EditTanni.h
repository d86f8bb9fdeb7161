// The unit and grade list editor "単位・等級": one of the two drop-down lists
// (明細単位 "Tanni1.dat", 材積等級 "Tanni2.dat") in a grid of 100 numbered
// rows; "更　新" writes the list's file through a temporary file and only
// then replaces the program-wide list.
#pragma once

#include "forms/ControlArray.h"
#include "forms/Form.h"

#include <QStringList>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace ob::grid {
class FlexGrid;
}

namespace Tanni_Lists {
// The row after the list in the grid's column 1 (cells[0] is row 1): the
// first row of the first run of 20 empty cells; rows past the end are empty.
int End_Row(const QStringList& cells);
// The message that refuses the save of rows 1 to end − 1, or nothing.
QString Refusal(const QStringList& cells, int end);
} // namespace Tanni_Lists

class EditTanni : public ob::forms::Form {
    Q_OBJECT
public:
    explicit EditTanni(QWidget* parent = nullptr);

    ob::grid::FlexGrid* VSFlexGrid1;
    QGroupBox* Frame1;
    ob::forms::ControlArray<QCheckBox> Check1{"Check1"};
    ob::forms::ControlArray<QPushButton> Command1{"Command1"};

    const QString& Tanni_Mode() const { return mode_; }
    void Check1_Click(int Index);
    void Command1_Click(int Index);

    static void Register_Routines();

protected:
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(int& Cancel) override;

private:
    void Set_vsF1_RTN();
    void Set_Data_RTN();
    void UpDate_RTN();
    void List_Column_RTN();
    void VSFlexGrid1_RowColChange();
    QString mode_;
    int checkFlag_ = 0;
    int unloadFlag_ = 0;
};
