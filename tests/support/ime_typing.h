// Typing as a Japanese user types, through a stand-in for the input method.
// Before each key the stand-in asks the focused object what Qt asks it for
// its input methods (a query event for Qt::ImEnabled, as Qt's platform input
// contexts send it before they take a key). One that takes the input method gets the
// key as a composition, as the input method shows it, the letters and digits
// full-width (a digit typed in "1" is composed "１"); one that does not gets
// the key itself. Enter and Tab while something is composed are the input
// method's: Enter commits the composition, Tab keeps composing.
//
// As fcitx5 with mozc and its Qt frontend do: Space turns the composition
// into its conversion (still composed), and the next key typed commits the
// conversion and starts the next word; when the focus moves to another
// object while something is composed, the input method, told of the change,
// gives the composition up (the object focused then is shown an empty
// composition): what is to be kept the program commits before the focus
// moves.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

class QLineEdit;
class QObject;
class QWidget;

namespace ob::testsupport {

// Whether the focused object takes the input method, asked as Qt asks it
// for the input method.
bool focusTakesInputMethod();
// The same asked of one widget, focused or not.
bool takesInputMethod(QObject* o);
// Types the keys (ASCII) into whatever has the focus, key by key.
void imeType(const QString& keys);
// Space: what is composed becomes `converted`, still composed.
void imeConvert(const QString& converted);
// How a conversion committed by the next key reaches the focused object.
enum class Implicit_Commit {
    // The commit, then the next key's composition: fcitx5's Qt frontend
    // delivers mozc's answer so.
    Commit_Then_Composition,
    // Both in one event.
    One_Event,
};
void imeSetImplicitCommit(Implicit_Commit how);
// Enter: commits what is composed, else goes to the focused widget.
void imeEnter();
// Tab: kept by the input method while something is composed.
void imeTab();
// What is being composed and not committed yet.
QString imeComposing();
// Where the input method stands its window (the candidate list): the
// cursor rectangle the focused object gives, through the place of the
// focused widget in its window as Qt gives it to the input method, on the
// screen.
QRect imeCursorRectangle();
// Forgets the composition (a new field, a new test).
void imeClear();

} // namespace ob::testsupport

namespace ob::grid {
class FlexGrid;
}

namespace ob::testsupport {

// What the input method is told by a grid cell, entered as a user enters it.
struct Cell_Answers {
    bool clicked = false;      // the grid, after a click on the cell
    bool tabbed = false;       // the grid, after Tab from the shown cell before
    bool editor = false;       // the cell's editor: opened by the click (a list) or by F2 after it
    bool editorOpened = false;
};
// The grid must be in a shown, active window. The editor is closed again
// without a change.
Cell_Answers gridCellAnswers(ob::grid::FlexGrid& g, int r, int c);

// How the editor of a cell is opened for the first word typed into it.
enum class Cell_Opening {
    // By the word's first key, as Qt does under an input method: the grid
    // keeps the focus until the word is committed and hands what the input
    // method composes on to the editor.
    First_Key,
    // By F2 first: the editor has the focus and composes itself.
    F2,
};
// Enters cell (r, c), not editing, and composes `word` in it as an input
// method composes it (its first character, then two, ...) without
// committing it. False when the cell did not take the input method or no
// editor opened for the word.
bool imeComposeInCell(ob::grid::FlexGrid& g, int r, int c, const QString& word, Cell_Opening how);
// A left click on the centre of the cell, which must be in sight.
void clickCell(ob::grid::FlexGrid& g, int r, int c);

// A word of a sentence: its keys and, when it is converted (Space), what
// it converts to.
struct Ime_Word {
    const char* keys;
    const char* converted = nullptr;
};
// Types the words into cell (r, c), not editing, one straight after the
// other as a user types them: each conversion is committed by the next
// word's first key, the last word is left composed (imeEnter commits it).
// Gives what the cell must hold once it is committed: the conversions and
// the last word's keys as composed.
QString imeTypeWords(ob::grid::FlexGrid& g, int r, int c, const std::vector<Ime_Word>& words);
// The same, then Enter (the input method commits the last word) and Enter
// (the cell takes it).
QString imeTypeSentence(ob::grid::FlexGrid& g, int r, int c, const std::vector<Ime_Word>& words);
// Gives the box the focus and types the keys into it as imeType does;
// gives what the box then shows, nothing being composed.
QString imeTypeIntoBox(QLineEdit& box, const QString& keys);

} // namespace ob::testsupport

#include <functional>
#include <string>

namespace ob::testsupport {

// The three input-method options ("名称・材種欄 OFF", "規格・仕様欄 OFF",
// "備考欄 OFF"), set by the test: 1 = off.
using Set_Ime_Options = std::function<void(int name, int spec, int remarks)>;
// Which option (1 to 3) rules a column; 0 none (the input method closed).
using Switch_Of_Column = std::function<int(int col)>;
// For each combination of the options, every shown text cell of the row,
// entered as a user enters it, must answer the input method as its switch
// says: the grid after a click and after Tab by `grid`, the cell's editor by
// `editor`. Reports each mismatch as a test failure naming `where`.
void expectCellsFollowTheirSwitches(ob::grid::FlexGrid& g, int row, const Set_Ime_Options& set,
                                    const Switch_Of_Column& grid, const Switch_Of_Column& editor,
                                    const std::string& where);

} // namespace ob::testsupport

namespace ob::testsupport {

// Under a real input method (Japanese, driven through the X server by
// xdotool), for a check by hand: true when the test runs on an X display
// with QT_IM_MODULE "fcitx", xdotool and fcitx5-remote are found and the
// input method answers. tools/ime/live-check.sh sets that up; elsewhere the
// live tests skip.
bool liveInputMethod();
// Runs xdotool with the arguments while the event loop runs.
bool xdotool(const QStringList& args);
// Gives the window the X keyboard focus and turns the Japanese input method on.
bool liveFocusAndOpen(QWidget* window);
// The input method's candidate window while one is shown (fcitx5's own
// window on the X server), on the screen; empty when none is shown.
QRect liveCandidateWindow();
// Types as a user types, through the X server: the words of `script`,
// separated by blanks, key by key, and the keys named in angle brackets
// ("yuka <space> kabe <Return> <Return>"), each followed by a pause.
bool liveTypeKeys(const QString& script);

} // namespace ob::testsupport
