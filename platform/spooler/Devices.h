// The printers of the print spooler (CUPS) and what each one supports: its
// papers, paper sources, resolutions, copies, colour and custom-size range.
// With no printer installed the list holds one pseudo printer, "PDF", whose
// jobs are written to a PDF file instead of being spooled.
#pragma once

#include <QList>
#include <QMarginsF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace ob::spooler {

inline const QString kPdfDeviceName = QStringLiteral("PDF");

struct PaperEntry {
    int code = 0;          // paper code; 256 for a size without one
    QString name;          // the spooler's name for it (e.g. "iso_a4_210x297mm")
    QSize tenthsMm;        // width × length, portrait, 0.1 mm
    QMarginsF marginsMm;   // unprintable margins the device reports, mm
};

struct BinEntry {
    int code = 0;          // source code: 1 upper … 7 automatic, 256 + n for others
    QString name;          // the spooler's keyword ("auto", "tray-1" …)
};

// The spooler's printer states (IPP printer-state).
enum class DeviceState { Idle = 3, Processing = 4, Stopped = 5 };

struct Device {
    QString name;              // queue name, also the name jobs are sent to
    QString driver;            // make and model
    QString port;              // device URI
    QString location;
    bool isDefault = false;
    bool isPdf = false;        // the pseudo printer writing a PDF file
    DeviceState state = DeviceState::Idle;
    QStringList stateReasons;  // "none" dropped
    int maxCopies = 1;         // 1 when the spooler does not say
    bool colour = false;
    QList<PaperEntry> papers;
    QList<BinEntry> bins;
    QList<QSize> resolutions;  // dots per inch, across × down
    int defaultPaper = 0;      // index into papers, -1 when empty
    QSize minCustomTenthsMm;   // custom-size range; empty when none
    QSize maxCustomTenthsMm;
};

// Name, driver and device of every queue, without asking each queue for its
// capabilities; just the pseudo printer "PDF" when there is none.
struct DeviceSummary {
    QString name, driver, port;
};
// Each of these waits a few seconds at most (Answers.h): where the spooler
// does not answer, `answered` is set false and the list or name is empty;
// no answer is never taken for "no printer".
QList<DeviceSummary> DeviceSummaries(bool* answered = nullptr);

// Queue names in the spooler's order; just "PDF" when there is none.
QStringList DeviceNames(bool* answered = nullptr);
// The system's default queue, else the first, else "PDF".
QString DefaultDeviceName(bool* answered = nullptr);
// The queue names and the system's default queue at once, looked at on a
// connection that belongs to no print command (it neither reads nor records
// the command's trouble), so that it may run on a thread of its own while a
// command runs; no value where the spooler does not answer.
struct QueueNames {
    QStringList names;        // just "PDF" when there is none
    QString defaultName;
};
std::optional<QueueNames> LookAtQueues();

// What a queue supports; no value for a name the spooler does not know,
// nor when it does not answer (LastTrouble() tells which).
std::optional<Device> QueryDevice(const QString& name);

// Source codes of the spooler's source keywords, and back.
int BinCodeOf(const QString& keyword, int index);

} // namespace ob::spooler
