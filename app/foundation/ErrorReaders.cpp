#include "ErrorReaders.h"

#include "dao/Dao.h"
#include "forms/EventGuard.h"

namespace ErrorReaders {

void Install()
{
    static const bool installed = [] {
        ob::forms::addErrorReader([](const std::exception_ptr& error) -> std::optional<ob::forms::CaughtError> {
            try {
                std::rethrow_exception(error);
            } catch (const ob::dao::DaoError& e) {
                return ob::forms::CaughtError{e.number(), e.description()};
            } catch (...) {
                return std::nullopt;
            }
        });
        return true;
    }();
    (void)installed;
}

} // namespace ErrorReaders
