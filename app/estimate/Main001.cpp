/*
 * Runs the header window of an estimate: number, dates, name, staff, up to three customers and the
 * site overview. Form_Load resets the controls, then fills them from the 積算1 row of Mitumori_No,
 * or with today's date when there is none. Text changes, focus and keys reach the handlers through
 * Guarded, and a changed number or date is checked when its box is left. Saving stores the
 * customers and the header in separate transactions, customers first on closing because the header
 * row holds their numbers. Mitumori_No, Kokyaku_No1 to 3, MOption_Data and the recordsets are
 * shared with other windows, so a failed save puts the numbers back.
 */
#include "Main001.h"

#include "Declare1.h"
#include "File1.h"
#include "File1_Query.h"
#include "File2.h"
#include "Keisan.h"
#include "Keisan_Goukei.h"
#include "KKyaku1.h"
#include "Modu1.h"
#include "Modu1Color.h"
#include "KKyaku1Columns.h"
#include "MDIForm1.h"
#include "MainWindowServices.h"
#include "RoutineNames.h"
#include "SaveFailure.h"
#include "Routines.h"
#include "Windows.h"

#include "dao/Dao.h"
#include "forms/Controls.h"
#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Runtime.h"
#include "forms/Units.h"
#include "ime/Ime.h"
#include "runtime/errors.h"
#include "runtime/text.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTimer>

#include <climits>
#include <cmath>

using namespace Declare1;
using ob::rt::Money;

namespace {

// Holds the mode last given to a box, on the box itself, so that Set_IME_Mode can tell when
// nothing has to change.
const char* const IME_Property = "Main001_IME_Mode";

// Sizes of the design, in twips.
constexpr double Band_Label_Width = 930;
constexpr double Date_Box_Width = 390;
constexpr double Box_Height = 270;

// Field sizes of 積算1 that the boxes are limited to.
constexpr int Size_Kouji_Meishou = 100, Size_Tantou = 60, Size_Genba = 200, Size_Gaiyou = 100,
              Size_Shiharai = 80, Size_Bikou = 200;

// The dates of the header: field, boxes (Text1 or Text5) and first box.
struct Date_Field {
    const char16_t* field;
    bool inText5;
    // The year box; month and day follow at firstBox + 1 and firstBox + 2.
    int firstBox;
};
// Used for loading only. Store_Header names the same eight fields and first boxes one by one, and
// Era_Links repeats the year boxes, so a moved or added date has to be changed in all three
// places.
constexpr std::array<Date_Field, 8> Date_Fields{{
    {u"見積作成日", false, 2},
    {u"有効期限日", false, 5},
    {u"工事契約日", false, 8},
    {u"工事開始予定日", true, 3},
    {u"工事完了予定日", true, 6},
    {u"工事開始日", true, 9},
    {u"工事完了日", true, 12},
    {u"引渡日", true, 15},
}};

// Drops an edit or addition that a failed save left open on a recordset.
void Cancel_Pending_Edit(ob::dao::Recordset& rs)
{
    // The failure may have come from opening the table itself, so the recordset is asked whether
    // it is open before its edit mode is read.
    if (rs.isOpen() && rs.editMode() != ob::dao::Recordset::EditMode::None)
        rs.cancelUpdate();
}

QString Field_Text(const ob::dao::Recordset& rs, const char16_t* name)
{
    return rs.field(QString::fromUtf16(name)).toText();
}

} // namespace

// ---- Text rules --------------------------------------------------------------

QString Main001::Date_Text(const QString& year, const QString& month, const QString& day)
{
    // Two characters are kept, one gets a leading zero, and an empty or longer text becomes "00".
    // The boxes "6", "4" and "" therefore give "06/04/00", always eight characters, which is the
    // layout Date_Parts cuts by position.
    auto piece = [](const QString& box) {
        const QString t = Modu1::Half_Width_Digits(box);
        if (t.size() == 2)
            return t;
        if (t.size() == 1)
            return QStringLiteral("0") + t;
        return QStringLiteral("00");
    };
    return piece(year) + u'/' + piece(month) + u'/' + piece(day);
}

std::array<QString, 3> Main001::Date_Parts(const QString& stored)
{
    // The reverse of Date_Text: the pieces start at positions 0, 3 and 6, and "00" comes back as
    // an empty part. "06/04/00" gives "06", "04" and "".
    std::array<QString, 3> parts;
    const QString t = ob::rt::Trim(stored);
    if (t.isEmpty())
        return parts;
    for (int i = 0; i < 3; ++i) {
        // mid() beyond the end of the text gives an empty string, so a stored text that is too
        // short just leaves its last parts empty.
        const QString p = t.mid(i * 3, 2);
        if (p != QStringLiteral("00"))
            parts[size_t(i)] = p;
    }
    return parts;
}

int Main001::Kouji_No_From_Text(const QString& text)
{
    double v = 0;
    try {
        v = ob::rt::Val(text);
    } catch (const ob::rt::RuntimeError&) {
        return 0;
    }
    // 0 stands for "no number". Written as a negated comparison, the test turns away a NaN too;
    // the upper limit keeps the conversion to int below within range. A value of 12.7 becomes 12.
    if (!(v >= 1) || v > double(INT_MAX))
        return 0;
    return int(std::floor(v));
}

QString Main001::Kouji_No_Refusal(const QString& text)
{
    // The digits may be missing altogether, so an empty box or one with only spaces is accepted;
    // the empty capture then converts to 0 and passes the range test.
    static const QRegularExpression digits(QStringLiteral("^ *([0-9]*) *$"));
    const auto match = digits.match(Modu1::Half_Width_Digits(text));
    if (!match.hasMatch())
        return QStringLiteral("見積番号は数字で入力して下さい。");
    // toLongLong() answers 0 when the digits overflow it, which would pass the comparison, so the
    // length is tested as well. Eleven digits are refused even when the leading ones are zeros.
    if (match.captured(1).toLongLong() > INT_MAX || match.captured(1).size() > 10)
        return QStringLiteral("見積番号は 2147483647 までの数字で入力して下さい。");
    return {};
}

QString Main001::Date_Refusal(const QString& year, const QString& month, const QString& day)
{
    // An empty box matches and counts as 0 in the tests that follow.
    static const QRegularExpression part(QStringLiteral("^[0-9]{0,2}$"));
    struct Box {
        QString text;
        int most;
        const char16_t* refusal;
    };
    const Box boxes[] = {{Modu1::Half_Width_Digits(year), 99, u"年は 2 桁までの数字で入力して下さい。"},
                         {Modu1::Half_Width_Digits(month), 12, u"月は 1 から 12 で入力して下さい。"},
                         {Modu1::Half_Width_Digits(day), 31, u"日は 1 から 31 で入力して下さい。"}};
    // The boxes are tested in the order year, month, day, and the first one that fails decides the
    // message.
    for (const Box& b : boxes) {
        if (!part.match(b.text).hasMatch() || b.text.toInt() > b.most)
            return QString::fromUtf16(b.refusal);
    }
    const int y = boxes[0].text.toInt(), m = boxes[1].text.toInt(), d = boxes[2].text.toInt();
    // A date with no month or no day is accepted as unfinished; Date_Text stores the missing piece
    // as "00". Only a date with both is held against the calendar.
    if (m == 0 || d == 0)
        return {};
    // Without a year any day of the month is taken, 29 February included.
    const int western = y == 0 ? 2024 : (Modu1::Era_Label(boxes[0].text) == QStringLiteral("平成") ? 1988 : 2018) + y;
    // The era label decides the base year: 1988 for 平成, otherwise 2018. A year 6 counted from 2018
    // is 2024, so 29 February passes; year 7 is 2025 and the same day is refused.
    if (!QDate::isValid(western, m, d))
        return QStringLiteral("存在しない日付です。");
    return {};
}

// Pairs each year box with the label that shows its era. The label is the one after the date's
// caption, as addDate numbers them: the caption label 4 of the first date gives era label 5.
const std::array<Main001::Era_Link, 8>& Main001::Era_Links()
{
    static const std::array<Era_Link, 8> links{{
        {false, 2, 5},
        {false, 5, 10},
        {false, 8, 15},
        {true, 3, 20},
        {true, 6, 25},
        {true, 9, 30},
        {true, 12, 35},
        {true, 15, 40},
    }};
    return links;
}

// ---- The window ----------------------------------------------------------------

Main001::Main001(QWidget* parent) : ob::forms::Form(QStringLiteral("Main001"), parent)
{
    SetCaption(QStringLiteral("顧客・概要"));
    buildControls();
    resize(ob::forms::twipsToPixels(8940), ob::forms::twipsToPixels(5520));
    setFixedSize(size());
    Modu1::Register_Set_Color_RTN(Name(), [this](short R1, short G1, short B1, short R2, short G2, short B2,
                                                 short SysColor) { Set_Color_RTN(R1, G1, B1, R2, G2, B2, SysColor); });
}

Main001::~Main001()
{
    // The registered function holds a pointer to this window, so it has to go before the window
    // does; a later theme change would otherwise call into a destroyed object.
    Modu1::Unregister_Set_Color_RTN(Name());
}

QLabel* Main001::addLabel(ob::forms::ControlArray<QLabel>& labels, int index, const QString& caption, QWidget* parent,
                          double left, double top, double width)
{
    auto* l = labels.Add(index, new QLabel(caption, parent));
    l->setFrameStyle(QFrame::Box | QFrame::Plain);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    ob::forms::placeTwips(l, left, top, width, Box_Height);
    return l;
}

// Every text box of the window is made here and gets the event filter, on which the IME mode, the
// Enter key and the check on leaving depend. A maxLength of 0 leaves the length of the box at Qt's
// default.
QLineEdit* Main001::addBox(ob::forms::ControlArray<QLineEdit>& boxes, int index, QWidget* parent, double left,
                           double top, double width, bool centred, int maxLength)
{
    auto* b = boxes.Add(index, new QLineEdit(parent));
    if (centred)
        b->setAlignment(Qt::AlignCenter);
    if (maxLength > 0)
        b->setMaxLength(maxLength);
    ob::forms::placeTwips(b, left, top, width, Box_Height);
    b->installEventFilter(this);
    return b;
}

// Takes five consecutive labels from captionLabel (caption, era, 年, 月, 日) and three boxes from
// firstBox. Label widths follow from the next column less a gap of 30 twips: for 見積作成日 the caption
// runs from 90 to an era label at 1080, so it is 960 wide, and the era label is 1650 - 1080 - 30 =
// 540.
void Main001::addDate(ob::forms::ControlArray<QLineEdit>& boxes, int firstBox, int captionLabel,
                      const QString& caption, QWidget* parent, double captionLeft, double eraLeft,
                      const std::array<double, 3>& boxLefts, double top)
{
    static const std::array<QString, 3> units{QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")};
    addLabel(Label1, captionLabel, caption, parent, captionLeft, top, eraLeft - captionLeft - 30);
    addLabel(Label1, captionLabel + 1, QStringLiteral("令和"), parent, eraLeft, top, boxLefts[0] - eraLeft - 30);
    for (int i = 0; i < 3; ++i) {
        addBox(boxes, firstBox + i, parent, boxLefts[size_t(i)], top, Date_Box_Width, true);
        addLabel(Label1, captionLabel + 2 + i, units[size_t(i)], parent, boxLefts[size_t(i)] + Date_Box_Width, top,
                 300);
    }
}

void Main001::buildControls()
{
    // Top band.
    addLabel(Label1, 0, QStringLiteral("DataNo"), this, 4050, 90, 900);
    addBox(Text1, 0, this, 4980, 90, 900, true)->setEnabled(false);
    Label1(0).hide();
    Text1(0).hide();
    addLabel(Label1, 1, QStringLiteral("見積番号"), this, 90, 90, Band_Label_Width);
    addBox(Text1, 1, this, 1050, 90, 900, true);
    addDate(Text1, 2, 4, QStringLiteral("見積作成日"), this, 90, 1110 - 30, {1650, 2460, 3300}, 420);
    addDate(Text1, 5, 9, QStringLiteral("有効期限日"), this, 90, 1110 - 30, {1650, 2520, 3300}, 660);
    addDate(Text1, 8, 14, QStringLiteral("契約日"), this, 4500, 5460, {6030, 6840, 7710}, 420);
    addLabel(Label1, 2, QStringLiteral("名　称"), this, 90, 1110, 840);
    addBox(Text1, 11, this, 960, 1110, 4620, false, Size_Kouji_Meishou);
    addLabel(Label1, 47, QStringLiteral("担当"), this, 5700, 1110, 510);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    // A name that is not in the list stays as the text of the box without becoming a new entry.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->lineEdit()->setMaxLength(Size_Tantou);
    ob::forms::placeTwips(Combo1, 6240, 1110, 2385, 300);

    // The tab control with the three customer pages and the overview.
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    ob::forms::placeTwips(SSTab1, 90, 1650, 8745, 3705);
    SSTab1->addTab(buildCustomerPage(1, Text2), QStringLiteral("  顧  客  "));
    SSTab1->addTab(buildCustomerPage(2, Text3), QStringLiteral("顧客_追加１"));
    SSTab1->addTab(buildCustomerPage(3, Text4), QStringLiteral("顧客_追加２"));
    SSTab1->addTab(buildOverviewPage(), QStringLiteral("概　要"));
    // Index 3 is the overview page, which depends on the order of the addTab calls above;
    // Reset_Design_State selects the same index.
    SSTab1->setCurrentIndex(3);

    // Connected after the controls exist, since the handlers write to era labels. setText() from
    // code raises the signal too, which is how a loaded date gets its era. Boxes that hold no date
    // pass through Era_Change without effect.
    for (int i = 1; i <= 10; ++i)
        connect(&Text1(i), &QLineEdit::textChanged, this,
                [this, i] { Guarded("Text1_Change", [&] { Text1_Change(i); }); });
    for (int i = 0; i <= 18; ++i)
        connect(&Text5(i), &QLineEdit::textChanged, this,
                [this, i] { Guarded("Text5_Change", [&] { Text5_Change(i); }); });
}

QWidget* Main001::buildCustomerPage(int slot, ob::forms::ControlArray<QLineEdit>& boxes)
{
    // The slot captions of the design differ from the master grid's headers.
    static const std::array<QString, 9> captions{
        QStringLiteral("ﾌﾘｶﾞﾅ"),   QStringLiteral("会社名"),   QStringLiteral("ﾌﾘｶﾞﾅ"),
        QStringLiteral("顧客氏名"), QStringLiteral("〒番号"),   QStringLiteral("住所"),
        QStringLiteral("電話番号"), QStringLiteral("ＦＡＸ番号"), QStringLiteral("備考")};
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Kokyaku_Page%1").arg(slot));
    for (int i = 0; i < 9; ++i) {
        const double top = 120 + i * 330;
        // The three pages share one label array with nine numbers each: row 3 of slot 2 is label
        // 12.
        addLabel(Label2, (slot - 1) * 9 + i, captions[size_t(i)], page, 120, top, 1200);
        // Box i belongs to Kokyaku_Fields[i], here for its length and in Fill_Slot_From_Row and
        // Set_Kokyaku_Fields_RTN for its field name. The captions above have to keep the same
        // order.
        addBox(boxes, i, page, 1400, top, i == 5 || i == 8 ? 6000 : 4000, false, Kokyaku_Fields[size_t(i)].size);
    }
    // Buttons count from 0 and slots from 1; Command1_Click adds the 1 again.
    auto* b = Command1.Add(slot - 1, new QPushButton(QStringLiteral("選択"), page));
    b->setAutoFillBackground(true);
    ob::forms::placeTwips(b, 7500, 120, 900, 360);
    connect(b, &QPushButton::clicked, this,
            [this, slot] { Guarded("Command1_Click", [&] { Command1_Click(slot - 1); }); });
    return page;
}

QWidget* Main001::buildOverviewPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Gaiyou_Page"));
    // Tops of the design count from the tab control's edge, tabs included.
    constexpr double tabs = 360;
    // A design top of 570 becomes 210 inside the page.
    addLabel(Label1, 3, QStringLiteral("現場地番"), page, 120, 570 - tabs, 1200);
    addBox(Text5, 0, page, 1350, 570 - tabs, 5700, false, Size_Genba);
    addLabel(Label1, 45, QStringLiteral("概　要"), page, 120, 930 - tabs, 1200);
    addBox(Text5, 1, page, 1350, 930 - tabs, 5700, false, Size_Gaiyou);
    addLabel(Label1, 46, QStringLiteral("支払条件"), page, 120, 1290 - tabs, 1200);
    addBox(Text5, 2, page, 1350, 1290 - tabs, 5700, false, Size_Shiharai);
    addDate(Text5, 3, 19, QStringLiteral("工事開始予定日"), page, 120, 1560, {2250, 3090, 3900}, 1800 - tabs);
    addDate(Text5, 6, 24, QStringLiteral("工事完了予定日"), page, 120, 1560, {2250, 3090, 3900}, 2070 - tabs);
    addDate(Text5, 9, 29, QStringLiteral("工事開始日"), page, 120, 1380, {2070, 2910, 3750}, 2490 - tabs);
    addDate(Text5, 12, 34, QStringLiteral("工事完了日"), page, 120, 1380, {2070, 2910, 3750}, 2760 - tabs);
    addDate(Text5, 15, 39, QStringLiteral("引渡日"), page, 4560, 5370, {6030, 6870, 7710}, 2760 - tabs);
    addLabel(Label1, 44, QStringLiteral("備考"), page, 120, 3240 - tabs, 1170);
    addBox(Text5, 18, page, 1320, 3240 - tabs, 5760, false, Size_Bikou);
    return page;
}

const ob::forms::ControlArray<QLineEdit>& Main001::Slot_Boxes(int slot) const
{
    // Any slot other than 2 or 3 gives the boxes of slot 1, so the methods that take a slot from
    // their caller check the range before they come here.
    return slot == 2 ? Text3 : slot == 3 ? Text4 : Text2;
}

int Main001::IME_Mode(const QWidget* box)
{
    // A box that was never given a mode has no such property and answers 0.
    return box->property(IME_Property).toInt();
}

void Main001::Set_IME_Mode(QLineEdit* box, int mode)
{
    // A box that already has the mode is left alone, so a switch the user made in it by hand is
    // not undone here when the box is entered again. Mode 0 on a box never set ends here as well.
    if (IME_Mode(box) == mode)
        return;
    box->setProperty(IME_Property, mode);
    // Mode 3 closes the input method and every other mode opens it.
    const bool open = mode != 3;
    if (ob::ime::ImeIsOpen(box) != open)
        ob::ime::ImeOpen(box, open);
    // A reading takes its kana as half-width katakana.
    ob::ime::ImeHalfKatakana(box, mode == 6);
}

// Queued events run inside this call, so a click can enter this window's code again before it
// returns. For that reason the saves call it only after In_Transaction has come back.
void Main001::Yield()
{
    ob::forms::DoEvents();
}

void Main001::Report_Database_Failure(const QString& what, const QString& detail)
{
    ob::forms::MsgBox(what + QStringLiteral("\n") + detail, ob::forms::Buttons::OK, QStringLiteral("注　意"),
                      ob::forms::Icon::Exclamation);
}

// ---- Load ----------------------------------------------------------------------

void Main001::Reset_Design_State()
{
    // With the signals blocked, clearing the boxes does not run the change handlers, so the era
    // labels are set back by hand further down.
    const QSignalBlocker blockCombo(Combo1);
    for (auto* boxes : {&Text1, &Text2, &Text3, &Text4, &Text5})
        boxes->ForEach([](int, QLineEdit& b) {
            const QSignalBlocker block(&b);
            b.clear();
            b.show();
        });
    // The loop above shows every box, the hidden DataNo box included, so that one is hidden again;
    // its label is treated the same way below.
    Text1(0).hide();
    Combo1->clear();
    Combo1->setEditText(QString());
    // Set_Captions_By_Mode only hides and renames for the list price mode. This undoes what it did
    // for the estimate shown before, together with the two captions below.
    Label1.ForEach([](int, QLabel& l) { l.show(); });
    Label1(0).hide();
    for (const Era_Link& e : Era_Links())
        Label1(e.label).setText(QStringLiteral("令和"));
    Label1(3).setText(QStringLiteral("現場地番"));
    Label1(24).setText(QStringLiteral("工事完了予定日"));
    SSTab1->setCurrentIndex(3);
}

void Main001::Form_Load()
{
    // Has to come first: the routines that fill the boxes skip empty fields, so text left from an
    // earlier estimate would stay on the screen and be saved with this one.
    Reset_Design_State();

    // 1.
    Main001_FLG = 1;
    Kokyaku_Sele = 0;
    Kokyaku_No1 = Kokyaku_No2 = Kokyaku_No3 = 0;
    // A starting value only. A stored header sets this option from its own row, and a new estimate
    // may take it from the option file.
    MOption_Data[7] = QStringLiteral("0");
    Main_Window::Current().Enable_Amount_Box(true);

    // 2.
    if (Mitumori_No > 0) {
        Read_Mitumori_RTN();
    } else {
        // A new estimate takes the options that the dialog before it may
        // just have stored. A file that cannot be read keeps the values in
        // memory.
        bool exists = false;
        const QStringList values = Read_Option_File(MOption_File, &exists);
        // A short list leaves the remaining options as they are in memory, and entries beyond the
        // size of MOption_Data are ignored.
        for (int i = 0; i < values.size() && i < int(MOption_Data.size()); ++i)
            MOption_Data[size_t(i)] = values[i];
        QString y, m, d;
        Modu1::Get_Today_RTN(y, m, d, QStringLiteral("和暦"));
        // Setting the year runs Text1_Change, which also puts the matching era into the label
        // beside it.
        Text1(2).setText(y);
        Text1(3).setText(m);
        Text1(4).setText(d);
    }

    // 3. A fixed frame without minimise and maximise buttons, at the top
    // left corner of the main window's client area.
    if (QMdiSubWindow* sub = MdiWindow()) {
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                            | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
        sub->move(0, 0);
    }

    // 4. The list takes the staff names; the text stays as the load left it
    // (a combo box would otherwise show its first entry).
    const QString tantou = Combo1->currentText();
    for (int i = 0; i <= Tantou_Count && i < int(Tantou_List.size()); ++i)
        Combo1->addItem(ob::rt::Trim(Tantou_List[size_t(i)]));
    // Taking the selection away empties the edit line, so the text kept above is put back after
    // this and not before.
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(tantou);

    // 5. and 6.
    Set_Captions_By_Mode();

    // 7.
    Modu1::Set_Color_Theme_RTN(QStringLiteral("Main001"));
}

// Works from the options that the load has just settled, so it has to run after the header or the
// option file was read. Panel captions are set for both modes, but labels and boxes are only
// hidden here, never shown again.
void Main001::Set_Captions_By_Mode()
{
    const bool listPrice = MOption_Data[7] == QStringLiteral("1");
    Main_Window::Current().Set_Panel_Text(1, listPrice ? QStringLiteral("総　計") : QStringLiteral("総工費"));
    Main_Window::Current().Set_Panel_Text(3, listPrice ? QStringLiteral("定　価") : QStringLiteral("原価"));
    Main_Window::Current().Set_Panel_Text(5, listPrice ? QStringLiteral("値引き") : QStringLiteral("利益"));
    if (listPrice) {
        Label1(3).setText(QStringLiteral("納入場所"));
        Label1(24).setText(QStringLiteral("納入期日"));
        // In list price mode the planned start (labels 19 to 23, boxes 3 to 5) and the actual
        // start, completion and handover (labels 29 to 43, boxes 9 to 17) disappear. The planned
        // completion in boxes 6 to 8 stays and serves as the delivery date, 納入期日.
        for (int i = 19; i <= 23; ++i)
            Label1(i).hide();
        for (int i = 3; i <= 5; ++i)
            Text5(i).hide();
        for (int i = 29; i <= 43; ++i)
            Label1(i).hide();
        for (int i = 9; i <= 17; ++i)
            Text5(i).hide();
    }
    const bool shiire = MOption_Data[8] != QStringLiteral("0");
    for (int p = 7; p <= 10; ++p)
        Main_Window::Current().Set_Panel_Visible(p, shiire);
}

// ---- Loading a stored header ---------------------------------------------------

void Main001::Read_Mitumori_RTN()
{
    if (Mitumori_No == 0)
        return;
    try {
        File1::Open_Sekisan1_TBL();
        int found = 0;
        File1::Find_Sekisan1_No(Mitumori_No, found);
        if (found) {
            // Leaves the recordset on the row that was found. Set_Kokyaku_RTN reads the customer
            // numbers from that same row, so the table may be closed only after both have run.
            Set_Sekisan1_RTN();
            Set_Kokyaku_RTN();
        } else {
            // With the number back at 0, Store_Header adds a new row instead of looking for this
            // one.
            Mitumori_No = 0;
        }
        File1::Close_Sekisan1_TBL();
    } catch (const ob::dao::DaoError& e) {
        File1::Close_Sekisan1_TBL();
        // The screen does not show the stored header, so no save of it may
        // write over that row: a later save makes a row of its own.
        Mitumori_No = 0;
        Report_Database_Failure(QStringLiteral("見積データを読み込めませんでした。"), e.description());
    }
}

void Main001::Fill_Date(ob::forms::ControlArray<QLineEdit>& boxes, int firstBox, const QString& stored)
{
    const std::array<QString, 3> parts = Date_Parts(stored);
    for (int i = 0; i < 3; ++i) {
        // A missing part leaves its box as the reset left it, so "00" never appears on the screen.
        if (!parts[size_t(i)].isEmpty())
            boxes(firstBox + i).setText(parts[size_t(i)]);
    }
}

void Main001::Set_Sekisan1_RTN()
{
    ob::dao::Recordset& rs = RS_Sekisan1;

    // 1. The estimate's own pricing modes.
    if (rs.field(QStringLiteral("原価・定価")).toLong() == 1) {
        // List price mode also switches option 9 off; the other branch leaves option 9 as it was.
        MOption_Data[7] = QStringLiteral("1");
        MOption_Data[9] = QStringLiteral("0");
    } else {
        MOption_Data[7] = QStringLiteral("0");
    }
    MOption_Data[8] = rs.field(QStringLiteral("仕入原価")).toLong() == 1 ? QStringLiteral("1") : QStringLiteral("0");

    // 2. and 3.
    Text1(0).setText(QString::number(rs.field(QStringLiteral("見積NO")).toLong()));
    const qint32 koujiNo = rs.field(QStringLiteral("工事NO")).toLong();
    // 0 is stored when no number was typed, and it is shown as an empty box.
    if (koujiNo > 0)
        Text1(1).setText(ob::rt::Str(double(koujiNo)));

    // 4. and 5.
    auto fillText = [&](QLineEdit& box, const char16_t* field) {
        const QString t = ob::rt::Trim(Field_Text(rs, field));
        if (!t.isEmpty())
            box.setText(t);
    };
    for (const Date_Field& d : Date_Fields) {
        if (!d.inText5)
            Fill_Date(Text1, d.firstBox, Field_Text(rs, d.field));
    }
    fillText(Text1(11), u"工事名称");
    const QString tantou = ob::rt::Trim(Field_Text(rs, u"担当者"));
    if (!tantou.isEmpty())
        Combo1->setEditText(tantou);
    fillText(Text5(0), u"現場地番");
    fillText(Text5(1), u"工事概要");
    fillText(Text5(2), u"支払条件");
    for (const Date_Field& d : Date_Fields) {
        if (d.inText5)
            Fill_Date(Text5, d.firstBox, Field_Text(rs, d.field));
    }
    fillText(Text5(18), u"備考");

    // 6. Totals.
    Keisan::Goukei_Keisan();
    const Money amount = rs.field(QStringLiteral("見積金額")).money();
    // Comes after the recount so that a stored amount has the last word in the five total boxes.
    // Zero or a negative amount changes nothing here.
    if (amount.sign() > 0) {
        const auto texts = Keisan::Goukei_Box_Texts(amount);
        for (int i = 0; i < 5; ++i)
            Main_Window::Current().Set_Total_Box(i, texts[size_t(i)]);
    }
}

// ---- Customers -----------------------------------------------------------------

void Main001::Fill_Slot_From_Row(int slot)
{
    // Reads the current row of RS_Kokyaku, so the caller must have just found the customer. Null
    // and empty fields leave their box untouched.
    const auto& boxes = Slot_Boxes(slot);
    for (int i = 0; i < 9; ++i) {
        const ob::dao::Field f = RS_Kokyaku.field(QString::fromUtf16(Kokyaku_Fields[size_t(i)].name));
        const QString v = f.toText();
        if (!f.isNull() && !v.isEmpty())
            boxes(i).setText(v);
    }
}

void Main001::Set_Kokyaku_RTN()
{
    File1::Open_Kokyaku_TBL();
    static const std::array<const char16_t*, 3> refs{u"顧客NO1", u"顧客NO2", u"顧客NO3"};
    std::array<int*, 3> numbers{&Kokyaku_No1, &Kokyaku_No2, &Kokyaku_No3};
    // A customer that is found goes into the first slot still free before
    // its own, so the slots are packed without gaps.
    for (int k = 0; k < 3; ++k) {
        int found = 0;
        const int no = RS_Sekisan1.field(QString::fromUtf16(refs[size_t(k)])).toLong();
        if (no > 0) {
            *numbers[size_t(k)] = no;
            File1::Find_Kokyaku_No(no, found);
        }
        // No reference, or a customer whose row no longer exists: the slot's number becomes 0, and
        // the next save of the header stores that 0.
        if (!found) {
            *numbers[size_t(k)] = 0;
            continue;
        }
        int slot = k;
        // Example with the references 0, 7 and 9, where both customers exist: 7 moves from slot 2
        // to slot 1 and leaves 0 behind, then 9 finds slot 2 free and moves there, so the numbers
        // end as 7, 9 and 0.
        for (int j = 0; j < k; ++j) {
            if (*numbers[size_t(j)] == 0) {
                slot = j;
                break;
            }
        }
        if (slot != k) {
            *numbers[size_t(slot)] = no;
            *numbers[size_t(k)] = 0;
        }
        Fill_Slot_From_Row(slot + 1);
    }
    File1::Close_Kokyaku_TBL();
}

// The caller must have put RS_Kokyaku into edit mode. All nine texts are written, empty ones
// included, so clearing a box clears the stored field.
void Main001::Set_Kokyaku_Fields_RTN(int Slot)
{
    if (Slot < 1 || Slot > 3)
        return;
    const auto& boxes = Slot_Boxes(Slot);
    for (int i = 0; i < 9; ++i)
        RS_Kokyaku.field(QString::fromUtf16(Kokyaku_Fields[size_t(i)].name)).setValue(boxes(i).text());
}

bool Main001::UpDate_Kokyaku_TBL()
{
    // For callers that need only yes or no. Store_Customers hands the failure itself back because
    // Store_Before_Closing puts a question to the user instead.
    return Save_Failure::Stored_Or_Told(Store_Customers());
}

// Stores the three slots in one transaction and returns the failure, or nothing when there was
// none. A slot number whose customer exists updates that row; otherwise a row is added and its
// number goes into the slot.
std::optional<Save_Failure::Failure> Main001::Store_Customers()
{
    // No event is processed while the transaction is open; a second save
    // must still never start on the shared recordset while one runs.
    if (m_customerSaveRunning)
        return std::nullopt;
    const ob::forms::ScopedFlag<bool> running(m_customerSaveRunning, true);
    std::array<int*, 3> numbers{&Kokyaku_No1, &Kokyaku_No2, &Kokyaku_No3};
    // The loop changes the numbers through the pointers above while the transaction can still
    // fail, so the old values are copied first.
    const std::array<int, 3> before{Kokyaku_No1, Kokyaku_No2, Kokyaku_No3};
    std::optional<Save_Failure::Failure> failure;
    try {
        File1::Open_Kokyaku_TBL();
        File1::In_Transaction(DB_Sekisan, [&] {
            for (int slot = 1; slot <= 3; ++slot) {
                int& no = *numbers[size_t(slot - 1)];
                const auto& boxes = Slot_Boxes(slot);
                // A slot with neither company name nor customer name counts as unused, whatever
                // its other boxes hold. Only the link is dropped; the customer's row stays in the
                // master.
                if (boxes(1).text().isEmpty() && boxes(3).text().isEmpty()) {
                    no = 0;
                    continue;
                }
                int found = 0;
                if (no > 0)
                    File1::Find_Kokyaku_No(no, found);
                if (!found) {
                    // The new row's number is read while the addition is still pending. After
                    // update() the new row is not the current one, so it is looked up by that
                    // number before edit() fills it.
                    RS_Kokyaku.addNew();
                    const int newNo = RS_Kokyaku.field(QStringLiteral("顧客NO")).toLong();
                    RS_Kokyaku.update();
                    File1::Find_Kokyaku_No(newNo, found);
                    no = newNo;
                }
                RS_Kokyaku.edit();
                Set_Kokyaku_Fields_RTN(slot);
                RS_Kokyaku.update();
            }
        });
        Yield();
    } catch (const ob::dao::DaoError&) {
        failure = Save_Failure::Failure_Of(QStringLiteral("顧客データを保存できませんでした。"), std::current_exception(),
                                           DB_Sekisan_Path);
        Cancel_Pending_Edit(RS_Kokyaku);
        // Nothing of this save stays, so the slots keep the numbers they had.
        for (int i = 0; i < 3; ++i)
            *numbers[size_t(i)] = before[size_t(i)];
    }
    // The recordset is shared, so it stays open as long as the KKyaku1 window is shown.
    if (!Windows::Is_Shown(QStringLiteral("KKyaku1")))
        File1::Close_Kokyaku_TBL();
    return failure;
}

// Replaces all nine texts, so nothing of the previous customer is left in the slot. Kokyaku_No1 to
// Kokyaku_No3 are not touched here.
void Main001::Set_Slot_Texts(int Slot, const std::array<QString, 9>& texts)
{
    if (Slot < 1 || Slot > 3)
        return;
    const auto& boxes = Slot_Boxes(Slot);
    for (int i = 0; i < 9; ++i)
        boxes(i).setText(texts[size_t(i)]);
}

void Main001::Command1_Click(int Index)
{
    // A click can arrive while a running save yields. Store_Customers would then return no failure
    // without having stored anything, and the window below would open on the strength of it.
    if (m_customerSaveRunning)
        return;
    Kokyaku_Sele = Index + 1;
    // The master is not opened on a file this save could not write: it
    // would meet the same cause, and the slots keep what was typed.
    if (!UpDate_Kokyaku_TBL())
        return;
    Windows::Show(QStringLiteral("KKyaku1"));
    Yield();
}

// ---- Saving the header -----------------------------------------------------------

bool Main001::UpDate_Sekisan1_TBL()
{
    return Save_Failure::Stored_Or_Told(Store_Header());
}

// Writes the screen into the 積算1 row of Mitumori_No, adding the row first when there is none, and
// returns the failure or nothing. The totals are counted anew inside the transaction, so they are
// stored together with the header.
std::optional<Save_Failure::Failure> Main001::Store_Header()
{
    // What is being typed counts as left: a refused entry goes back first.
    if (QWidget* focused = QApplication::focusWidget())
        Settle_Entry(qobject_cast<QLineEdit*>(focused), false);
    // Mitumori_No changes inside the transaction when a row is added. This copy and the flag below
    // let the handler put it back after a rollback.
    const int before = Mitumori_No;
    bool created = false;
    // The estimate amount box, read before the transaction: a text that is
    // no amount is told by the totals panel, which shows the amount it had
    // again (so that the recount inside the transaction has nothing to tell);
    // without one the stored amount stays as it was.
    QString amountText = Main_Window::Current().Total_Box_Text(0);
    if (!Modu1::Yen_Amount(amountText)) {
        Main_Window::Current().Recompute_Totals();
        amountText = Main_Window::Current().Total_Box_Text(0);
    }
    const std::optional<Money> amount = Modu1::Yen_Amount(amountText);
    try {
        // 1. to 4.
        File1::Open_Sekisan1_TBL();
        File1::In_Transaction(DB_Sekisan, [&] {
            // Stays 0 both for a new estimate and for a number whose row is gone; either way a row
            // is added.
            int found = 0;
            if (Mitumori_No != 0)
                File1::Find_Sekisan1_No(Mitumori_No, found);
            ob::dao::Recordset& rs = RS_Sekisan1;
            if (found) {
                rs.edit();
            } else {
                rs.addNew();
                // The number is taken from the pending row; once update() has stored it, the row
                // is found again by that number and opened for the fields below.
                const int newNo = rs.field(QStringLiteral("見積NO")).toLong();
                rs.update();
                File1::Find_Sekisan1_No(newNo, found);
                rs.edit();
                // Set before the two queries are opened, and the handler below keeps the same
                // order when it restores the old number, so number and queries stay in step.
                Mitumori_No = newNo;
                created = true;
                File1::Open_qdMitumori2_1();
                File2::Open_qdZaiseki1_1();
            }

            // 5.
            auto set = [&](const char16_t* field, const QVariant& v) { rs.field(QString::fromUtf16(field)).setValue(v); };
            set(u"顧客NO1", Kokyaku_No1);
            set(u"顧客NO2", Kokyaku_No2);
            set(u"顧客NO3", Kokyaku_No3);
            set(u"工事NO", Kouji_No_From_Text(Text1(1).text()));
            // Three empty boxes are stored as "00/00/00", which Date_Parts turns back into three
            // empty boxes.
            auto date = [&](const ob::forms::ControlArray<QLineEdit>& boxes, int first) {
                return Date_Text(boxes(first).text(), boxes(first + 1).text(), boxes(first + 2).text());
            };
            set(u"見積作成日", date(Text1, 2));
            set(u"有効期限日", date(Text1, 5));
            set(u"工事契約日", date(Text1, 8));
            set(u"工事名称", Text1(11).text());
            set(u"担当者", Combo1->currentText());
            set(u"現場地番", Text5(0).text());
            set(u"工事概要", Text5(1).text());
            set(u"支払条件", Text5(2).text());
            set(u"工事開始予定日", date(Text5, 3));
            set(u"工事完了予定日", date(Text5, 6));
            set(u"工事開始日", date(Text5, 9));
            set(u"工事完了日", date(Text5, 12));
            set(u"引渡日", date(Text5, 15));
            set(u"備考", Text5(18).text());

            // 6.
            Keisan::Goukei_Keisan();
            // Goukei_Array is read straight after Goukei_Keisan, so these amounts belong to the
            // recount just made.
            rs.field(QStringLiteral("総工費")).setMoney(Goukei_Array[0]);
            rs.field(QStringLiteral("原価金額")).setMoney(Goukei_Array[1]);
            // Without a separate purchase cost (option 8 not "1") this field takes the same amount
            // as 原価金額.
            rs.field(QStringLiteral("仕入原価金額"))
                .setMoney(MOption_Data[8] == QStringLiteral("1") ? Goukei_Array[3] : Goukei_Array[1]);

            // 7.
            if (!ob::rt::Trim(amountText).isEmpty() && amount)
                rs.field(QStringLiteral("見積金額")).setMoney(*amount);
            auto mode = [](const QString& v) {
                try {
                    // Options are kept as text. One that is no number, or lies outside the 16-bit
                    // range, is stored as 0: "1" gives 1 and "40000" gives 0.
                    const double d = ob::rt::Val(v);
                    return (d >= -32768 && d <= 32767) ? int(d) : 0;
                } catch (const ob::rt::RuntimeError&) {
                    return 0;
                }
            };
            set(u"原価・定価", mode(MOption_Data[7]));
            set(u"仕入原価", mode(MOption_Data[8]));

            // 8.
            rs.update();
        });
        Yield();
        File1::Close_Sekisan1_TBL();
    } catch (const ob::dao::DaoError&) {
        // Built first, while the exception being handled is still at hand; the pending edit is
        // dropped and the table closed after that.
        const Save_Failure::Failure failure = Save_Failure::Failure_Of(QStringLiteral("見積データを保存できませんでした。"),
                                                                       std::current_exception(), DB_Sekisan_Path);
        Cancel_Pending_Edit(RS_Sekisan1);
        File1::Close_Sekisan1_TBL();
        // The row made for a new estimate went with the rollback.
        if (created) {
            Mitumori_No = before;
            try {
                // Opens the queries again now that the old number is back. An error here is
                // dropped so that the failure of the save itself is what the caller gets.
                File1::Open_qdMitumori2_1();
                File2::Open_qdZaiseki1_1();
            } catch (const ob::dao::DaoError&) {
            }
        }
        return failure;
    }
    return std::nullopt;
}

// True means the window may close. If the customers fail and Leave_Unstored answers false, the
// header is not tried and the window stays; otherwise the result depends on the header.
bool Main001::Store_Before_Closing()
{
    const QString question = QStringLiteral("表紙の変更を破棄して終了しますか？");
    bool closes = true;
    // An error of another kind is told by the guard, and the header closes.
    Guarded("UpDate_Sekisan1_TBL", [&] {
        // Customers that cannot be stored for a cause that does not pass
        // are told, and the header is stored all the same.
        if (const auto failure = Store_Customers(); failure && !(closes = Save_Failure::Leave_Unstored(*failure, question)))
            return;
        // Runs after the customers because Store_Header writes Kokyaku_No1 to Kokyaku_No3, which
        // new customers receive only when they are stored.
        if (const auto failure = Store_Header())
            closes = Save_Failure::Leave_Unstored(*failure, question);
    });
    return closes;
}

// ---- Unload --------------------------------------------------------------------

void Main001::Form_Unload(int& Cancel)
{
    Cancel = 0;
    // 1.
    if (Windows::Is_Shown(QStringLiteral("KKyaku1"))) {
        // KKyaku1 can refuse to close, so it is asked again afterwards whether it is still shown.
        // It goes before the customers are saved, because Store_Customers leaves the customer
        // table open while that window exists.
        Windows::Unload(QStringLiteral("KKyaku1"));
        Yield();
        if (Windows::Is_Shown(QStringLiteral("KKyaku1"))) {   // its change could not be stored
            Cancel = 1;
            return;
        }
    }
    // 2. The document selection closes before the execution budget table,
    // which refuses to close while that window is open.
    auto unload = [](const char* window) { Windows::Unload_If_Shown(QString::fromLatin1(window)); };
    unload("Main002");
    if (Windows::Is_Shown(QStringLiteral("Main002"))) {   // the detail level could not be stored and the user kept it
        Cancel = 1;
        return;
    }
    unload("Main003");
    unload("PFont1");
    unload("Jikkou1");
    unload("Mitumori1");
    // 3. and 4. A header that could not be stored stays open with all
    // that was typed, and the command that closes it goes no further.
    if (!Store_Before_Closing()) {
        // The subordinate windows are already unloaded at this point, but the totals, the tree and
        // the queries cleared below are still as they were.
        Cancel = 1;
        return;
    }
    // 5. to 7.
    Main001_FLG = 0;
    Main_Window::Current().Clear_Tree();
    // The even panels are cleared, while the captions that Set_Captions_By_Mode put into panels 1,
    // 3 and 5 stay.
    for (int p = 2; p <= 10; p += 2)
        Main_Window::Current().Set_Panel_Text(p, QString());
    for (int i = 0; i <= 4; ++i)
        Main_Window::Current().Set_Total_Box(i, QString());
    // With no estimate open there is no amount to type.
    Main_Window::Current().Enable_Amount_Box(false);
    // 8.
    try {
        // An error while closing the queries is dropped, so it does not keep the window from
        // closing.
        File1::Close_qdMitumori2_1();
        File2::Close_qdZaiseki1_2();
    } catch (const ob::dao::DaoError&) {
    }
    // 9.
    Yield();
}

// ---- Box events ------------------------------------------------------------------

void Main001::Era_Change(bool inText5, int Index)
{
    auto& boxes = inText5 ? Text5 : Text1;
    // Digits typed with the input method on arrive full-width.
    const bool dateBox = inText5 ? (Index >= 3 && Index <= 17) : (Index >= 2 && Index <= 10);
    if (dateBox) {
        QLineEdit& box = boxes(Index);
        const QString half = Modu1::Half_Width_Digits(box.text());
        if (half != box.text()) {
            // setText() moves the cursor to the end, so the position is kept and put back;
            // otherwise typing in the middle of a box would jump.
            const int cursor = box.cursorPosition();
            box.setText(half);   // runs this handler again with the half-width text
            box.setCursorPosition(cursor);
            // The nested run found nothing left to convert and has already renewed the era label.
            return;
        }
    }
    for (const Era_Link& e : Era_Links()) {
        if (e.inText5 == inText5 && e.yearBox == Index)
            Label1(e.label).setText(Modu1::Era_Label(boxes(Index).text()));
    }
}

void Main001::Text1_Change(int Index) { Era_Change(false, Index); }
void Main001::Text5_Change(int Index) { Era_Change(true, Index); }

void Main001::Text1_GotFocus(int Index)
{
    // The name takes mode 4, with the input method open; the number and the dates take mode 3,
    // with it closed.
    if (Index == 11)
        Set_IME_Mode(&Text1(Index), 4);
    else if (Index >= 1 && Index <= 10)
        Set_IME_Mode(&Text1(Index), 3);
}

void Main001::Text5_GotFocus(int Index)
{
    // Boxes 0 to 2 and 18 hold free text and all between them are dates.
    if (Index <= 2 || Index == 18)
        Set_IME_Mode(&Text5(Index), 4);
    else
        Set_IME_Mode(&Text5(Index), 3);
}

void Main001::Kokyaku_GotFocus(int Slot, int Index)
{
    // The mode of the customer master's column of the same field.
    const GridWindow::Column* c = KKyaku1Columns::Table().At(KKyaku1Columns::Col_Of_Field(Index));
    // An index without a column in the master's table falls back to mode 0.
    Set_IME_Mode(&Slot_Boxes(Slot)(Index), c ? KKyaku1Columns::Ime_Mode_Number(c->ime) : 0);
}

void Main001::Text1_KeyDown(int Index, int KeyCode, int Shift)
{
    // Dispatch_Box_Event passes 13 for both Enter keys, the main one and the one on the number
    // pad.
    if (KeyCode != 13)
        return;
    // Box 10 leads on to the name in box 11, and from there Enter goes to the staff list.
    if (Index >= 1 && Index <= 10)
        Text1(Index + 1).setFocus();
    else if (Index == 11)
        Combo1->setFocus();
}

void Main001::Text5_KeyDown(int Index, int KeyCode, int Shift)
{
    if (KeyCode != 13)
        return;
    for (int i = Index + 1; i <= 18; ++i) {
        // Boxes hidden in list price mode are passed over: Enter in box 2 then goes to box 6, and
        // in box 8 to box 18. After the last box it returns to the first.
        if (!Text5(i).isHidden()) {
            Text5(i).setFocus();
            return;
        }
    }
    Text5(0).setFocus();
}

void Main001::Kokyaku_KeyDown(int Slot, int Index, int KeyCode, int Shift)
{
    if (KeyCode != 13)
        return;
    // The remainder takes the last row, 8, back to row 0 of the same slot.
    Slot_Boxes(Slot)((Index + 1) % 9).setFocus();
}

bool Main001::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::FocusIn && t != QEvent::FocusOut && t != QEvent::KeyPress)
        return ob::forms::Form::eventFilter(watched, event);
    // Stays false when the guard catches an error, so the box still receives its event.
    bool eaten = false;
    Guarded(t == QEvent::KeyPress ? "KeyDown" : t == QEvent::FocusIn ? "GotFocus" : "LostFocus",
            [&] { eaten = Dispatch_Box_Event(watched, event); });
    return eaten;
}

bool Main001::Dispatch_Box_Event(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::FocusOut) {
        // Only the box whose text was remembered on entry is checked. The message is deferred
        // because the focus is still changing.
        if (box && box == m_entryBox)
            Settle_Entry(box, true);
        return false;
    }
    const bool focus = event->type() == QEvent::FocusIn;
    int enter = 0, shift = 0;
    if (!focus) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            return false;
        enter = 13;
        shift = (k->modifiers() & Qt::ShiftModifier) ? 1 : 0;
    } else if (box) {
        // The text on entry is what Settle_Entry compares with and what a refused entry returns
        // to.
        m_entryBox = box;
        m_entryText = box->text();
    }
    if (int i = Text1.IndexOf(watched); i >= 0) {
        // Focus and key events share this search: Text1 first, then Text5, then the three customer
        // slots. On a focus event the key values stay 0 and are not used.
        focus ? Text1_GotFocus(i) : Text1_KeyDown(i, enter, shift);
    } else if (int j = Text5.IndexOf(watched); j >= 0) {
        focus ? Text5_GotFocus(j) : Text5_KeyDown(j, enter, shift);
    } else {
        for (int slot = 1; slot <= 3; ++slot) {
            if (int k = Slot_Boxes(slot).IndexOf(watched); k >= 0)
                focus ? Kokyaku_GotFocus(slot, k) : Kokyaku_KeyDown(slot, k, enter, shift);
        }
    }
    // The key goes on to the box as well.
    return false;
}

QString Main001::Entry_Refusal(QLineEdit* box) const
{
    if (box == &Text1(1))
        return Kouji_No_Refusal(box->text());
    // The three boxes of the date the box belongs to.
    auto date = [](const ob::forms::ControlArray<QLineEdit>& boxes, int first) {
        return Date_Refusal(boxes(first).text(), boxes(first + 1).text(), boxes(first + 2).text());
    };
    // Integer division finds the first box of the group of three: box 7 gives 2 + 5 / 3 * 3 = 5,
    // the year of 有効期限日.
    if (int i = Text1.IndexOf(box); i >= 2 && i <= 10)
        return date(Text1, 2 + (i - 2) / 3 * 3);
    // The same with groups that start at 3: box 11 gives 3 + 8 / 3 * 3 = 9.
    if (int j = Text5.IndexOf(box); j >= 3 && j <= 17)
        return date(Text5, 3 + (j - 3) / 3 * 3);
    return {};
}

// Returns false when the entry was refused and put back. Unchanged text is accepted without a
// check, so a stored value that breaks the rules does not trouble a user who only passes through
// the box.
bool Main001::Settle_Entry(QLineEdit* box, bool deferMessage)
{
    if (!box || box != m_entryBox || box->text() == m_entryText)
        return true;
    const QString refusal = Entry_Refusal(box);
    if (refusal.isEmpty()) {
        if (box == &Text1(1))
            box->setText(Modu1::Half_Width_Digits(box->text()));   // "１２" is stored as 12
        // Accepted text becomes the new value to return to. A save settles the box without leaving
        // it, so more typing in the same visit may still be refused later.
        m_entryText = box->text();
        return true;
    }
    // Only this box goes back; the other two boxes of a refused date keep their text.
    box->setText(m_entryText);
    // The refusal is copied into the lambda because a deferred message runs after this method has
    // returned. The timer is tied to this window, so the message is dropped if the window is
    // destroyed first.
    auto tell = [refusal] {
        ob::forms::MsgBox(refusal, ob::forms::Buttons::OK, QStringLiteral("注　意"), ob::forms::Icon::Exclamation);
    };
    // Leaving a box by a click or a key must not open a box inside the focus change.
    if (deferMessage)
        QTimer::singleShot(0, this, [this, tell] { Guarded("LostFocus", tell); });
    else
        tell();
    return false;
}

// Handlers called from Qt signals, events and timers run through here, since an exception must not
// travel through Qt's event loop.
bool Main001::Guarded(const char* routine, const std::function<void()>& entry)
{
    return ob::forms::guarded(Name(), QString::fromLatin1(routine), entry);
}

// ---- Names the main window calls ----------------------------------------------------

std::vector<std::pair<QString, Main001::Routine>> Main001::Routine_Table(const std::function<Main001*()>& window)
{
    // Each entry fetches the window when it is called, not when the table is built, so the table
    // holds no pointer that could outlive the window.
    return {
        {Routine_Names::Main001_Show,
         [window](const QVariantList&) {
             Windows::Show_Child(*window());
             return QVariant();
         }},
        {Routine_Names::Main001_Unload,
         [window](const QVariantList&) {
             window()->Unload();
             return QVariant();
         }},
        {Routine_Names::Main001_UpDate_Sekisan1_TBL,
         [window](const QVariantList&) { return QVariant(window()->UpDate_Sekisan1_TBL()); }},
        {Routine_Names::Main001_Set_Slot_Texts,
         [window](const QVariantList& a) {
             const QStringList t = a.value(1).toStringList();
             std::array<QString, 9> texts;
             // value() answers an empty string past the end of the list, so a short or missing
             // list clears the remaining boxes.
             for (int i = 0; i < 9; ++i)
                 texts[size_t(i)] = t.value(i);
             window()->Set_Slot_Texts(a.value(0).toInt(), texts);
             return QVariant();
         }},
    };
}

Main001* Main001::Instance()
{
    return Windows::Single<Main001>();
}

void Main001::Register_Routines()
{
    // Instance is handed over without being called, so registering the names does not make the
    // window.
    for (auto& [name, fn] : Routine_Table(&Instance))
        Routines::Register(name, fn);
}

// ---- Theme -------------------------------------------------------------------------

void Main001::Set_Color_RTN(int R1, int G1, int B1, int R2, int G2, int B2, int SysColor)
{
    // The first colour goes to the buttons and the second to both label arrays; the text boxes are
    // not coloured here. Form_Load asks for the theme at its end, and the function registered in
    // the constructor leads here.
    const QColor c1 = Modu1::Theme_Color1(short(R1), short(G1), short(B1), short(SysColor));
    const QColor c2 = Modu1::Theme_Color2(short(R2), short(G2), short(B2), short(SysColor));
    Command1.ForEach([&](int, QPushButton& b) { ob::forms::SetBackColor(&b, c1); });
    Label1.ForEach([&](int, QLabel& l) { ob::forms::SetBackColor(&l, c2); });
    Label2.ForEach([&](int, QLabel& l) { ob::forms::SetBackColor(&l, c2); });
}
