#include "forms/Prompter.h"

#include "forms/Units.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ob::forms {

namespace {
ScreenPrompter g_screen;
// Not owned: whoever sets it keeps the object alive until it is replaced or reset to null.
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

// Title and buttons change places here: message() takes the title second, this function third.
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
    // Reached only by a value outside the enumeration. The list is thus never empty, which the
    // callers that index into it rely on.
    return {Answer::OK};
}

// The index of the default button among `count` buttons; one past the last
// falls back to the first.
size_t defaultIndex(DefaultButton d, size_t count)
{
    // The value serves as a position counted from zero: 2 picks the third of Yes, No, Cancel, but
    // with Yes, No it is out of range and gives 0, the Yes.
    const size_t i = static_cast<size_t>(d);
    return i < count ? i : 0;
}
} // namespace

Answer ScreenPrompter::message(const QString& text, const QString& title, Buttons buttons, Icon icon,
                               DefaultButton defaultButton)
{
    QMessageBox box(qtIcon(icon), windowTitleText(title), text, QMessageBox::NoButton, QApplication::activeWindow());
    // A short text must not cut the title short ("総計…" for "総計再計算").
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(widthForTitle(title), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    // choices and pushed run in parallel: the button at an index stands for the answer at that
    // index. The lookup after exec() depends on it, so each answer must add exactly one button.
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

// The width in pixels that the box needs to show its title whole, estimated because the window
// system draws the title bar. A title measuring 200 pixels asks for 200 + 128 + 40 = 368.
int ScreenPrompter::widthForTitle(const QString& title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    // A font sized in pixels reports a point size of -1, so 12 points stands in for it; a 10 point
    // font is measured at 13.
    font.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 1.3 : 12);
    constexpr int iconAndButtons = 4 * 32;   // window icon, three title-bar buttons
    constexpr int margins = 40;
    return QFontMetrics(font).horizontalAdvance(title) + iconAndButtons + margins;
}

namespace {
// The patterns of one pair: "*.BMP;*.JPG" (blanks around each allowed).
QStringList patternsOf(const QString& part)
{
    // Empty pieces are dropped, so "*.BMP; *.JPG;" gives two patterns and a string of blanks gives
    // none.
    QStringList out;
    for (const QString& p : part.split(';')) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// The description without a pattern list of its own at its end:
// "画像(*.BMP;*.JPG)" gives "画像", "CSV ファイル (*.CSV)" gives "CSV ファイル ".
QString descriptionOf(const QString& desc)
{
    const QString t = desc.trimmed();
    const qsizetype open = t.lastIndexOf('(');
    if (open >= 0 && t.endsWith(')'))
        return t.left(open);
    // The blank parts the description from the bracket that qtFilter adds: "Text" becomes "Text
    // (*.TXT)".
    return t.isEmpty() ? t : t + ' ';
}
} // namespace

QString ScreenPrompter::qtFilter(const QString& filter)
{
    // Descriptions and patterns alternate: "CSV (*.CSV)|*.CSV|All|*.*" becomes "CSV (*.CSV);;All
    // (*.*)". A last part without a partner is left out by the loop's bound.
    const QStringList parts = filter.split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QStringList patterns = patternsOf(parts[i + 1]);
        if (patterns.isEmpty())
            continue;
        out << descriptionOf(parts[i]) + '(' + patterns.join(' ') + ')';
    }
    if (out.isEmpty()) {
        // A bare pattern list ("*.CSV;*.TXT") without descriptions.
        const QStringList patterns = patternsOf(filter);
        if (!patterns.isEmpty())
            out << '(' + patterns.join(' ') + ')';
    }
    return out.join(QStringLiteral(";;"));
}

// The choice of Qt's own dialog comes first, since Qt wants that option set before the other
// properties. Empty fields of the request leave the dialog's defaults alone.
void ScreenPrompter::prepareFileDialog(QFileDialog& dialog, const FileRequest& r, bool save)
{
    // Qt's own dialog: its name filters ignore case (files copied from
    // Windows are often "logo.bmp" for "*.BMP"); the desktop's may not.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (!r.title.isEmpty())
        dialog.setWindowTitle(r.title);   // else the dialog's own title ("開く", "名前を付けて保存")
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QString filter = qtFilter(r.filter);
    if (!filter.isEmpty())
        dialog.setNameFilters(filter.split(QStringLiteral(";;")));
    // The folder goes in before the file name, so that a relative name is looked up in that
    // folder.
    if (!r.folder.isEmpty())
        dialog.setDirectory(r.folder);
    if (!r.fileName.isEmpty())
        dialog.selectFile(r.fileName);
}

namespace {
std::optional<QString> runFileDialog(const FileRequest& r, bool save)
{
    QFileDialog dialog(QApplication::activeWindow());
    ScreenPrompter::prepareFileDialog(dialog, r, save);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Both file modes in use allow a single file, so the first entry is the whole choice.
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty())
        return std::nullopt;
    return chosen.front();
}
} // namespace

std::optional<QString> ScreenPrompter::openFile(const FileRequest& r) { return runFileDialog(r, false); }

std::optional<QString> ScreenPrompter::saveFile(const FileRequest& r) { return runFileDialog(r, true); }

std::optional<QFont> ScreenPrompter::chooseFont(const QFont& initial, const QString& title)
{
    // A cancelled getFont still returns a font, the initial one; only the flag tells that from
    // accepting it unchanged.
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, initial, QApplication::activeWindow(), title);
    if (!ok)
        return std::nullopt;
    return f;
}

std::optional<QString> ScreenPrompter::choosePrinter(const QString& title, const QStringList& printers,
                                                    const QString& current)
{
    PrinterDialog dialog(title, printers, current, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.printer();
}

PrinterDialog::PrinterDialog(const QString& title, const QStringList& printers, const QString& current,
                             QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PrinterDialog"));
    setWindowTitle(windowTitleText(title));
    auto* form = new QFormLayout;
    printerBox_ = new QComboBox(this);
    printerBox_->setObjectName(QStringLiteral("PrinterName"));
    printerBox_->addItems(printers);
    // A current printer that is not in the list gives -1, raised to 0 to select the first one.
    printerBox_->setCurrentIndex(std::max<qsizetype>(0, printers.indexOf(current)));
    printerBox_->setMinimumContentsLength(24);
    auto* label = new QLabel(QStringLiteral("プリンター名(&N):"), this);
    // The buddy makes Alt+N in the label move the focus to the list.
    label->setBuddy(printerBox_);
    form->addRow(label, printerBox_);
    auto* buttons = new QDialogButtonBox(this);
    okButton_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cancelButton_ = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    okButton_->setObjectName(QStringLiteral("OK"));
    cancelButton_->setObjectName(QStringLiteral("Cancel"));
    okButton_->setDefault(true);
    // With no printers the user can only cancel, so no empty choice is accepted.
    okButton_->setEnabled(!printers.isEmpty());
    // The button box only emits signals; these connections are what end exec() with a result.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString PrinterDialog::printer() const { return printerBox_->currentText(); }

ScriptedPrompter::ScriptedPrompter() { setPrompter(this); }
ScriptedPrompter::~ScriptedPrompter()
{
    // If another prompter has been set meanwhile, it stays. Otherwise the screen answers again,
    // not a prompter that was current before this one.
    if (g_current == this)
        setPrompter(nullptr);
}

Answer ScriptedPrompter::message(const QString& text, const QString& title, Buttons buttons, Icon,
                                 DefaultButton defaultButton)
{
    // Recorded before the reply is chosen, so questions without a scripted answer are listed too.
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
    // An entry without a value is a scripted cancel: it uses up its place in the queue but does
    // not count as unexpected.
    const bool given = queue.front().has_value();
    // Copied out before pop_front() destroys the entry.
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

// Open and save requests share one record and one queue, so scripted files must be in the order of
// the calls, whichever kind they are.
std::optional<QString> ScriptedPrompter::saveFile(const FileRequest& r) { return openFile(r); }

std::optional<QFont> ScriptedPrompter::chooseFont(const QFont&, const QString&) { return next(fonts, unexpected); }

std::optional<QString> ScriptedPrompter::choosePrinter(const QString&, const QStringList& offered,
                                                      const QString& current)
{
    // Both lists grow by one entry a call, so the same index in each belongs to the same question.
    printersOffered.push_back(current);
    printerLists.push_back(offered);
    return next(printers, unexpected);
}

// The message texts only, in the order asked; file, font and printer questions are not among them.
QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const auto& a : asked)
        out << a.text;
    return out;
}

} // namespace ob::forms
