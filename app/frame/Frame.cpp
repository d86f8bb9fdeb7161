#include "Frame.h"

#include "runtime/text.h"

#include <QApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace Frame {
namespace {
bool g_defaultCancel = false;
}

QString Main_Caption(int major, int minor)
{
    return QStringLiteral("ＯＲＢＥＬホーム  ぺるもか  Ver ") + ob::rt::Format(double(major), QStringLiteral("#0"))
           + QLatin1Char('.') + ob::rt::Format(double(minor), QStringLiteral("00"));
}

std::optional<QString> Screen_Choose_Printer(const QString& current)
{
    QPrinter printer;
    if (!current.isEmpty())
        printer.setPrinterName(current);
    QPrintDialog dlg(&printer, QApplication::activeWindow());
    dlg.setWindowTitle(QStringLiteral("プリンターの設定"));
    dlg.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return printer.printerName();
}

ob::forms::Answer Ask_Default_Cancel(const QString& text, const QString& title)
{
    g_defaultCancel = true;
    const auto a = ob::forms::MsgBox(text, ob::forms::Buttons::OKCancel, title);
    g_defaultCancel = false;
    return a;
}

bool Default_Is_Cancel() { return g_defaultCancel; }

ob::forms::Answer FramePrompter::message(const QString& text, const QString& title, ob::forms::Buttons buttons,
                                         ob::forms::Icon icon)
{
    if (!g_defaultCancel || buttons != ob::forms::Buttons::OKCancel)
        return ScreenPrompter::message(text, title, buttons, icon);
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == ok ? ob::forms::Answer::OK : ob::forms::Answer::Cancel;
}

} // namespace Frame
