// A new estimate's detail-entry screen open in the program's main window,
// for tests of what a user types or pastes into it. Each test starts from
// the program-wide defaults (Declare1::Reset) with a main window of its
// own; the windows of the estimate are made anew in it, so several tests of
// this fixture share a binary.
#pragma once

#include "../frame/FrameTestSupport.h"

#include "File1.h"
#include "File2.h"
#include "Main001.h"
#include "Main002.h"
#include "Main002Keisan.h"

#include "forms/Controls.h"
#include "forms/Runtime.h"
#include "grid/FlexGrid.h"
#include "grid_typing.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

namespace detailtest {

using namespace Declare1;

class DetailScreen : public frametest::FrameTest {
protected:
    ob::forms::ScriptedPrompter prompter;

    void SetUp() override
    {
        FrameTest::SetUp();
        Start();
        ASSERT_EQ(DB_Sekisan_FLG, 1);
        Main001::Register_Routines();
        Detail_Routines::Register();
        main->show();
        QApplication::processEvents();
        Rieki_Kijun = 0;
        openEstimate(0);
        click(main->Command2(1));   // 内訳
        ASSERT_EQ(Main002_FLG, 1);
    }
    void TearDown() override
    {
        if (Main001* h = Main001::Instance(); h && h->IsLoaded())
            h->Unload();
        QApplication::processEvents();
        FrameTest::TearDown();
    }
    ob::grid::FlexGrid& grid() { return *Main002::Instance()->vsFlexGrid1; }
    void click(QPushButton& b)
    {
        QTest::mouseClick(&b, Qt::LeftButton);
        QApplication::processEvents();
    }
    void openEstimate(int no)
    {
        Mitumori_No = no;
        File1::Open_qdMitumori2_1();
        File2::Open_qdZaiseki1_1();
        ASSERT_TRUE(Routines::Call(QStringLiteral("Main001.Show")));
        QApplication::processEvents();
    }
};

} // namespace detailtest
