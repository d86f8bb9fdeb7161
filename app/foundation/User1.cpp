/*
 * Shows and edits the user's profile (company lines, logo, staff names) along with the tax
 * percent, profit basis, bank lines and registration number. Form_Load and Change_User_RTN fill
 * the window from program-wide variables such as User_Data and Tantou_List. A save goes the other
 * way: the window is read, the files are written as one set, and only then do the variables take
 * the new values, so a failed write leaves them as they were. Busy_flg keeps the window from
 * closing while a save or a switch of profile runs.
 */
#include "User1.h"

#include "Declare1.h"
#include "Modu1.h"
#include "NumberInput.h"
#include "ProfileBoxes.h"
#include "SaveFailure.h"
#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Runtime.h"
#include "forms/Units.h"
#include "ime/Ime.h"
#include "runtime/filewrite.h"
#include "runtime/text.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

using namespace ob::forms;
using namespace Declare1;

namespace {

const QString Warning_Title = QStringLiteral("注　意");
// Told once when ｷｬﾝｾﾙ leaves with a figure that cannot be kept.
const QString Settings_Not_Saved =
    QStringLiteral("消費税率・利益率基準・振込先口座・インボイス制度登録番号は保存せずに閉じます。");
constexpr int Staff_Rows = 100;
// The first line of a save that failed.
const QString Not_Saved = QStringLiteral("使用者情報を保存できませんでした。");

// Company name, postcode and address are each kept as one line of two boxes.
struct Joined_Line {
    int first, second;
    QChar separator;
};
// The position is the index in User_Data: entry 1 joins boxes 2 and 3 with "-", so "123" and
// "4567" are kept as "123-4567".
const Joined_Line Joined[] = {{0, 1, u'；'}, {2, 3, u'-'}, {4, 5, u'；'}};

// A name with a separator, a drive colon or a dot folder could lead out of the data folder, so it
// is refused.
bool Bare_Name(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(u':')
           && name != u"." && name != u"..";
}

// The tax percent as typed numbers are read ("８" is 8): a number from 1 to 99.
bool Tax_Percent(const QString& text, double& percent)
{
    const std::optional<double> typed = Number_Input::Double_Of(text);
    // The empty text reads as 0 and fails the lower bound. Written as a negated range, the test
    // would also refuse a NaN; 7.5 passes, 0.5 does not.
    if (!typed || !(*typed >= 1 && *typed <= 99))
        return false;
    percent = *typed;
    return true;
}

} // namespace

namespace User1_Logo {

// Tries the name as stored, then compares it with the folder's files without regard to case, so
// that "ulogo1.bmp" finds "ULogo1.BMP" where file names are case-sensitive. A missing file or a
// refused name gives the empty string, which Show_Picture takes as failure.
QString Logo_File(const QString& Logo_Name)
{
    if (!Bare_Name(Logo_Name))
        return {};
    const QString path = Data_Path + Logo_Name;
    if (QFileInfo(path).isFile())
        return path;
    const QDir dir(Data_Path.isEmpty() ? QStringLiteral(".") : Data_Path);
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(Logo_Name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

} // namespace User1_Logo

// Builds the controls with positions in twips; the profile's values come later, from Form_Load.
// Event handlers are connected through Guarded.
User1::User1(QWidget* parent) : Form(QStringLiteral("User1"), parent)
{
    if (parent)
        setParent(parent, Qt::Dialog);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetBorderStyle(BorderStyle::FixedDialog);
    SetCaption(QStringLiteral("使用者情報"));
    setFixedSize(twipsToPixels(9435), twipsToPixels(8970));

    auto label = [this](const QString& text, double l, double t, double w, double h, QWidget* parent = nullptr) {
        auto* lb = new QLabel(text, parent ? parent : this);
        placeTwips(lb, l, t, w, h);
        return lb;
    };
    auto edit = [this](double l, double t, double w, double h, QWidget* parent = nullptr) {
        auto* e = new QLineEdit(parent ? parent : this);
        placeTwips(e, l, t, w, h);
        return e;
    };

    Label1 = label(QStringLiteral("現在、表示されている使用者情報が、印刷時、表紙に反映されます。（最大３種類保存可能）"), 120,
                   60, 9200, 300);
    Label1->setObjectName(QStringLiteral("Label1"));
    Text2 = edit(120, 400, 1400, 330);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setEnabled(false);
    Text2->setAlignment(Qt::AlignCenter);

    // Company lines: 会社名 (two), 〒番号 (two parts), 住所 (two), 電話, FAX, 備考.
    struct Box {
        const char16_t* label;
        double left, top, width;
    };
    const Box boxes[9] = {{u"会社名", 1200, 800, 4300},   {nullptr, 1200, 1150, 4300}, {u"〒番号", 1200, 1550, 700},
                          {nullptr, 2100, 1550, 900},     {u"住所", 1200, 1950, 4300}, {nullptr, 1200, 2300, 4300},
                          {u"電話番号", 1200, 2700, 2500}, {u"ＦＡＸ番号", 1200, 3100, 2500},
                          {u"備考", 1200, 3500, 4300}};
    for (int i = 0; i < 9; ++i) {
        const Box& b = boxes[i];
        Text1.Add(i, edit(b.left, b.top, b.width, 330));
        if (b.label)
            label(QString::fromUtf16(b.label), 120, b.top + 40, 1050, 300);
    }
    Text1(2).setAlignment(Qt::AlignCenter);
    Text1(3).setAlignment(Qt::AlignCenter);
    // Names and addresses are typed in Japanese; the postcode, telephone and
    // fax numbers half-width, the input method closed.
    for (int i : {0, 1, 4, 5})
        ob::ime::ImeOpen(&Text1(i), true);
    for (int i : {2, 3, 6, 7})
        ob::ime::ImeOpen(&Text1(i), false);
    label(QStringLiteral("－"), 1920, 1590, 180, 300);

    Frame1 = new QGroupBox(QStringLiteral("会社ロゴ"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    placeTwips(Frame1, 120, 3950, 5400, 2100);
    Image1 = new QLabel(Frame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    placeTwips(Image1, 120, 300, 4185, 1395);
    // A QLabel has no double-click signal, so eventFilter watches for the event.
    Image1->installEventFilter(this);
    label(QStringLiteral("縦：横＝１：３"), 120, 1750, 2000, 300, Frame1);
    const QString c2[] = {QStringLiteral("読み込み"), QStringLiteral("削　除")};
    for (int i = 0; i < 2; ++i) {
        auto* b = Command2.Add(i, new QPushButton(c2[i], Frame1));
        placeTwips(b, 4400, 300 + i * 500, 900, 400);
        connect(b, &QPushButton::clicked, this, [this, i] { Guarded("Command2_Click", [&] { Command2_Click(i); }); });
    }

    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setFlat(true);
    Frame2->setStyleSheet(QStringLiteral("QGroupBox { border: none; }"));
    placeTwips(Frame2, 5700, 400, 3600, 5650);
    vsFlexGrid1 = new ob::grid::FlexGrid(Frame2);
    vsFlexGrid1->setObjectName(QStringLiteral("vsFlexGrid1"));
    connect(vsFlexGrid1, &ob::grid::FlexGrid::GotFocus, this, [this] {
        Guarded("vsFlexGrid1_GotFocus", [this] {
            if (vsFlexGrid1->Row() >= 1)
                vsFlexGrid1->SetTextMatrix(vsFlexGrid1->Row(), 0, QString::number(vsFlexGrid1->Row()));
        });
    });
    connect(vsFlexGrid1, &ob::grid::FlexGrid::RowColChange, this,
            [this] { Guarded("vsFlexGrid1_RowColChange", [this] { Cell_Entered(); }); });
    connect(vsFlexGrid1, &ob::grid::FlexGrid::BeforeEdit, this, [this](int, int Col, bool& Cancel) {
        Guarded("vsFlexGrid1_BeforeEdit", [&] {
            if (Col != 1) {
                Cancel = true;
                return;
            }
            vsFlexGrid1->SetEditable(true);
            ob::ime::ImeOpen(vsFlexGrid1, IME_OFF_FLG1 == 0);
        });
    });
    connect(vsFlexGrid1, &ob::grid::FlexGrid::MouseDown, this, [this](int Button, int, double, double) {
        Guarded("vsFlexGrid1_MouseDown", [&] {
            if (Button == 1 && vsFlexGrid1->Col() == 1 && vsFlexGrid1->Row() >= 1)
                vsFlexGrid1->EditCell();
        });
    });

    auto* frame3 = new QGroupBox(QStringLiteral("消費税率"), this);
    placeTwips(frame3, 120, 6150, 2000, 800);
    Text3 = edit(150, 300, 1200, 420, frame3);
    Text3->setObjectName(QStringLiteral("Text3"));
    Text3->setText(QStringLiteral("10"));
    Text3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Text3->setFont(makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 15.75));
    ob::ime::ImeOpen(Text3, false);   // a percent, half-width
    label(QStringLiteral("％"), 1400, 360, 300, 300, frame3);

    auto* frame4 = new QGroupBox(QStringLiteral("利益率基準"), this);
    placeTwips(frame4, 2250, 6150, 7050, 800);
    const QString o1[] = {QStringLiteral("見積単価を100%として計算する。(原単価：100%-利益率　見積単価：100%)"),
                          QStringLiteral("原単価を100%として計算する。　 (原単価：100%　見積単価：100%+利益率)")};
    for (int i = 0; i < 2; ++i) {
        auto* o = Option1.Add(i, new QRadioButton(o1[i], frame4));
        placeTwips(o, 150, 220 + i * 270, 6870, 270);
    }

    auto* frame5 = new QGroupBox(QStringLiteral("振込先口座（請求書用）"), this);
    placeTwips(frame5, 120, 7000, 6300, 1350);
    // The addresses of the three members let one loop create and store them: i = 1 makes the label
    // "口座２" and fills Text5.
    QLineEdit** kouza[] = {&Text4, &Text5, &Text6};
    for (int i = 0; i < 3; ++i) {
        label(QStringLiteral("口座%1").arg(QChar(u'１' + i)), 120, 280 + i * 340, 700, 300, frame5);
        *kouza[i] = edit(850, 250 + i * 340, 5300, 320, frame5);
        (*kouza[i])->setObjectName(QStringLiteral("Text%1").arg(4 + i));
    }
    label(QStringLiteral("インボイス制度登録番号"), 120, 8480, 2200, 300);
    Text7 = edit(2350, 8430, 3000, 330);
    Text7->setObjectName(QStringLiteral("Text7"));
    ob::ime::ImeOpen(Text7, false);   // "T" and thirteen digits, half-width
    Limit_Lengths();

    const QString c1[] = {QStringLiteral("登　録"), QStringLiteral("ｷｬﾝｾﾙ")};
    for (int i = 0; i < 2; ++i) {
        auto* b = Command1.Add(i, new QPushButton(c1[i], this));
        placeTwips(b, 6600, 7100 + i * 600, 1300, 450);
        connect(b, &QPushButton::clicked, this, [this, i] { Guarded("Command1_Click", [&] { Command1_Click(i); }); });
    }
    SetCancelButton(&Command1(1));
    Command3 = new QPushButton(QStringLiteral("追加・変更"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    placeTwips(Command3, 8000, 7100, 1300, 450);
    connect(Command3, &QPushButton::clicked, this, [this] { Guarded("Command3_Click", [this] { Command3_Click(); }); });
}

// QLineEdit applies the limit to text set by the program as well as to typed text, so stored
// values shown later are held to it too.
void User1::Limit_Lengths()
{
    for (int i = 0; i < 9; ++i)
        Text1(i).setMaxLength(Profile_Boxes::kProfile_Lengths[i]);
    for (QLineEdit* bank : {Text4, Text5, Text6})
        bank->setMaxLength(Profile_Boxes::kBank_Line);
    Text7->setMaxLength(Profile_Boxes::kRegistration_Number);
}

void User1::Form_Load()
{
    User1_FLG = 1;
    Busy_flg = 0;
    Logo_Change_flg = 0;
    Logo_Path.clear();
    Modu1::IME_Flag_Clear_RTN();
    centreOverOwner(this);
    User1_Set_vsF1();
    Set_Data_to_vsF1();
    Text3->setText(ob::rt::NumText(Tax_Rate * 100));
    Option1(Rieki_Kijun == 0 ? 0 : 1).setChecked(true);
    Text4->setText(Kouza1);
    Text5->setText(Kouza2);
    Text6->setText(Kouza3);
    Text7->setText(Invoice_No);
}

void User1::Form_Resize()
{
    Guarded("Form_Resize", [this] {
        if (ScaleHeight() > 3) {
            vsFlexGrid1->move(0, 0);
            vsFlexGrid1->resize(std::max(0, Frame2->width() - 1), std::max(0, Frame2->height() - 1));
        }
    });
}

bool User1::Guarded(const char* routine, const std::function<void()>& entry)
{
    return ob::forms::guarded(Name(), QString::fromLatin1(routine), entry);
}

void User1::Form_Unload(int& Cancel)
{
    // Messages and DoEvents let the user press close in the middle of a save or switch; the unload
    // is refused until Busy_flg falls back.
    if (Busy_flg == 1) {
        Cancel = 1;
        return;
    }
    User1_FLG = 0;
}

// Empties the grid and sets it up with a header row and Staff_Rows numbered rows. The names are
// lost, so the caller must fill them in again afterwards.
void User1::User1_Set_vsF1()
{
    auto& g = *vsFlexGrid1;
    g.Clear();
    DoEvents();
    g.SetRows(Staff_Rows + 1);
    g.SetCols(2);
    g.SetBackColorAlternate(bgr(RGB(192, 255, 255)));
    g.SetEditable(true);
    g.SetColWidth(0, 600);
    g.SetColWidth(1, 3000);
    g.SetRowHeightMin(300);
    g.SetAllowUserResizing(ob::grid::UserResizing::Both);
    for (int r = 1; r <= Staff_Rows; ++r)
        g.SetTextMatrix(r, 0, QString::number(r));
    DoEvents();
    g.SetTextMatrix(0, 1, QStringLiteral("担当者"));
    g.SetFixedAlignment(1, ob::grid::AlignCenterCenter);
    DoEvents();
}

// m_picture, not the name in User_Data[6], tells the save whether a logo is kept: while it is
// false, an empty name is written.
void User1::Clear_Picture()
{
    Image1->clear();
    m_picture = false;
}

// A file that cannot be loaded leaves the shown picture and m_picture as they were; the caller
// decides what to clear.
bool User1::Show_Picture(const QString& path)
{
    QPixmap p;
    if (path.isEmpty() || !p.load(path))
        return false;
    Image1->setPixmap(p);
    Image1->setVisible(true);
    m_picture = true;
    return true;
}

void User1::Set_Data_to_vsF1()
{
    // A failure ends the display where it stood; what was filled stays.
    ob::forms::guarded(Name(), QStringLiteral("Set_Data_to_vsF1"), [this] { Fill_From_Profile(); },
                       QStringLiteral("エラーが発生しました。(User1:Set_Data_to_vsF1)"));
}

void User1::Fill_From_Profile()
{
    if (User_No >= 1 && User_No <= 3)
        Text2->setText(QStringLiteral("使用者%1").arg(QChar(u'０' + User_No)));
    for (int i = 0; i < 9; ++i)
        Text1(i).clear();
    for (int i = 0; i < 6; ++i) {
        // v is a reference, so the trimmed text also replaces the one in User_Data.
        QString& v = User_Data[size_t(i)];
        v = ob::rt::Trim(v);
        if (v.isEmpty())
            continue;
        // Values 3 to 5 have one box each, three places further on because the joined lines take
        // six boxes: value 3 goes to Text1(6).
        if (i >= 3) {
            Text1(i + 3).setText(v);
            continue;
        }
        const Joined_Line& j = Joined[i];
        const qsizetype p = v.indexOf(j.separator);
        // The cut is at the first separator: "123-4567" gives "123" and "4567". With no separator,
        // or with nothing after it, the whole value stays in the first box.
        if (p < 0 || p == v.size() - 1) {
            Text1(j.first).setText(v);
        } else {
            Text1(j.first).setText(v.left(p));
            Text1(j.second).setText(v.mid(p + 1));
        }
    }
    // Tantou_Count is the index of the last name, not a number of names: -1 means none, 2 means
    // rows 1 to 3.
    for (int k = 0; k <= Tantou_Count && k < Staff_Rows; ++k)
        vsFlexGrid1->SetTextMatrix(k + 1, 1, ob::rt::Trim(Tantou_List[size_t(k)]));
    Clear_Picture();
    if (!User_Data[6].isEmpty()) {
        // Only a file of the data folder is shown: the name comes from a
        // settings file that anyone may have edited.
        if (!Show_Picture(User1_Logo::Logo_File(User_Data[6]))) {
            MsgBox(QStringLiteral("画像ファイルが見つかりません。"), Buttons::OK, Warning_Title, Icon::Exclamation);
            User_Data[6].clear();
        }
    }
    DoEvents();
}

void User1::Image1_DblClick()
{
    const auto chosen =
        prompter().openFile({QString(), QStringLiteral("画像(*.BMP;*.JPG)|*.BMP;*.JPG|"), Data_Path, QString()});
    DoEvents();
    if (!chosen || chosen->isEmpty())
        return;
    const QString path = *chosen;
    if (!User_Data[6].isEmpty() && path.compare(Data_Path + User_Data[6], Qt::CaseInsensitive) == 0)
        return;
    QPixmap p;
    if (!p.load(path))
        return;
    Image1->setPixmap(p);
    Image1->setVisible(true);
    m_picture = true;
    // The file is only remembered; UpDate_User1_RTN copies it to the data folder when the profile
    // is saved.
    Logo_Path = path;
    Logo_Change_flg = 1;
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        Logo_Ext = name.mid(dot + 1, 3);
    DoEvents();
}

void User1::Command2_Click(int Index)
{
    if (Index == 0) {
        Image1_DblClick();
        return;
    }
    // Removes the logo from the window only. The next save then stores an empty name, and no file
    // is deleted.
    Clear_Picture();
    Logo_Path.clear();
    Logo_Change_flg = 1;
}

// L becomes the first row of the empty stretch that ends the names, found when 20 empty rows
// follow each other. With names in rows 1 to 3 and 5, row 4 sets L to 4, the name in row 5
// restarts the count, and row 6 sets L to 6. An empty list gives 1. Rows past the grid read as
// empty, which lets the loop end when all 100 rows are filled.
void User1::User1_Search_Last_Row(int& L) const
{
    const auto& g = *vsFlexGrid1;
    L = 1;
    int empty = 0;
    for (int r = 1; empty < 20; ++r) {
        const QString text = r < g.Rows() ? g.TextMatrix(r, 1) : QString();
        if (text.isEmpty()) {
            if (empty == 0)
                L = r;
            ++empty;
        } else {
            empty = 0;
        }
    }
}

bool User1::UpDate_Check_RTN(const Declare1::File_Set& with)
{
    int L = 1;
    User1_Search_Last_Row(L);
    if (L - 1 > Staff_Rows) {
        MsgBox(QStringLiteral("担当者が１００件を越えるデータは保存できません。"), Buttons::OK, Warning_Title,
               Icon::Exclamation);
        return false;
    }
    // A failure ends the save with its message; the window stays as it was.
    bool saved = false;
    // saved is set only when UpDate_User1_RTN returns, so an exception on the way counts as not
    // saved.
    ob::forms::guarded(Name(), QStringLiteral("UpDate_User1_RTN"), [this, L, &with, &saved] { saved = UpDate_User1_RTN(L, with); },
                       QStringLiteral("エラーが発生しました。(User1:UpDate_User1_RTN)"));
    if (saved)
        Busy_flg = 0;
    return saved;
}

// Adds the logo copy and the profile text to the files handed in, writes them together and then
// updates the program-wide variables. files is taken by value, so the caller's set stays
// unchanged. True means the set was written; false means the user has been told why not.
bool User1::UpDate_User1_RTN(int L, Declare1::File_Set files)
{
    std::array<QString, 7> data;
    for (int i = 0; i < 3; ++i) {
        const Joined_Line& j = Joined[i];
        data[size_t(i)] = Text1(j.first).text();
        // No separator is added for a blank second box, so "123" alone is stored as "123", which
        // Fill_From_Profile puts back in the first box.
        if (!ob::rt::Trim(Text1(j.second).text()).isEmpty())
            data[size_t(i)] += j.separator + Text1(j.second).text();
    }
    for (int i = 3; i < 6; ++i)
        data[size_t(i)] = Text1(i + 3).text();

    data[6] = User_Data[6];
    // Three outcomes: no picture stores an empty name, a newly chosen one stores its ULogo name,
    // an untouched one keeps the old name.
    if (!m_picture) {
        data[6].clear();
    } else if (Logo_Change_flg == 1 && !Logo_Path.isEmpty()) {
        const int n = User_No >= 1 && User_No <= 3 ? User_No : 1;
        // The profile's number is part of the file name, so profiles do not share a logo file:
        // User_No 2 and "jpg" give "ULogo2.jpg".
        const QString target = QStringLiteral("ULogo%1.").arg(n) + Logo_Ext;
        const QString targetPath = Data_Path + target;
        if (targetPath.compare(Logo_Path, Qt::CaseInsensitive) != 0 && QFileInfo::exists(Logo_Path)) {
            // The copy is placed with the profile that names it.
            QFile source(Logo_Path);
            if (!source.open(QIODevice::ReadOnly)) {
                MsgBox(QStringLiteral("エラーが発生しました。(User1:UpDate_User1_RTN)\n")
                           + QDir::toNativeSeparators(Logo_Path) + QStringLiteral(" を読み込めません。"),
                       Buttons::OK, Warning_Title, Icon::Exclamation);
                return false;
            }
            files.bytes.emplace_back(targetPath, source.readAll());
        }
        data[6] = target;
    }

    QStringList lines(data.begin(), data.end());
    std::array<QString, 100> staff{};
    // An empty row between names is written as an empty line, which keeps the later names at their
    // places in the list.
    for (int r = 1; r <= L - 1 && r <= Staff_Rows; ++r) {
        staff[size_t(r - 1)] = vsFlexGrid1->TextMatrix(r, 1);
        lines << staff[size_t(r - 1)];
    }
    files.texts.emplace_back(User_File, Option_Text(lines));
    if (!Save_Failure::Stored_Or_Told(Save_Failure::Of_Files(Not_Saved, files)))
        return false;
    // Memory follows the file only once it is written whole.
    User_Data = data;
    Tantou_List = staff;
    // The last index follows from the first empty row: three names give L = 4 and a count of 2, an
    // empty list L = 1 and -1.
    Tantou_Count = L - 2;
    DoEvents();
    return true;
}

// Both boxes are checked before returning, so that ｷｬﾝｾﾙ can list all refusals at once, while
// refusedBox points to the first for 登録 to focus. settings is complete only when the returned list
// is empty.
QStringList User1::Typed_Settings_Of_Window(Typed_Settings& settings, QLineEdit*& refusedBox)
{
    QStringList refused;
    refusedBox = nullptr;
    if (!Tax_Percent(Text3->text(), settings.percent)) {
        refused << QStringLiteral("消費税率は１～９９の数値で入力して下さい。");
        refusedBox = Text3;
    }
    const std::optional<QString> number = Profile_Boxes::Registration_Number(Text7->text());
    if (!number) {
        refused << QStringLiteral("インボイス制度登録番号は「T」と13桁の数字で入力して下さい。");
        if (!refusedBox)
            refusedBox = Text7;
    }
    if (!refused.isEmpty())
        return refused;
    Text7->setText(*number);
    settings.basis = Option1(1).isChecked() ? 1 : 0;
    settings.kouza = {Text4->text(), Text5->text(), Text6->text(), *number};
    return {};
}

// Changes memory only, so it must follow a successful write. The percent becomes a rate: 10 is
// kept as 0.1, the reverse of Form_Load.
void User1::Apply_Settings(const Typed_Settings& settings)
{
    Rieki_Kijun = settings.basis;
    Tax_Rate = settings.percent / 100;
    Kouza1 = settings.kouza.kouza1;
    Kouza2 = settings.kouza.kouza2;
    Kouza3 = settings.kouza.kouza3;
    Invoice_No = settings.kouza.invoiceNo;
}

void User1::Command1_Click(int Index)
{
    // Both buttons keep the tax and bank settings; only 登録 saves the
    // profile, and then with them, as one.
    Typed_Settings settings;
    QLineEdit* refusedBox = nullptr;
    const QStringList refused = Typed_Settings_Of_Window(settings, refusedBox);
    if (!refused.isEmpty() && Index == 0) {
        // 登録 waits for a usable figure.
        MsgBox(refused.front(), Buttons::OK, Warning_Title, Icon::Exclamation);
        refusedBox->setFocus();
        return;
    }
    if (!refused.isEmpty()) {
        // ｷｬﾝｾﾙ always lets the user out: none of the settings is written,
        // the stored ones stay in force.
        MsgBox(refused.join(u'\n') + u'\n' + Settings_Not_Saved, Buttons::OK, Warning_Title, Icon::Exclamation);
        Unload();
        return;
    }
    Declare1::File_Set files;
    Add_Zeiritu_And_Kouza(files, Zeiritu_File(), settings.percent, settings.basis, Kouza_File(), settings.kouza);
    if (Index == 0) {
        bool saved = false;
        {
            // The inner block ends the flag's scope before Unload, because Form_Unload cancels
            // while Busy_flg is 1.
            ob::forms::ScopedFlag<int> busy(Busy_flg);
            saved = UpDate_Check_RTN(files);
        }
        if (!saved)
            return;
    } else if (!Save_Failure::Stored_Or_Told(Save_Failure::Of_Files(Not_Saved, files))) {
        return;
    }
    Apply_Settings(settings);
    Unload();
}

void User1::Enable_Profile(bool on)
{
    Command1(0).setEnabled(on);
    Command1(1).setEnabled(on);
    Frame1->setEnabled(on);
    for (int i = 0; i < 9; ++i)
        Text1(i).setEnabled(on);
}

void User1::Command3_Click()
{
    // Busy and the boxes disabled until the next profile is shown, however
    // the switch ends.
    ob::forms::ScopedFlag<int> busy(Busy_flg);
    // Locals are destroyed in reverse order, so the boxes are enabled again before the busy flag
    // is released, on the early return and on an exception too.
    struct Enable_Again {
        User1* w;
        ~Enable_Again() { w->Enable_Profile(true); }
    } again{this};
    Enable_Profile(false);
    // キャンセル switches without saving: && lets UpDate_Check_RTN run only after OK. Disabled boxes
    // still give their text to the save.
    if (MsgBox(QStringLiteral("表示中のデータを保存しますか？"), Buttons::OKCancel, Warning_Title, Icon::Question)
        == Answer::OK
        && !UpDate_Check_RTN())
        return;   // the profile could not be written: it stays shown as typed
    Change_User_RTN();
}

// Drops the shown profile and loads the next of three. Everything is emptied first, because a
// profile file with fewer lines fills only the first entries and old values would remain behind
// them.
void User1::Change_User_RTN()
{
    Tantou_List.fill(QString());
    User_Data.fill(QString());
    for (int i = 0; i < 9; ++i)
        Text1(i).clear();
    Clear_Picture();
    Busy_flg = 0;
    Logo_Change_flg = 0;
    Logo_Path.clear();

    const QStringList chosen = Read_Option_File(SUser_File);
    const QString last = chosen.isEmpty() ? QString() : chosen.last();
    // The last line of the file names the profile used before: "1" leads to 2, "2" to 3, and "3",
    // an empty file or any other text to 1.
    User_No = last == u"1" ? 2 : last == u"2" ? 3 : 1;
    User_File = Data_Path + User_File_Name(User_No);

    const QStringList v = Read_Option_File(User_File);
    for (int i = 0; i < 7 && i < v.size(); ++i)
        User_Data[size_t(i)] = v[i];
    // Starts at -1 so that the first name, which follows the seven profile values at v[7], lands
    // at index 0. Names beyond the hundredth are left out.
    Tantou_Count = -1;
    for (qsizetype i = 7; i < v.size() && i - 7 < Staff_Rows; ++i)
        Tantou_List[size_t(++Tantou_Count)] = v[i];

    QString message;
    if (!Write_Option_File(SUser_File, {QString::number(User_No)}, &message))
        MsgBox(message, Buttons::OK, QStringLiteral("エラー"), Icon::Critical);
    // Clears the old names before the new ones are filled in; Fill_From_Profile writes only as
    // many rows as there are names.
    User1_Set_vsF1();
    Set_Data_to_vsF1();
}

// Only the logo's double-click is taken, and true stops it from going further; other events pass
// to Form.
bool User1::eventFilter(QObject* o, QEvent* e)
{
    if (o == Image1 && e->type() == QEvent::MouseButtonDblClick) {
        Guarded("Image1_DblClick", [this] { Image1_DblClick(); });
        return true;
    }
    return Form::eventFilter(o, e);
}

void User1::Cell_Entered()
{
    auto& g = *vsFlexGrid1;
    if (g.Row() >= 1)
        g.SetTextMatrix(g.Row(), 0, QString::number(g.Row()));
    // The input method is closed on entering a cell; the name column opens it again below when
    // IME_OFF_FLG1 is 0.
    if (ob::ime::ImeIsOpen(&g))
        ob::ime::ImeOpen(&g, false);
    if (g.Col() == 1) {
        g.SetEditable(true);
        ob::ime::ImeOpen(&g, IME_OFF_FLG1 == 0);
    }
}
