// The control's last-error state and the mapping of result codes to the
// automation errors a host sees.
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace kt::control {

class LastErrorState {
public:
    // Records a result: 0 empties the state, a failure stores its absolute
    // value and its text. -40007, -40006, -40005 and -6 then raise their own
    // automation errors; every other code returns.
    void SetLastResult(int32_t code);
    // SetLastResult, then the generic error (status 0, no description) for
    // any other non-zero code.
    void CheckResult(int32_t code);

    void Clear();
    int32_t Code() const { return code_.load(); }
    QString Text() const;

private:
    mutable std::mutex lock_;
    std::atomic<int32_t> code_{0};
    QString text_;
};

// Raises the generic automation error of a recorded failure.
[[noreturn]] void RaiseGeneric(int32_t code);

} // namespace kt::control
