/*
 * Prints the invoice with the options shared with the estimate dialog, one layout and two fixed
 * report modules. It adds a print date typed as era year, month and day, whose era label follows
 * the year box. Form_Load fills in today's date and settles the run buttons once, from the modules
 * alone, and Read_Options hands the date on as text.
 */
#include "Print04.h"

#include "Declare1.h"
#include "Modu1.h"
#include "ReportModules.h"

#include "forms/EventGuard.h"
#include "forms/Units.h"
#include "ime/Ime.h"
#include "runtime/text.h"

using namespace ob::forms;

namespace {

const QString Breakdown = QStringLiteral("PUA4SMTate1");
const QString Detail = QStringLiteral("PMA4SMTate1");
const QString Only_Layout = QStringLiteral("Ａ４請求書タテ");

} // namespace

bool Print04::Modules_Available() { return Report_Modules::Have_All({Breakdown, Detail}); }

QString Print04::Era_Label(const QString& yearText)
{
    // The estimate's rule, so that the label and the template the print date chooses agree.
    return Modu1::Era_Label(yearText);
}

Print04::Print04(QWidget* parent) : Estimate_Options_Dialog(QStringLiteral("Print04"), Declare1::Print04_Open_flg)
{
    if (parent)
        setParent(parent);
    SetCaption(QStringLiteral("請求書印刷"));
    setFixedSize(twipsToPixels(7095), twipsToPixels(5340));

    Add_Layout_List({Only_Layout});
    Add_Options(true);

    Check6 = new QCheckBox(QStringLiteral("備考欄に定価をセット"), this);
    Check6->setObjectName(QStringLiteral("Check6"));
    placeTwips(Check6, 240, 3660, 2835, 300);

    Label1 = new QLabel(&Frame(7));
    Label1->setObjectName(QStringLiteral("Label1"));
    placeTwips(Label1, 120, 300, 495, 300);
    const QString units[] = {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")};
    // The boxes stand 750 twips apart, at 660, 1410 and 2160, each with its unit 420 to the right.
    // The units are named Label2 to Label4, since Label1 is the era label.
    for (int i = 0; i < 3; ++i) {
        auto* t = Text1.Add(i, new QLineEdit(&Frame(7)));
        t->setAlignment(Qt::AlignRight);
        t->setMaxLength(2);
        ob::ime::ImeOpen(t, false);   // the date's digits, half-width
        placeTwips(t, 660 + i * 750, 270, 405, 330);
        auto* unit = new QLabel(units[i], &Frame(7));
        unit->setObjectName(QStringLiteral("Label%1").arg(i + 2));
        placeTwips(unit, 1080 + i * 750, 300, 255, 300);
    }
    // The year alone decides the label; the month and day boxes do not touch it.
    connect(&Text1(0), &QLineEdit::textChanged, this, guardedSlot(Name(), QStringLiteral("Text1_Change"), [this] {
                Label1->setText(Era_Label(Text1(0).text()));
            }));

    Add_Buttons({QRect(3900, 4560, 975, 555), QRect(4950, 4560, 975, 555), QRect(6000, 4560, 975, 555)}, false);
    Add_Printer_Label({240, 4680, 3495, 300});
}

void Print04::Form_Load()
{
    Print_Dialog::Form_Load();
    Set_Option_Defaults();
    Check6->hide();
    // Set_Option_Defaults leaves the tax boxes alone, so the default of tax included is set here.
    Check5(0).setChecked(true);
    Combo1->setEditText(Only_Layout);
    // Today's date in the era: 令和 from May 2019, 平成 31 before.
    const QDate today = ob::rt::Today();
    const int year = ob::rt::Year(today), month = ob::rt::Month(today);
    // For example, 2025 gives 7. April 2019 first gives 1, which the test below replaces with 2019
    // - 1988 = 31; from May 2019 the 1 stays.
    Text1(0).setText(QString::number(year - 2018));
    Text1(1).setText(QString::number(month));
    Text1(2).setText(QString::number(ob::rt::Day(today)));
    if (year - 2018 == 1 && month < 5)
        Text1(0).setText(QString::number(year - 1988));
    // Needed when the year box already held this text, as textChanged is then not emitted.
    Label1->setText(Era_Label(Text1(0).text()));
    // Both modules are required whatever the print mode, so the buttons need no settling when a
    // box is toggled.
    const bool available = Modules_Available();
    Command1(0).setEnabled(available);
    Command1(1).setEnabled(available);
    Colour_Controls();
}

QString Print04::Doc_Name() const { return Combo1->currentText(); }

// The print date stays open to typing while a command runs.
void Print04::Enable_Options(bool on)
{
    // Frame 7, with the date, is left out. Typing there does not disturb the running reports,
    // because Read_Options has copied the texts before they start.
    for (int i = 1; i <= 6; ++i)
        Frame(i).setEnabled(on);
    Combo1->setEnabled(on);
}

void Print04::Read_Options(Print_Run::Print_Data& d)
{
    Read_Common_Options(d);
    for (int i = 0; i < 3; ++i)
        d.Print_Date[size_t(i)] = Text1(i).text();
}

std::optional<Print04::Layout> Print04::Chosen_Layout() const
{
    // The combo box is editable, so its text can differ from the one entry; such text yields no
    // layout and no report is called.
    if (Combo1->currentText() != Only_Layout || !Modules_Available())
        return std::nullopt;
    const QString failure = QStringLiteral("請求書　印刷でエラーが発生しました。");
    return Layout_Of(QStringLiteral("11000"), {Breakdown, failure}, {Detail, failure});
}
