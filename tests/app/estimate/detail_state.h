// The program-wide state in which the detail-entry screen is loaded, for the
// tests that make the screen without the main window.
#pragma once

#include "Declare1.h"
#include "File1.h"
#include "File2.h"
#include "Modu1.h"
#include "Modu1Tree.h"

#include "forms/KeyedTree.h"

namespace detail_state {

// Estimate `no` of the open databases is the open one, with its tree in
// `tree`; the screen comes up in the detail mode at the first level.
inline void Open_Estimate(int no, ob::forms::KeyedTree& tree)
{
    using namespace Declare1;
    Modu1::TreeView1 = &tree;
    Main001_FLG = 1;
    Mitumori_No = no;
    File1::Open_qdMitumori2_1();
    File2::Open_qdZaiseki1_1();
    Modu1::Set_Tree_RTN();
    Sekisan_Mode = "sekisan";
    Kaisou_Start_FLG = 1;
    Kaisou_Move = 0;
    Group_FLG = 0;
}

} // namespace detail_state
