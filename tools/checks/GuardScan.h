// A source scan for connections from Qt's event loop that bypass the event
// guard: every connect(), QTimer::singleShot() and QMetaObject::invokeMethod()
// must hand its slot to the guard (guardedSlot, guarded or a window's thin
// helper over them), unless the slot is Qt's own member function, a lambda
// that only re-emits a signal (whose receivers the same scan checks), or an
// entry of the allow-list with its reason.
#pragma once

#include <string>
#include <vector>

namespace ob::checks {

struct Unguarded {
    std::string file;   // relative to the scanned root
    int line = 0;
    std::string statement;   // whitespace collapsed
};

// One permitted unguarded connection: the file and a piece of its statement.
struct Allowed {
    std::string file;
    std::string piece;
    std::string reason;
};

// The source text with comments and string and character literals blanked
// (kept as spaces, so lines and offsets stay).
std::string BlankCommentsAndLiterals(const std::string& source);

// The unguarded connections of one file's text.
std::vector<Unguarded> ScanSource(const std::string& file, const std::string& source,
                                  const std::vector<Allowed>& allowed);

// Every .cpp and .h file under root/<folder> for each folder, in path order.
std::vector<Unguarded> ScanTree(const std::string& root, const std::vector<std::string>& folders,
                                const std::vector<Allowed>& allowed);

// The allow-list of the program's own tree.
const std::vector<Allowed>& TreeAllowList();

} // namespace ob::checks
