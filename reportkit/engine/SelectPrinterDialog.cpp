/*
 * Builds the printer selection dialog and keeps two working copies, work_ for the device record
 * and layout_ for the print layout, in step with its controls. prepare has to succeed before the
 * dialog is shown, because showDevice and selectPaperAndSource read device_ without checking it. A
 * change of printer, paper or bin ends in selectPaperAndSource, which looks for a matching list
 * row or falls back. Layout clicks go to readLayoutBack, which reads the buttons, shows the result
 * and adjusts what is enabled. While code fills lists or number boxes, filling_ is set, so that
 * the signals this causes are not taken for the user's changes.
 */
#include "SelectPrinterDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "forms/EventGuard.h"
#include "spooler/Papers.h"

namespace kt::engine {

using namespace ob::spooler;

namespace {
// Every control of the dialog reports through the event guard.
template <class F>
auto Guarded(const char* routine, F entry)
{
    return ob::forms::guardedSlot(QStringLiteral("SelectPrinterDialog"), QString::fromLatin1(routine), std::move(entry));
}
} // namespace

// Compares the whole value and does not test single bits: 0x400 finds its row, while a combination
// such as 0x410 finds none and gives the text after the loop.
QString PrinterStatusText(uint32_t status)
{
    struct Row {
        uint32_t status;
        const char* text;
    };
    static const Row kRows[] = {
        {0, "準備完了"},          {0x1, "一時停止"},        {0x2, "エラー"},         {0x4, "保留削除"},
        {0x8, "用紙詰まり"},      {0x10, "用紙切れ"},       {0x20, "手差し"},        {0x40, "用紙エラー"},
        {0x80, "オフライン"},     {0x100, "Ｉ／Ｏアクティブ"}, {0x200, "ビジー"},     {0x400, "印刷中"},
        {0x800, "排出装置フル"},  {0x1000, "利用不可"},     {0x2000, "待機中"},      {0x4000, "処理中"},
        {0x8000, "初期化中"},     {0x10000, "準備中"},      {0x20000, "トナー残少"}, {0x40000, "トナー切れ"},
        {0x80000, "ページエラー"}, {0x100000, "要調査"},     {0x200000, "メモリ不足"}, {0x400000, "カバーオープン"},
        {0x800000, "利用不可"},   {0x1000000, "省電力"},
    };
    for (const Row& r : kRows)
        if (r.status == status)
            return QString::fromUtf8(r.text);
    return QStringLiteral("不明");
}

namespace {

// The spooler's state of a queue in the status numbering of the dialog.
uint32_t StatusOf(const Device& d)
{
    // Zero is the ready state. The queue's state and its reasons each add a bit; states and
    // reasons not named here add nothing.
    uint32_t status = 0;
    if (d.state == DeviceState::Processing)
        status |= 0x400;
    if (d.state == DeviceState::Stopped)
        status |= 0x1;
    for (const QString& reason : d.stateReasons) {
        // Only the beginning is compared because a reason may carry a severity suffix:
        // "media-empty-warning" sets 0x10 just as "media-empty" does.
        if (reason.startsWith(QLatin1String("media-empty")))
            status |= 0x10;
        else if (reason.startsWith(QLatin1String("media-jam")))
            status |= 0x8;
        else if (reason.startsWith(QLatin1String("offline")))
            status |= 0x80;
        else if (reason.startsWith(QLatin1String("toner-low")))
            status |= 0x20000;
        else if (reason.startsWith(QLatin1String("toner-empty")))
            status |= 0x40000;
        else if (reason.startsWith(QLatin1String("door-open")) || reason.startsWith(QLatin1String("cover-open")))
            status |= 0x400000;
    }
    return status;
}

QRadioButton* Radio(const char* text, QWidget* parent) { return new QRadioButton(QString::fromUtf8(text), parent); }

} // namespace

// Creates and connects the controls but fills in no printer data; that is left to prepare. The
// widgets belong to their Qt parents, so the member pointers need no deletion.
SelectPrinterDialog::SelectPrinterDialog(QWidget* parent, uint32_t options) : QDialog(parent), options_(options)
{
    setWindowTitle(QStringLiteral("プリンタ選択"));
    setFont(QFont(QStringLiteral("IPAPGothic"), 9));
    auto* top = new QVBoxLayout(this);

    auto* printerGroup = new QGroupBox(QStringLiteral(" プリンタ "), this);
    auto* pg = new QGridLayout(printerGroup);
    printers_ = new QComboBox(printerGroup);
    properties_ = new QPushButton(QStringLiteral("プロパティ (&S)"), printerGroup);
    status_ = new QLabel(QStringLiteral("準備完了"), printerGroup);
    driver_ = new QLabel(printerGroup);
    port_ = new QLabel(printerGroup);
    copies_ = new QSpinBox(printerGroup);
    outputBox_ = new QCheckBox(QStringLiteral("出力用紙指定 (&O)"), printerGroup);
    pg->addWidget(new QLabel(QStringLiteral("プリンタ(&P) ："), printerGroup), 0, 0);
    pg->addWidget(printers_, 0, 1);
    pg->addWidget(properties_, 0, 2);
    pg->addWidget(new QLabel(QStringLiteral("状態："), printerGroup), 1, 0);
    pg->addWidget(status_, 1, 1);
    pg->addWidget(new QLabel(QStringLiteral("種類："), printerGroup), 2, 0);
    pg->addWidget(driver_, 2, 1);
    pg->addWidget(new QLabel(QStringLiteral("出力先："), printerGroup), 3, 0);
    pg->addWidget(port_, 3, 1);
    pg->addWidget(new QLabel(QStringLiteral("部数 (&N) ："), printerGroup), 4, 0);
    pg->addWidget(copies_, 4, 1);
    pg->addWidget(outputBox_, 5, 0, 1, 2);
    top->addWidget(printerGroup);

    auto* paperGroup = new QGroupBox(this);
    auto* gg = new QGridLayout(paperGroup);
    papers_ = new QComboBox(paperGroup);
    bins_ = new QComboBox(paperGroup);
    portrait_ = Radio("縦印刷(&C)", paperGroup);
    landscape_ = Radio("横印刷(&D)", paperGroup);
    scaleOn_ = Radio("ＯＮ(&E)", paperGroup);
    scaleOff_ = Radio("ＯＦＦ(&F)", paperGroup);
    topLeft_ = Radio("左上(&G)", paperGroup);
    centre_ = Radio("中央(&H)", paperGroup);
    centreLine_ = Radio("中央線(&I)", paperGroup);
    fit_ = Radio("用紙フィット(&J)", paperGroup);
    given_ = Radio("任意倍率 (&K)", paperGroup);
    scaleBox_ = new QSpinBox(paperGroup);
    // The scale is always 5 to 1000 %: a smaller or larger number cannot stay typed in.
    scaleBox_->setRange(5, 1000);
    multi_ = new QCheckBox(QStringLiteral("マルチ印刷 (&M)"), paperGroup);
    vertical_ = Radio("縦方向(&N)", paperGroup);
    horizontal_ = Radio("横方向 (&O)", paperGroup);
    // Radio buttons with the same parent exclude one another by default. Without a group for each
    // choice, the eleven buttons in paperGroup would form a single set, and picking a direction
    // would clear the scaling choice.
    const auto group = [&](std::initializer_list<QRadioButton*> buttons) {
        auto* g = new QButtonGroup(this);
        for (QRadioButton* b : buttons)
            g->addButton(b);
    };
    group({portrait_, landscape_});
    group({scaleOn_, scaleOff_});
    group({topLeft_, centre_, centreLine_});
    group({fit_, given_});
    group({vertical_, horizontal_});
    int row = 0;
    // Puts the label in column 0 and the widgets from column 1 on. The shared row counter moves on
    // with each call, so the order of the calls is the order on screen.
    const auto line = [&](const char* label, std::initializer_list<QWidget*> widgets) {
        gg->addWidget(new QLabel(QString::fromUtf8(label), paperGroup), row, 0);
        int col = 1;
        for (QWidget* w : widgets)
            gg->addWidget(w, row, col++);
        ++row;
    };
    line("用紙 (&A) ：", {papers_});
    line("給紙 (&B) ：", {bins_});
    line("印刷方向：", {portrait_, landscape_});
    line("縮小拡大：", {scaleOn_, scaleOff_});
    line("位置合わせ：", {topLeft_, centre_, centreLine_});
    line("", {fit_, given_});
    line("(&L)：", {scaleBox_});
    line("", {multi_, vertical_, horizontal_});
    top->addWidget(paperGroup);
    top->addWidget(new QLabel(QStringLiteral("※位置合わせの「中央線」はマルチ印刷時のみ有効です。"), this));
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // currentIndexChanged also fires when code changes the list, hence the test of filling_ here
    // and in the two handlers that follow.
    connect(printers_, &QComboBox::currentIndexChanged, this, Guarded("Printer_Change", [this] {
        if (!filling_)
            printerChanged();
    }));
    connect(papers_, &QComboBox::currentIndexChanged, this, Guarded("Paper_Change", [this] {
        if (!filling_)
            paperChanged();
    }));
    connect(bins_, &QComboBox::currentIndexChanged, this, Guarded("Bin_Change", [this] {
        if (!filling_)
            binChanged();
    }));
    // clicked comes only from the user, not from setChecked, so showOrientation cannot lead back
    // here and no test of filling_ is needed. The record codes portrait as 1 and landscape as 2.
    connect(portrait_, &QRadioButton::clicked, this, Guarded("Portrait_Click", [this] {
        work_.fixed.dmOrientation = 1;
        showOrientation();
    }));
    connect(landscape_, &QRadioButton::clicked, this, Guarded("Landscape_Click", [this] {
        work_.fixed.dmOrientation = 2;
        showOrientation();
    }));
    connect(copies_, &QSpinBox::valueChanged, this, Guarded("Copies_Change", [this](int n) {
        if (!filling_)
            work_.fixed.dmCopies = int16_t(std::max(1, n));
    }));
    // The enabled state of the paper, scaling and multi-print controls depends on outputPaper_, so
    // it is worked out again after each click.
    connect(outputBox_, &QCheckBox::clicked, this, Guarded("Output_Click", [this] {
        outputPaper_ = outputBox_->isChecked();
        applyEnabling();
        if (outputPaper_)
            showLayout();
    }));
    // One handler serves all these buttons, since readLayoutBack reads the whole set again
    // whichever was clicked.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{multi_, scaleOn_, scaleOff_, topLeft_, centre_,
                                                                       centreLine_, fit_, given_, vertical_,
                                                                       horizontal_})
        connect(b, &QAbstractButton::clicked, this, Guarded("Layout_Click", [this] { readLayoutBack(); }));
    // Writes the scale straight into the working copy; readLayoutBack does not read this box.
    connect(scaleBox_, &QSpinBox::valueChanged, this, Guarded("Scale_Change", [this](int n) {
        if (!filling_)
            layout_.scale = uint16_t(n);
    }));
    // The driver's own settings dialog has no counterpart on this platform.
    properties_->setEnabled(false);
}

bool SelectPrinterDialog::prepare(const QString& printer, const DeviceSettings& record,
                                  const PrintLayoutValues& layout, int maxCopies)
{
    // Asked before any member changes, so an unknown printer leaves the dialog as it was.
    if (!QueryDevice(printer))
        return false;
    work_ = record;
    layout_ = layout;
    // Zero or a negative limit means 99 copies.
    maxCopies_ = maxCopies > 0 ? maxCopies : 99;
    {
        // Without the flag, filling the list would run printerChanged, which replaces the record
        // just taken over with the defaults of whichever printer is selected.
        const ob::forms::ScopedFlag filling(filling_, true);
        QStringList names;
        for (const auto& d : DeviceSummaries())
            names.push_back(d.name);
        names.sort();
        printers_->clear();
        printers_->addItems(names);
        // The position is looked up after sorting. A name missing from the list gives -1, which
        // leaves nothing selected.
        printers_->setCurrentIndex(int(names.indexOf(printer)));
    }
    // The chosen printer's details and lists, without a new work record.
    device_ = QueryDevice(printer);
    showDevice();
    // No default paper has been taken from a driver yet; printerChanged does that. Until then the
    // last fallback in selectPaperAndSource looks for code 0.
    driverDefaultPaper_ = 0;
    // A paper that cannot be matched does not stop the preparation: the result is still true, and
    // the caller learns of it through failure().
    if (selectPaperAndSource() < 0)
        failure_ = -1;
    showOrientation();
    showCopies();
    applyEnabling();
    showLayout();
    return true;
}

// The chosen printer's status, driver and port, and its paper and bin lists.
void SelectPrinterDialog::showDevice()
{
    status_->setText(PrinterStatusText(StatusOf(*device_)));
    driver_->setText(device_->driver);
    port_->setText(device_->port);
    {
        // The first item added to an empty list becomes current and signals a change; without the
        // flag, paperChanged would then overwrite the record's paper with the first row.
        const ob::forms::ScopedFlag filling(filling_, true);
        papers_->clear();
        // Row numbers have to equal the indexes in device_->papers, and likewise for the bins
        // below, because the handlers use the current row directly as an index. Sorting or
        // filtering either list would break that.
        for (const auto& p : device_->papers)
            papers_->addItem(p.name);
        bins_->clear();
        for (const auto& b : device_->bins)
            bins_->addItem(b.name);
    }
}

// Empty until prepare has found a printer.
QString SelectPrinterDialog::chosenPrinter() const { return device_ ? device_->name : QString(); }

void SelectPrinterDialog::printerChanged()
{
    const std::optional<Device> next = QueryDevice(printers_->currentText());
    if (!next) {
        // The printer may have gone since the list was filled. The dialog then closes as if
        // cancelled, and failure() tells this apart from the user's own cancel.
        failure_ = -1;
        reject();
        return;
    }
    device_ = next;
    showDevice();
    // A fresh record of the new printer, keeping paper and orientation.
    DeviceSettings fresh = DefaultSettings(*device_);
    // Both defaults have to be saved now, because the paper size is about to be replaced by the
    // old record's; selectPaperAndSource falls back on them.
    driverDefaultPaper_ = fresh.fixed.dmPaperSize;
    driverDefaultBin_ = fresh.fixed.dmDefaultSource;
    const uint32_t fields = fresh.fixed.dmFields;
    fresh.fixed.dmPaperWidth = work_.fixed.dmPaperWidth;
    fresh.fixed.dmPaperLength = work_.fixed.dmPaperLength;
    fresh.fixed.dmPaperSize = work_.fixed.dmPaperSize;
    fresh.fixed.dmOrientation = work_.fixed.dmOrientation;
    // The check sees the new defaults with the old paper and orientation. Afterwards the paper
    // values and dmFields are put back, so whatever it does to them has no effect, while its
    // orientation stands. The bin, the copies and the rest come from the new printer.
    ValidateSettings(*device_, fresh);
    fresh.fixed.dmPaperWidth = work_.fixed.dmPaperWidth;
    fresh.fixed.dmPaperLength = work_.fixed.dmPaperLength;
    fresh.fixed.dmPaperSize = work_.fixed.dmPaperSize;
    fresh.fixed.dmFields = fields;
    work_ = fresh;
    if (selectPaperAndSource() < 0) {
        failure_ = -1;
        reject();
        return;
    }
    showOrientation();
    showCopies();
}

// Selects the list rows for the record's paper and bin, adjusting the record where needed; 0 means
// a paper was found, -1 none. An unknown code is tried as it is, then as user-defined paper, then
// as the driver's default, so three rounds at most. A record that starts as user-defined skips the
// middle step.
int SelectPrinterDialog::selectPaperAndSource()
{
    auto& f = work_.fixed;
    bool fallback = false;
    for (int round = 0; round < 4; ++round) {
        const auto& papers = device_->papers;
        int i = -1;
        // The code takes precedence; the size is compared only when no paper of the device has
        // that code.
        for (int k = 0; k < papers.size(); ++k)
            if (papers[k].code == f.dmPaperSize) {
                i = k;
                break;
            }
        // Sizes are in tenths of a millimetre and have to agree exactly and in the same direction:
        // 2100 by 2970 does not match 2970 by 2100. The record then takes over the code of the
        // paper found.
        if (i < 0)
            for (int k = 0; k < papers.size(); ++k)
                if (papers[k].tenthsMm.width() == f.dmPaperWidth && papers[k].tenthsMm.height() == f.dmPaperLength) {
                    f.dmPaperSize = int16_t(papers[k].code);
                    i = k;
                    break;
                }
        if (i >= 0) {
            {
                // Without the flag, setting the rows would call paperChanged and binChanged, and
                // both lead back into this method.
                const ob::forms::ScopedFlag filling(filling_, true);
                papers_->setCurrentIndex(i);
                // A listed paper brings its own size into the record; user-defined paper keeps the
                // size the record already has.
                if (f.dmPaperSize != kUserDefinedPaper) {
                    f.dmPaperWidth = int16_t(papers[i].tenthsMm.width());
                    f.dmPaperLength = int16_t(papers[i].tenthsMm.height());
                }
                const auto binIndex = [&]() {
                    for (int k = 0; k < device_->bins.size(); ++k)
                        if (device_->bins[k].code == f.dmDefaultSource)
                            return k;
                    return -1;
                };
                int j = binIndex();
                // The bin may not exist on this device, for example after a change of printer. The
                // driver's default is tried next; if that is missing too, the list keeps its
                // current row and the result is still 0.
                if (j < 0) {
                    f.dmDefaultSource = driverDefaultBin_;
                    j = binIndex();
                }
                if (j >= 0)
                    bins_->setCurrentIndex(j);
            }
            return 0;
        }
        // The driver's default paper has been tried as well, so nothing is left to fall back on.
        if (fallback)
            return -1;
        if (f.dmPaperSize != kUserDefinedPaper) {
            f.dmPaperSize = kUserDefinedPaper;
            // dmFields tells which members of the record count, so width and length have to be
            // marked once the paper is defined by its size.
            f.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
        } else {
            f.dmPaperSize = driverDefaultPaper_;
            if (f.dmPaperSize == kUserDefinedPaper)
                f.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
            fallback = true;
        }
    }
    return -1;
}

void SelectPrinterDialog::paperChanged()
{
    // The row is -1 when nothing is selected.
    const int i = papers_->currentIndex();
    if (i < 0 || i >= device_->papers.size())
        return;
    work_.fixed.dmPaperSize = int16_t(device_->papers[i].code);
    // The result can be ignored: the code was just taken from the device's own list, so the first
    // round finds it. The call is still needed to bring the paper's size into the record.
    selectPaperAndSource();
}

void SelectPrinterDialog::binChanged()
{
    const int i = bins_->currentIndex();
    if (i < 0 || i >= device_->bins.size())
        return;
    work_.fixed.dmDefaultSource = int16_t(device_->bins[i].code);
    // Runs the paper search again too; with a paper that is already matched it ends in the first
    // round and selects the same row.
    selectPaperAndSource();
}

// Any value other than 1 is shown as landscape, not just 2.
void SelectPrinterDialog::showOrientation()
{
    (work_.fixed.dmOrientation == 1 ? portrait_ : landscape_)->setChecked(true);
}

void SelectPrinterDialog::showCopies()
{
    {
        const ob::forms::ScopedFlag filling(filling_, true);
        // Without this bit the record carries no copy count, so the box is disabled and held at 1.
        // The flag above keeps that displayed 1 from being written into the record.
        const bool enabled = work_.fixed.dmFields & DM_COPIES;
        copies_->setEnabled(enabled);
        // The range has to be set before the value, because the spin box cuts a value to the range
        // in force at that moment.
        copies_->setRange(1, enabled ? maxCopies_ : 1);
        copies_->setValue(enabled ? std::max<int>(1, work_.fixed.dmCopies) : 1);
    }
}

void SelectPrinterDialog::readLayoutBack()
{
    // Translates the buttons into the printer's codes: position 1 is top left, 2 centre, 3 centre
    // line; multi-print direction 2 is vertical, 1 horizontal. The scale is left out because its
    // own handler keeps it current.
    layout_.scalePrint = scaleOn_->isChecked() ? 1 : 0;
    layout_.scalePrintLayout = topLeft_->isChecked() ? 1 : centre_->isChecked() ? 2 : 3;
    layout_.scalePaperFit = fit_->isChecked() ? 1 : 0;
    layout_.multiPrint = multi_->isChecked() ? 1 : 0;
    layout_.multiPrintLayout = vertical_->isChecked() ? 2 : 1;
    showLayout();
    // Has to come after layout_ is updated, since scalePrint, scalePaperFit and multiPrint decide
    // which controls are enabled.
    applyEnabling();
}

void SelectPrinterDialog::showLayout()
{
    {
        const ob::forms::ScopedFlag filling(filling_, true);
        (layout_.scalePrint ? scaleOn_ : scaleOff_)->setChecked(true);
        (layout_.scalePrintLayout == 1 ? topLeft_ : layout_.scalePrintLayout == 2 ? centre_ : centreLine_)
            ->setChecked(true);
        (layout_.scalePaperFit ? fit_ : given_)->setChecked(true);
        // A scale outside the range is corrected on screen and in layout_: 3 becomes 5 in both.
        // The second assignment is needed because Scale_Change ignores the box while filling_ is
        // set.
        scaleBox_->setValue(std::clamp<int>(layout_.scale, 5, 1000));
        layout_.scale = uint16_t(scaleBox_->value());
        multi_->setChecked(layout_.multiPrint != 0);
        (layout_.multiPrintLayout == 2 ? vertical_ : horizontal_)->setChecked(true);
    }
}

void SelectPrinterDialog::applyEnabling()
{
    // The paper, scaling and multi-print controls need the output paper box to be checked; the
    // printer and the orientation depend only on their lock bits.
    const bool box = outputPaper_;
    const bool scaling = box && layout_.scalePrint;
    printers_->setEnabled(!(options_ & kLockPrinter));
    properties_->setEnabled(false);
    papers_->setEnabled(box && !(options_ & kLockPaper));
    portrait_->setEnabled(!(options_ & kLockOrientation));
    landscape_->setEnabled(!(options_ & kLockOrientation));
    scaleOn_->setEnabled(box && !(options_ & kLockScaling));
    scaleOff_->setEnabled(box && !(options_ & kLockScaling));
    multi_->setEnabled(box && !(options_ & kLockMultiPrint));
    for (QWidget* w : std::initializer_list<QWidget*>{topLeft_, centre_, centreLine_, fit_, given_})
        w->setEnabled(scaling);
    // A scale can be typed only with the output paper box checked, scaling on and fit to paper
    // off; choosing fit disables the box but keeps its number.
    scaleBox_->setEnabled(scaling && !layout_.scalePaperFit);
    vertical_->setEnabled(box && layout_.multiPrint);
    horizontal_->setEnabled(box && layout_.multiPrint);
}

} // namespace kt::engine
