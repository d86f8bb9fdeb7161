// Where the focus goes when a window of the program closes: back to the
// control that had it before that window came and is still shown, or into
// the child window shown since; never nowhere, nor left where the toolkit
// put it as the window went, so that what the user types next reaches the
// window the user works in.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

class QMdiArea;
class QMdiSubWindow;

class Focus_Return : public QObject {
public:
    Focus_Return(QWidget& main, QMdiArea& area);
    // A control that had the focus only for a moment (a button pressed by
    // its key, which hands the focus back): no place to come back to.
    void Forget(const QWidget* w);

protected:
    // Watches every window of the program for going out of sight with the focus in it.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void focusChanged(QWidget* old, QWidget* now);
    void note(QWidget* w);
    void postSettle();
    void settle();
    // The control of the child window that gets the focus when it comes
    // forward: the one that had it last, else its first control.
    static QWidget* controlIn(QMdiSubWindow& sub);
    // The control of the child window that had the focus last, as the
    // user left it (not where the toolkit put the focus as a window over
    // it went); else controlIn.
    QWidget* controlNotedIn(QMdiSubWindow& sub) const;
    void focusInto(QWidget& w);

    QWidget& m_main;
    QMdiArea& m_area;
    // Controls that had the focus and child windows made active, the
    // newest last.
    std::vector<QPointer<QWidget>> m_history;
    // The window that went with the focus in it, and where the toolkit put
    // the focus as it went (nowhere, or some control next in line), until
    // the closing has run its course.
    QPointer<QWidget> m_closing;
    QPointer<QWidget> m_movedTo;
    bool m_pending = false;   // a closing waits to be settled
    bool m_settlePosted = false;
};
