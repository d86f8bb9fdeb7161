// Every message box, question and common dialog of the program goes through
// one prompter. The program installs the on-screen prompter; tests install a
// scripted one that answers from a queue and records what was asked.
#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

class QComboBox;
class QFileDialog;
class QPushButton;

namespace ob::forms {

enum class Buttons { OK, OKCancel, YesNo, YesNoCancel };
enum class Icon { None, Information, Exclamation, Critical, Question };
enum class Answer { OK, Cancel, Yes, No };
// The button a message box starts on (Enter presses it): the first (OK, はい)
// unless a question that leads to lost data names a later one.
enum class DefaultButton { First, Second, Third };

// What a file dialog is asked for: title, pattern list in the form
// "画像(*.BMP;*.JPG)|*.BMP;*.JPG|" (description|patterns pairs joined by "|",
// the patterns of one pair by ";"), start folder, proposed file name.
struct FileRequest {
    QString title;
    QString filter;
    QString folder;
    QString fileName;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual Answer message(const QString& text, const QString& title, Buttons buttons, Icon icon,
                           DefaultButton defaultButton) = 0;
    // A cancelled dialog gives no value.
    virtual std::optional<QString> openFile(const FileRequest& request) = 0;
    virtual std::optional<QString> saveFile(const FileRequest& request) = 0;
    virtual std::optional<QFont> chooseFont(const QFont& initial, const QString& title) = 0;
    // The printer dialog: one of `printers` chosen, starting on `current`;
    // the chosen printer's name, no value when cancelled. It offers nothing
    // but the printer, and never changes the system's default.
    virtual std::optional<QString> choosePrinter(const QString& title, const QStringList& printers,
                                                 const QString& current) = 0;
};

// The prompter in force; the on-screen one unless another was installed.
Prompter& prompter();
// Installs a prompter (nullptr restores the on-screen one). Not owned.
void setPrompter(Prompter* p);

// The message box of the program: text, buttons, title, icon, default button.
Answer MsgBox(const QString& text, Buttons buttons = Buttons::OK, const QString& title = QString(),
              Icon icon = Icon::None, DefaultButton defaultButton = DefaultButton::First);

// On-screen prompter: QMessageBox with the buttons "OK", "キャンセル", "はい", "いいえ".
class ScreenPrompter : public Prompter {
public:
    Answer message(const QString& text, const QString& title, Buttons buttons, Icon icon,
                   DefaultButton defaultButton) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    std::optional<QFont> chooseFont(const QFont& initial, const QString& title) override;
    std::optional<QString> choosePrinter(const QString& title, const QStringList& printers,
                                         const QString& current) override;

    // The least width of a message box whose title bar shows `title` whole:
    // the title in a title-bar font (larger and bold), the window icon and
    // the title bar's buttons.
    static int widthForTitle(const QString& title);

    // The pattern list of a file request in Qt's form: "画像(*.BMP;*.JPG)|*.BMP;*.JPG|"
    // gives "画像(*.BMP *.JPG)", pairs joined by ";;". The patterns of each pair
    // come from its pattern part; the description keeps its text before "(".
    static QString qtFilter(const QString& filter);
    // Sets up the program's own file dialog (not the desktop's) for a request:
    // title, folder, file name, filters; extensions match whatever their case.
    static void prepareFileDialog(QFileDialog& dialog, const FileRequest& request, bool save);
};

// The printer dialog of the on-screen prompter: the printer's name chosen
// from a list, "OK" and "キャンセル"; nothing else, since nothing else of a
// printer is taken from it.
class PrinterDialog : public QDialog {
public:
    PrinterDialog(const QString& title, const QStringList& printers, const QString& current,
                  QWidget* parent = nullptr);
    QString printer() const;
    QComboBox* printerBox() const { return printerBox_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

private:
    QComboBox* printerBox_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

// Answers from queues filled by a test; records every question. A question
// that finds its queue empty is answered with its default button (cancel for
// dialogs) and counted in `unexpected`.
class ScriptedPrompter : public Prompter {
public:
    struct Asked {
        QString text;
        QString title;
        Buttons buttons;
        DefaultButton defaultButton;
    };

    ScriptedPrompter();   // installs itself
    ~ScriptedPrompter() override;   // restores the on-screen prompter

    std::deque<Answer> answers;
    std::deque<std::optional<QString>> files;
    std::deque<std::optional<QFont>> fonts;
    std::deque<std::optional<QString>> printers;

    std::vector<Asked> asked;
    std::vector<FileRequest> fileRequests;
    std::vector<QString> printersOffered;   // the `current` printer of each printer dialog
    std::vector<QStringList> printerLists;  // the printers each printer dialog offered
    int unexpected = 0;

    Answer message(const QString& text, const QString& title, Buttons buttons, Icon icon,
                   DefaultButton defaultButton) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    std::optional<QFont> chooseFont(const QFont& initial, const QString& title) override;
    std::optional<QString> choosePrinter(const QString& title, const QStringList& printers,
                                         const QString& current) override;

    QStringList texts() const;
};

} // namespace ob::forms
