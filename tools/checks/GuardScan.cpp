/*
 * Finds event connections in C++ source by text matching, without parsing the language. ScanTree
 * collects and reads the files and hands each text to ScanSource, which blanks comments and
 * literals, cuts out each candidate call by its parentheses and drops those that one of the
 * exemption tests or the allow-list accepts. Blanking keeps the length of the text, so an offset
 * found in the blanked copy also holds in the original. Nothing is shared between calls but
 * constant patterns and the constant allow-list.
 */
#include "GuardScan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace ob::checks {

namespace {

// The cast matters: isalnum is undefined for a negative char, which a UTF-8 byte can be.
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The closing parenthesis matching the one at `open`, or npos.
size_t MatchingParen(const std::string& s, size_t open)
{
    // `open` must be the index of a "(", which brings the depth to 1; the ")" that brings it back
    // to 0 is the answer. In "f(a(b))" with open 1 that is index 6. The text must be blanked
    // first, or a parenthesis inside a string would be counted.
    int depth = 0;
    for (size_t i = open; i < s.size(); ++i) {
        if (s[i] == '(')
            ++depth;
        else if (s[i] == ')' && --depth == 0)
            return i;
    }
    return std::string::npos;
}

// Turns each run of whitespace into one space and drops it at both ends, so a statement broken
// over several lines compares as one line: "connect(a,\n    b)" becomes "connect(a, b)".
std::string Collapse(const std::string& s)
{
    std::string out;
    bool space = false;
    for (char c : s) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = true;
            continue;
        }
        // The space is written only when a further visible character arrives, which is why
        // trailing whitespace leaves nothing behind.
        if (space && !out.empty())
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// The slot goes through the guard: the guard's own names or a window's helper over them.
bool PassesTheGuard(const std::string& statement)
{
    // The character before the name must not belong to an identifier, so "unguarded(" does not
    // count as "guarded(".
    static const std::regex guard(R"((^|[^A-Za-z0-9_])(guardedSlot|guarded|Guarded|Entry)\s*\()");
    return std::regex_search(statement, guard);
}

// The slot is a member function of one of Qt's own classes (&QDialog::accept).
bool QtOwnSlot(const std::string& statement)
{
    // The pattern is tied to the end of the statement, so only the last argument counts, or the
    // one before a Qt:: connection type. A Qt signal such as &QAction::triggered in the middle of
    // a connect() does not exempt it.
    static const std::regex qtSlot(R"(,\s*&Q[A-Za-z]+::[A-Za-z_]+\s*(,\s*Qt::[A-Za-z]+\s*)?\)$)");
    return std::regex_search(statement, qtSlot);
}

// A lambda whose body only re-emits signals, perhaps under a condition.
bool ForwardsOnly(const std::string& statement)
{
    // The first "{" and the last "}" of the statement are taken as the bounds of the lambda's
    // body.
    const size_t open = statement.find('{');
    const size_t close = statement.rfind('}');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    std::string body = statement.substr(open + 1, close - open - 1);
    if (body.size() > 400 || body.find("Q_EMIT") == std::string::npos)
        return false;
    static const std::regex condition(R"(^\s*if\s*\()");
    std::smatch m;
    if (std::regex_search(body, m, condition)) {
        // The match starts at 0 and ends with the "(" of the if, so its length less one is the
        // index of that parenthesis. What follows the condition is then judged like a body without
        // one.
        const size_t end = MatchingParen(body, size_t(m.length(0)) - 1);
        if (end == std::string::npos)
            return false;
        body = body.substr(end + 1);
    }
    // The whole remaining body must be Q_EMIT statements. Braces are not accepted, so "if (x) {
    // Q_EMIT a(); }" does not pass while "if (x) Q_EMIT a();" does.
    static const std::regex emits(R"(^(\s*Q_EMIT\s+[A-Za-z_][A-Za-z0-9_]*\s*\([^;{}]*\)\s*;)+\s*$)");
    return std::regex_match(body, emits);
}

} // namespace

std::string BlankCommentsAndLiterals(const std::string& source)
{
    std::string s = source;
    size_t i = 0;
    // Newlines survive, since ScanSource counts them to give line numbers.
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < s.size(); ++k)
            if (s[k] != '\n')
                s[k] = ' ';
    };
    while (i < s.size()) {
        if (s.compare(i, 2, "//") == 0) {
            const size_t end = s.find('\n', i);
            blank(i, end == std::string::npos ? s.size() : end);
            i = end == std::string::npos ? s.size() : end;
        } else if (s.compare(i, 2, "/*") == 0) {
            const size_t end = s.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? s.size() : end + 2;
            blank(i, stop);
            i = stop;
        } else if (s[i] == 'R' && i + 1 < s.size() && s[i + 1] == '"' && (i == 0 || !IsIdentChar(s[i - 1])
                                                                          || s[i - 1] == 'u' || s[i - 1] == 'L'
                                                                          || s[i - 1] == '8')) {
            // A raw string ends only at its own delimiter, so quotes and backslashes inside it
            // mean nothing: for R"x(a)x" the closing text is )x".
            const size_t paren = s.find('(', i + 2);
            if (paren == std::string::npos)
                break;
            const std::string closing = ")" + s.substr(i + 2, paren - i - 2) + "\"";
            const size_t end = s.find(closing, paren);
            const size_t stop = end == std::string::npos ? s.size() : end + closing.size();
            blank(i + 1, stop);
            i = stop;
        } else if (s[i] == '"' || (s[i] == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(s[i - 1]))))) {
            // A character literal, not a digit separator (1'000).
            const char quote = s[i];
            // A backslash takes the next character with it, so \" does not end the literal. A
            // newline does end it, which keeps an unclosed quote from blanking the lines below.
            size_t k = i + 1;
            while (k < s.size() && s[k] != quote && s[k] != '\n')
                k += s[k] == '\\' ? 2 : 1;
            blank(i + 1, k);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return s;
}

std::vector<Unguarded> ScanSource(const std::string& file, const std::string& source,
                                  const std::vector<Allowed>& allowed)
{
    const std::string s = BlankCommentsAndLiterals(source);
    std::vector<Unguarded> found;
    for (const char* name : {"connect", "singleShot", "invokeMethod"}) {
        const std::string word(name);
        for (size_t at = s.find(word); at != std::string::npos; at = s.find(word, at + word.size())) {
            if (at > 0 && IsIdentChar(s[at - 1]))
                continue;   // disconnect, Disconnect, a longer name
            // Only whitespace may stand between the name and "(", which also rules out longer
            // names such as connectAll(.
            size_t open = at + word.size();
            while (open < s.size() && std::isspace(static_cast<unsigned char>(s[open])))
                ++open;
            if (open >= s.size() || s[open] != '(')
                continue;
            const size_t close = MatchingParen(s, open);
            if (close == std::string::npos)
                continue;
            const std::string statement = Collapse(s.substr(at, close + 1 - at));
            if (statement.find(',') == std::string::npos)
                continue;   // no slot: not a connection
            if (PassesTheGuard(statement) || QtOwnSlot(statement) || ForwardsOnly(statement))
                continue;
            // The allow-list is matched against the original text, where literals are still
            // readable; the report shows the same text.
            const std::string original = Collapse(source.substr(at, close + 1 - at));
            const bool permitted = std::any_of(allowed.begin(), allowed.end(), [&](const Allowed& a) {
                return a.file == file && original.find(a.piece) != std::string::npos;
            });
            if (permitted)
                continue;
            const int line = int(std::count(s.begin(), s.begin() + std::ptrdiff_t(at), '\n')) + 1;
            found.push_back({file, line, original});
        }
    }
    // The finds come grouped by the three names searched, so they are put back in line order here.
    std::sort(found.begin(), found.end(), [](const Unguarded& a, const Unguarded& b) { return a.line < b.line; });
    return found;
}

std::vector<Unguarded> ScanTree(const std::string& root, const std::vector<std::string>& folders,
                                const std::vector<Allowed>& allowed)
{
    namespace fs = std::filesystem;
    // Directory iteration has no fixed order; sorting the paths keeps the report the same from run
    // to run. A folder that does not exist makes the iterator throw.
    std::vector<std::string> files;
    for (const std::string& folder : folders)
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(root) / folder))
            if (entry.is_regular_file() && (entry.path().extension() == ".cpp" || entry.path().extension() == ".h"))
                files.push_back(fs::relative(entry.path(), root).generic_string());
    std::sort(files.begin(), files.end());
    std::vector<Unguarded> found;
    for (const std::string& file : files) {
        std::ifstream in(fs::path(root) / file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        for (Unguarded& u : ScanSource(file, text.str(), allowed))
            found.push_back(std::move(u));
    }
    return found;
}

const std::vector<Allowed>& TreeAllowList()
{
    // The file must equal the path relative to the root, with forward slashes, and the piece must
    // be written as it stands after whitespace is collapsed. An entry permits every statement of
    // that file that contains its piece.
    static const std::vector<Allowed> list = {
        {"platform/forms/Controls.cpp", "&QMenu::aboutToShow",
         "hands on the settle function its caller gave, which the callers guard"},
        {"platform/grid/FlexGrid.cpp", "&FlexGrid::rowHeaderPressed",
         "the grid's own selection; what it raises reaches the program through guarded signals"},
        {"platform/grid/FlexGrid.cpp", "&FlexGrid::rowHeaderEntered",
         "the grid's own selection; what it raises reaches the program through guarded signals"},
        {"platform/grid/FlexGrid.cpp", "&QHeaderView::sectionResized",
         "the grid's own column and row sizes, no code of the program"},
        {"platform/grid/FlexGrid.cpp", "cb->showPopup()", "opens a list box of the grid's own editor"},
        {"platform/grid/FlexGrid.cpp", "&FlexGrid::flushRepaint", "the grid's own repaint"},
        {"platform/window/WindowHandles.cpp", "table().forget(widget)", "drops a destroyed window's handle"},
        {"platform/help/HelpWindow.cpp", "setWindowTitle(browser_->documentTitle())",
         "the help window's own title"},
        {"platform/spooler/Connection.cpp", "loop.quit()",
         "ends the spooler wait's own event loop; no code of the program"},
        {"platform/spooler/Connection.cpp", "std::move(w)",
         "runs what was held back until the commands end: work its callers guard, a window's close whose handlers guard themselves"},
    };
    return list;
}

} // namespace ob::checks
