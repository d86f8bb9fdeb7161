/*
 * Turns the first line of CSV_File into a choice of fields per import target and hands the result
 * to the declaration's convert function. Open builds the window, then Load_First_Line splits the
 * line into fields_, fills the combos and tries to match header names to targets. The combos'
 * shared list has one row per element of fields_, in the same order, so a combo index is also an
 * index into fields_. On the start button, Command1_Click collects the mapping through
 * Check_Select_RTN, unloads the window and only then calls convert.
 */
#include "CSVDialog.h"

#include "Declare1.h"
#include "MDIForm1.h"
#include "Routines.h"
#include "Windows.h"

#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Units.h"
#include "runtime/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>

using namespace ob::forms;

namespace {

constexpr int Row_Top = 330, Row_Step = 420, Row_Height = 300;
constexpr int Label_Left = 210, Label_Width = 1605, Combo_Left = 1800;
constexpr int Button_Width = 1575, Button_Height = 525;

// A combo_top of 0 or more is taken as it is; otherwise row 2, for example, lies at 330 + 2 * 420
// = 1170 twips.
int comboTop(const CSV_Import::Target& t, int i) { return t.combo_top >= 0 ? t.combo_top : Row_Top + i * Row_Step; }

} // namespace

// Only lays out the controls; the combos get their list later, in Load_First_Line. The declaration
// is kept by reference, so it must outlive the dialog.
CSV_Dialog::CSV_Dialog(const CSV_Import::Dialog_Declaration& d, QWidget* parent)
    : Form(d.name, parent), declaration_(d), fieldList_(new QStringListModel(this))
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    SetCaption(d.caption.isEmpty() ? d.name : d.caption);
    setFixedSize(twipsToPixels(d.width), twipsToPixels(d.height));
    SetBorderStyle(BorderStyle::FixedDialog);
    setWindowModality(Qt::ApplicationModal);

    const int rows = int(d.targets.size());
    // The maximum is taken over all rows because a declared combo_top may put a later row higher
    // than an earlier one. Three rows at default places end at 1170 + 300 = 1470, which gives a
    // fitted frame 1650 twips high.
    int lastBottom = Row_Top;
    for (int i = 0; i < rows; ++i)
        lastBottom = std::max(lastBottom, comboTop(d.targets[i], i) + Row_Height);
    const int frameHeight = d.frame_height > 0 ? d.frame_height : lastBottom + 180;
    Frame1 = new QGroupBox(d.frame_caption, this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    placeTwips(Frame1, d.frame_left, d.frame_top, d.frame_width, frameHeight);

    const QFont font = makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9.75);
    for (int i = 0; i < rows; ++i) {
        const CSV_Import::Target& t = d.targets[i];
        auto* label = Label1.Add(i, new QLabel(t.label, Frame1));
        label->setAlignment(Qt::AlignCenter);
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setFont(font);
        placeTwips(label, Label_Left, comboTop(t, i), Label_Width, Row_Height);
        auto* box = Combo1.Add(i, new QComboBox(Frame1));
        box->setEditable(true);
        // Typed text must not become a list entry: the combos share one model, so it would appear
        // under every target and break the match between combo index and fields_.
        box->setInsertPolicy(QComboBox::NoInsert);
        // Placed at a fixed size: its width is not measured over the fields.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        placeTwips(box, Combo_Left, comboTop(t, i), t.combo_width, Row_Height);
    }

    const int below = d.frame_top + frameHeight;
    Check1 = new QCheckBox(QStringLiteral("一行目を読み飛ばす"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    // Ticking the box fills only targets that are still empty, so choices already made stay;
    // unticking leaves the combos alone.
    connect(Check1, &QCheckBox::toggled, this, guardedSlot(Name(), QStringLiteral("Check1_Click"), [this](bool on) {
                if (on)
                    Preset_From_Header(true);
            }));
    placeTwips(Check1, 210, below + 195, 2500, 300);
    // Option k is control k + 2, since Check1 stands apart; Command1_Click reads the boxes with
    // the same offset.
    for (int k = 0; k < int(d.options.size()); ++k) {
        auto* check = Checks.Add(k + 2, new QCheckBox(d.options[k].caption, this));
        placeTwips(check, d.options[k].left, d.options[k].top, 2400, 300);
    }
    static constexpr const char16_t* captions[] = {u"コンバート開始", u"キャンセル"};
    static constexpr int lefts[] = {2940, 4770};
    for (int i = 0; i < 2; ++i) {
        auto* b = Command1.Add(i, new QPushButton(QString::fromUtf16(captions[i]), this));
        placeTwips(b, lefts[i], below + 225, Button_Width, Button_Height);
        connect(b, &QPushButton::clicked, this,
                guardedSlot(Name(), QStringLiteral("Command1_Click"), [this, i] { Command1_Click(i); }));
    }
    SetCancelButton(&Command1(1));
}

CSV_Dialog* CSV_Dialog::Find(const QString& name) { return Windows::Current<CSV_Dialog>(name); }

CSV_Dialog* CSV_Dialog::Open(const CSV_Import::Dialog_Declaration& declaration)
{
    // A dialog already open under this name is brought forward with its fields and choices as they
    // are; the file is not read again.
    if (CSV_Dialog* open = Find(declaration.name)) {
        open->activateWindow();
        return open;
    }
    auto* dialog = new CSV_Dialog(declaration, MDIForm1::instance());
    // Loading comes before the dialog is entered in the window table, so one that fails can be
    // deleted at once and Find never returns it.
    if (!dialog->Load_First_Line()) {
        delete dialog;
        return nullptr;
    }
    Windows::Set_Current(declaration.name, dialog);
    // Deletion is deferred because Command1_Click still uses declaration_ after Unload returns.
    connect(dialog, &Form::unloaded, dialog, guardedSlot(dialog->Name(), QStringLiteral("Form_Unload"), [dialog] {
        Windows::Set_Current(dialog->Name(), nullptr);
        dialog->deleteLater();
    }));
    dialog->Show();
    dialog->Command1(0).setFocus();
    return dialog;
}

void CSV_Dialog::Register(const QString& show, const CSV_Import::Dialog_Declaration& (*declaration)())
{
    // The declaration function runs at each show, not at registration.
    Routines::RegisterVoid(show, [declaration](const QVariantList&) { Open(declaration()); });
}

bool CSV_Dialog::Load_First_Line()
{
    const CSV_Reader::Lines file = CSV_Reader::Read_First_Line(Declare1::CSV_File);
    if (!file.ok) {
        MsgBox(CSV_Import::Unreadable_File_Message(Declare1::CSV_File, file.error_text), Buttons::OK,
               QStringLiteral("注　意"));
        return false;
    }
    // value(0) yields an empty string when there are no lines, so an empty file is reported like
    // an empty first line.
    const QString first = file.lines.value(0);
    if (first.isEmpty()) {
        MsgBox(QStringLiteral("データが有りません"), Buttons::OK, QString());
        return false;
    }
    n_ = CSV_Reader::Field_Count(first);
    fields_ = CSV_Reader::Split_Line(first, n_, CSV_Reader::Blanks::Trimmed);
    // Targets are disabled before the header match, which passes over disabled combos and so
    // leaves their fields free for other targets.
    for (int i = 0; i < int(declaration_.targets.size()); ++i) {
        const auto& enabled = declaration_.targets[i].enabled;
        if (enabled && !enabled()) {
            Combo1(i).setEnabled(false);
            Label1(i).setEnabled(false);
        }
    }
    Set_Combo_RTN();
    // A first line that names the columns is a header: it is skipped, and
    // the targets it names start on their columns.
    if (Preset_From_Header(false) > 0) {
        // Without the blocker, the toggled handler would run the header match a second time.
        const QSignalBlocker quiet(Check1);
        Check1->setChecked(true);
    }
    return true;
}

int CSV_Dialog::Preset_From_Header(bool onlyEmpty)
{
    std::vector<bool> taken(fields_.size(), false);
    for (int i = 0; i < Combo1.Count(); ++i) {
        const int at = Combo1(i).currentIndex();
        // The text is checked as well as the index, because an editable combo can keep its index
        // after its text has been erased.
        if (at >= 0 && at < int(taken.size()) && !ob::rt::Trim(Combo1(i).currentText()).isEmpty())
            taken[size_t(at)] = true;
    }
    int set = 0;
    for (int i = 0; i < int(declaration_.targets.size()) && i < Combo1.Count(); ++i) {
        QComboBox& box = Combo1(i);
        if (!box.isEnabled() || (onlyEmpty && !ob::rt::Trim(box.currentText()).isEmpty()))
            continue;
        const QStringList names = CSV_Import::Target_Names(declaration_.targets[size_t(i)]);
        // The first free field with a fitting name wins. If two targets both answer to "原価" and
        // fields 0 and 2 carry that name, the earlier target gets 0 and the later one 2.
        for (size_t k = 0; k < fields_.size(); ++k) {
            const CSV_Reader::Entry& field = fields_[k];
            if (taken[k] || field.number.isEmpty() || !names.contains(CSV_Import::Header_Name(field.text)))
                continue;
            box.setCurrentIndex(int(k));
            taken[k] = true;
            ++set;
            break;
        }
    }
    return set;
}

void CSV_Dialog::Set_Combo_RTN()
{
    // The combos share one list of the fields: a line of many thousand
    // fields is held once, not once per target.
    QStringList texts;
    texts.reserve(qsizetype(fields_.size()));
    for (const CSV_Reader::Entry& e : fields_)
        texts << e.text;
    fieldList_->setStringList(texts);
    for (int i = 0; i < Combo1.Count(); ++i) {
        QComboBox& box = Combo1(i);
        box.setModel(fieldList_);
        // Setting a model on a combo selects its first entry, so the selection and text are
        // cleared; otherwise every target would start on field 0.
        box.setCurrentIndex(-1);
        box.setEditText(QString());
    }
}

int CSV_Dialog::Check_Select_RTN(CSV_Import::Mapping& mapping)
{
    const int targets = int(declaration_.targets.size());
    // Sized for all targets up front, so a disabled or blank one keeps an empty entry and the
    // others stay at their target's position.
    mapping.fields = QStringList(targets, QString());
    for (int i = 0; i < targets; ++i) {
        if (!Combo1(i).isEnabled())
            continue;
        const QString chosen = ob::rt::Trim(Combo1(i).currentText());
        if (chosen.isEmpty())
            continue;
        // The choice is compared by text, not by index, so a field typed by hand counts the same
        // as one picked from the list.
        const auto match = std::find_if(fields_.begin(), fields_.end(), [&](const CSV_Reader::Entry& e) {
            return !e.number.isEmpty() && e.text == chosen;
        });
        if (match == fields_.end()) {
            MsgBox(declaration_.targets[i].message, Buttons::OK, QString());
            return -1;
        }
        mapping.fields[i] = match->number;
    }
    return 0;
}

void CSV_Dialog::Command1_Click(int Index)
{
    if (Index == 1) {
        Unload();
        return;
    }
    if (Index != 0)
        return;
    // Everything convert needs is copied from the controls into this local before Unload. When a
    // choice matches no field, the dialog stays open for correction.
    CSV_Import::Mapping mapping;
    if (Check_Select_RTN(mapping) == -1)
        return;
    mapping.skip_first = Check1->isChecked();
    for (int k = 0; k < int(declaration_.options.size()); ++k)
        mapping.options.push_back(Checks(k + 2).isChecked() ? 1 : 0);
    mapping.field_count = n_;
    // The dialog goes first, so that the staging grid's own messages are
    // not held behind it.
    Unload();
    if (declaration_.convert)
        declaration_.convert(mapping);
}
