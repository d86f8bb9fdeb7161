// Shared fixture of the frame tests: a QApplication, a fresh data folder per
// test as the current folder, and a small stand-in for the database module
// that opens the two database files and reads the master index.
#pragma once

#include "Declare1.h"
#include "Frame.h"
#include "FrameDb.h"
#include "MDIForm1.h"
#include "Routines.h"
#include "StartForm.h"

#include "dao/Dao.h"
#include "forms/Prompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace frametest {

inline QApplication& app()
{
    static int argc = 1;
    static char name[] = "test_frame";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Stand-in for the database module, as the frame sees it.
struct FakeDatabases {
    ob::dao::Database sekisan, tanka;
    int messages = 0;

    void bind()
    {
        auto& b = FrameDb::binding();
        b.DB_Open_RTN = [this] {
            try {
                sekisan = ob::dao::Database::open(Declare1::DB_Sekisan_Path);
                Declare1::DB_Sekisan_FLG = 1;
                tanka = ob::dao::Database::open(Declare1::DB_Tanka_Path);
                Declare1::DB_Tanka_FLG = 1;
            } catch (const ob::dao::DaoError& e) {
                ++messages;
                ob::forms::MsgBox(e.number() == 53 ? QStringLiteral("データベースファイルが存在しません。")
                                                   : QStringLiteral("データベースに異常があります。"),
                                  ob::forms::Buttons::OK, QStringLiteral("注　意"));
            }
        };
        b.DB_Close_RTN = [this] {
            if (Declare1::DB_Sekisan_FLG == 1)
                sekisan.close();
            if (Declare1::DB_Tanka_FLG == 1)
                tanka.close();
            Declare1::DB_Sekisan_FLG = Declare1::DB_Tanka_FLG = 0;
        };
        b.Close_Tables = [] {};
        b.Index_Names = [this] {
            QStringList names;
            try {
                ob::dao::Recordset rs = tanka.openRecordset(QStringLiteral("インデックス"), QStringLiteral("ソート"));
                for (rs.moveFirst(); !rs.eof(); rs.moveNext())
                    names << rs[QStringLiteral("TBL名称")].toText();
            } catch (const ob::dao::DaoError&) {
            }
            return names;
        };
    }
};

// A master database whose index holds the given names, in that order.
inline void MakeTanka(const QString& path, const QStringList& names)
{
    QFile::remove(path);
    auto db = ob::dao::Database::create(path);
    db.execute(QStringLiteral("CREATE TABLE [インデックス] ([ID] COUNTER, [TBL名称] TEXT(50), [ソート] LONG)"));
    auto rs = db.openRecordset(QStringLiteral("インデックス"));
    for (int i = 0; i < names.size(); ++i) {
        rs.addNew();
        rs[QStringLiteral("TBL名称")].setValue(names[i]);
        rs[QStringLiteral("ソート")].setValue(qlonglong(i + 1));
        rs.update();
    }
    db.close();
}

inline void MakeSekisan(const QString& path)
{
    QFile::remove(path);
    auto db = ob::dao::Database::create(path);
    db.execute(QStringLiteral("CREATE TABLE [積算1] ([ID] COUNTER, [見積NO] LONG)"));
    db.close();
}

// Every test starts in a fresh copy of the ready data folder, with both
// databases present and an empty master index.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        ASSERT_TRUE(dir.isValid());
        for (const QString& f : QDir(QStringLiteral(OB_DATA_DIR)).entryList(QDir::Files))
            QFile::copy(QStringLiteral(OB_DATA_DIR "/") + f, dir.filePath(f));
        QDir::setCurrent(dir.path());
        MakeSekisan(path("OBSekisan10.mdb"));
        MakeTanka(path("OBTanka10.mdb"), {});
        Routines::Clear();
        FrameDb::Reset_Run_State();
        db.bind();
        Declare1::Picture1_Pos = {};
        Declare1::SeleM1_FLG = Declare1::Main001_FLG = Declare1::Main002_FLG = Declare1::Main003_FLG = 0;
        Declare1::EditMast1_FLG = Declare1::SeleMast1_FLG = 0;
        Frame::Quit = [this] { ++quits; };
        Frame::Current_Printer.clear();
    }
    void TearDown() override
    {
        main.reset();
        if (Declare1::DB_Sekisan_FLG || Declare1::DB_Tanka_FLG)
            FrameDb::binding().DB_Close_RTN();
        FrameDb::binding() = {};
        Routines::Clear();
        StartForm::Release_Instance();
        QDir::setCurrent(QDir::tempPath());
    }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Starts the program's main window as the program does.
    MDIForm1& Start()
    {
        main = std::make_unique<MDIForm1>();
        EXPECT_TRUE(StartForm::Form_Load(*main));
        return *main;
    }

    QTemporaryDir dir;
    FakeDatabases db;
    std::unique_ptr<MDIForm1> main;
    int quits = 0;
};

} // namespace frametest
