// The main window: toolbar, screen buttons, the left pane with the estimate
// tree and the totals panel, the status bar, the menus and the dispatch of
// every edit command to the active grid window, and the program end.
#pragma once

#include "MainWindowServices.h"

#include "forms/ControlArray.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "forms/KeyedTree.h"

#include <QMainWindow>
#include <QMdiArea>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class Focus_Return;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMdiSubWindow;
class QPushButton;
namespace ob::grid {
class FlexGrid;
}
namespace kt::control {
class CWRPreview;
}

class MDIForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIForm1(QWidget* parent = nullptr);
    ~MDIForm1() override;

    // ---- Start-up, layout and end -------------------------------------
    // The load event: false for a second instance, which must end at once.
    bool MDIForm_Load();
    void MDIForm_Load2();
    void Set_Caption_To_Command4();
    void MDIForm_Resize();
    void Resize_Picture1_RTN();
    // Cancel becomes true when the user cancelled; otherwise the program
    // has ended (the quit hook has run).
    void END_RTN(int& Cancel);
    void StatusBar1_PanelDblClick(int panel);
    // The main window's colouring by a theme.
    void Set_Color_RTN(short R1_i, short G1_i, short B1_i, short R2_i, short G2_i, short B2_i, short Sys_Color_i);
    // The left pane as last laid out (twips): Frame1 top, TreeView1 top, left,
    // height, width, Command1 top.
    std::array<double, 6> Pane_Geometry() const { return m_pane; }

    // ---- Screen buttons and navigation --------------------------------
    void Command1_Click();
    // A figure of the totals panel written by a window; the estimate amount
    // written so is the one a refused entry brings back.
    void Set_Total_Box(int box, const QString& text);
    void Command2_Click(int Index);
    void Command3_Click(int Index);
    void Command4_Click(int Index);
    void TreeView1_NodeClick(const QString& key);

    // ---- Edit commands ---------------------------------------------------
    enum class EditCommand { Copy, Cut, Paste, Array, SortAsc, SortDesc, SortKey, AddItem, RemoveItem, MoveFirst, MoveLast };
    enum class Route { Edit, Toolbar, Popup1, Popup3 };
    void Edit_Command(EditCommand command, Route route);
    void Toolbar1_ButtonClick(const QString& key);
    void PopM2_Genka_Click();
    void PopM2_SGenka_Click();

    // ---- File and Help menus ---------------------------------------------
    void mnuFOpen_SeleM1_Click();
    void mnuFNewMast_Click();
    void mnuFChaMast_Click();
    void mnuFDelMast_Click();
    void mnuFiniOBS_Click();
    void mnuFiniOBT_Click();
    void mnuFTanni_Click();
    void mnuFUser_Click();
    void mnuFPrint_Click();
    void mnuFPrinter_Click();
    void mnuFPOption_Click();
    void mnuFRead1_Click();
    void mnuFRead12_Click();
    void mnuFRead13_Click();
    void mnuFRead2_Click();
    void mnuFCSV_Click();
    void munFEND_Click();
    void mnuHHelp_Click();
    // F1: the help at the page of the window the key went to.
    void Help_Key(QWidget* receiver);
    void mnuHVer_Click();

    // ---- Options, View and Tools menus -----------------------------------
    void mnuOZaiseki_Click();
    void mnuOGroup_Click();
    void mnuOWork_Click(const QString& how);   // "sele", "all", "data_all_sekisan", "data_all_zaiseki", "other"
    void mnuOMitumori1_Click();
    void mnuOJikkou1_Click();
    void mnuOIME_OFF_Click(int Index);
    void mnuOSokohi_Click();
    void mnuOMeisai_Click();
    void mnuOColor_Click();
    void mnuVFix_Click();
    void mnuVUnFix_Click();
    void mnuVShiire1_Click();
    void mnuVShiire2_Click();
    void mnuVToolBar1_Click();
    void mnuVToolBar2_Click();
    void mnuTool_Maintenance(const QString& routine);
    void mnuTDentaku_Click();
    void Menu_Lock_RTN(int Lock_flg);

    // ---- The report control's preview events ---------------------------------
    // Prints pages StartPage to EndPage of the preview on a printer of its
    // own, with the layers of the mask kept with that preview.
    void VE3ZOZO1_PreviewPrint(const std::shared_ptr<kt::control::CWRPreview>& Preview, int32_t StartPage,
                               int32_t EndPage);
    // The preview is forgotten (not deleted) and its host window unloaded.
    void VE3ZOZO1_PreviewWndClose(const std::shared_ptr<kt::control::CWRPreview>& Preview);

    // The menus' opening rules (also run by tests).
    void Settle_File_Menu();
    void Settle_Edit_Menu();
    void Settle_Option_Menu();
    void Settle_View_Menu();
    void Settle_Tool_Menu();
    // Toolbar buttons of windows not built yet disabled, the others enabled.
    void Settle_Toolbar();
    // The menu items and toolbar buttons that need a routine, with its name:
    // they stay disabled while nobody registers it.
    const std::vector<std::pair<QString, QString>>& Required_Routines() const { return m_requires; }

    // A menu item by its control name ("mnuECopy", "mnuOIME_OFF(1)").
    QAction* Item(const QString& name) const;
    QMenu* Menu(const QString& name) const;

    // The key of each screen and master button, as its tooltip shows it
    // ("F5", "Ctrl+1", ...).
    static QString Button_Key_Text(const QPushButton& button);

    // ---- Controls ----------------------------------------------------------
    QMdiArea* mdiArea() const { return m_mdi; }
    ob::forms::KeyedToolBar* Toolbar1 = nullptr;
    QWidget* Picture2 = nullptr;
    QWidget* Picture1 = nullptr;
    ob::forms::KeyedTree* TreeView1 = nullptr;
    QPushButton* Command1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    ob::forms::ControlArray<QPushButton> Command2{QStringLiteral("Command2")};
    ob::forms::ControlArray<QPushButton> Command3{QStringLiteral("Command3")};
    ob::forms::ControlArray<QPushButton> Command4{QStringLiteral("Command4")};
    ob::forms::ControlArray<QLineEdit> Text1{QStringLiteral("Text1")};
    ob::forms::ControlArray<QLabel> Label1{QStringLiteral("Label1")};
    ob::forms::PanelStatusBar* StatusBar1 = nullptr;

    // Twips of the main window's inner area (ScaleWidth, ScaleHeight of the MDI area).
    double ScaleWidth() const;
    double ScaleHeight() const;

    // The window as the program's one main window (nullptr before it exists).
    static MDIForm1* instance();
    // Shows a window as a child of the main window, or on its own while
    // there is no main window (a window tested alone).
    static void Show_Child(ob::forms::Form& window);

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Tab outside the child windows (MDIForm1_Keys.cpp).
    bool focusNextPrevChild(bool next) override;

private:
    void buildControls();
    void buildKeys();   // MDIForm1_Keys.cpp
    void buildMenus();
    void buildToolbar();
    void bindReportControl();
    // What the main window offers the other windows (MDIForm1_Services.cpp).
    void installServices();
    void removeServices();
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption, void (MDIForm1::*slot)() = nullptr);
    QMenu* addMenu(QMenu* parent, const QString& name, const QString& caption);
    void requireRoutine(const QString& item, const QString& routine);
    void disableUnlanded();
    void enableLanded();
    void Initialise_Database(bool sekisan);
    void Read_Sibling_File(int kind);
    bool Is_Busy() const;
    bool Amount_Missing();   // tells the user and moves the focus to the amount box
    bool Table_Allowed(const QString& otherTable, const QString& refusal);
    bool Ask_Close_Worksheet_If_Open();   // screen buttons: false when cancelled
    // The detail screen as it stood when the worksheet opened over it, and
    // how it is brought back when the worksheet closes: in front, in that
    // state and place, its grid focused.
    struct Child_Place {
        Qt::WindowStates state;
        QRect geometry;
    };
    std::optional<Child_Place> m_detailUnderWorksheet;
    void Bring_Back_Detail();
    void Bring_Detail_Forward();   // the active child, its grid focused
    QWidget* Child_Window(const QString& name) const;
    // The keys of the main window (MDIForm1_Keys.cpp): a button pressed by
    // its key, the child windows in turn, the parts of the window in turn.
    void Press_By_Key(QPushButton& button);
    void Next_Child(int step);
    void Next_Pane(int step);
    void Focus_Amount();
    void Close_Keys_Open_List(QMdiSubWindow& header);
    // The master a master button stands for ("未設定" for an empty slot):
    // its tooltip also names the button's key.
    QString Master_Name(int index) const;
    // The grid the child window of that name answers (GridWindow::Commands::Grid).
    ob::grid::FlexGrid* Child_Grid(const QString& window) const;

    QMdiArea* m_mdi = nullptr;
    Focus_Return* m_focusReturn = nullptr;   // child of the window
    std::map<QString, QAction*> m_items;
    std::map<QString, QMenu*> m_menus;
    std::vector<std::pair<QString, QString>> m_requires;   // item, routine
    void Place_Pane(const std::array<double, 6>& g);
    std::array<double, 6> m_pane{};
    int Resize_FLG = 0;
    bool m_ended = false;
    QString m_amountShown;   // the estimate amount box as Command1_Click or a window last wrote it
    static constexpr double Total_Box_Point_Size = 12;   // the totals boxes' font, before a figure needs less
    std::unique_ptr<Main_Window::Services> m_services;
    std::unique_ptr<Main_Window::Installed> m_servicesInstalled;
};
