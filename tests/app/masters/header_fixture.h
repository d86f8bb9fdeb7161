// The header screen and the customer master on a scratch estimate database,
// wired to each other as the main window wires them, with a stand-in for
// the main window's totals panel, status bar and tree.
#pragma once

#include "../foundation/db_fixture.h"

#include "../../support/main_window_fake.h"
#include "../../support/window_table_answers.h"

#include "File2.h"
#include "KKyaku1.h"
#include "Main001.h"
#include "RoutineNames.h"
#include "Routines.h"

#include "runtime/text.h"

#include <QDate>

#include <map>
#include <memory>

// Builds a running pair of windows on a scratch database for the tests derived from it. SetUp
// writes the option file, resets the globals, opens the databases, then creates both windows and
// registers the routines through which they call each other by name. A test seeds rows with the
// SQL helpers, loads the header screen with openNew or openStored, and reads results from the fake
// main window, the unload log or the database. TearDown undoes this in reverse, ending with the
// databases.
class HeaderFixture : public DbFixture {
protected:
    ob::testsupport::Main_Window_Fake mainWindow;
    // These references are initialised in declaration order, so mainWindow must stay declared
    // above them.
    std::array<QString, 5>& totals = mainWindow.totals;          // MDIForm1.Text1(0) to (4)
    std::map<int, QString>& panels = mainWindow.panels;          // StatusBar1 panel texts
    std::map<int, bool>& panelVisible = mainWindow.panelVisible;
    bool& amountEnabled = mainWindow.amountEnabled;
    int& treeClears = mainWindow.treeClears;
    std::vector<QString> log;             // unloads of the dependent windows, in order
    std::unique_ptr<Main001> main001;
    std::unique_ptr<KKyaku1> kkyaku1;

    void SetUp() override
    {
        DbFixture::SetUp();
        ob::testsupport::Answer_From_Window_Table(mainWindow);
        using namespace Declare1;
        makeDatabases();
        MOption_File = Data_Path + QStringLiteral("MOption.dat");
        const QStringList defaults = Default_MOption_Data();
        // A failed ASSERT leaves SetUp early with both window pointers still null, which is why
        // TearDown tests them before use.
        ASSERT_TRUE(Write_Option_File(MOption_File, defaults));
        for (int i = 0; i < 10; ++i)
            MOption_Data[size_t(i)] = defaults.value(i);
        Tax_Rate = 0.1;
        Tax_Keta = -1;
        Tax_Marume = QStringLiteral("kirisute");
        Tantou_Count = -1;
        Kokyaku_Sele = 0;
        Kokyaku_No1 = Kokyaku_No2 = Kokyaku_No3 = 0;
        Main001_FLG = Main002_FLG = Main003_FLG = KKyaku1_FLG = 0;
        // A fixed day keeps date-dependent results repeatable; TearDown passes a null date so it
        // does not carry over into later tests.
        ob::rt::setTodayForTesting(QDate(2024, 5, 7));
        File1::DB_Open_RTN();
        ASSERT_EQ(DB_Sekisan_FLG, 1);

        main001 = std::make_unique<Main001>();
        kkyaku1 = std::make_unique<KKyaku1>();
        // The windows reach each other by name, as in the program.
        using Args = const QVariantList&;
        Routines::RegisterVoid(Routine_Names::KKyaku1_Show, [this](Args) { kkyaku1->Show(); });
        Routines::RegisterVoid(Routine_Names::KKyaku1_Unload, [this](Args) {
            // Logged before the unload runs, so the log keeps the order of requests even if one
            // unload sets off another.
            log.push_back(QStringLiteral("KKyaku1"));
            kkyaku1->Unload();
        });
        // No Main002 or Main003 window exists here; clearing the flag is all that their unloading
        // amounts to.
        Routines::RegisterVoid(Routine_Names::Main002_Unload, [this](Args) {
            log.push_back(QStringLiteral("Main002"));
            Declare1::Main002_FLG = 0;
        });
        Routines::RegisterVoid(Routine_Names::Main003_Unload, [this](Args) {
            log.push_back(QStringLiteral("Main003"));
            Declare1::Main003_FLG = 0;
        });
        // Argument 0 is the slot, argument 1 the list of texts. A list of three fills t[0] to t[2]
        // and leaves t[3] to t[8] empty; entries past the ninth are dropped.
        Routines::RegisterVoid(Routine_Names::Main001_Set_Slot_Texts, [this](Args a) {
            std::array<QString, 9> t;
            for (int i = 0; i < 9; ++i)
                t[size_t(i)] = a.value(1).toStringList().value(i);
            main001->Set_Slot_Texts(a.value(0).toInt(), t);
        });
    }

    void TearDown() override
    {
        // Windows are unloaded while the routines are still registered, since the handlers use
        // both pointers unchecked. Unloading directly adds nothing to the log.
        if (kkyaku1 && kkyaku1->IsLoaded())
            kkyaku1->Unload();
        if (main001 && main001->IsLoaded())
            main001->Unload();
        kkyaku1.reset();
        main001.reset();
        Routines::Clear();
        ob::rt::setTodayForTesting(QDate());
        DbFixture::TearDown();
    }

    // Opens the header screen as the estimate list does.
    void openNew()
    {
        Declare1::Mitumori_No = 0;
        main001->Load();
    }
    void openStored(int no)
    {
        // The number is set before the queries open, and both before Load. No row is created here;
        // addEstimate does that.
        Declare1::Mitumori_No = no;
        File1::Open_qdMitumori2_1();
        File2::Open_qdZaiseki1_1();
        main001->Load();
    }

    // Rows put straight into the database (the connection of the program
    // sees them at its next look-up).
    void exec(const QString& text) { sql(Declare1::DB_Sekisan_Path, text); }
    // Hides the two-argument count of the base class, hence the qualified call.
    int count(const QString& query) { return DbFixture::count(Declare1::DB_Sekisan_Path, query); }
    QString text(const QString& query)
    {
        sqlite3* db = nullptr;
        // A separate connection for each call, so it sees only what the program has committed.
        sqlite3_open(Declare1::DB_Sekisan_Path.toUtf8().constData(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, query.toUtf8().constData(), -1, &st, nullptr);
        QString out;
        // A statement that does not prepare, a result without rows and a NULL column all give an
        // empty string.
        if (st && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        // Finalized first, because sqlite3_close refuses a connection that still has a statement.
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }

    // A customer row with a company and a customer name.
    void addCustomer(int no, const QString& company, const QString& name, int sort = 0)
    {
        // Only the number, sort and two names vary; the other columns are the same for each
        // customer added.
        exec(QStringLiteral("INSERT INTO 顧客 (顧客NO, ソートNO, 会社名ﾌﾘｶﾞﾅ, 会社名, 顧客名ﾌﾘｶﾞﾅ, 顧客名, 〒番号, 住所, 電話, FAX, 備考) "
                            "VALUES (%1, %2, 'ｶﾅ', '%3', 'ｶﾅ2', '%4', '100-0001', '東京都', '03-1', '03-2', 'メモ')")
                 .arg(no)
                 .arg(sort)
                 .arg(company, name));
    }
    void addEstimate(int no, int k1, int k2, int k3)
    {
        exec(QStringLiteral("INSERT INTO 積算1 (見積NO, 顧客NO1, 顧客NO2, 顧客NO3) VALUES (%1, %2, %3, %4)")
                 .arg(no)
                 .arg(k1)
                 .arg(k2)
                 .arg(k3));
    }
};
