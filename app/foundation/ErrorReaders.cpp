/*
 * Registers with the event guard a single reader that turns a stored database or automation
 * exception into its number and text.
 */
#include "ErrorReaders.h"

#include "automation/Automation.h"
#include "dao/Dao.h"
#include "forms/EventGuard.h"

namespace ErrorReaders {

void Install()
{
    // The initializer of a local static runs once, so a repeated call registers no second reader.
    static const bool installed = [] {
        ob::forms::addErrorReader([](const std::exception_ptr& error) -> std::optional<ob::forms::CaughtError> {
            try {
                // An exception_ptr hides its type; rethrowing lets the catch clauses below sort
                // it.
                std::rethrow_exception(error);
            } catch (const ob::dao::DaoError& e) {
                return ob::forms::CaughtError{e.number(), e.description()};
            } catch (const ob::automation::Error& e) {
                // The report control's errors: the automation status's low word and its text.
                return ob::forms::CaughtError{e.number(), QString::fromStdU16String(e.description())};
            } catch (...) {
                // An empty result marks an error of neither layer.
                return std::nullopt;
            }
        });
        return true;
    }();
    (void)installed;
}

} // namespace ErrorReaders
