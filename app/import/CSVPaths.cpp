#include "CSVPaths.h"

#include "StagedColumns.h"
#include "TimberLines.h"

#include "CTLForm1.h"
#include "Declare1.h"
#include "EditMast1.h"
#include "Windows.h"

#include "forms/Prompter.h"
#include "grid/FlexGrid.h"

#include <QMdiSubWindow>

using ob::forms::Buttons;
using ob::forms::MsgBox;

namespace CSV_Paths {

// ---- targets ------------------------------------------------------------------------

bool Master_Editor_Target::Timber_Layout() const { return w_.Timber(); }

int Master_Editor_Target::First_Free_Row()
{
    int last = 1;
    w_.EditMast1_Search_Last_Row(last);
    return last;
}

int Master_Editor_Target::Last_Line_Row() const { return w_.vsFlexGrid1->Rows() - 1; }

void Master_Editor_Target::Set_Text(int row, int col, const QString& text)
{
    w_.vsFlexGrid1->SetTextMatrix(row, col, text);
}

void Master_Editor_Target::Set_Check(int row, int col)
{
    w_.vsFlexGrid1->SetCellCheckedRange(row, col, row, col, ob::grid::Check::Checked);
}

void Master_Editor_Target::Calculate(int row, int col) { w_.Zaiseki_Keisan_RTN(row, col); }

// ---- the master editor above a staging grid -------------------------------------------

EditMast1* Open_Master_Editor()
{
    if (!Windows::Is_Shown(QStringLiteral("EditMast1")))
        return nullptr;
    return EditMast1::Instance();
}

CSV_Import::Target_Window Master_Editor()
{
    CSV_Import::Target_Window w;
    w.make_room = [](const QString& sheet) {
        if (EditMast1* e = Open_Master_Editor())
            e->EditMast1_Resize(sheet);
    };
    w.after_close = [] {
        EditMast1* e = Open_Master_Editor();
        if (!e)
            return;
        if (QMdiSubWindow* sub = e->MdiWindow())
            sub->showMaximized();
        CTLForm1::EditMast1_Size_RTN();
    };
    return w;
}

// ---- reading a timber line -------------------------------------------------------------

void Read_Timber_Line(CSV_Import::Row_Writer& row, const CSV_Import::Taken_Fields& taken,
                      const CSV_Import::Mapping& mapping, const std::vector<int>& columns)
{
    enum { Thickness = 2, Width = 3, Length = 4 };
    auto field = [&](size_t i) { return i < taken.size() ? taken[i] : std::nullopt; };
    auto option = [&](size_t i) { return i < mapping.options.size() && mapping.options[i] == 1; };
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i == Thickness || i == Width || i == Length)
            continue;
        if (const auto text = field(i); text && !text->isEmpty())
            row.Set_Text(columns[i], *text);
    }
    const Timber_Lines::Placed p = Timber_Lines::Place({field(Thickness), field(Width), field(Length)},
                                                       {option(0), option(1), option(2)});
    const QString* placed[] = {&p.thickness, &p.width, &p.length};
    for (size_t i = Thickness; i <= Length; ++i)
        if (!placed[i - Thickness]->isEmpty())
            row.Set_Text(columns[i], *placed[i - Thickness]);
    if (p.log)
        row.Set_Check(Staged_Columns::Work3::Col_Maruta);   // column 4 on both timber sheets
}

CSV_Import::Dialog_Declaration Timber_Dialog(const QString& name,
                                             const std::vector<std::pair<QString, QString>>& targets,
                                             std::function<void(const CSV_Import::Mapping&)> convert)
{
    static const int tops[] = {330, 780, 1230, 1680, 2130, 2580, 3030, 3510, 4020, 4500};
    CSV_Import::Dialog_Declaration d;
    d.name = name;
    d.width = 6600;
    d.height = 6090;
    d.frame_caption = QStringLiteral("該当項目の選択    （注：幅が\"0\"の時、丸太と判断する）");
    d.frame_left = 210;
    d.frame_top = 150;
    d.frame_width = 6105;
    d.frame_height = 4995;
    for (size_t i = 0; i < targets.size() && i < std::size(tops); ++i) {
        CSV_Import::Target t;
        t.label = targets[i].first;
        t.message = targets[i].second;
        t.combo_top = tops[i];
        t.combo_width = i >= 2 && i <= 4 ? 1515 : 4035;   // 厚, 幅, 長 leave room for their check boxes
        d.targets.push_back(std::move(t));
    }
    d.options = {{QStringLiteral("cm から mm に変換"), 3600, 1320},
                 {QStringLiteral("cm から mm に変換"), 3600, 1800},
                 {QStringLiteral("mm から ｍ に変換"), 3600, 2220}};
    d.convert = std::move(convert);
    return d;
}

bool Confirm(const QString& question)
{
    return MsgBox(question, Buttons::OKCancel, QString()) == ob::forms::Answer::OK;
}

void Move_Into_Master(CSV_Sheet& sheet, const Master_Moves& moves)
{
    EditMast1* editor = Open_Master_Editor();
    if (!editor)
        return;
    const bool standard = Declare1::Mast_Mode == QLatin1String("sekisan");
    if (!standard && Declare1::Mast_Mode != QLatin1String("zaiseki"))
        return;
    const QString& question = standard ? moves.standard_question : moves.timber_question;
    if (!question.isEmpty() && !Confirm(question))
        return;
    Master_Editor_Target target(*editor);
    if (!sheet.Move_Into(target, standard ? moves.standard : moves.timber))
        return;
    editor->Reset_LineNo();
    editor->EditMast1_Move_Last_Row();
}

} // namespace CSV_Paths
