// The settings loader and the settings files, on fixture folders.
#include <gtest/gtest.h>

#include "Declare1.h"
#include "folder_fixture.h"
#include "forms/Prompter.h"

using namespace Declare1;

namespace {
// Joins the lines with CR LF after each one, the last included, which is the form the settings
// files are compared in byte for byte.
QByteArray crlf(std::initializer_list<const char*> lines)
{
    QByteArray b;
    for (const char* l : lines)
        b += QByteArray(l) + "\r\n";
    return b;
}
} // namespace

// The loader takes no folder argument and works from the current folder, which DataFolder
// provides. File paths are all derived from Data_Path, so a wrong or doubled separator there would
// spoil every one of them.
TEST(Declare1, DataPathIsTheCurrentFolderWithASeparator)
{
    DataFolder d(QStringLiteral("paths"));
    Load_Option_RTN();
    EXPECT_EQ(Data_Path, d.path() + u'/');
    EXPECT_FALSE(Data_Path.endsWith(QLatin1String("//")));
    EXPECT_EQ(Help_File, Data_Path + QStringLiteral("moka.chm"));
    EXPECT_EQ(DB_Sekisan_Path, Data_Path + QStringLiteral("OBSekisan10.mdb"));
    EXPECT_EQ(DB_Tanka_Path, Data_Path + QStringLiteral("OBTanka10.mdb"));
    EXPECT_EQ(BK_Sekisan_Path, Data_Path + QStringLiteral("BKSekisan10.mdb"));
    EXPECT_EQ(BK_Tanka_Path, Data_Path + QStringLiteral("BKTanka10.mdb"));
    EXPECT_EQ(Ini_Sekisan_Path, Data_Path + QStringLiteral("OBSIni.mdb"));
    EXPECT_EQ(Ini_Tanka_Path, Data_Path + QStringLiteral("OBTIni.mdb"));
    EXPECT_EQ(MOption_File, Data_Path + QStringLiteral("MOption.dat"));
    EXPECT_EQ(POption_File, Data_Path + QStringLiteral("POption.dat"));
    EXPECT_EQ(COption_File, Data_Path + QStringLiteral("COption.dat"));
    // The unit list lives in Tanni1.dat and the grade list in Tanni2.dat, so the second file's
    // name does not match its variable.
    EXPECT_EQ(Tanni_File, Data_Path + QStringLiteral("Tanni1.dat"));
    EXPECT_EQ(Toukyu_File, Data_Path + QStringLiteral("Tanni2.dat"));
    EXPECT_EQ(SUser_File, Data_Path + QStringLiteral("SUser.dat"));
    EXPECT_EQ(Q3Option_File, Data_Path + QStringLiteral("Q3Option.dat"));
    EXPECT_EQ(Sekisan1_TBL, QStringLiteral("積算1"));
    EXPECT_EQ(Sekisan2_TBL, QStringLiteral("積算2"));
    EXPECT_EQ(Zaiseki1_TBL, QStringLiteral("材積1"));
    EXPECT_EQ(Kokyaku_TBL, QStringLiteral("顧客"));
    EXPECT_EQ(Index_TBL, QStringLiteral("インデックス"));
    EXPECT_EQ(Gengou, QStringLiteral("令和"));
    EXPECT_EQ(Tax_Keta, -1);
    EXPECT_EQ(Tax_Marume, QStringLiteral("kirisute"));
}

TEST(Declare1, ResetsTheEstimateStateAndFlags)
{
    // The globals are filled with leftovers before loading, as if another estimate had been open
    // in the same process. The load must overwrite them rather than rely on their initial values.
    DataFolder d(QStringLiteral("reset"));
    Kaisou = 3;
    KaisouPath = QStringLiteral("0_5");
    Mitumori_No = 12;
    DB_Sekisan_FLG = 1;
    RS_qdZaiseki1_2_FLG = 1;
    Goukei_Array[2] = Money::fromInt(5);
    Syori_FLG = 1;
    Read_Dir = QStringLiteral("/tmp");
    // Slot 50 lies far beyond the ten default units, so it comes back empty only if the whole
    // array is cleared and not just the part refilled.
    Tanni_List[50] = QStringLiteral("stale");
    Load_Option_RTN();
    EXPECT_EQ(Kaisou, 0);
    EXPECT_TRUE(KaisouPath.isEmpty());
    EXPECT_EQ(Mitumori_No, 0);
    EXPECT_EQ(DB_Sekisan_FLG, 0);
    EXPECT_EQ(RS_qdZaiseki1_2_FLG, 0);
    EXPECT_EQ(Goukei_Array[2], Money());
    EXPECT_EQ(Syori_FLG, 0);
    EXPECT_TRUE(Read_Dir.isEmpty());
    EXPECT_TRUE(Tanni_List[50].isEmpty());
}

TEST(Declare1, TaxFileCases)
{
    struct Case { const char* name; QByteArray content; double rate; int basis; };
    // The first line is a percentage and the second the profit basis. 8.5 gives 0.085 and 99 gives
    // 0.99, while 0, .5, 100, text and 1e999 fall back to 0.1. The two lines are judged
    // separately: with 100 and 1 the rate falls back but the basis stays 1.
    const Case cases[] = {
        {"tax_blanks", crlf({" 8 ", " 1 "}), 0.08, 1},
        {"tax_empty", QByteArray(), 0.1, 0},
        {"tax_one_line", crlf({" 8 "}), 0.08, 0},
        {"tax_zero", crlf({" 0 ", " 0 "}), 0.1, 0},
        {"tax_99", crlf({" 99 ", " 0 "}), 0.99, 0},
        {"tax_100", crlf({" 100 ", " 1 "}), 0.1, 1},
        {"tax_half", crlf({" .5 ", " 0 "}), 0.1, 0},
        {"tax_8_5", crlf({" 8.5 ", " 0 "}), 0.085, 0},
        {"tax_text", crlf({"abc", "1"}), 0.1, 1},
        {"tax_huge", crlf({"1e999", "1e999"}), 0.1, 0},
    };
    for (const Case& c : cases) {
        DataFolder d(QString::fromLatin1(c.name));
        d.write(QStringLiteral("zeiritu.isu"), c.content);
        Load_Option_RTN();
        EXPECT_DOUBLE_EQ(Tax_Rate, c.rate) << c.name;
        EXPECT_EQ(Rieki_Kijun, c.basis) << c.name;
        // Loading must not write the corrected value back, even where the rate fell back to the
        // default.
        EXPECT_EQ(d.bytes(QStringLiteral("zeiritu.isu")), c.content) << "the file keeps what was written";
    }
}

// The inner blocks end one folder's life before the next is made, so the second load cannot see
// the first one's files.
TEST(Declare1, TaxFixtureAndMissingTaxFile)
{
    {
        DataFolder d(QStringLiteral("tax_fixture"), QStringLiteral("tax_8_1"));
        Load_Option_RTN();
        EXPECT_DOUBLE_EQ(Tax_Rate, 0.08);
        EXPECT_EQ(Rieki_Kijun, 1);
    }
    {
        DataFolder d(QStringLiteral("tax_missing"));
        Load_Option_RTN();
        // A missing tax file is created empty by the load, and so is the account file. An empty
        // tax file then reads as 10 percent with basis 0, the same as the tax_empty case above.
        EXPECT_TRUE(d.exists(QStringLiteral("zeiritu.isu")));
        EXPECT_TRUE(d.bytes(QStringLiteral("zeiritu.isu")).isEmpty());
        EXPECT_TRUE(d.exists(QStringLiteral("kouza.isu")));
        EXPECT_DOUBLE_EQ(Tax_Rate, 0.1);
        EXPECT_EQ(Rieki_Kijun, 0);
    }
}

TEST(Declare1, AccountLinesAreTakenWhole)
{
    {
        DataFolder d(QStringLiteral("kouza"), QStringLiteral("kouza_comma"));
        Load_Option_RTN();
        // The line is neither split at the comma nor stripped of its quotes, unlike the quoted
        // values in the .dat files.
        EXPECT_EQ(Kouza1, QStringLiteral("みずほ銀行　本店,普通 1234567 \"口座名義\""));
        EXPECT_EQ(Kouza2, QStringLiteral("三井住友銀行　支店 当座 7654321"));
        // An empty third line keeps its place, so the invoice number is still taken from the
        // fourth.
        EXPECT_EQ(Kouza3, QString());
        EXPECT_EQ(Invoice_No, QStringLiteral("T1234567890123"));
    }
    {
        DataFolder d(QStringLiteral("kouza2"), QStringLiteral("kouza_two_lines"));
        Load_Option_RTN();
        EXPECT_EQ(Kouza1, QStringLiteral("ゆうちょ銀行"));
        EXPECT_EQ(Kouza2, QStringLiteral("〇一九支店"));
        // Lines the file does not have leave their values empty instead of failing the load.
        EXPECT_TRUE(Kouza3.isEmpty());
        EXPECT_TRUE(Invoice_No.isEmpty());
    }
}

TEST(Declare1, ActiveProfile)
{
    {
        DataFolder d(QStringLiteral("suser7"), QStringLiteral("suser_7"));
        Load_Option_RTN();
        // The fixture asks for a profile that is not accepted, so the load falls back to 1.
        EXPECT_EQ(User_No, 1);
        EXPECT_EQ(User_File, Data_Path + QStringLiteral("User1.dat"));
        EXPECT_EQ(User_Data[0], QStringLiteral("株式会社　一番,工務店"));   // comma inside quotes
        EXPECT_EQ(Tantou_Count, -1);                                         // seven lines: no staff
    }
    {
        DataFolder d(QStringLiteral("suser2"), QStringLiteral("suser_2"));
        Load_Option_RTN();
        EXPECT_EQ(User_No, 2);
        EXPECT_EQ(User_File, Data_Path + QStringLiteral("User2.dat"));
        EXPECT_EQ(User_Data[2], QStringLiteral("大阪府大阪市北区；梅田ビル"));
        EXPECT_EQ(User_Data[6], QStringLiteral("ULogo2.bmp"));
        // Tantou_Count is the last used index, not a number of entries: 2 means three names and -1
        // means none. The blank name in the middle keeps its slot, so the later name stays at
        // index 2.
        EXPECT_EQ(Tantou_Count, 2);
        EXPECT_EQ(Tantou_List[0], QStringLiteral("山田"));
        EXPECT_EQ(Tantou_List[1], QString());
        EXPECT_EQ(Tantou_List[2], QStringLiteral("佐藤"));
    }
    {
        DataFolder d(QStringLiteral("suser_none"));
        d.write(QStringLiteral("SUser.dat"), QByteArray());
        Load_Option_RTN();
        EXPECT_EQ(User_No, 1);
        EXPECT_EQ(User_File, Data_Path + QStringLiteral("User1.dat"));
        EXPECT_EQ(Tantou_Count, -1);
    }
    {
        DataFolder d(QStringLiteral("suser_last"));
        // With several lines the last one decides, so this picks profile 2 and not 3.
        d.write(QStringLiteral("SUser.dat"), crlf({"\"3\"", "\"2\""}));
        Load_Option_RTN();
        EXPECT_EQ(User_No, 2);
    }
}

TEST(Declare1, MissingOptionsTakeTheShippedDefaults)
{
    {
        DataFolder d(QStringLiteral("defaults"));
        Load_Option_RTN();
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(MOption_Data[size_t(i)], Default_MOption_Data()[i]) << i;
        EXPECT_EQ(MOption_Data[3], QStringLiteral("0"));   // unit prices are rounded, so computed
        EXPECT_EQ(POption_Data[0], QStringLiteral("0"));
        EXPECT_EQ(POption_Data[1], QStringLiteral("0"));
        EXPECT_EQ(Color_No, QStringLiteral("1"));
        // This is a last index as well: 9 stands for ten units, from 式 at 0 to kg at 9.
        EXPECT_EQ(Tanni_Count, 9);
        EXPECT_EQ(Tanni_List[0], QStringLiteral("式"));
        EXPECT_EQ(Tanni_List[9], QStringLiteral("kg"));
        EXPECT_EQ(Toukyu_Count, int(Default_Toukyu_List().size()) - 1);
        EXPECT_EQ(Q3Option_Data[0], QStringLiteral("5"));
    }
    {
        DataFolder d(QStringLiteral("short_moption"));
        // Four of the ten options are present. The fourth is empty and the fifth is absent, and
        // both take their defaults, \"0\" and \"1\", while the values given are kept.
        d.write(QStringLiteral("MOption.dat"), crlf({"\"1\"", "\"1\"", "\"15\"", "\"\""}));
        Load_Option_RTN();
        EXPECT_EQ(MOption_Data[0], QStringLiteral("1"));
        EXPECT_EQ(MOption_Data[2], QStringLiteral("15"));
        EXPECT_EQ(MOption_Data[3], QStringLiteral("0"));   // empty value: default
        EXPECT_EQ(MOption_Data[4], QStringLiteral("1"));
    }
    {
        // An existing but empty unit list stays empty.
        DataFolder d(QStringLiteral("empty_units"));
        // An empty file is taken as the user's own empty list, so the count is -1. Only a missing
        // file brings in the default units.
        d.write(QStringLiteral("Tanni1.dat"), QByteArray());
        // Empty values are kept as they are here, whereas an empty MOption value is replaced by
        // its default.
        d.write(QStringLiteral("Q3Option.dat"), crlf({"\"\"", "\"\""}));
        Load_Option_RTN();
        EXPECT_EQ(Tanni_Count, -1);
        EXPECT_TRUE(Q3Option_Data[0].isEmpty());
    }
}

// A print offset the report kit cannot place (it takes no edge beyond 2 m)
// is told once at load, naming the file and the setting, and the default
// is used instead, so that no preview or print fails on it later.
TEST(Declare1, AnOffsetBeyondWhatThePageTakesIsToldAtLoadAndTheDefaultUsed)
{
    // The two offsets are checked separately, so a bad one falls back to 0 while the other is
    // kept. The limits themselves are allowed: 2000 and -2000 pass without a message, -2000.5 does
    // not. A value like 1e300 parses as a number but is out of range.
    const struct {
        const char* vertical;
        const char* horizontal;
        const char* used[2];
        const char* told;   // "" for no box
    } cases[] = {
        {"1e300", "3", {"0", "3"},
         "POption.dat の縦位置「1e300」は印刷位置の補正に使える範囲（-2000 ～ 2000 mm）を越えています。\r\n"
         "縦位置は 0 mm として印刷します。印刷位置調整で設定し直して下さい。"},
        {"-2", "-2000.5", {"-2", "0"},
         "POption.dat の横位置「-2000.5」は印刷位置の補正に使える範囲（-2000 ～ 2000 mm）を越えています。\r\n"
         "横位置は 0 mm として印刷します。印刷位置調整で設定し直して下さい。"},
        {"2000", "-2000", {"2000", "-2000"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vertical + std::string(" ") + c.horizontal);
        DataFolder d(QStringLiteral("offsets"));
        // The first line of the file is the vertical offset and the second the horizontal one.
        d.write(QStringLiteral("POption.dat"),
                crlf({(QByteArray("\"") + c.vertical + "\"").constData(), (QByteArray("\"") + c.horizontal + "\"").constData()}));
        // Has to exist before the load, because the message comes up during it.
        ob::forms::ScriptedPrompter p;
        Load_Option_RTN();
        EXPECT_EQ(POption_Data[0], QString::fromUtf8(c.used[0]));
        EXPECT_EQ(POption_Data[1], QString::fromUtf8(c.used[1]));
        // Comparing the whole list also proves that one bad offset brings exactly one box, and
        // that good values bring none.
        EXPECT_EQ(p.texts(), *c.told ? QStringList{QString::fromUtf8(c.told)} : QStringList());
        if (*c.told)
            EXPECT_EQ(p.asked[0].title, QStringLiteral("注　意"));
    }
}

TEST(Declare1, FilesCopiedFromWindowsAreReadWhateverTheCase)
{
    DataFolder d(QStringLiteral("windows"), QStringLiteral("windows_copy"));
    Load_Option_RTN();
    EXPECT_EQ(MOption_Data[2], QStringLiteral("25"));
    EXPECT_EQ(MOption_Data[5], QStringLiteral("3"));
    EXPECT_EQ(POption_Data[0], QStringLiteral("-2"));
    EXPECT_EQ(POption_Data[1], QStringLiteral("3"));
    EXPECT_EQ(Color_No, QStringLiteral("3"));         // the last line decides
    // Two grades, as the count is the last index.
    EXPECT_EQ(Toukyu_Count, 1);
    EXPECT_EQ(Q3Option_Data[0], QStringLiteral("135"));
    EXPECT_EQ(Q3Option_Data[1], QStringLiteral("68"));
}

TEST(Declare1, ListsKeepTheirCapacity)
{
    DataFolder d(QStringLiteral("capacity"));
    // Each list is fed a different overflow. The units get 99 lines, which all fit. The grades get
    // 150 for 100 slots. The profile gets 7 company lines and 130 names for 100 slots.
    QByteArray units99, units150, user;
    for (int i = 0; i < 99; ++i)
        units99 += "\"u" + QByteArray::number(i) + "\"\r\n";
    for (int i = 0; i < 150; ++i)
        units150 += "\"g" + QByteArray::number(i) + "\"\r\n";
    for (int i = 0; i < 7 + 130; ++i)
        user += "\"s" + QByteArray::number(i) + "\"\r\n";
    d.write(QStringLiteral("Tanni1.dat"), units99);
    d.write(QStringLiteral("Tanni2.dat"), units150);
    d.write(QStringLiteral("User1.dat"), user);
    // The option array has ten slots, so it must stop at g9 instead of writing past its end.
    d.write(QStringLiteral("MOption.dat"), units150);
    Load_Option_RTN();
    // 99 lines give last index 98, so nothing was cut.
    EXPECT_EQ(Tanni_Count, 98);
    EXPECT_EQ(Toukyu_Count, 99);
    EXPECT_EQ(Toukyu_List[99], QStringLiteral("g99"));
    // The names s7 to s106 are kept and the other 30 dropped. The first is s7 because s0 to s6
    // fill the company fields.
    EXPECT_EQ(Tantou_Count, 99);
    EXPECT_EQ(Tantou_List[0], QStringLiteral("s7"));
    EXPECT_EQ(MOption_Data[9], QStringLiteral("g9"));
}

TEST(Declare1, Cp932FileRoundTripsByteForByte)
{
    DataFolder d(QStringLiteral("marks"), QStringLiteral("cp932_marks"));
    // The bytes are taken before loading, to compare with what the writer makes of the decoded
    // values. Reading and writing must use matching conversions for marks such as ～, or saving an
    // unchanged list would alter the file.
    const QByteArray before = d.bytes(QStringLiteral("Tanni1.dat"));
    Load_Option_RTN();
    ASSERT_EQ(Tanni_Count, 4);
    EXPECT_EQ(Tanni_List[0], QStringLiteral("㎡"));
    EXPECT_EQ(Tanni_List[1], QStringLiteral("～"));
    EXPECT_EQ(Tanni_List[2], QStringLiteral("①"));
    QStringList units;
    // The bound is inclusive because Tanni_Count is the last index: 4 means five units.
    for (int i = 0; i <= Tanni_Count; ++i)
        units << Tanni_List[size_t(i)];
    QString msg;
    ASSERT_TRUE(Write_Option_File(Tanni_File, units, &msg)) << msg.toStdString();
    EXPECT_EQ(d.bytes(QStringLiteral("Tanni1.dat")), before);
}

TEST(Declare1, ValuesWithDoubleQuotesSurviveTheRoundTrip)
{
    DataFolder d(QStringLiteral("quotes"));
    // Seven company fields followed by one staff name, in the order the loader reads them.
    const QStringList company{QStringLiteral("株式会社\"見本\""), QStringLiteral("a,b"), QString(),
                              QString(), QString(), QString(), QString(), QStringLiteral("\"担当\"")};
    ASSERT_TRUE(Write_Option_File(d.file(QStringLiteral("User1.dat")), company));
    Load_Option_RTN();
    // The values are stored between double quotes, so a quote inside one would end it early. It
    // comes back as the full-width ＂, which means this round trip keeps the text readable but not
    // identical.
    EXPECT_EQ(User_Data[0], QStringLiteral("株式会社＂見本＂"));   // whole, not cut at the quote
    EXPECT_EQ(User_Data[1], QStringLiteral("a,b"));
    EXPECT_EQ(Tantou_List[0], QStringLiteral("＂担当＂"));
}

TEST(Declare1, RewritingGoesThroughATemporaryFile)
{
    DataFolder d(QStringLiteral("rewrite"));
    d.write(QStringLiteral("MOption.dat"), crlf({"\"1\""}));
    // A value the code page cannot hold: the write is refused, the old file stays.
    QString msg;
    // The code page has no euro sign. The write must fail with a message rather than store a
    // substitute character, and before the old file is touched.
    EXPECT_FALSE(Write_Option_File(d.file(QStringLiteral("MOption.dat")), {QStringLiteral("€")}, &msg));
    EXPECT_FALSE(msg.isEmpty());
    EXPECT_EQ(d.bytes(QStringLiteral("MOption.dat")), crlf({"\"1\""}));
    // A successful write replaces it whole and leaves nothing else behind.
    ASSERT_TRUE(Write_Option_File(d.file(QStringLiteral("MOption.dat")), {QStringLiteral("2"), QStringLiteral("0")}));
    EXPECT_EQ(d.bytes(QStringLiteral("MOption.dat")), crlf({"\"2\"", "\"0\""}));
    // The listing would show a temporary file that had not been renamed or removed.
    EXPECT_EQ(QDir(d.path()).entryList(QDir::Files), QStringList{QStringLiteral("MOption.dat")});
}

TEST(Declare1, TaxAndAccountWritersUseTheirLineForms)
{
    DataFolder d(QStringLiteral("writers"));
    Load_Option_RTN();
    ASSERT_TRUE(Write_Zeiritu_File(Zeiritu_File(), 8, 1));
    // The third value holds a line break. Written as it is, it would add a line and push the
    // invoice number out of fourth place, so it is read back below as a space: c d.
    ASSERT_TRUE(Write_Kouza_File(Kouza_File(), QStringLiteral("銀行,支店"), QStringLiteral("b"),
                                 QStringLiteral("c\r\nd"), QStringLiteral("T1")));
    EXPECT_EQ(d.bytes(QStringLiteral("zeiritu.isu")), crlf({" 8 ", " 1 "}));
    // The two files stay in the data folder after a file dialog moved the
    // current folder.
    QDir(d.path()).mkpath(QStringLiteral("elsewhere"));
    // From here the current folder and Data_Path differ. Both paths must still follow Data_Path,
    // which was fixed by the load above.
    QDir::setCurrent(d.file(QStringLiteral("elsewhere")));
    EXPECT_EQ(Zeiritu_File(), d.file(QStringLiteral("zeiritu.isu")));
    EXPECT_EQ(Kouza_File(), d.file(QStringLiteral("kouza.isu")));
    // The loader takes the current folder as its data folder, so this has to be put back before
    // loading again.
    QDir::setCurrent(d.path());
    Load_Option_RTN();
    EXPECT_DOUBLE_EQ(Tax_Rate, 0.08);
    EXPECT_EQ(Rieki_Kijun, 1);
    EXPECT_EQ(Kouza1, QStringLiteral("銀行,支店"));
    EXPECT_EQ(Kouza3, QStringLiteral("c d"));
    EXPECT_EQ(Invoice_No, QStringLiteral("T1"));
}

TEST(Declare1, DefaultFilesAreWrittenOnceAndReadBack)
{
    DataFolder d(QStringLiteral("shipped"));
    QString msg;
    // With false, files already there are left alone. Here the folder is empty, so the whole set
    // is written.
    ASSERT_TRUE(Write_Default_Files(d.path(), false, &msg)) << msg.toStdString();
    const QStringList names{"MOption.dat", "POption.dat", "COption.dat", "SUser.dat", "User1.dat",
                            "User2.dat", "User3.dat", "Tanni1.dat", "Tanni2.dat", "Q3Option.dat",
                            "zeiritu.isu", "kouza.isu"};
    for (const QString& n : names)
        EXPECT_TRUE(d.exists(n)) << n.toStdString();
    EXPECT_EQ(d.bytes(QStringLiteral("zeiritu.isu")), crlf({" 10 ", " 0 "}));
    // Four empty lines, one for each of the three accounts and one for the invoice number.
    EXPECT_EQ(d.bytes(QStringLiteral("kouza.isu")), crlf({"", "", "", ""}));
    // A file the user changed is kept unless overwriting is asked for.
    d.write(QStringLiteral("COption.dat"), crlf({"\"3\""}));
    ASSERT_TRUE(Write_Default_Files(d.path(), false));
    EXPECT_EQ(d.bytes(QStringLiteral("COption.dat")), crlf({"\"3\""}));
    // With true the user's theme 3 is replaced by the default 1, so the load below sees a folder
    // of defaults only.
    ASSERT_TRUE(Write_Default_Files(d.path(), true));
    EXPECT_EQ(d.bytes(QStringLiteral("COption.dat")), crlf({"\"1\""}));

    Load_Option_RTN();
    // Read back from the written 10 percent line, not from the fallback, although both give 0.1.
    EXPECT_DOUBLE_EQ(Tax_Rate, 0.1);
    EXPECT_EQ(Rieki_Kijun, 0);
    EXPECT_EQ(User_No, 1);
    EXPECT_EQ(User_Data[0], QStringLiteral("株式会社　見本工務店"));
    EXPECT_EQ(Tanni_Count, 9);
    EXPECT_EQ(MOption_Data[4], QStringLiteral("1"));
}

// Each pair of names must stand for one variable. Writing through one and reading through the
// other would show two separate copies, which could drift apart.
TEST(Declare1, OtherNamesOfTheSameFlags)
{
    Jikkou1_Open_flg = 1;
    EXPECT_EQ(Jikkou1_FLG, 1);
    PFont1_FLG = 1;
    EXPECT_EQ(PFont1_Open_flg, 1);
    KaisouPath_Up = QStringLiteral("0_12");
    EXPECT_EQ(Oya_KaisouPath, QStringLiteral("0_12"));
    // These globals live as long as the test program, so they are cleared for the tests that
    // follow.
    Jikkou1_Open_flg = PFont1_Open_flg = 0;
    KaisouPath_Up.clear();
}

TEST(Declare1, ResetPutsSettingsEstimateAndWindowsBackButLeavesTheDatabaseFlags)
{
    Tax_Rate = 0.08;
    Tanni_Count = 7;
    Tanni_List[3] = QStringLiteral("本");
    Data_Path = QStringLiteral("/somewhere/");
    Mitumori_No = 4;
    KaisouPath = QStringLiteral("0_2");
    Oya_KaisouPath = QStringLiteral("0");
    Goukei_Array[0] = Money::fromInt(100);
    Main002_FLG = 1;
    Jikkou1_FLG = 1;
    SeleM1_FLG = 2;
    Syori_FLG = 1;
    Printer_Open_flg = true;
    DB_Sekisan_FLG = 1;
    // Goes back to the state before any load, not to the loader's defaults: the rate becomes 0
    // instead of 0.1 and the unit count -1 instead of 9. Unlike Load_Option_RTN, it also leaves
    // DB_Sekisan_FLG as it is.
    Reset();
    EXPECT_EQ(Tax_Rate, 0);
    EXPECT_EQ(Tanni_Count, -1);
    EXPECT_TRUE(Tanni_List[3].isEmpty());
    EXPECT_TRUE(Data_Path.isEmpty());
    EXPECT_EQ(Mitumori_No, 0);
    EXPECT_TRUE(KaisouPath.isEmpty());
    // Was set above under its other name, Oya_KaisouPath.
    EXPECT_TRUE(KaisouPath_Up.isEmpty());
    EXPECT_EQ(Goukei_Array[0], Money());
    EXPECT_EQ(Main002_FLG, 0);
    EXPECT_EQ(Jikkou1_Open_flg, 0);
    EXPECT_EQ(SeleM1_FLG, 0);
    EXPECT_EQ(Syori_FLG, 0);
    EXPECT_FALSE(Printer_Open_flg);
    EXPECT_EQ(DB_Sekisan_FLG, 1) << "the database module owns its flags";
    // Reset left the flag at 1, so the test clears it itself, or later tests would find a database
    // marked as open.
    DB_Sekisan_FLG = 0;
}
