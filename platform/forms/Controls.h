// Properties of controls that the windows set in the original's terms
// (back and fore colours, fonts, twips placement), menus whose items are
// settled when they open, a toolbar with keyed buttons and a status bar with
// panels.
#pragma once

#include <QColor>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <functional>
#include <map>
#include <vector>

class QLabel;
class QLineEdit;

namespace ob::forms {

// The colour of button faces of the system palette.
QColor buttonFaceColor();

// Back colour of a label, button, frame, picture box or text box. Both keep
// the control's disabled texts readable on its ground (readableDisabled).
void SetBackColor(QWidget* w, const QColor& c);
QColor BackColor(const QWidget* w);
void SetForeColor(QWidget* w, const QColor& c);
QColor ForeColor(const QWidget* w);

// Makes every button of the application show a focus mark that stands out
// on its own face, whatever colour a theme gave it: a frame inside its edge,
// dark on a light face and light on a dark one. Installed once.
void Install_Focus_Mark();

// Makes Enter press the push button that has the focus, as the space bar
// does, in every window of the application, before any key of the window
// takes it; a box, list or grid with the focus keeps Enter for itself.
// Installed once.
void Install_Enter_Presses_Buttons();

// Contrast of two colours by their relative luminance, 1 to 21.
double contrast(const QColor& a, const QColor& b);
// The palette with each disabled text colour (window text, button text, box
// text) set to the enabled text toned toward its ground only as far as it
// keeps a contrast of 4.5 to 1 against that ground.
QPalette readableDisabled(const QPalette& palette);

// Shows a text in a text box whole: the box's font at the point size given,
// made smaller (not below 6 points) as far as the text needs to fit the
// width the box shows text in.
void SetFittedText(QLineEdit* box, const QString& text, double pointSize);
// The width in pixels a text box shows text in.
int TextRoom(const QLineEdit* box);

// Runs `settle` every time the menu is about to open, so that items are
// enabled and checked from the current state. Nothing runs while the busy
// pointer is on.
void OnMenuOpen(QMenu* menu, std::function<void()> settle);
// Shows a popup menu at a global position without a nested event loop.
void PopupMenu(QMenu* menu, const QPoint& globalPos);

// A toolbar whose buttons carry keys ("ToolB_Add", ...) and tooltips; a press
// reports the key. Presses are ignored while the busy pointer is on.
class KeyedToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit KeyedToolBar(QWidget* parent = nullptr);
    QAction* AddButton(const QString& key, const QString& caption, const QString& toolTip,
                       const QIcon& icon = QIcon());
    void AddSeparator();
    QAction* Button(const QString& key) const;
    // Presses a button as a click would (tests and keyboard shortcuts).
    void Press(const QString& key);

Q_SIGNALS:
    void ButtonClick(const QString& key);

private:
    std::map<QString, QAction*> m_buttons;
};

// A status bar made of panels, numbered from 1. Calls with a number outside
// 1 to PanelCount() do nothing (or give an empty text, false).
class PanelStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit PanelStatusBar(QWidget* parent = nullptr);
    int AddPanel(int widthTwips = 0, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
    void SetPanelText(int index, const QString& text);
    QString PanelText(int index) const;
    int PanelCount() const { return int(m_panels.size()); }
    // A hidden panel gives its room to the others; it keeps its text.
    void SetPanelVisible(int index, bool visible);
    bool PanelVisible(int index) const;
    void SetPanelToolTip(int index, const QString& text);
    QString PanelToolTip(int index) const;

Q_SIGNALS:
    void PanelDblClick(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLabel* panel(int index) const;
    std::vector<QLabel*> m_panels;
};

} // namespace ob::forms
