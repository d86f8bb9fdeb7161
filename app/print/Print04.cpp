#include "Print04.h"

#include "Declare1.h"
#include "Print_Checks.h"
#include "ReportModules.h"

#include "forms/EventGuard.h"
#include "forms/Units.h"
#include "runtime/text.h"

using namespace ob::forms;

namespace {

const QString Breakdown = QStringLiteral("PUA4SMTate1");
const QString Detail = QStringLiteral("PMA4SMTate1");
const QString Only_Layout = QStringLiteral("Ａ４請求書タテ");

QCheckBox* Box(ControlArray<QCheckBox>& array, int index, const QString& caption, QWidget* frame, int left, int top,
               int width)
{
    auto* box = array.Add(index, new QCheckBox(caption, frame));
    placeTwips(box, left, top, width, 300);
    return box;
}

} // namespace

bool Print04::Modules_Available() { return Report_Modules::Have_All({Breakdown, Detail}); }

QString Print04::Era_Label(const QString& yearText)
{
    const double year = ob::rt::Val(yearText);
    return year > 20 && year < 32 ? QStringLiteral("平成") : QStringLiteral("令和");
}

Print04::Print04(QWidget* parent) : Print_Dialog(QStringLiteral("Print04"), Declare1::Print04_Open_flg)
{
    if (parent)
        setParent(parent);
    SetCaption(QStringLiteral("請求書印刷"));
    setFixedSize(twipsToPixels(7095), twipsToPixels(5340));

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->addItem(Only_Layout);
    placeTwips(Combo1, 240, 180, 3495, 360);

    const QString titles[] = {QStringLiteral("印刷モード"), QStringLiteral("改ページ"),
                              QStringLiteral("金額が\"0\"の時の印刷制限"), QStringLiteral("会社名敬称"),
                              QStringLiteral("顧客名敬称"), QStringLiteral("消費税"), QStringLiteral("印刷日付")};
    const QRect places[] = {{240, 660, 3495, 1095},  {240, 1860, 3495, 615},  {240, 2580, 3495, 975},
                            {3900, 180, 2955, 615},  {3900, 900, 2955, 975},  {3900, 1980, 2955, 615},
                            {3900, 2700, 2955, 735}};
    for (int i = 0; i < 7; ++i) {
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

    Check6 = new QCheckBox(QStringLiteral("備考欄に定価をセット"), this);
    Check6->setObjectName(QStringLiteral("Check6"));
    placeTwips(Check6, 240, 3660, 2835, 300);

    Label1 = new QLabel(&Frame(7));
    Label1->setObjectName(QStringLiteral("Label1"));
    placeTwips(Label1, 120, 300, 495, 300);
    const QString units[] = {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")};
    for (int i = 0; i < 3; ++i) {
        auto* t = Text1.Add(i, new QLineEdit(&Frame(7)));
        t->setAlignment(Qt::AlignRight);
        t->setMaxLength(2);
        placeTwips(t, 660 + i * 750, 270, 405, 330);
        auto* unit = new QLabel(units[i], &Frame(7));
        unit->setObjectName(QStringLiteral("Label%1").arg(i + 2));
        placeTwips(unit, 1080 + i * 750, 300, 255, 300);
    }
    connect(&Text1(0), &QLineEdit::textChanged, this, guardedSlot(Name(), QStringLiteral("Text1_Change"), [this] {
                Label1->setText(Era_Label(Text1(0).text()));
            }));

    Add_Buttons({QRect(3900, 4560, 975, 555), QRect(4950, 4560, 975, 555), QRect(6000, 4560, 975, 555)}, false);
}

void Print04::Form_Load()
{
    Print_Dialog::Form_Load();
    Check1(0).setChecked(true);
    Check1(1).setChecked(false);
    Check2(0).setChecked(false);
    Check2(1).setChecked(false);
    Check6->hide();
    Check5(0).setChecked(true);
    Check7(0).setChecked(true);
    Check7(1).setChecked(true);
    Combo1->setEditText(Only_Layout);
    // Today's date in the era: 令和 from May 2019, 平成 31 before.
    const QDate today = ob::rt::Today();
    const int year = ob::rt::Year(today), month = ob::rt::Month(today);
    Text1(0).setText(QString::number(year - 2018));
    Text1(1).setText(QString::number(month));
    Text1(2).setText(QString::number(ob::rt::Day(today)));
    if (year - 2018 == 1 && month < 5)
        Text1(0).setText(QString::number(year - 1988));
    Label1->setText(Era_Label(Text1(0).text()));
    const bool available = Modules_Available();
    Command1(0).setEnabled(available);
    Command1(1).setEnabled(available);
    std::vector<QWidget*> coloured{&Command1(0), &Command1(1), Command2};
    Frame.ForEach([&](int, QGroupBox& f) { coloured.push_back(&f); });
    for (auto* group : {&Check1, &Check2, &Check3, &Check4, &Check5, &Check7})
        group->ForEach([&](int, QCheckBox& b) { coloured.push_back(&b); });
    Print_Checks::Apply_Back_Color(coloured);
}

QString Print04::Doc_Name() const { return Combo1->currentText(); }

// The print date stays open to typing while a command runs.
void Print04::Enable_Options(bool on)
{
    for (int i = 1; i <= 6; ++i)
        Frame(i).setEnabled(on);
    Combo1->setEnabled(on);
}

void Print04::Read_Options(Print_Run::Print_Data& d)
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
    d.Zero_flg = int16_t((Check7(0).isChecked() ? 1 : 0) + (Check7(1).isChecked() ? 2 : 0));
    for (int i = 0; i < 3; ++i)
        d.Print_Date[size_t(i)] = Text1(i).text();
}

std::optional<Print04::Layout> Print04::Chosen_Layout() const
{
    if (Combo1->currentText() != Only_Layout || !Modules_Available())
        return std::nullopt;
    const QString failure = QStringLiteral("請求書　印刷でエラーが発生しました。");
    Layout chosen{QStringLiteral("11000"), {}};
    if (Check1(0).isChecked())
        chosen.steps = {{Breakdown, failure}, {Detail, failure}};
    if (Check1(1).isChecked())
        chosen.steps.push_back({Breakdown, failure});
    if (Check1(2).isChecked())
        chosen.steps.push_back({Detail, failure});
    return chosen;
}
