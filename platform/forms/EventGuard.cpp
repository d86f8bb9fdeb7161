/*
 * Catches what code called from the event loop throws, reads it into a number and a text, and
 * shows that in a message box. guarded and notifyGuarded follow one path: run the call, hand a
 * caught exception to readCaughtError, show the resulting message and answer false. Readers added
 * through addErrorReader are asked before the built-in handlers.
 */
#include "EventGuard.h"

#include "Prompter.h"
#include "runtime/errors.h"

#include <QEvent>
#include <QObject>

#include <vector>

namespace ob::forms {

namespace {

std::vector<ErrorReader>& readers()
{
    // Built on first use, so a reader can be added while other static objects are still being
    // initialised.
    static std::vector<ErrorReader> list;
    return list;
}

// A message box must not itself throw out of the guard; if even that fails
// the entry still returns.
void showQuietly(const QString& text)
{
    try {
        MsgBox(text, Buttons::OK, QString(), Icon::Exclamation);
    } catch (...) {
    }
}

} // namespace

void addErrorReader(ErrorReader reader)
{
    readers().push_back(std::move(reader));
}

CaughtError readCaughtError(const std::exception_ptr& error)
{
    // Readers are asked in the order they were added and the first answer wins; one that throws is
    // passed over.
    for (const auto& reader : readers()) {
        try {
            if (auto known = reader(error))
                return *known;
        } catch (...) {
        }
    }
    try {
        // Rethrowing lets the handlers below sort the error by its type; the pointer must not be
        // null.
        std::rethrow_exception(error);
    } catch (const ob::rt::RuntimeError& e) {
        return {e.number(), e.description()};
    } catch (const std::exception& e) {
        return {0, QString::fromLocal8Bit(e.what())};
    } catch (...) {
        return {0, QString()};
    }
}

QString guardMessage(const QString& form, const QString& routine, const CaughtError& error)
{
    QString text = QStringLiteral("エラーが発生しました。(") + form + QLatin1Char(':') + routine + QLatin1Char(')');
    if (error.number != 0 || !error.description.isEmpty()) {
        text += QLatin1Char('\n');
        // Number 13 with the text "Type mismatch" gives "ErrNo = 13  Type mismatch"; number 0
        // leaves only the text.
        if (error.number != 0)
            text += QStringLiteral("ErrNo = ") + QString::number(error.number) + QStringLiteral("  ");
        text += error.description;
    }
    return text;
}

bool guarded(const QString& form, const QString& routine, const std::function<void()>& entry, const QString& ownText)
{
    try {
        entry();
        return true;
    } catch (...) {
        const CaughtError error = readCaughtError(std::current_exception());
        showQuietly(ownText.isEmpty() ? guardMessage(form, routine, error) : ownText);
        return false;
    }
}

bool notifyGuarded(QObject* receiver, QEvent* event, const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (...) {
        const CaughtError error = readCaughtError(std::current_exception());
        // The receiver by its name, else by its class.
        QString where = receiver ? receiver->objectName() : QString();
        if (where.isEmpty() && receiver)
            where = QString::fromLatin1(receiver->metaObject()->className());
        showQuietly(guardMessage(where.isEmpty() ? QStringLiteral("OBSeki") : where,
                                 QStringLiteral("Event ") + QString::number(event ? int(event->type()) : 0), error));
        return false;
    }
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    // The base class is named outright, as a plain notify call would come back here without end.
    return notifyGuarded(receiver, event, [&] { return QApplication::notify(receiver, event); });
}

} // namespace ob::forms
