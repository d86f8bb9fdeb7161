/*
 * Plain functions that pass a request on to the main window's boxes, status bar, tree and menus.
 * Each call asks MDIForm1::instance() afresh and keeps no pointer, so calls before the window is
 * made or after it is gone fall through the null test.
 */
#include "MainWindowServices.h"

#include "MDIForm1.h"

#include "forms/Controls.h"
#include "forms/KeyedTree.h"

#include <QAction>
#include <QLineEdit>

namespace Main_Window {

QString Total_Box_Text(int box)
{
    MDIForm1* m = MDIForm1::instance();
    // Without a main window the caller gets an empty string, which looks the same as an empty box.
    return m ? m->Text1(box).text() : QString();
}

void Set_Total_Box(int box, const QString& text)
{
    if (MDIForm1* m = MDIForm1::instance())
        m->Text1(box).setText(text);
}

void Enable_Amount_Box(bool enabled)
{
    if (MDIForm1* m = MDIForm1::instance())
        m->Text1(0).setEnabled(enabled);
}

void Set_Panel_Visible(int panel, bool visible)
{
    // The status bar is tested as well as the window, since either may be null.
    if (MDIForm1* m = MDIForm1::instance(); m && m->StatusBar1)
        m->StatusBar1->SetPanelVisible(panel, visible);
}

void Clear_Tree()
{
    if (MDIForm1* m = MDIForm1::instance(); m && m->TreeView1)
        m->TreeView1->ClearNodes();
}

void Enable_Tree(bool enabled)
{
    if (MDIForm1* m = MDIForm1::instance(); m && m->TreeView1)
        m->TreeView1->setEnabled(enabled);
}

void Check_Item(const QString& item, bool checked)
{
    if (MDIForm1* m = MDIForm1::instance())
        if (QAction* a = m->Item(item))
            a->setChecked(checked);
}

void Popup_Grid_Menu(const QPoint& globalPos)
{
    MDIForm1* m = MDIForm1::instance();
    if (QMenu* menu = m ? m->Menu(QStringLiteral("PopM1_mnuFile")) : nullptr)
        ob::forms::PopupMenu(menu, globalPos);
}

void Popup_Staging_Menu(const QPoint& globalPos)
{
    MDIForm1* m = MDIForm1::instance();
    if (QMenu* menu = m ? m->Menu(QStringLiteral("PopM3_mnuFile")) : nullptr)
        ob::forms::PopupMenu(menu, globalPos);
}

} // namespace Main_Window
