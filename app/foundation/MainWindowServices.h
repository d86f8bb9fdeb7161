// What the windows and routines of the program need of the main window, in
// one place: the totals panel, the status bar's panels, the tree, the menu
// check marks, the popup menus, the client area, where the main window
// stands and the window table's word on which windows are open. The main
// window installs its services while it exists; tests install fakes of
// their own the same way. With none installed every service does nothing (a
// text read gives an empty text, no window is open, there is no client area
// and no place on the screen).
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QPoint;

namespace ob::forms {
class Form;
}

namespace Main_Window {

class Services {
public:
    virtual ~Services() = default;

    // The totals panel MDIForm1.Text1(0) to (4): 見積金額, 消費税額,
    // 見積金額（税込み）, 利益, 値引.
    virtual QString Total_Box_Text(int box) { return {}; }
    virtual void Set_Total_Box(int box, const QString& text) {}
    virtual void Enable_Amount_Box(bool enabled) {}
    // Recomputes the totals panel from its estimate amount
    // (MDIForm1.Command1_Click).
    virtual void Recompute_Totals() {}
    // A panel of MDIForm1.StatusBar1, numbered from 1.
    virtual void Set_Panel_Text(int panel, const QString& text) {}
    virtual void Set_Panel_Visible(int panel, bool visible) {}
    // MDIForm1.TreeView1: emptied, enabled or not.
    virtual void Clear_Tree() {}
    virtual void Enable_Tree(bool enabled) {}
    // The check mark of a menu item ("mnuOGroup").
    virtual void Check_Item(const QString& item, bool checked) {}
    // The grid popup menu PopM1_mnuFile at a global position.
    virtual void Popup_Grid_Menu(const QPoint& globalPos) {}
    // The staging grids' popup menu PopM3_mnuFile at a global position.
    virtual void Popup_Staging_Menu(const QPoint& globalPos) {}
    // The cost-basis popup PopM2_mnuFile at a global position, its items
    // checked as the basis named ("原価" or "仕入原価") says.
    virtual void Popup_Genka_Menu(const QPoint& globalPos, const QString& genkaMode) {}
    // Makes a child window fill the client area (unless it is maximized).
    virtual void Fill_Client_Area(ob::forms::Form& window) {}
    // What the window table says of a window by its name ("Main002"):
    // shown while its open flag is 1, open while the flag is not 0 (the
    // estimate list kept loaded but hidden is open, not shown).
    virtual bool Is_Window_Shown(const QString& name) { return false; }
    virtual bool Is_Window_Open(const QString& name) { return false; }
    // The size in pixels of the client area the child windows are placed in
    // (the main window's ScaleWidth and ScaleHeight).
    virtual std::optional<QSize> Client_Area_Size() { return std::nullopt; }
    // Where the main window stands on the screen, for a window placed over
    // it: its own area in screen coordinates and the size of its frame
    // (title bar and borders included).
    struct Screen_Place {
        QRect area;
        QSize frame;
    };
    virtual std::optional<Screen_Place> Window_Place() { return std::nullopt; }
};

// The services installed last that are still there, or ones that do nothing.
Services& Current();

// Moves a window that is not yet shown into the middle of the main window,
// where the menus and the toolbar stay uncovered; left where it is when
// there is no main window or the window is larger than it.
void Centre_Over_Main(ob::forms::Form& window);

// Installs services for as long as it lives. When it ends, the services
// installed before it are current again unless others were installed
// meanwhile and are still there.
class Installed {
public:
    explicit Installed(Services& services);
    ~Installed();
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

private:
    Services* m_services;
};

} // namespace Main_Window
