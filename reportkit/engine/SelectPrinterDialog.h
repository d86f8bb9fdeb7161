// The printer selection dialog: a printer of the spooler and, for it, the
// paper, the paper source, the orientation and the copies, and the kit's
// print-layout switches. It works on copies; nothing of the printer changes
// before the user confirms.
#pragma once

#include <QDialog>
#include <QString>

#include <optional>

#include "spooler/DeviceSettings.h"
#include "spooler/Devices.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kt::engine {

// The layout values as the printer codes them.
struct PrintLayoutValues {
    int32_t scalePrint = 0, scalePaperFit = 0, multiPrint = 0;
    int16_t scalePrintLayout = 1, multiPrintLayout = 1;
    uint16_t scale = 100;
};

class SelectPrinterDialog final : public QDialog {
public:
    // Option bits that keep controls disabled.
    enum : uint32_t {
        kLockProperties = 0x1, kLockPaper = 0x2, kLockScaling = 0x4,
        kLockMultiPrint = 0x8, kLockPrinter = 0x10, kLockOrientation = 0x20,
    };

    SelectPrinterDialog(QWidget* parent, uint32_t options);

    // Prepares the dialog for a printer, its record and layout values. False
    // when the printer is unknown to the spooler.
    bool prepare(const QString& printer, const ob::spooler::DeviceSettings& record, const PrintLayoutValues& layout,
                 int maxCopies);
    // -1 when a printer or a paper for the record could not be found.
    int failure() const { return failure_; }

    QString chosenPrinter() const;
    const std::optional<ob::spooler::Device>& chosenDevice() const { return device_; }
    const ob::spooler::DeviceSettings& workRecord() const { return work_; }
    bool outputPaper() const { return outputPaper_; }
    const PrintLayoutValues& layout() const { return layout_; }

    // Controls, for tests.
    QComboBox* printerList() const { return printers_; }
    QComboBox* paperList() const { return papers_; }
    QComboBox* binList() const { return bins_; }
    QCheckBox* outputPaperBox() const { return outputBox_; }
    QSpinBox* scaleBox() const { return scaleBox_; }
    QSpinBox* copiesBox() const { return copies_; }
    QLabel* statusLabel() const { return status_; }

private:
    void showDevice();
    void printerChanged();
    void paperChanged();
    void binChanged();
    int selectPaperAndSource();
    void showOrientation();
    void showCopies();
    void readLayoutBack();
    void showLayout();
    void applyEnabling();

    uint32_t options_;
    int failure_ = 0;
    bool filling_ = false;
    std::optional<ob::spooler::Device> device_;
    ob::spooler::DeviceSettings work_;
    int16_t driverDefaultPaper_ = 0, driverDefaultBin_ = 0;
    PrintLayoutValues layout_;
    bool outputPaper_ = false;
    int maxCopies_ = 99;

    QComboBox* printers_;
    QPushButton* properties_;
    QLabel* status_;
    QLabel* driver_;
    QLabel* port_;
    QSpinBox* copies_;
    QCheckBox* outputBox_;
    QComboBox* papers_;
    QComboBox* bins_;
    QRadioButton* portrait_;
    QRadioButton* landscape_;
    QRadioButton* scaleOn_;
    QRadioButton* scaleOff_;
    QRadioButton* topLeft_;
    QRadioButton* centre_;
    QRadioButton* centreLine_;
    QRadioButton* fit_;
    QRadioButton* given_;
    QSpinBox* scaleBox_;
    QCheckBox* multi_;
    QRadioButton* vertical_;
    QRadioButton* horizontal_;
};

// The status text of a printer state.
QString PrinterStatusText(uint32_t status);

} // namespace kt::engine
