// The column-mapping dialog of a CSV import path, configured by the path's
// Dialog_Declaration: the fields of the first line of CSV_File offered in
// one combo per target, the choices checked against the fields, and the
// mapping handed to the path's staging grid on "コンバート開始". It is
// modeless but holds the program until it is finished or cancelled.
#pragma once

#include "CSVImport.h"

#include "forms/ControlArray.h"
#include "forms/Form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStringListModel;

class CSV_Dialog : public ob::forms::Form {
    Q_OBJECT
public:
    CSV_Dialog(const CSV_Import::Dialog_Declaration& declaration, QWidget* parent = nullptr);

    // Makes the dialog of the declaration and shows it (not modal) over the
    // main window, when the first line of CSV_File offers fields: an empty
    // first line is told ("データが有りません") and no dialog stays; a file
    // that cannot be read ends the command with its message.
    static CSV_Dialog* Open(const CSV_Import::Dialog_Declaration& declaration);
    // The open dialog of that name (the window table's current one), or nullptr.
    static CSV_Dialog* Find(const QString& name);
    // Registers "<name>.Show" (the frame's CSV command) to open it.
    static void Register(const QString& show, const CSV_Import::Dialog_Declaration& (*declaration)());

    QGroupBox* Frame1;
    ob::forms::ControlArray<QLabel> Label1{"Label1"};
    ob::forms::ControlArray<QComboBox> Combo1{"Combo1"};
    QCheckBox* Check1;                                   // "一行目を読み飛ばす"
    ob::forms::ControlArray<QCheckBox> Checks{"Check"};  // the options: Check2 onward
    ob::forms::ControlArray<QPushButton> Command1{"Command1"};

    // The field list of the first line.
    const std::vector<CSV_Reader::Entry>& Fields() const { return fields_; }
    int Field_Count() const { return n_; }

    // Builds the mapping from the combos: -1 (the target's message shown)
    // when a choice matches no field, else 0.
    int Check_Select_RTN(CSV_Import::Mapping& mapping);
    void Command1_Click(int Index);

private:
    bool Load_First_Line();
    void Set_Combo_RTN();
    // Each target that a field of the first line names starts on that field
    // (with `onlyEmpty`, only targets not chosen yet); a field is given to one
    // target at most. Returns how many targets were set.
    int Preset_From_Header(bool onlyEmpty);

    const CSV_Import::Dialog_Declaration& declaration_;
    std::vector<CSV_Reader::Entry> fields_;
    QStringListModel* fieldList_;   // the texts of fields_, offered by every combo
    int n_ = 0;
};
