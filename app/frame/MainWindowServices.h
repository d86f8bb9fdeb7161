// What the windows need of the main window, in one place: the totals panel,
// the status bar's panels, the tree, the menu check marks and the grid popup
// menu. Each does nothing while there is no main window. The windows' own
// wiring (Main001_Host, KKyaku1_Host, Main002Hooks) is filled from these.
#pragma once

#include <QString>

class QPoint;

namespace Main_Window {

// The totals panel MDIForm1.Text1(0) to (4): 見積金額, 消費税額,
// 見積金額（税込み）, 利益, 値引.
QString Total_Box_Text(int box);
void Set_Total_Box(int box, const QString& text);
void Enable_Amount_Box(bool enabled);
// A panel of MDIForm1.StatusBar1, numbered from 1.
void Set_Panel_Visible(int panel, bool visible);
// MDIForm1.TreeView1: emptied, enabled or not.
void Clear_Tree();
void Enable_Tree(bool enabled);
// The check mark of a menu item ("mnuOGroup").
void Check_Item(const QString& item, bool checked);
// The grid popup menu PopM1_mnuFile at a global position.
void Popup_Grid_Menu(const QPoint& globalPos);
// The staging grids' popup menu PopM3_mnuFile at a global position.
void Popup_Staging_Menu(const QPoint& globalPos);

} // namespace Main_Window
