// The main window's services to the windows and routines of the program:
// installed while the main window exists.
#include "MDIForm1.h"

#include "MainWindowServices.h"
#include "Windows.h"

#include "forms/Controls.h"
#include "forms/KeyedTree.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// Forwards each service to the main window it holds by reference, so it must not outlive that
// window. The status bar, tree, menus and menu items are tested for null first; the Text1 boxes
// are used directly.
class Frame_Services final : public Main_Window::Services {
public:
    explicit Frame_Services(MDIForm1& main) : m(main) {}

    QString Total_Box_Text(int box) override { return m.Text1(box).text(); }
    void Set_Total_Box(int box, const QString& text) override { m.Set_Total_Box(box, text); }
    void Enable_Amount_Box(bool enabled) override { m.Text1(0).setEnabled(enabled); }
    // Runs the same handler as Command1, so the totals are worked out in one place.
    void Recompute_Totals() override { m.Command1_Click(); }
    void Set_Panel_Text(int panel, const QString& text) override
    {
        if (m.StatusBar1)
            m.StatusBar1->SetPanelText(panel, text);
    }
    void Set_Panel_Visible(int panel, bool visible) override
    {
        if (m.StatusBar1)
            m.StatusBar1->SetPanelVisible(panel, visible);
    }
    void Clear_Tree() override
    {
        if (m.TreeView1)
            m.TreeView1->ClearNodes();
    }
    void Enable_Tree(bool enabled) override
    {
        if (m.TreeView1)
            m.TreeView1->setEnabled(enabled);
    }
    void Check_Item(const QString& item, bool checked) override
    {
        // A name with no menu item gives null and the call does nothing.
        if (QAction* a = m.Item(item))
            a->setChecked(checked);
    }
    void Popup_Grid_Menu(const QPoint& globalPos) override
    {
        if (QMenu* menu = m.Menu(QStringLiteral("PopM1_mnuFile")))
            ob::forms::PopupMenu(menu, globalPos);
    }
    void Popup_Staging_Menu(const QPoint& globalPos) override
    {
        if (QMenu* menu = m.Menu(QStringLiteral("PopM3_mnuFile")))
            ob::forms::PopupMenu(menu, globalPos);
    }
    void Popup_Genka_Menu(const QPoint& globalPos, const QString& genkaMode) override
    {
        // The two items act as a pair: 原価 checks PopM2_Genka and clears PopM2_SGenka, and any
        // other text, even an empty one, does the reverse. Both are set before the menu opens, so
        // it appears with the right marks.
        const bool cost = genkaMode == QStringLiteral("原価");
        if (QAction* a = m.Item(QStringLiteral("PopM2_Genka")))
            a->setChecked(cost);
        if (QAction* a = m.Item(QStringLiteral("PopM2_SGenka")))
            a->setChecked(!cost);
        if (QMenu* menu = m.Menu(QStringLiteral("PopM2_mnuFile")))
            ob::forms::PopupMenu(menu, globalPos);
    }
    void Fill_Client_Area(ob::forms::Form& window) override
    {
        QMdiSubWindow* sub = window.MdiWindow();
        // A maximized window already fills the area, and setting its geometry would disturb that
        // state.
        if (!m.mdiArea() || !sub || sub->isMaximized())
            return;
        // A subwindow's position is relative to the viewport, so the origin is the area's top left
        // corner.
        sub->setGeometry(QRect(QPoint(0, 0), m.mdiArea()->viewport()->size()));
    }
    bool Is_Window_Shown(const QString& name) override { return Windows::Is_Shown(name); }
    bool Is_Window_Open(const QString& name) override { return Windows::Is_Open(name); }
    std::optional<QSize> Client_Area_Size() override
    {
        if (!m.mdiArea())
            return std::nullopt;
        return m.mdiArea()->viewport()->size();
    }
    std::optional<Screen_Place> Window_Place() override
    {
        // The first part is the client area in screen coordinates; the second is the outer size
        // with the title bar and borders, so the difference gives the frame's thickness.
        return Screen_Place{QRect(m.mapToGlobal(QPoint(0, 0)), m.size()), m.frameGeometry().size()};
    }

private:
    MDIForm1& m;
};

} // namespace

void MDIForm1::installServices()
{
    // The services object is made first because the installation is built on a reference to it.
    m_services = std::make_unique<Frame_Services>(*this);
    m_servicesInstalled = std::make_unique<Main_Window::Installed>(*m_services);
}

void MDIForm1::removeServices()
{
    // Reverse order of installing: the installation goes while the object it refers to still
    // exists.
    m_servicesInstalled.reset();
    m_services.reset();
}
