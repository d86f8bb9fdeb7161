// The small modeless dialog from which the user stops an open print job.
#pragma once

#include <QDialog>
#include <QString>

#include "kt/KTInterfaces.h"

class QPlainTextEdit;
class QPushButton;

namespace kt::engine {

class KTPrinter30;

class CancelDialog final : public QDialog {
public:
    CancelDialog(KTPrinter30* printer, QWidget* parent);

    void setCaption(const QString& text);
    void setMessage(const QString& text);
    void setButtonShown(bool shown);

    QPushButton* cancelButton() const { return button_; }
    QPlainTextEdit* messageBox() const { return message_; }

private:
    void pressed();

    KTPrinter30* printer_;
    QPlainTextEdit* message_;
    QPushButton* button_;
};

// The abort procedure of a job's device context: serves the dialog, and
// answers false (stop the job) once the job was cancelled.
bool PrintAbortProc(KTDC dc);

} // namespace kt::engine
