// A connection to the spooler of its own for one request or one job: it
// gives up after AnswerWaitSeconds() rather than waiting for the library's
// minute, and records what went wrong (Answers.h).
#pragma once

#include <QString>

#include <cups/cups.h>

namespace ob::spooler {

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Null when the spooler could not be reached: either none is installed
    // (absent(), no trouble: the PDF printer stands in) or the one there
    // does not run (trouble recorded).
    http_t* http() const { return http_; }
    bool absent() const { return absent_; }
    explicit operator bool() const { return http_ != nullptr; }
    // True once a request on it ran out of its wait.
    bool timedOut() const { return timedOut_; }
    // After a failed request: records what went wrong for the queue, the
    // spooler's own text as its reason when it answered.
    void noteFailure(const QString& queue = QString()) const;

private:
    static int onTimeout(http_t* http, void* self);
    http_t* http_ = nullptr;
    bool timedOut_ = false;
    bool absent_ = false;
};

} // namespace ob::spooler
