// The detail-entry screen of a benchmark: the estimate files of a temporary
// folder written by plain SQL, estimate 1 opened as the estimate list opens
// it, the main window's tree that a save rebuilds, and the window loaded on
// the estimate's top level. The screen and the tree go before the folder,
// their recordsets closed.
#pragma once

#include "Declare1.h"
#include "File1.h"
#include "File2.h"
#include "Main002.h"
#include "Modu1Tree.h"

#include "forms/KeyedTree.h"
#include "forms/Prompter.h"

#include "DetailLevel.h"
#include "EstimateFiles.h"
#include "OpenWindows.h"
#include "PlainSqlite.h"

#include <QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>

namespace benchsupport {

struct Detail_Screen {
    Open_Windows openWindows;
    QTemporaryDir dir;
    ob::forms::ScriptedPrompter prompter;
    std::unique_ptr<ob::forms::KeyedTree> tree;
    std::unique_ptr<Main002> w;

    // `sql` fills the files; `opened` runs once estimate 1 is open, before
    // the tree is built.
    Detail_Screen(std::initializer_list<const char*> sql, const std::function<void()>& opened = {})
    {
        using namespace Declare1;
        if (!dir.isValid())
            std::abort();
        Make_Estimate_Files(dir.path());
        sqlite3* db = plainsqlite::open(DB_Sekisan_Path);
        for (const char* statements : sql)
            plainsqlite::exec(db, statements);
        plainsqlite::check(db, sqlite3_close(db), "close");
        Open_Estimate_1();
        if (opened)
            opened();
        // The estimate list is open behind the detail screen, as in the
        // program, with the main window's tree that a save rebuilds.
        tree = std::make_unique<ob::forms::KeyedTree>();
        Modu1::TreeView1 = tree.get();
        Main001_FLG = 1;
        Modu1::Set_Tree_RTN();
        w = std::make_unique<Main002>();
        w->resize(1200, 700);
        w->Load();
    }

    ~Detail_Screen()
    {
        w.reset();
        Modu1::TreeView1 = nullptr;
        tree.reset();
        File1::Close_qdMitumori2_2();
        File1::Close_qdMitumori2_1();
        File2::Close_qdZaiseki1_1();
        File1::DB_Close_RTN();
    }
};

} // namespace benchsupport
