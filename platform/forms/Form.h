// Base of the program's windows: load, activate, resize and unload events,
// an unload that the window may refuse, shown as an MDI child, a modeless
// window or a modal dialog.
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>


class QEventLoop;

namespace ob::forms {

class Form : public QWidget {
    Q_OBJECT
public:
    enum class BorderStyle { Sizable, FixedDialog };

    explicit Form(const QString& name, QWidget* parent = nullptr);
    ~Form() override;

    QString Name() const { return objectName(); }
    bool IsLoaded() const { return m_loaded; }

    // Runs the load event once; later calls do nothing until the form is unloaded.
    void Load();
    // Modeless: shows the form as a window of its own (loading it first).
    void Show();
    // Modal: shows the form and returns when it is unloaded or hidden.
    void ShowModal();
    // As a child window of the MDI area, at the form's own size when it has
    // one. A form of fixed size is a dialog: no minimise or maximise box,
    // first shown in the middle of the area, never maximised.
    void ShowInMdi(QMdiArea* area);
    bool IsFixedSize() const;
    // Makes the MDI child the active one (a dialog at its own size), with
    // the focus back on the control it had last.
    void ActivateInMdi();
    // The control of the form that had the focus last, while it can take it
    // again (shown and enabled); else null. The toolkit forgets it when the
    // window goes behind another.
    QWidget* LastControl() const;
    void Hide();
    // Runs the unload event; false when the form refused to close.
    bool Unload();

    QMdiSubWindow* MdiWindow() const { return m_sub; }
    // The window that carries the frame: the MDI child window or the form itself.
    QWidget* FrameWindow();

    // The button that Escape presses: a dialog's cancel or close button.
    // Escape reaches it only when the control with the focus leaves the key
    // alone (a grid's open cell editor or an open list keeps it), and does
    // nothing while the button is disabled. A form without one ignores it.
    void SetCancelButton(QAbstractButton* button);
    QAbstractButton* CancelButton() const { return m_cancel; }

    void SetCaption(const QString& caption);
    QString Caption() const;
    // Outer geometry in twips.
    void SetGeometryTwips(double left, double top, double width, double height);
    void SetBorderStyle(BorderStyle style);
    // Inner size in twips (ScaleWidth, ScaleHeight).
    double ScaleWidth() const;
    double ScaleHeight() const;

Q_SIGNALS:
    void loaded();
    void activated();
    void unloaded();

protected:
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Resize() {}
    // Set Cancel to a non-zero value to refuse the unload.
    virtual void Form_Unload(int& Cancel) {}

    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;

private:
    // While it lives, the MDI area does not maximise this dialog as it shows
    // or activates it.
    class DialogActivation {
    public:
        explicit DialogActivation(Form& form);
        ~DialogActivation();
        DialogActivation(const DialogActivation&) = delete;
        DialogActivation& operator=(const DialogActivation&) = delete;

    private:
        QPointer<QMdiArea> m_area;
        bool m_keep = false;
    };

    QString m_caption;
    bool m_loaded = false;
    bool m_inLoad = false;
    QPointer<QMdiSubWindow> m_sub;
    QPointer<QMdiArea> m_area;
    QPointer<QAbstractButton> m_cancel;
    QPointer<QWidget> m_lastControl;
    QEventLoop* m_modal = nullptr;
};

} // namespace ob::forms
