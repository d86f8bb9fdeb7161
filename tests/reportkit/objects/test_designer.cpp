// Dragging the designer's handles with synthetic mouse and key events: the
// edges each handle moves, the Shift rules of rectangles and lines, and the
// rectangle applied when the button is released.
#include "DrawTestSupport.h"
#include "ObjectTestSupport.h"
#include "WindowHandles.h"
#include "WRClassCatalogue.h"
#include "WRControlDispatch.h"
#include "WRHandleWindow.h"
#include "WRHelpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

using namespace wr;

namespace {

// n designer pixels (96 dpi) in report units.
int32_t U(int n) { return PixelsToUnits(n, 96); }

// Drives real handle windows on a visible page. A test gets an object from Selected, finds one of
// its handles with Handle, feeds it events through Play and compares RectOf with the wanted
// rectangle. Objects live until TearDown, so a test that selects several must deselect each one
// before it looks for the next one's handles.
struct Designer : ::testing::Test {
    static void SetUpTestSuite()
    {
        // QApplication refers to argc and argv for its whole life, so they are static. Only one
        // instance may exist in a process, hence the check.
        static int argc = 1;
        static char name[] = "test_objects_designer";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
    QWidget page;
    FakeSite site;
    QImage image = WhitePage(800, 600);
    ob::gdi::DeviceContext dc{&image};
    std::vector<WIObject*> objects;

    void SetUp() override
    {
        page.resize(800, 600);
        page.show();
        site.window = ob::window::HandleOf(&page);
        // With conversion off, rectangles pass through the site unscaled and can be compared
        // directly with report units made by U.
        site.converts = false;
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the objects are released while the
        // page and the site still exist.
        for (WIObject* o : objects)
            o->Release();
    }
    // Returns a borrowed pointer: the reference sits in objects and TearDown releases it. The site
    // must be set before the verb, because selecting asks it. The checks are EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    WIObject* Selected(KTClassId cls, KTRect r)
    {
        WIObject* o = nullptr;
        EXPECT_EQ(KCreateObject(&cls, &kt::IID_WIObject, reinterpret_cast<void**>(&o)), 0);
        o->SetSite(&site);
        EXPECT_EQ(o->SetObjectRect(&r), 0);
        EXPECT_EQ(o->DoVerb(-3), 0);
        DrawView(View(o), dc, nullptr, 1);   // places the handle windows
        objects.push_back(o);
        return o;
    }
    // Null when no visible handle has that number, so callers check the result before they send
    // events.
    WRHandleWindow* Handle(int32_t number)
    {
        // Handle windows only (the tracker's overlay is a widget too).
        for (auto* w : page.findChildren<QWidget*>())
            if (w->objectName().startsWith(QLatin1String("WrCtrl")))
                if (auto* h = static_cast<WRHandleWindow*>(w); h->handle() == number && h->isVisible())
                    return h;
        return nullptr;
    }
    static void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers mods)
    {
        // The point serves as both local and global position. What counts for a drag is the
        // distance from the press: from 3,3 to 99,27 is 96 right and 24 down.
        QMouseEvent e(type, QPointF(at), QPointF(at), button, buttons, mods);
        QApplication::sendEvent(w, &e);
    }
    static void Key(QWidget* w, QEvent::Type type)
    {
        QKeyEvent e(type, Qt::Key_Shift, type == QEvent::KeyPress ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static KTRect RectOf(WIObject* o)
    {
        KTRect r{};
        EXPECT_EQ(o->GetObjectRect(&r), 0);
        return r;
    }
};

struct Step {
    enum Kind { Press, Move, Release, ShiftDown, ShiftUp } kind;
    QPoint at{};
    // Modifier for the mouse steps; the two Shift key steps use neither this nor the point.
    bool shift = false;
    bool rightHeld = false;
};

// sendEvent returns only after the widget has handled the event, so the object can be read as soon
// as Play returns. A list without a Release leaves the drag open.
void Play(QWidget* h, const std::vector<Step>& steps)
{
    for (const Step& s : steps) {
        const Qt::KeyboardModifiers mods = s.shift ? Qt::ShiftModifier : Qt::NoModifier;
        // In a mouse event the button is the one that changed and the buttons are those down
        // afterwards: left for a press, left during a move, none after the release.
        switch (s.kind) {
        case Step::Press:
            Designer::Mouse(h, QEvent::MouseButtonPress, s.at, Qt::LeftButton,
                            s.rightHeld ? (Qt::LeftButton | Qt::RightButton) : Qt::MouseButtons(Qt::LeftButton), mods);
            break;
        case Step::Move: Designer::Mouse(h, QEvent::MouseMove, s.at, Qt::NoButton, Qt::LeftButton, mods); break;
        case Step::Release: Designer::Mouse(h, QEvent::MouseButtonRelease, s.at, Qt::LeftButton, Qt::NoButton, mods); break;
        case Step::ShiftDown: Designer::Key(h, QEvent::KeyPress); break;
        case Step::ShiftUp: Designer::Key(h, QEvent::KeyRelease); break;
        }
    }
}

bool Same(const KTRect& a, const KTRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

::testing::AssertionResult RectIs(const KTRect& got, const KTRect& want)
{
    if (Same(got, want))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got.left << "," << got.top << "," << got.right << ","
                                         << got.bottom << " want " << want.left << "," << want.top << ","
                                         << want.right << "," << want.bottom;
}

} // namespace

// Corner 4 dragged by 96,24 gives 192 x 72, and with Shift the smaller side wins: 72 x 72. At
// corner 0 the right and bottom edges stay put: the drag alone would give 192 x 48, so the square
// is 48 wide and the left edge ends at 96 - 48 = 48, to the right of where it began.
TEST_F(Designer, BoxHandlesMoveTheirEdgesAndShiftSquaresOnlyAtCorners)
{
    // A box of 96 x 48 designer pixels from the origin.
    const KTRect box{0, 0, U(96), U(48)};
    struct Case {
        const char* what;
        int32_t handle;
        std::vector<Step> steps;
        KTRect result;
    };
    // The rows where Shift changes during the drag show that the final rectangle follows the key's
    // state at the release, not at the press.
    const Case cases[] = {
        {"corner 4, free", 4, {{Step::Press, {3, 3}}, {Step::Move, {99, 27}}, {Step::Release, {99, 27}}},
         {0, 0, U(192), U(72)}},
        {"corner 4 with Shift held: a square of the smaller side", 4,
         {{Step::Press, {3, 3}, true}, {Step::Move, {99, 27}, true}, {Step::Release, {99, 27}, true}},
         {0, 0, U(72), U(72)}},
        {"Shift released before the button: the free rectangle", 4,
         {{Step::Press, {3, 3}, true}, {Step::Move, {99, 27}, true}, {Step::ShiftUp}, {Step::Release, {99, 27}}},
         {0, 0, U(192), U(72)}},
        {"Shift pressed during the drag squares at once", 4,
         {{Step::Press, {3, 3}}, {Step::Move, {99, 27}}, {Step::ShiftDown}, {Step::Release, {99, 27}, true}},
         {0, 0, U(72), U(72)}},
        {"corner 0 with Shift: the left edge moves to make the square", 0,
         {{Step::Press, {3, 3}, true}, {Step::Move, {-93, 3}, true}, {Step::Release, {-93, 3}, true}},
         {U(48), 0, U(96), U(48)}},
        {"side 1 ignores Shift and moves only the top", 1,
         {{Step::Press, {3, 3}, true}, {Step::Move, {53, -21}, true}, {Step::Release, {53, -21}, true}},
         {0, -U(24), U(96), U(48)}},
        {"side 7 moves only the left", 7,
         {{Step::Press, {3, 3}}, {Step::Move, {27, 40}}, {Step::Release, {27, 40}}},
         {U(24), 0, U(96), U(48)}},
        {"the left button while the right is held starts nothing", 4,
         {{Step::Press, {3, 3}, false, true}, {Step::Move, {99, 27}}, {Step::Release, {99, 27}}}, box},
        {"a move that lands where the pointer was changes nothing", 4,
         {{Step::Press, {3, 3}}, {Step::Move, {3, 3}}, {Step::Release, {3, 3}}}, box},
    };
    for (const Case& c : cases) {
        WIObject* o = Selected(kt::CLSID_WRBox30, box);
        WRHandleWindow* h = Handle(c.handle);
        ASSERT_TRUE(h) << c.what;
        Play(h, c.steps);
        EXPECT_TRUE(RectIs(RectOf(o), c.result)) << c.what;
        // Takes this object's handles away; otherwise the next Handle call could return one of
        // them.
        o->DoVerb(-4);
    }
}

// Left, top is the start of a line and right, bottom its end, with no normalising: start 16
// dragged down by 48 gives top 144 while bottom stays 96. With Shift the end snaps to a direction
// and keeps the longer distance: 100 by 30 becomes 100 by 0, and 100 by 60 becomes 100 by 100.
TEST_F(Designer, LineEndsFollowTheShiftRuleAndTheMiddleHandleMovesTheWholeLine)
{
    // Both ends sit on one point, so the distance dragged is the whole extent of the resulting
    // line.
    const KTRect line{U(96), U(96), U(96), U(96)};
    struct Case {
        const char* what;
        int32_t handle;
        std::vector<Step> steps;
        KTRect result;
    };
    const Case cases[] = {
        {"end 17 with Shift, 100 right and 30 down of the start: horizontal, 100 long", 17,
         {{Step::Press, {3, 3}, true}, {Step::Move, {103, 33}, true}, {Step::Release, {103, 33}, true}},
         {U(96), U(96), U(96) + U(100), U(96)}},
        {"end 17 with Shift, 100 right and 60 down: 45 degrees", 17,
         {{Step::Press, {3, 3}, true}, {Step::Move, {103, 63}, true}, {Step::Release, {103, 63}, true}},
         {U(96), U(96), U(96) + U(100), U(96) + U(100)}},
        {"start 16 free", 16, {{Step::Press, {3, 3}}, {Step::Move, {3, 51}}, {Step::Release, {3, 51}}},
         {U(96), U(144), U(96), U(96)}},
        {"middle 18 moves the line, Shift or not", 18,
         {{Step::Press, {3, 3}, true}, {Step::Move, {51, 27}, true}, {Step::Release, {51, 27}, true}},
         {U(144), U(120), U(144), U(120)}},
    };
    for (const Case& c : cases) {
        WIObject* o = Selected(kt::CLSID_WRLine30, line);
        WRHandleWindow* h = Handle(c.handle);
        ASSERT_TRUE(h) << c.what;
        Play(h, c.steps);
        EXPECT_TRUE(RectIs(RectOf(o), c.result)) << c.what;
        o->DoVerb(-4);
    }
}

TEST_F(Designer, AnObjectThatNeverShowedHandlesAnswersEveryDesignerCall)
{
    // A loaded object keeps no designer state until it is selected or gets
    // a handle's message; every call before that answers as for an object
    // without handles, and the handles still come when it is selected.
    KTClassId cls = kt::CLSID_WRBox30;
    WIObject* o = nullptr;
    ASSERT_EQ(KCreateObject(&cls, &kt::IID_WIObject, reinterpret_cast<void**>(&o)), 0);
    objects.push_back(o);
    o->SetSite(&site);
    const KTRect r{0, 0, U(96), U(48)};
    ASSERT_EQ(o->SetObjectRect(&r), 0);
    auto* part = static_cast<WRControlObject*>(o);
    for (const auto& h : part->handleWindows())
        EXPECT_FALSE(h);
    EXPECT_FALSE(part->trackState().tracking);
    // With no handles and no drag these calls succeed and do nothing, so a caller need not ask for
    // the state first.
    EXPECT_EQ(o->HideHandles(), 0);
    EXPECT_EQ(o->NudgeTracker(10, 10), 0);
    EXPECT_EQ(o->EndTracker(), 0);
    EXPECT_EQ(o->DoVerb(-4), 0);
    WIPersistStream* p = nullptr;
    ASSERT_EQ(o->QueryInterface(&kt::IID_WIPersistStream, reinterpret_cast<void**>(&p)), 0);
    EXPECT_EQ(p->InitNew(), 0);
    p->Release();
    // Set again so that the comparison with r below does not depend on what InitNew does to the
    // rectangle.
    ASSERT_EQ(o->SetObjectRect(&r), 0);
    // A move without a press drags nothing; Shift is remembered.
    EXPECT_EQ(o->OnHandleMessage(HandleBottomRight, kMsgMouseMove, 1, (30 << 16) | 40), 0);
    EXPECT_FALSE(part->trackState().tracking);
    EXPECT_EQ(o->OnHandleMessage(HandleBottomRight, kMsgKeyDown, uintptr_t(Qt::Key_Shift), 0), 0);
    EXPECT_TRUE(part->trackState().shift);
    EXPECT_EQ(o->OnHandleMessage(HandleBottomRight, kMsgKeyUp, uintptr_t(Qt::Key_Shift), 0), 0);
    EXPECT_FALSE(part->trackState().shift);
    EXPECT_TRUE(RectIs(RectOf(o), r));
    EXPECT_FALSE(Handle(HandleBottomRight));

    ASSERT_EQ(o->DoVerb(-3), 0);
    DrawView(View(o), dc, nullptr, 1);
    WRHandleWindow* h = Handle(HandleBottomRight);
    ASSERT_TRUE(h);
    Play(h, {{Step::Press, {3, 3}}, {Step::Move, {27, 27}}, {Step::Release, {27, 27}}});
    // A drag of 24,24 on 96 x 48 gives 120 x 72, so the earlier stray move and Shift keys have
    // left nothing behind.
    EXPECT_TRUE(RectIs(RectOf(o), {0, 0, U(120), U(72)}));
    ASSERT_EQ(o->DoVerb(-4), 0);
    EXPECT_FALSE(Handle(HandleBottomRight)) << "deselecting takes the handles away";
}

TEST_F(Designer, TheTrackerFollowsTheDragOnAnOverlayAndNudgesOnlyWhileDragging)
{
    WIObject* o = Selected(kt::CLSID_WRCircle30, {0, 0, U(96), U(48)});
    EXPECT_EQ(o->NudgeTracker(10, 10), 0);
    EXPECT_TRUE(RectIs(RectOf(o), {0, 0, U(96), U(48)})) << "no drag, no change";
    WRHandleWindow* h = Handle(4);
    ASSERT_TRUE(h);
    // No Release here, so the drag is still open for the checks that follow.
    Play(h, {{Step::Press, {3, 3}}, {Step::Move, {27, 27}}});
    const auto& track = static_cast<WRControlObject*>(o)->trackState();
    // This raw pointer is read again after the release, so button up must hide the overlay without
    // deleting it.
    WRTrackerOverlay* overlay = track.overlay.data();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->parentWidget(), &page);
    EXPECT_TRUE(overlay->Showing());
    EXPECT_TRUE(track.tracking);
    // The tracker and the outline are in page pixels, not report units: 96 + 24 = 120 and 48 + 24
    // = 72.
    EXPECT_TRUE(RectIs(track.trackerPx, {0, 0, 120, 72}));
    EXPECT_TRUE(RectIs(overlay->Outline(), {0, 0, 120, 72}));
    EXPECT_TRUE(RectIs(RectOf(o), {0, 0, U(96), U(48)})) << "the rectangle changes only at button up";
    ASSERT_EQ(o->NudgeTracker(4, 0), 0);
    // Only the right edge moves, 120 + 4: a nudge acts on the edges of the dragged handle and does
    // not shift the whole outline.
    EXPECT_TRUE(RectIs(overlay->Outline(), {0, 0, 124, 72}));
    // The point 31 is 28 right of the press at 3, so the pointer agrees with the nudged outline:
    // 96 + 28 = 124.
    Play(h, {{Step::Release, {31, 27}}});
    EXPECT_FALSE(overlay->Showing()) << "the tracker goes with the button";
    EXPECT_TRUE(RectIs(RectOf(o), {0, 0, U(124), U(72)}));
    ASSERT_FALSE(site.rectChanges.empty());
}
