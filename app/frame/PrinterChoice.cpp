/*
 * Keeps two settings, the printer name in Frame::Current_Printer and the PDF folder here, and
 * reads and writes them together as one file. Load fills both; Choose and Set_Pdf_Folder change
 * one and save both, so a save before Load would write an empty value over the kept one. For_Run
 * checks the name against the spooler's queues without changing it, so a printer that comes back
 * is used again.
 */
#include "PrinterChoice.h"

#include "Declare1.h"
#include "Frame.h"
#include "PrintRun.h"

#include "forms/Prompter.h"
#include "spooler/Answers.h"
#include "spooler/Devices.h"

#include <QDir>
#include <QStandardPaths>

namespace Printer_Choice {

namespace {

QString g_pdf_folder;
bool g_missing_told = false;
bool g_choosing = false;

const QString Title = QStringLiteral("プリンターの設定");

} // namespace

QString File_Path() { return Declare1::Data_Path + File_Name; }

void Load()
{
    g_missing_told = false;
    if (Declare1::Data_Path.isEmpty())
        return;
    const QStringList values = Declare1::Read_Option_File(File_Path());
    // A missing line gives an empty string, which for the printer means the system's default.
    Frame::Current_Printer = values.value(0).trimmed();
    g_pdf_folder = values.value(1).trimmed();
}

bool Save(QString* message)
{
    // With no data folder there is nowhere to write; this counts as success, and the message stays
    // untouched.
    if (Declare1::Data_Path.isEmpty())
        return true;
    return Declare1::Write_Option_File(File_Path(), {Frame::Current_Printer, g_pdf_folder}, message);
}

QString For_Run()
{
    const QString kept = Frame::Current_Printer;
    if (kept.isEmpty())
        return kept;
    bool answered = false;
    const QStringList queues = ob::spooler::DeviceNames(&answered);
    // Without an answer the run finds out for itself, and says so.
    if (!answered || queues.contains(kept))
        return kept;
    if (!g_missing_told) {
        // Set before the box is shown, so a print started while it is open does not bring up a
        // second one.
        g_missing_told = true;
        ob::forms::MsgBox(QStringLiteral("プリンターの設定で選んだプリンター（") + kept +
                              QStringLiteral("）が見つかりません。通常使うプリンターで印刷します。"),
                          ob::forms::Buttons::OK, QStringLiteral("注　意"), ob::forms::Icon::Exclamation);
    }
    return QString();
}

QString Pdf_Folder()
{
    if (!g_pdf_folder.isEmpty() && QDir(g_pdf_folder).exists())
        return g_pdf_folder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

void Set_Pdf_Folder(const QString& folder)
{
    if (folder == g_pdf_folder)
        return;
    g_pdf_folder = folder;
    Save();
}

void Choose()
{
    // The spooler's answer is awaited with the windows served: a second
    // click meanwhile opens no second dialog, nor one while a print runs.
    if (g_choosing || ob::spooler::CommandRunning())
        return;
    g_choosing = true;
    // The destructor clears the flag on every way out, early returns and exceptions included.
    struct Done {
        ~Done() { g_choosing = false; }
    } done;
    const ob::spooler::CommandScope command;
    bool answered = false;
    const QStringList queues = ob::spooler::DeviceNames(&answered);
    // With "A" kept and only "B" and "C" offered, this is empty and the default printer is asked
    // for instead. That request reuses the flag, so its failure is reported below too.
    QString current = answered && queues.contains(Frame::Current_Printer) ? Frame::Current_Printer : QString();
    if (answered && current.isEmpty())
        current = ob::spooler::DefaultDeviceName(&answered);
    if (!answered) {
        const bool stopped = ob::spooler::LastTrouble() == ob::spooler::Trouble::NotRunning;
        ob::forms::MsgBox(stopped ? QStringLiteral("印刷サービスが動いていません。印刷サービスを起動してから、もう一度選んで下さい。")
                                  : QStringLiteral("プリンターが応答しません。印刷サービスが動いているか確かめて、しばらくしてからもう一度選んで下さい。"),
                          ob::forms::Buttons::OK, Title, ob::forms::Icon::Exclamation);
        return;
    }
    const std::optional<QString> chosen = ob::forms::prompter().choosePrinter(Title, queues, current);
    if (!chosen || chosen->isEmpty())
        return;
    Frame::Current_Printer = *chosen;
    // A newly chosen printer gets its own warning if it later disappears.
    g_missing_told = false;
    // Told before saving, so the choice holds for this run even when the file cannot be written.
    if (Print_Run::Printer_Changed)
        Print_Run::Printer_Changed();
    QString message;
    if (!Save(&message))
        ob::forms::MsgBox(message, ob::forms::Buttons::OK, QStringLiteral("注　意"), ob::forms::Icon::Exclamation);
}

void Reset()
{
    g_pdf_folder.clear();
    g_missing_told = false;
    g_choosing = false;
}

} // namespace Printer_Choice
