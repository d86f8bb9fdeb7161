#include "forms/Prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace ob::forms {

namespace {
ScreenPrompter g_screen;
Prompter* g_current = nullptr;

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

Prompter& prompter() { return g_current ? *g_current : g_screen; }
void setPrompter(Prompter* p) { g_current = p; }

Answer MsgBox(const QString& text, Buttons buttons, const QString& title, Icon icon, DefaultButton defaultButton)
{
    return prompter().message(text, title, buttons, icon, defaultButton);
}

namespace {
// The answers of a set of buttons, in their order on the box.
std::vector<Answer> answersOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::OK: return {Answer::OK};
    case Buttons::OKCancel: return {Answer::OK, Answer::Cancel};
    case Buttons::YesNo: return {Answer::Yes, Answer::No};
    case Buttons::YesNoCancel: return {Answer::Yes, Answer::No, Answer::Cancel};
    }
    return {Answer::OK};
}

// The index of the default button among `count` buttons; one past the last
// falls back to the first.
size_t defaultIndex(DefaultButton d, size_t count)
{
    const size_t i = static_cast<size_t>(d);
    return i < count ? i : 0;
}
} // namespace

Answer ScreenPrompter::message(const QString& text, const QString& title, Buttons buttons, Icon icon,
                               DefaultButton defaultButton)
{
    QMessageBox box(qtIcon(icon), title, text, QMessageBox::NoButton, QApplication::activeWindow());
    const std::vector<Answer> choices = answersOf(buttons);
    std::vector<QPushButton*> pushed;
    for (Answer a : choices) {
        switch (a) {
        case Answer::OK: pushed.push_back(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole)); break;
        case Answer::Cancel:
            pushed.push_back(box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole));
            break;
        case Answer::Yes: pushed.push_back(box.addButton(QStringLiteral("はい"), QMessageBox::YesRole)); break;
        case Answer::No: pushed.push_back(box.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole)); break;
        }
    }
    box.setDefaultButton(pushed[defaultIndex(defaultButton, pushed.size())]);
    box.exec();
    for (size_t i = 0; i < pushed.size(); ++i)
        if (box.clickedButton() == pushed[i])
            return choices[i];
    // Closed with Esc or the title bar: the cancelling answer where there is one.
    return buttons == Buttons::OK ? Answer::OK : buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
}

QString ScreenPrompter::qtFilter(const QString& filter)
{
    const QStringList parts = filter.split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i];
        QString pattern = QString(parts[i + 1]).replace(';', ' ');
        out << (desc.contains('(') ? desc : desc + " (" + pattern + ")");
    }
    if (out.isEmpty() && !filter.isEmpty())
        out << filter;
    return out.join(";;");
}

namespace {
using FileDialogFn = QString (*)(QWidget*, const QString&, const QString&, const QString&, QString*,
                                 QFileDialog::Options);

std::optional<QString> runFileDialog(FileDialogFn fn, const FileRequest& r)
{
    const QString start = r.folder.isEmpty() ? r.fileName : r.folder + "/" + r.fileName;
    const QString f = fn(QApplication::activeWindow(), r.title, start, ScreenPrompter::qtFilter(r.filter), nullptr,
                         QFileDialog::Options());
    if (f.isEmpty())
        return std::nullopt;
    return f;
}
} // namespace

std::optional<QString> ScreenPrompter::openFile(const FileRequest& r)
{
    return runFileDialog(&QFileDialog::getOpenFileName, r);
}

std::optional<QString> ScreenPrompter::saveFile(const FileRequest& r)
{
    return runFileDialog(&QFileDialog::getSaveFileName, r);
}

std::optional<QFont> ScreenPrompter::chooseFont(const QFont& initial, const QString& title)
{
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, initial, QApplication::activeWindow(), title);
    if (!ok)
        return std::nullopt;
    return f;
}

std::optional<QString> ScreenPrompter::choosePrinter(const QString& title, const QString& current)
{
    QPrinter printer;
    if (!current.isEmpty())
        printer.setPrinterName(current);
    QPrintDialog dlg(&printer, QApplication::activeWindow());
    dlg.setWindowTitle(title);
    dlg.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return printer.printerName();
}

ScriptedPrompter::ScriptedPrompter() { setPrompter(this); }
ScriptedPrompter::~ScriptedPrompter()
{
    if (g_current == this)
        setPrompter(nullptr);
}

Answer ScriptedPrompter::message(const QString& text, const QString& title, Buttons buttons, Icon,
                                 DefaultButton defaultButton)
{
    asked.push_back({text, title, buttons, defaultButton});
    if (answers.empty()) {
        ++unexpected;
        const std::vector<Answer> choices = answersOf(buttons);
        return choices[defaultIndex(defaultButton, choices.size())];
    }
    Answer a = answers.front();
    answers.pop_front();
    return a;
}

namespace {
// The next scripted answer of a queue; an empty queue is an unexpected
// question, answered as a cancelled dialog.
template <class T>
std::optional<T> next(std::deque<std::optional<T>>& queue, int& unexpected)
{
    if (queue.empty()) {
        ++unexpected;
        return std::nullopt;
    }
    const bool given = queue.front().has_value();
    const T value = given ? *queue.front() : T();
    queue.pop_front();
    if (!given)
        return std::nullopt;
    return value;
}
} // namespace

std::optional<QString> ScriptedPrompter::openFile(const FileRequest& r)
{
    fileRequests.push_back(r);
    return next(files, unexpected);
}

std::optional<QString> ScriptedPrompter::saveFile(const FileRequest& r) { return openFile(r); }

std::optional<QFont> ScriptedPrompter::chooseFont(const QFont&, const QString&) { return next(fonts, unexpected); }

std::optional<QString> ScriptedPrompter::choosePrinter(const QString&, const QString& current)
{
    printersOffered.push_back(current);
    return next(printers, unexpected);
}

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const auto& a : asked)
        out << a.text;
    return out;
}

} // namespace ob::forms
