// The unit and grade list editor: the end of the list in the grid, the
// refused saves (no entry, past 100, a double quote) that leave the file as
// it was, a save of 100 entries into file and program-wide list, and the
// window's load, click, focus, cursor and selection rules.
#include "EditTanni.h"

#include "Declare1.h"
#include "Modu1.h"

#include "codepage/codepage.h"
#include "forms/Controls.h"
#include "forms/Prompter.h"
#include "runtime/errors.h"
#include "small_disk.h"
#include "grid/FlexGrid.h"
#include "ime/Ime.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty. The tests compare with content that is not empty,
// so a missing file still fails them.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The end is the row after the last entry, with rows counted from 1: two entries end at row 3, and
// an empty list ends at row 1.
TEST(TanniLists, EndOfTheList)
{
    struct Case {
        QStringList cells;
        int end;
    };
    // An entry in row 1, nineteen empty rows, then an entry in row 21. The gap is still bridged,
    // so the end is row 22.
    QStringList gap{"a"};
    for (int i = 0; i < 19; ++i)
        gap << QString();
    gap << "b";
    // Twenty empty rows come before the entry in row 21. That is one too many: the entry is not
    // found, and the list counts as empty with its end at row 1.
    QStringList late;
    for (int i = 0; i < 20; ++i)
        late << QString();
    late << "x";
    // Eighty entries without a gap, which must end at row 81.
    QStringList tail;
    for (int i = 0; i < 80; ++i)
        tail << QString("a");
    const Case cases[] = {
        {{}, 1}, {{"a", "b"}, 3}, {{" "}, 2},   // blanks are an entry
        {gap, 22}, {late, 1}, {tail, 81},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tanni_Lists::End_Row(c.cells), c.end) << c.cells.join(u'|').toStdString();
}

// Each test gets a temporary folder with a unit file of one entry, and matching lists in memory.
// The tests change the grid through run() and then compare the file, the lists and the messages
// asked.
class ListEditor : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ob::forms::ScriptedPrompter prompter;
    const QByteArray original = "\"\x96\x7b\"\r\n";   // "本" in CP932
    void SetUp() override
    {
        Declare1::Reset();
        // The paths point into the temporary folder, so no test touches real lists. Only the unit
        // file is created; the grade file does not exist until a test saves it.
        Declare1::Tanni_File = dir.filePath(QStringLiteral("Tanni1.dat"));
        Declare1::Toukyu_File = dir.filePath(QStringLiteral("Tanni2.dat"));
        QFile f(Declare1::Tanni_File);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(original);
        Declare1::Tanni_List[0] = QStringLiteral("本");
        // The count is the index of the last entry and not the number of entries: 0 stands for one
        // entry, and a list of 100 has 99.
        Declare1::Tanni_Count = 0;
        Declare1::Toukyu_List[0] = QStringLiteral("特一");
        Declare1::Toukyu_Count = 0;
    }
    void run(const std::function<void(EditTanni&)>& steps)
    {
        EditTanni d;
        // ShowModal returns only after the window is closed, so the steps are queued first and run
        // while it is shown. A window that the steps leave open is closed here.
        QTimer::singleShot(0, &d, [&] {
            steps(d);
            if (d.IsLoaded())
                d.close();
        });
        d.ShowModal();
        // The flag is 1 while the editor is open and must be back at 0 however the steps ended.
        EXPECT_EQ(Declare1::EditTanni_FLG, 0);
    }
};

TEST_F(ListEditor, AHundredEntriesAreSavedAndTakenIntoUse)
{
    run([](EditTanni& d) {
        EXPECT_EQ(Declare1::EditTanni_FLG, 1);
        EXPECT_TRUE(d.Tanni_Mode().isEmpty());
        d.Check1(0).click();
        EXPECT_EQ(d.Tanni_Mode(), QStringLiteral("tanni"));
        EXPECT_FALSE(d.Check1(1).isChecked());
        // One heading row and 100 rows for entries. Row 0 is the heading, so entry 1 stands in row
        // 1.
        EXPECT_EQ(d.VSFlexGrid1->Rows(), 101);
        EXPECT_EQ(d.VSFlexGrid1->TextMatrix(1, 1), QStringLiteral("本"));
        for (int r = 1; r <= 100; ++r)
            d.VSFlexGrid1->SetTextMatrix(r, 1, QStringLiteral("u%1").arg(r));
        // The handler is called directly, with 0 for the save button.
        d.Command1_Click(0);
        EXPECT_TRUE(d.Tanni_Mode().isEmpty());   // saved: grid emptied, no list chosen
        EXPECT_FALSE(d.Check1(0).isChecked());
        EXPECT_TRUE(d.VSFlexGrid1->TextMatrix(1, 1).isEmpty());
    });
    // A successful save shows no message.
    EXPECT_TRUE(prompter.asked.empty());
    EXPECT_EQ(Declare1::Tanni_Count, 99);
    EXPECT_EQ(Declare1::Tanni_List[99], QStringLiteral("u100"));
    const QByteArray file = readAll(Declare1::Tanni_File);
    // Each entry is a quoted line of its own ending in CR LF, the last one included, so 100
    // entries give 100 line ends.
    EXPECT_EQ(file.count("\r\n"), 100);
    EXPECT_TRUE(file.startsWith("\"u1\"\r\n\"u2\"\r\n"));
}

// On a full disk the old file stays byte for byte and the list in use with
// it; the full-disk text is shown and the grid keeps what was typed. With room
// the same button saves it.
TEST_F(ListEditor, AFullDiskKeepsTheOldFileAndWhatWasTyped)
{
    ob::testsupport::Small_Disk disk;
    // SetUp has written the file into the temporary folder. The path now leads to the small disk,
    // so the original has to be written again there.
    Declare1::Tanni_File = disk.file(QStringLiteral("Tanni1.dat"));
    ob::testsupport::Write_File(Declare1::Tanni_File, original);
    run([&](EditTanni& d) {
        d.Check1(0).click();
        d.VSFlexGrid1->SetTextMatrix(1, 1, QStringLiteral("箱"));
        // The disk is filled only after the list has been loaded and edited, so that the save is
        // the step that fails.
        disk.fill();
        d.Command1_Click(0);
        // The next line reads the first message, so the test must stop here if there is none.
        // ASSERT leaves only this lambda; run() still closes the window.
        ASSERT_EQ(prompter.asked.size(), 1u);
        EXPECT_TRUE(prompter.asked[0].text.contains(ob::rt::diskFullText())) << prompter.asked[0].text.toStdString();
        EXPECT_EQ(ob::testsupport::File_Bytes(Declare1::Tanni_File), original);
        EXPECT_EQ(d.VSFlexGrid1->TextMatrix(1, 1), QStringLiteral("箱"));
        // The list in use must not run ahead of the file: after a failed save both still hold the
        // old entry.
        EXPECT_EQ(Declare1::Tanni_List[0], QStringLiteral("本"));
        disk.free();
        // Nothing is typed again. The second save takes what the grid has kept, and an empty mode
        // afterwards shows that it went through.
        d.Command1_Click(0);
        EXPECT_TRUE(d.Tanni_Mode().isEmpty());
    });
    EXPECT_EQ(ob::testsupport::File_Bytes(Declare1::Tanni_File), QByteArray("\"\x94\xa0\"\r\n"));   // "箱"
    EXPECT_EQ(Declare1::Tanni_List[0], QStringLiteral("箱"));
}

TEST_F(ListEditor, RefusedSavesLeaveTheFileAndTheList)
{
    // fill brings the grid into a state that the save has to refuse; message is the full text
    // expected for it.
    struct Case {
        std::function<void(ob::grid::FlexGrid&)> fill;
        const char16_t* message;
    };
    // The first case empties the only entry. The second makes 101 entries, which needs 102 rows
    // with the heading. The third leaves row 1 valid and puts a double quote into row 2, so the
    // message must name row 2. The file encloses each entry in double quotes, so a quote inside
    // one would be ambiguous.
    const Case cases[] = {
        {[](ob::grid::FlexGrid& g) { g.SetTextMatrix(1, 1, QString()); }, u"データが有りません。"},
        {[](ob::grid::FlexGrid& g) {
             g.SetRows(102);
             for (int r = 1; r <= 101; ++r)
                 g.SetTextMatrix(r, 1, QStringLiteral("u"));
         },
         u"１００件を越えるデータは保存できません。"},
        {[](ob::grid::FlexGrid& g) { g.SetTextMatrix(2, 1, QStringLiteral("3\"角")); }, u"2 行目：単位・等級に「\"」は使えません。"},
    };
    for (const Case& c : cases) {
        // All cases share one prompter, so the messages of the case before are dropped. The file
        // needs no such reset, because no case may change it.
        prompter.asked.clear();
        run([&](EditTanni& d) {
            d.Check1(0).click();
            c.fill(*d.VSFlexGrid1);
            d.Command1_Click(0);
            EXPECT_EQ(d.Tanni_Mode(), QStringLiteral("tanni"));   // the window stays as it was
        });
        ASSERT_EQ(prompter.asked.size(), 1u);
        EXPECT_EQ(prompter.asked[0].text, QString::fromUtf16(c.message));
        EXPECT_EQ(prompter.asked[0].title, QStringLiteral("注　意"));
        EXPECT_EQ(readAll(Declare1::Tanni_File), original);
        EXPECT_EQ(Declare1::Tanni_Count, 0);
        EXPECT_EQ(Declare1::Tanni_List[0], QStringLiteral("本"));
    }
}

TEST_F(ListEditor, SwitchingListsDiscardsEditsAndAGapIsSavedAsEmptyEntries)
{
    run([](EditTanni& d) {
        d.Check1(0).click();
        d.VSFlexGrid1->SetTextMatrix(2, 1, QStringLiteral("枚"));
        // The two boxes act as a pair: a click on the one already checked does not leave both
        // empty but moves to the other list.
        d.Check1(0).click();   // the box of the list shown: switches to the grades
        EXPECT_EQ(d.Tanni_Mode(), QStringLiteral("toukyu"));
        EXPECT_TRUE(d.Check1(1).isChecked());
        EXPECT_EQ(d.VSFlexGrid1->TextMatrix(1, 1), QStringLiteral("特一"));
        // The 枚 typed into row 2 of the units must not turn up among the grades.
        EXPECT_TRUE(d.VSFlexGrid1->TextMatrix(2, 1).isEmpty());
        // Rows 2 and 3 stay empty between two entries. They are saved as "" so that 一等 keeps its
        // place as the fourth entry.
        d.VSFlexGrid1->SetTextMatrix(4, 1, QStringLiteral("一等"));
        d.Command1_Click(0);
    });
    EXPECT_EQ(readAll(Declare1::Toukyu_File),
              ob::codepage::encode(QStringLiteral("\"特一\"\r\n\"\"\r\n\"\"\r\n\"一等\"\r\n")).bytes);
    // Four entries, the two empty ones included, so the index of the last is 3.
    EXPECT_EQ(Declare1::Toukyu_Count, 3);
    EXPECT_EQ(readAll(Declare1::Tanni_File), original);
}

TEST_F(ListEditor, TheLoadClearsTheInputMethodSwitchesAndColoursTheControls)
{
    const QColor themed(156, 206, 206);
    // With colour number 4 the controls do not get the themed colour; number 1 stands for a
    // setting that does colour them.
    for (const char* colorNo : {"1", "4"}) {
        SCOPED_TRACE(colorNo);
        Declare1::Color_No = QString::fromLatin1(colorNo);
        // All three switches start at 1, so the zeros checked below can only come from loading the
        // window.
        Declare1::IME_OFF_FLG1 = Declare1::IME_OFF_FLG2 = Declare1::IME_OFF_FLG3 = 1;
        std::vector<int> unchecked;
        // The hook replaces the call into the main window and records which check marks are
        // cleared. It holds a reference to the local vector, so it must be removed again before
        // the vector goes out of scope.
        Modu1::Uncheck_IME_Menu = [&](int i) { unchecked.push_back(i); };
        QList<QWidget*> controls;
        run([&](EditTanni& d) {
            controls = {d.Frame1, &d.Command1(0), &d.Command1(1), &d.Check1(0), &d.Check1(1)};
            // Both directions are checked at once: the themed colour must be there for number 1
            // and must be absent for number 4.
            for (QWidget* w : controls)
                EXPECT_EQ(ob::forms::BackColor(w) == themed, Declare1::Color_No != u"4") << w->metaObject()->className();
        });
        Modu1::Uncheck_IME_Menu = nullptr;
        EXPECT_EQ(unchecked, (std::vector<int>{0, 1, 2})) << "the main window's check marks go with the switches";
        EXPECT_EQ(Declare1::IME_OFF_FLG1 + Declare1::IME_OFF_FLG2 + Declare1::IME_OFF_FLG3, 0);
    }
}

TEST_F(ListEditor, AClickOnTheListColumnStartsTheEditAtOnce)
{
    run([](EditTanni& d) {
        d.Check1(0).click();
        ob::grid::FlexGrid& g = *d.VSFlexGrid1;
        // The model leaves out the heading row and column and counts from 0, so its index (2, 0)
        // is grid cell (3, 1).
        const QRect cell = g.visualRect(g.model()->index(2, 0));   // row 3, column 1
        // visualRect gives viewport coordinates, so the click has to go to the viewport and not to
        // the grid widget.
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(g.Row(), 3);
        EXPECT_TRUE(g.IsEditing());
    });
}

TEST_F(ListEditor, TheCursorAndTheFocusWriteTheRowNumberAndSetTheInputMethod)
{
    run([](EditTanni& d) {
        d.Check1(0).click();
        ob::grid::FlexGrid& g = *d.VSFlexGrid1;
        struct Case {
            int row, imeOff;
            const char* number;
        };
        // The switch changes from case to case, so an input method state left over from the row
        // before would be noticed. In the heading row the number is an empty text.
        const Case cases[] = {{7, 0, "7"}, {12, 1, "12"}, {0, 0, ""}, {3, 1, "3"}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.row);
            Declare1::IME_OFF_FLG1 = c.imeOff;
            // The "x" makes sure that the number read below was written by the move of the cursor
            // and was not there before.
            g.SetTextMatrix(c.row, 0, QStringLiteral("x"));
            g.Select(c.row, 1);
            EXPECT_EQ(g.TextMatrix(c.row, 0), QString::fromLatin1(c.number));
            EXPECT_EQ(ob::ime::ImeIsOpen(&g), c.imeOff == 0);
        }
        // An edit of the list column follows the switch as it is then.
        Declare1::IME_OFF_FLG1 = 0;
        // The cell is selected while the input method is allowed, and the switch is turned before
        // the edit starts. The editor must go by the switch and not by the state the grid took
        // over on selection.
        g.Select(5, 1);
        Declare1::IME_OFF_FLG1 = 1;
        g.EditCell();
        ASSERT_TRUE(g.IsEditing());
        EXPECT_FALSE(ob::ime::ImeIsOpen(g.Editor()));
        // The edit is ended first, so that the focus moves below are those of the grid and not of
        // its editor.
        QTest::keyClick(g.Editor(), Qt::Key_Escape);
        // The focus comes back to the grid: the cursor row gets its number.
        d.Command1(1).setFocus();
        // The number is wiped while the focus is elsewhere. The cursor stays in row 5, so only the
        // return of the focus can write it again.
        g.SetTextMatrix(5, 0, QString());
        g.setFocus();
        QApplication::processEvents();
        EXPECT_EQ(g.TextMatrix(5, 0), QStringLiteral("5"));
    });
}

TEST_F(ListEditor, SelectingTheWholeListGivesEveryRowTheHeadersHeight)
{
    run([](EditTanni& d) {
        ob::grid::FlexGrid& g = *d.VSFlexGrid1;
        g.SetRowHeight(0, 600);
        const int before = g.RowHeight(40);
        // The heading must be clearly higher than an ordinary row, or the checks below could not
        // tell whether row 40 had changed.
        ASSERT_LT(before, g.RowHeight(0) - 100);
        // Only a selection from row 1 to the last row counts as the whole list. The two selections
        // that miss one row at either end come first, while the heights are still unchanged.
        g.Select(2, 1, g.Rows() - 1, 1);
        EXPECT_EQ(g.RowHeight(40), before) << "not from row 1";
        g.Select(1, 1, g.Rows() - 2, 1);
        EXPECT_EQ(g.RowHeight(40), before) << "not to the last row";
        g.Select(1, 1, g.Rows() - 1, 1);
        EXPECT_EQ(g.RowHeight(40), g.RowHeight(0));
        EXPECT_EQ(g.RowHeight(g.Rows() - 1), g.RowHeight(0));
    });
}

} // namespace
