// A stand-in for the main window: it keeps what the windows and routines
// hand it (status bar texts, totals panel, tree, check marks, popup menus),
// answers which windows are open from flags the test sets, gives the client
// area and the place on the screen the test sets, and is installed as the
// program's main-window services for as long as it lives.
#pragma once

#include "MainWindowServices.h"

#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>

namespace ob::testsupport {

class Main_Window_Fake : public Main_Window::Services {
public:
    std::array<QString, 5> totals;       // MDIForm1.Text1(0) to (4)
    std::map<int, QString> panels;       // StatusBar1 panel texts
    std::map<int, bool> panelVisible;
    bool amountEnabled = false;
    int recomputes = 0;                  // MDIForm1.Command1_Click
    std::function<void()> onRecompute;   // runs at each recompute (a failure a test provokes)
    int treeClears = 0;
    bool treeEnabled = false;
    std::map<QString, bool> checked;     // menu check marks
    int gridMenus = 0;
    // The open flags of windows by name (0 for one not listed): 1 shown,
    // 2 loaded but hidden. A test that links the window table may answer
    // from it instead by setting openFlag.
    std::map<QString, int> windowFlags;
    std::function<int(const QString&)> openFlag = [this](const QString& name) {
        const auto it = windowFlags.find(name);
        return it == windowFlags.end() ? 0 : it->second;
    };
    std::optional<QSize> clientArea;     // none: no client area
    std::optional<Screen_Place> place;   // none: nowhere on the screen

    QString Total_Box_Text(int box) override { return totals.at(size_t(box)); }
    void Set_Total_Box(int box, const QString& text) override { totals.at(size_t(box)) = text; }
    void Enable_Amount_Box(bool enabled) override { amountEnabled = enabled; }
    void Recompute_Totals() override
    {
        ++recomputes;
        if (onRecompute)
            onRecompute();
    }
    void Set_Panel_Text(int panel, const QString& text) override { panels[panel] = text; }
    void Set_Panel_Visible(int panel, bool visible) override { panelVisible[panel] = visible; }
    void Clear_Tree() override { ++treeClears; }
    void Enable_Tree(bool enabled) override { treeEnabled = enabled; }
    void Check_Item(const QString& item, bool on) override { checked[item] = on; }
    void Popup_Grid_Menu(const QPoint&) override { ++gridMenus; }
    bool Is_Window_Shown(const QString& name) override { return openFlag(name) == 1; }
    bool Is_Window_Open(const QString& name) override { return openFlag(name) != 0; }
    std::optional<QSize> Client_Area_Size() override { return clientArea; }
    std::optional<Screen_Place> Window_Place() override { return place; }

private:
    Main_Window::Installed m_installed{*this};
};

} // namespace ob::testsupport
