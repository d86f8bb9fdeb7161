// How the print spooler answered: every request waits a few seconds at most,
// and what went wrong the last time is kept for the message that follows.
// A request may run on a worker thread while the program's own thread keeps
// its windows painting (KeepWindowsPainting).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace ob::spooler {

// What the spooler did at the last request that failed.
enum class Trouble {
    None,          // answered (or no request failed since ClearTrouble)
    NotAnswering,  // connected, but no answer within the wait
    NotRunning,    // no spooler to connect to, or the connection was lost
    Refused,       // the spooler answered no (its reason in TroubleReason)
    NoPaper,       // the queue has not the paper asked (its name in TroubleReason)
};

// The last trouble of any request since ClearTrouble, the spooler's own
// words for it where it gave some ("メンテナンス中"), and the queue asked.
// Each command clears it first: after a request that was not answered,
// the requests that follow in the same command give up at once.
Trouble LastTrouble();
QString TroubleReason();
QString TroubleQueue();
void ClearTrouble();
// One command of the user's (a print, the printer setup): the trouble is
// cleared as it begins, so that it waits at most once for a spooler that
// does not answer. A command begun while another runs (the printer setup
// opened while a print waits) is part of it: it clears nothing, and gives
// up at once where the running one has waited already.
class CommandScope {
public:
    CommandScope();
    ~CommandScope();
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;
};
// True while a command runs or a request is awaited.
bool CommandRunning();
// Work asked for while a command runs that must not run under it (the
// program's end, a window's close): run from the event loop once the last
// command is over; at once (from the event loop) when none runs. Meanwhile
// the user's clicks and keys do nothing while a request is awaited, and a
// window's close asked then is held back so.
void AfterCommands(std::function<void()> work);
// Records a trouble (the layer's requests; the engine for a refusal it finds).
void NoteTrouble(Trouble trouble, const QString& reason = QString(), const QString& queue = QString());

// A queue's state reasons (printer-state-reasons keywords) in the user's
// words, "受付停止" first for a queue that refuses jobs; empty where none of
// them says anything the user can act on.
QString StateReasonWords(const QStringList& keywords, bool accepting);

// How long one request may wait for the spooler to connect or to answer
// (5 s unless set).
double AnswerWaitSeconds();
void SetAnswerWaitSeconds(double seconds);

// With it on, a request made on the application's thread runs on a worker
// thread while the application's events are served: the windows repaint,
// the busy pointer shows, and the user's clicks and keys do nothing; off,
// it runs where it is called. Off until the program turns it on.
void KeepWindowsPainting(bool on);
bool KeepsWindowsPainting();
// Runs spooler work as KeepWindowsPainting says. The work must touch no
// widget and no painter.
void Await(const std::function<void()>& work);
// True while Await serves events for work on the worker thread.
bool Awaiting();

} // namespace ob::spooler
