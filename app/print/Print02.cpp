#include "Print02.h"

#include "Declare1.h"
#include "Print_Checks.h"
#include "ReportModules.h"

#include "forms/EventGuard.h"
#include "forms/Units.h"

#include <QStandardItemModel>

using namespace ob::forms;

namespace {

const QString Failure = QStringLiteral("見積書　印刷でエラーが発生しました。");
const QString Hisago = QStringLiteral("ヒサゴ　３８３　連帳");

QCheckBox* Box(ControlArray<QCheckBox>& array, int index, const QString& caption, QWidget* frame, int left, int top,
               int width)
{
    auto* box = array.Add(index, new QCheckBox(caption, frame));
    placeTwips(box, left, top, width, 300);
    return box;
}

} // namespace

const std::vector<Print02::Layout_Entry>& Print02::Layouts()
{
    static const std::vector<Layout_Entry> layouts{
        {QStringLiteral("Ａ４　ヨコ　青枠"), QStringLiteral("PUA4Yoko1"), QStringLiteral("PMA4Yoko1"), QStringLiteral("11000")},
        {QStringLiteral("Ａ４　ヨコ　黒枠"), QStringLiteral("PUA4Yoko1"), QStringLiteral("PMA4Yoko1"), QStringLiteral("11000")},
        {QStringLiteral("Ａ４　タテ"), QStringLiteral("PUA4Tate1"), QStringLiteral("PMA4Tate1"), QStringLiteral("11000")},
        {QStringLiteral("Ａ４　タテ　見出し付き"), QStringLiteral("PUA4MTate1"), QStringLiteral("PMA4MTate1"), QStringLiteral("11000")},
        {QStringLiteral("Ａ４　タテ　見出し付き（汎用）"), QStringLiteral("PUA4MTate2"), QStringLiteral("PMA4MTate2"), QStringLiteral("11000")},
        {QStringLiteral("Ｂ５　ヨコ　青枠"), QStringLiteral("PUB5Yoko1"), QStringLiteral("PMB5Yoko1"), QStringLiteral("11000")},
        {QStringLiteral("Ｂ５　ヨコ　黒枠"), QStringLiteral("PUB5Yoko1"), QStringLiteral("PMB5Yoko1"), QStringLiteral("11000")},
        {Hisago, QStringLiteral("PUHisago383"), QStringLiteral("PMHisago383"), QStringLiteral("01000")},
    };
    return layouts;
}

bool Print02::Layout_Available(const Layout_Entry& layout)
{
    return Report_Modules::Have_All({layout.breakdown, layout.detail});
}

bool Print02::Any_Layout_Available()
{
    for (const Layout_Entry& l : Layouts())
        if (Layout_Available(l))
            return true;
    return false;
}

Print02::Print02(QWidget* parent) : Print_Dialog(QStringLiteral("Print02"), Declare1::Print02_Open_flg)
{
    if (parent)
        setParent(parent);
    SetCaption(QStringLiteral("見積書印刷"));
    setFixedSize(twipsToPixels(7095), twipsToPixels(4620));

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    for (const Layout_Entry& l : Layouts())
        Combo1->addItem(l.text);
    placeTwips(Combo1, 240, 180, 3495, 360);
    connect(Combo1, &QComboBox::currentTextChanged, this,
            guardedSlot(Name(), QStringLiteral("Combo1_Change"), [this] { Settle_Run_Buttons(); }));

    const QString titles[] = {QStringLiteral("印刷モード"), QStringLiteral("改ページ"),
                              QStringLiteral("金額が\"0\"の時の印刷制限"), QStringLiteral("会社名敬称"),
                              QStringLiteral("顧客名敬称"), QStringLiteral("消費税")};
    const QRect places[] = {{240, 660, 3495, 1095}, {240, 1860, 3495, 615},  {240, 2580, 3495, 975},
                            {3900, 180, 2955, 615}, {3900, 900, 2955, 975}, {3900, 1980, 2955, 615}};
    for (int i = 0; i < 6; ++i) {
        auto* f = Frame.Add(i + 1, new QGroupBox(titles[i], this));
        f->setObjectName(QStringLiteral("Frame%1").arg(i + 1));
        placeTwips(f, places[i].x(), places[i].y(), places[i].width(), places[i].height());
    }
    Box(Check1, 0, QStringLiteral("全件（内訳＋明細）印刷"), &Frame(1), 120, 270, 2835);
    Box(Check1, 1, QStringLiteral("内訳印刷"), &Frame(1), 120, 660, 1335);
    Box(Check1, 2, QStringLiteral("明細印刷"), &Frame(1), 1800, 660, 1335);
    Box(Check2, 0, QStringLiteral("内訳項目"), &Frame(2), 120, 240, 1335);
    Box(Check2, 1, QStringLiteral("小 計"), &Frame(2), 1800, 240, 1335);
    Box(Check7, 0, QStringLiteral("数量が\"0\"の時、印刷しない"), &Frame(3), 120, 240, 3000);
    Box(Check7, 1, QStringLiteral("単価が\"0\"の時、印刷しない"), &Frame(3), 120, 600, 3000);
    Box(Check3, 0, QStringLiteral("御　中"), &Frame(4), 120, 240, 1215);
    Box(Check3, 1, QStringLiteral("な　し"), &Frame(4), 1560, 240, 1215);
    Box(Check4, 0, QStringLiteral("御　中"), &Frame(5), 120, 240, 1215);
    Box(Check4, 1, QStringLiteral("殿"), &Frame(5), 1560, 240, 1215);
    Box(Check4, 2, QStringLiteral("様"), &Frame(5), 120, 600, 1215);
    Box(Check4, 3, QStringLiteral("な　し"), &Frame(5), 1560, 600, 1215);
    Box(Check5, 0, QStringLiteral("含　む"), &Frame(6), 120, 240, 1215);
    Box(Check5, 1, QStringLiteral("含まない"), &Frame(6), 1560, 240, 1215);
    Print_Checks::One_Or_None(Check1, Name());
    Print_Checks::One_Or_None(Check4, Name());
    Print_Checks::One_Or_None(Check5, Name());
    Print_Checks::Opposite_Pair(Check3, 0, 1, Name());

    Add_Buttons({QRect(3900, 3720, 975, 555), QRect(4950, 3720, 975, 555), QRect(6000, 3720, 975, 555)}, false);
}

void Print02::Form_Load()
{
    Print_Dialog::Form_Load();
    Check1(0).setChecked(true);
    Check1(1).setChecked(false);
    Check2(0).setChecked(false);
    Check2(1).setChecked(false);
    Check7(0).setChecked(true);
    Check7(1).setChecked(true);
    // A layout whose modules are missing stays in the list, disabled.
    if (auto* model = qobject_cast<QStandardItemModel*>(Combo1->model()))
        for (int i = 0; i < int(Layouts().size()); ++i)
            if (QStandardItem* item = model->item(i))
                item->setEnabled(Layout_Available(Layouts()[size_t(i)]));
    Combo1->setEditText(QStringLiteral("Ａ４　ヨコ　黒枠"));
    Settle_Run_Buttons();
    std::vector<QWidget*> coloured{&Command1(0), &Command1(1), Command2};
    Frame.ForEach([&](int, QGroupBox& f) { coloured.push_back(&f); });
    for (auto* group : {&Check1, &Check2, &Check3, &Check4, &Check5, &Check7})
        group->ForEach([&](int, QCheckBox& b) { coloured.push_back(&b); });
    Print_Checks::Apply_Back_Color(coloured);
}

// A layout that is listed but not available cannot run; any other text runs
// (and, matching no layout, prints nothing).
void Print02::Settle_Run_Buttons()
{
    bool allowed = true;
    for (const Layout_Entry& l : Layouts())
        if (l.text == Combo1->currentText())
            allowed = Layout_Available(l);
    Command1(0).setEnabled(allowed);
    Command1(1).setEnabled(allowed);
}

QString Print02::Doc_Name() const { return Combo1->currentText(); }

void Print02::Enable_Options(bool on)
{
    Frame.ForEach([&](int, QGroupBox& f) { f.setEnabled(on); });
    Combo1->setEnabled(on);
}

void Print02::Read_Options(Print_Run::Print_Data& d)
{
    d.Kaipage_flg = 0;
    if (Check2(0).isChecked())
        d.Kaipage_flg = 1;
    if (Check2(1).isChecked())
        d.Kaipage_flg = 2;
    d.Kaisha_Keishou = Check3(0).isChecked() ? 1 : 0;
    d.Kokyaku_Keishou = 0;
    const int codes[] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i)
        if (Check4(i).isChecked())
            d.Kokyaku_Keishou = codes[i];
    d.Zei_flg = Check5(0).isChecked() ? 1 : 0;
    const QString text = Combo1->currentText();
    d.Waku_Color = text == QStringLiteral("Ａ４　ヨコ　青枠") || text == QStringLiteral("Ｂ５　ヨコ　青枠")
                       ? QStringLiteral("青")
                       : QStringLiteral("黒");
    d.Zero_flg = int16_t((Check7(0).isChecked() ? 1 : 0) + (Check7(1).isChecked() ? 2 : 0));
}

std::optional<Print02::Layout> Print02::Chosen_Layout() const
{
    const QString text = Combo1->currentText();
    for (const Layout_Entry& l : Layouts()) {
        if (l.text != text)
            continue;
        if (!Layout_Available(l))
            return std::nullopt;
        const bool hisago = l.text == Hisago;
        const Step breakdown{l.breakdown, hisago ? QStringLiteral("内訳書印刷　でエラーが発生しました。") : Failure};
        const Step detail{l.detail, hisago ? QStringLiteral("見積書印刷　でエラーが発生しました。") : Failure};
        Layout chosen{l.mask, {}};
        if (Check1(0).isChecked())
            chosen.steps = {breakdown, detail};
        if (Check1(1).isChecked())
            chosen.steps.push_back(breakdown);
        if (Check1(2).isChecked())
            chosen.steps.push_back(detail);
        return chosen;
    }
    return std::nullopt;
}
