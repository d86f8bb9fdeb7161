// A connection to the spooler of its own for one request or one job. Each
// request is armed before it is made: the spooler then has
// AnswerWaitSeconds() to answer it, the library's own retries included,
// rather than the library's minute. A request that was not answered in
// time makes every later connection of the same command (until the next
// ClearTrouble) give up at once, so one command waits once. What went wrong
// is recorded (Answers.h).
#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

#include <cups/cups.h>

namespace ob::spooler {

class Connection {
public:
    // A connection of a command reads and records the command's trouble;
    // a quiet one (a look at the printers that belongs to no command, on a
    // thread of its own) does neither. A command's connection made while a
    // quiet look runs waits for the look, and gives up at once when the
    // spooler left the look unanswered: one connection, one wait.
    enum class Kind { Command, Quiet };
    explicit Connection(Kind kind = Kind::Command);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Null when the spooler could not be reached: either none is installed
    // (absent(), no trouble: the PDF printer stands in) or the one there
    // does not run, or the command has waited for it once already.
    http_t* http() const { return http_; }
    bool absent() const { return absent_; }
    explicit operator bool() const { return http_ != nullptr; }
    // Before each request: the wait for its answer starts now.
    void arm();
    // True once a request on it ran out of its wait.
    bool timedOut() const { return timedOut_; }
    // After a request the spooler answered: the jobs given up earlier
    // (GiveUpJob) are cancelled on this connection.
    void answered();
    // After a failed request: records what went wrong for the queue.
    void noteFailure(const QString& queue = QString()) const;

private:
    static int onTimeout(http_t* http, void* self);
    http_t* http_ = nullptr;
    Kind kind_;
    bool timedOut_ = false;
    bool absent_ = false;
    bool looking_ = false;   // a quiet look that a command may wait for
    std::chrono::steady_clock::time_point deadline_;
};

// A job the program gave up (its pages not sent, or sent in part) that the
// spooler could not be told of: it is cancelled at the next connection of
// the program's run that the spooler answers.
void GiveUpJob(const QByteArray& queue, int id);
// The jobs still to be cancelled (tests).
int GivenUpJobs();

// Why the spooler refused a request (its IPP status), in the user's words;
// empty where the status says nothing the user can act on.
QString RefusalWords(int status);

} // namespace ob::spooler
