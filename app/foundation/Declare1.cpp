#include "Declare1.h"

#include "forms/Prompter.h"
#include "runtime/errors.h"
#include "runtime/filewrite.h"
#include "runtime/seqfile.h"
#include "runtime/text.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace Declare1 {

using ob::rt::SeqReader;
using ob::rt::SeqWriter;

QString User_File_Name(int userNo)
{
    return QStringLiteral("User%1.dat").arg(userNo);
}

QString Zeiritu_File() { return Data_Path + Zeiritu_Name; }
QString Kouza_File() { return Data_Path + Kouza_Name; }

const QStringList& Default_MOption_Data()
{
    // Amounts half up, per-line profit rates, unit prices half up, selling
    // price computed automatically (half up at the ones digit), cost base,
    // no purchase-cost columns.
    static const QStringList d{"0", "0", "0", "0", "1", "0", "0", "0", "0", "0"};
    return d;
}

const QStringList& Default_POption_Data()
{
    static const QStringList d{"0", "0"};
    return d;
}

const QString& Default_Color_No()
{
    static const QString d = QStringLiteral("1");
    return d;
}

const QStringList& Default_Tanni_List()
{
    static const QStringList d{
        QStringLiteral("式"), QStringLiteral("m"), QStringLiteral("m2"), QStringLiteral("m3"),
        QStringLiteral("本"), QStringLiteral("枚"), QStringLiteral("個"), QStringLiteral("坪"),
        QStringLiteral("箇所"), QStringLiteral("kg")};
    return d;
}

const QStringList& Default_Toukyu_List()
{
    static const QStringList d{
        QStringLiteral("特一等"), QStringLiteral("一等"), QStringLiteral("二等"),
        QStringLiteral("上小節"), QStringLiteral("小節"), QStringLiteral("無節")};
    return d;
}

const QStringList& Default_Q3Option_Data()
{
    // Name column: 名称; 規格・仕様 column: 幅×高.
    static const QStringList d{QStringLiteral("5"), QStringLiteral("6")};
    return d;
}

const QStringList& Default_User_Data(int userNo)
{
    static const QStringList first{
        QStringLiteral("株式会社　見本工務店"), QStringLiteral("100-0001"),
        QStringLiteral("東京都千代田区千代田１－１"), QStringLiteral("03-0000-0000"),
        QStringLiteral("03-0000-0001"), QString(), QString(), QStringLiteral("見積　太郎")};
    static const QStringList empty{QString(), QString(), QString(), QString(), QString(), QString(), QString()};
    return userNo == 1 ? first : empty;
}

QStringList Read_Option_File(const QString& path, bool* exists)
{
    SeqReader r;
    const bool ok = r.open(path);
    if (exists)
        *exists = ok;
    return ok ? r.inputAll() : QStringList();
}

QString Option_Text(const QStringList& values)
{
    SeqWriter w;
    for (const QString& v : values)
        w.writeQuoted(v);
    return w.text();
}

bool Write_Option_File(const QString& path, const QStringList& values, QString* message)
{
    return ob::rt::writeTextFile(path, Option_Text(values), message);
}

namespace {

QString Zeiritu_Text(double percent, int basis)
{
    SeqWriter w;
    w.printNumber(percent);
    w.printNumber(basis);
    return w.text();
}

QString Kouza_Text(const Kouza_Lines& k)
{
    SeqWriter w;
    for (const QString& line : {k.kouza1, k.kouza2, k.kouza3, k.invoiceNo}) {
        // One line each: a line break inside would move the later lines.
        QString l = line;
        l.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
        w.printText(l);
    }
    return w.text();
}

} // namespace

bool Write_Zeiritu_File(const QString& path, double percent, int basis, QString* message)
{
    return ob::rt::writeTextFile(path, Zeiritu_Text(percent, basis), message);
}

bool Write_Kouza_File(const QString& path, const QString& kouza1, const QString& kouza2,
                      const QString& kouza3, const QString& invoiceNo, QString* message)
{
    return ob::rt::writeTextFile(path, Kouza_Text({kouza1, kouza2, kouza3, invoiceNo}), message);
}

bool Write_Zeiritu_And_Kouza(const QString& zeirituPath, double percent, int basis, const QString& kouzaPath,
                             const Kouza_Lines& kouza, QString* message)
{
    File_Set files;
    Add_Zeiritu_And_Kouza(files, zeirituPath, percent, basis, kouzaPath, kouza);
    return Write_File_Set(files, message);
}

void Add_Zeiritu_And_Kouza(File_Set& files, const QString& zeirituPath, double percent, int basis,
                           const QString& kouzaPath, const Kouza_Lines& kouza)
{
    files.texts.emplace_back(zeirituPath, Zeiritu_Text(percent, basis));
    files.texts.emplace_back(kouzaPath, Kouza_Text(kouza));
}

bool Write_File_Set(const File_Set& files, QString* message)
{
    std::vector<std::pair<QString, QByteArray>> all;
    for (const auto& [path, text] : files.texts) {
        std::pair<QString, QByteArray> encoded;
        if (!ob::rt::encodeTextFile(path, text, encoded, message))
            return false;
        all.push_back(std::move(encoded));
    }
    all.insert(all.end(), files.bytes.begin(), files.bytes.end());
    return ob::rt::writeFilesBytes(all, message) == 0;
}

bool Write_Default_Files(const QString& folder, bool overwrite, QString* message)
{
    const QDir dir(folder);
    auto need = [&](const QString& name) {
        return overwrite || !QFileInfo::exists(ob::rt::resolvePath(dir.filePath(name)));
    };
    struct Quoted { QString name; QStringList values; };
    const Quoted files[] = {
        {MOption_Name, Default_MOption_Data()},
        {POption_Name, Default_POption_Data()},
        {COption_Name, {Default_Color_No()}},
        {SUser_Name, {QStringLiteral("1")}},
        {User_File_Name(1), Default_User_Data(1)},
        {User_File_Name(2), Default_User_Data(2)},
        {User_File_Name(3), Default_User_Data(3)},
        {Tanni_Name, Default_Tanni_List()},
        {Toukyu_Name, Default_Toukyu_List()},
        {Q3Option_Name, Default_Q3Option_Data()},
    };
    for (const Quoted& f : files) {
        if (need(f.name) && !Write_Option_File(dir.filePath(f.name), f.values, message))
            return false;
    }
    if (need(Zeiritu_Name)
        && !Write_Zeiritu_File(dir.filePath(Zeiritu_Name), Default_Tax_Percent, Default_Rieki_Kijun, message))
        return false;
    if (need(Kouza_Name)
        && !Write_Kouza_File(dir.filePath(Kouza_Name), QString(), QString(), QString(), QString(), message))
        return false;
    return true;
}

namespace {

// Copies values into a fixed-size list; values beyond its size are ignored.
template <size_t N>
int fillList(std::array<QString, N>& list, const QStringList& values)
{
    const int n = int(std::min<qsizetype>(values.size(), qsizetype(N)));
    for (int i = 0; i < n; ++i)
        list[size_t(i)] = values[i];
    return n;
}

// A settings file of the shipped set: its values, or the defaults when the
// file is missing or unreadable.
QStringList shippedValues(const QString& path, const QStringList& defaults)
{
    bool exists = false;
    const QStringList values = Read_Option_File(path, &exists);
    return exists ? values : defaults;
}

// Creates an empty file when none is there; an existing file stays untouched.
void createIfMissing(const QString& path)
{
    if (!QFileInfo::exists(ob::rt::resolvePath(path)))
        ob::rt::writeTextFile(path, QString());
}

// The report kit places no edge of a frame beyond 2 m of the page's
// corner, so no print offset (in millimetres) can be larger.
constexpr double Offset_Limit_Mm = 2000;
const QString Offset_Names[] = {QStringLiteral("縦位置"), QStringLiteral("横位置")};

bool Usable_Offset(const QString& value)
{
    try {
        const double mm = ob::rt::Val(value);
        return std::isfinite(mm) && std::fabs(mm) <= Offset_Limit_Mm;
    } catch (const ob::rt::RuntimeError&) {
        return false;   // beyond any number
    }
}

QString Unusable_Offset_Text(int offset, const QString& value)
{
    const QString& name = Offset_Names[offset];
    return POption_Name + QStringLiteral(" の") + name + QStringLiteral("「") + value
           + QStringLiteral("」は印刷位置の補正に使える範囲（-2000 ～ 2000 mm）を越えています。\r\n") + name
           + QStringLiteral("は ") + Default_POption_Data().value(offset)
           + QStringLiteral(" mm として印刷します。印刷位置調整で設定し直して下さい。");
}

int toWholeNumber(double v)
{
    if (!std::isfinite(v) || v > 32767 || v < -32768)
        return 0;
    return int(std::nearbyint(v));   // ties to even, as an assignment to Integer does
}

} // namespace

void Load_Option_RTN()
{
    // 1. Lists of 100 empty entries.
    Tanni_List.fill(QString());
    Toukyu_List.fill(QString());
    Tantou_List.fill(QString());

    // 3. The data folder is the current folder.
    Data_Path = QDir::currentPath();
    if (!Data_Path.endsWith(u'/'))
        Data_Path += u'/';
    Help_File = Data_Path + QStringLiteral("moka.chm");

    // 4.
    Read_Dir.clear();
    CSV_Dir.clear();

    // 5. Paths.
    DB_Sekisan_Path = Data_Path + QStringLiteral("OBSekisan10.mdb");
    DB_Tanka_Path = Data_Path + QStringLiteral("OBTanka10.mdb");
    BK_Sekisan_Path = Data_Path + QStringLiteral("BKSekisan10.mdb");
    BK_Tanka_Path = Data_Path + QStringLiteral("BKTanka10.mdb");
    Ini_Sekisan_Path = Data_Path + QStringLiteral("OBSIni.mdb");
    Ini_Tanka_Path = Data_Path + QStringLiteral("OBTIni.mdb");
    MOption_File = Data_Path + MOption_Name;
    POption_File = Data_Path + POption_Name;
    COption_File = Data_Path + COption_Name;
    Tanni_File = Data_Path + Tanni_Name;
    Toukyu_File = Data_Path + Toukyu_Name;
    SUser_File = Data_Path + SUser_Name;
    Q3Option_File = Data_Path + Q3Option_Name;

    // 6. Table names.
    Sekisan1_TBL = QStringLiteral("積算1");
    Sekisan2_TBL = QStringLiteral("積算2");
    Zaiseki1_TBL = QStringLiteral("材積1");
    Kokyaku_TBL = QStringLiteral("顧客");
    Index_TBL = QStringLiteral("インデックス");

    // 7.
    Kaisou = 0;
    KaisouPath.clear();
    Mitumori_No = 0;
    DB_Sekisan_FLG = DB_Tanka_FLG = 0;
    RS_Sekisan1_FLG = RS_Sekisan2_FLG = RS_Zaiseki1_FLG = RS_Kokyaku_FLG = 0;
    RS_qdMitumori2_1_FLG = RS_qdMitumori2_2_FLG = 0;
    RS_qdZaiseki1_1_FLG = RS_qdZaiseki1_2_FLG = 0;

    // Settings files placed as one by a run that was stopped half-way are
    // completed (or left all old) before any is read.
    ob::rt::completeInterruptedWrites(Data_Path);

    // 8. Tax percent and profit-rate basis.
    createIfMissing(Zeiritu_File());
    {
        QStringList v = Read_Option_File(Zeiritu_File());
        QString percentText = QStringLiteral("10"), basisText = QStringLiteral("0");
        if (!v.isEmpty()) {
            percentText = v.value(0);
            basisText = v.value(1);
        }
        double percent = 0;
        try {
            percent = ob::rt::Val(percentText);
            Rieki_Kijun = toWholeNumber(ob::rt::Val(basisText));
        } catch (const ob::rt::RuntimeError&) {
            Rieki_Kijun = 0;
        }
        if (percent < 1 || percent > 99)
            percent = 10;
        Tax_Rate = percent / 100;
        Tax_Keta = -1;
        Tax_Marume = QStringLiteral("kirisute");
    }

    // 9. Bank accounts and invoice number, each line taken whole.
    createIfMissing(Kouza_File());
    {
        SeqReader r;
        r.open(Kouza_File());
        Kouza1 = r.lineInput();
        Kouza2 = r.lineInput();
        Kouza3 = r.lineInput();
        Invoice_No = r.lineInput();
    }

    // 10.
    Gengou = QStringLiteral("令和");

    // 11. Detail-entry options: a value the file lacks (or leaves empty)
    // takes the shipped default, so prices are always computed.
    {
        const QStringList v = Read_Option_File(MOption_File);
        const QStringList& d = Default_MOption_Data();
        for (int i = 0; i < int(MOption_Data.size()); ++i) {
            const QString value = v.value(i);
            MOption_Data[size_t(i)] = value.isEmpty() ? d.value(i) : value;
        }
    }

    // 12. Print offsets; an empty offset is 0, one the report kit cannot
    // place is told and the default used.
    {
        const QStringList v = Read_Option_File(POption_File);
        for (int i = 0; i < int(POption_Data.size()); ++i) {
            const QString value = v.value(i);
            const bool usable = value.isEmpty() || Usable_Offset(value);
            POption_Data[size_t(i)] = value.isEmpty() || !usable ? Default_POption_Data().value(i) : value;
            if (!usable)
                ob::forms::MsgBox(Unusable_Offset_Text(i, value), ob::forms::Buttons::OK, QStringLiteral("注　意"),
                                  ob::forms::Icon::Exclamation);
        }
    }

    // 13. Colour theme: the last value decides.
    {
        const QStringList v = shippedValues(COption_File, {Default_Color_No()});
        Color_No = v.isEmpty() ? QString() : v.last();
    }

    // 14, 15. Units and timber grades.
    Tanni_Count = fillList(Tanni_List, shippedValues(Tanni_File, Default_Tanni_List())) - 1;
    Toukyu_Count = fillList(Toukyu_List, shippedValues(Toukyu_File, Default_Toukyu_List())) - 1;

    // 16. Active profile: the last value decides; none at all gives profile 1.
    User_No = 1;
    User_File = Data_Path + User_File_Name(1);
    for (const QString& value : Read_Option_File(SUser_File)) {
        if (value == QLatin1String("2"))
            User_No = 2;
        else if (value == QLatin1String("3"))
            User_No = 3;
        else
            User_No = 1;
        User_File = Data_Path + User_File_Name(User_No);
    }

    // 17. The profile: seven company lines, then the staff names.
    {
        const QStringList v = Read_Option_File(User_File);
        User_Data.fill(QString());
        for (int i = 0; i < 7 && i < v.size(); ++i)
            User_Data[size_t(i)] = v[i];
        Tantou_Count = fillList(Tantou_List, v.mid(7)) - 1;
    }

    // 18. Move templates.
    Q3Option_Data.fill(QString());
    fillList(Q3Option_Data, shippedValues(Q3Option_File, Default_Q3Option_Data()));

    // 19.
    Goukei_Array.fill(Money());
    Syori_FLG = 0;
}

} // namespace Declare1

namespace Declare1 {

void Reset()
{
    Loaded_Settings = Settings_State{};
    Open_Estimate = Estimate_State{};
    Window_Status = Window_State{};
}

} // namespace Declare1
