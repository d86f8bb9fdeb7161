// Selection handles of the designer, as widgets on the site's window, driven
// by synthetic events.
#include "DrawTestSupport.h"
#include "ObjectTestSupport.h"
#include "WRClassCatalogue.h"
#include "WRControlDispatch.h"
#include "WRHandleWindow.h"
#include "WindowHandles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QWidget>

using namespace wr;

namespace {

// Records the handle messages it is given.
struct RecordingObject final : WIObject {
    // Keeps the four arguments of OnHandleMessage as they came, so a test can check both their
    // order and how they are packed.
    struct Message {
        int32_t handle;
        uint32_t msg;
        uintptr_t wparam;
        intptr_t lparam;
    };
    std::vector<Message> messages;
    KTResult OnHandleMessage(int32_t h, uint32_t m, uintptr_t w, intptr_t l) override
    {
        messages.push_back({h, m, w, l});
        return 0;
    }
    // The remaining methods exist only to make the class concrete, and answer -2 so that a call to
    // one does not pass for success.
    KTResult QueryInterface(const KTClassId*, void**) override { return -2; }
    // Fixed answers without a count: the object lives on the test's stack and must not be deleted
    // by a Release.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    KTResult GetClassTypeInfo(KIUnknown**) override { return -2; }
    KTResult SetSite(void*) override { return -2; }
    KTResult GetSite(void**) override { return -2; }
    KTResult Reserved6() override { return -2; }
    KTResult DoVerb(int32_t) override { return -2; }
    KTResult SetObjectRect(const KTRect*) override { return -2; }
    KTResult GetObjectRect(KTRect*) override { return -2; }
    KTResult SetName(const char16_t*) override { return -2; }
    KTResult GetName(KTBstr*) override { return -2; }
    KTResult ClearData() override { return -2; }
    KTResult TranslateKey(void*) override { return -2; }
    KTResult GetNameSize(int32_t*) override { return -2; }
    KTResult SetDeviceRect(const KTRect*, int32_t) override { return -2; }
    KTResult GetDeviceRect(KTRect*) override { return -2; }
    KTResult GetSize(int32_t*, int32_t*) override { return -2; }
    KTResult IsEditing() override { return -2; }
    KTResult Redraw() override { return -2; }
    KTResult Reserved21() override { return -2; }
    KTResult EndTracker() override { return -2; }
    KTResult NudgeTracker(int32_t, int32_t) override { return -2; }
    KTResult HideHandles() override { return -2; }
    KTResult Reserved25() override { return -2; }
    KTResult Reserved26() override { return -2; }
    KTResult Reserved27() override { return -2; }
};

struct Handles : ::testing::Test {
    // Runs before the first fixture is built, which matters because the page member is a QWidget
    // and needs the application to exist already.
    static void SetUpTestSuite()
    {
        // Static because QApplication keeps referring to argc and argv for as long as it lives,
        // which here is beyond this function.
        static int argc = 1;
        static char name[] = "test_objects_handles";
        static char* argv[] = {name, nullptr};
        // Lives to the end of the process: Qt tears its own state down after it.
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
    QWidget page;
    FakeSite site;
    QImage image = WhitePage();
    ob::gdi::DeviceContext dc{&image};
    void SetUp() override
    {
        page.resize(800, 600);
        // Shown() relies on this: a child widget counts as visible only while its parent is shown.
        page.show();
        // Handles become children of the window the site names, so the tests can find them through
        // page. A value of 0 stands for no window.
        site.window = ob::window::HandleOf(&page);
    }
    // The caller owns the reference and releases it within the test, while page and site still
    // exist; this fixture keeps no list of objects.
    WIObject* Create(KTClassId cls)
    {
        WIObject* o = nullptr;
        EXPECT_EQ(KCreateObject(&cls, &kt::IID_WIObject, reinterpret_cast<void**>(&o)), 0);
        o->SetSite(&site);
        return o;
    }
    // Leaves out hidden handles. Tests that must prove handles are destroyed search page directly,
    // since hidden ones would still turn up there.
    std::vector<WRHandleWindow*> Shown()
    {
        std::vector<WRHandleWindow*> out;
        for (auto* h : page.findChildren<WRHandleWindow*>())
            if (h->isVisible())
                out.push_back(h);
        return out;
    }
};

} // namespace

TEST_F(Handles, ASelectedBoxShowsEightHandlesAtItsCornersAndMiddles)
{
    WIObject* box = Create(kt::CLSID_WRBox30);
    site.converts = false;
    const KTRect r{254000, 254000, 508000, 381000};   // 1 inch to 2 by 1 to 1.5 inch
    ASSERT_EQ(box->SetObjectRect(&r), 0);
    // Verb -3 selects and -4 deselects. The draw that follows has neither mark flag set, so what
    // is checked are widgets on the page, not marks in the image.
    ASSERT_EQ(box->DoVerb(-3), 0);
    DrawView(View(box), dc, nullptr, 1);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 8u);
    WRHandleWindow* topLeft = nullptr;
    WRHandleWindow* rightMiddle = nullptr;
    // Picks the handles by number, so the test does not depend on the order in which the page
    // lists its children.
    for (auto* h : shown) {
        if (h->handle() == HandleTopLeft)
            topLeft = h;
        if (h->handle() == HandleRightMiddle)
            rightMiddle = h;
    }
    ASSERT_TRUE(topLeft && rightMiddle);
    EXPECT_EQ(topLeft->geometry(), QRect(96 - 3, 96 - 3, 6, 6));
    // 508000 units are 192 pixels, and the middle of 96..144 is 120. Taking 3 from each centres
    // the 6-pixel widget on the point.
    EXPECT_EQ(rightMiddle->geometry(), QRect(192 - 3, 120 - 3, 6, 6));
    EXPECT_EQ(topLeft->objectName(), QStringLiteral("WrCtrlNorthEastSouthWest"));
    EXPECT_EQ(topLeft->cursor().shape(), Qt::SizeFDiagCursor);
    EXPECT_EQ(rightMiddle->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(topLeft->windowTitle(), QStringLiteral("ZovaZudaza V3 Control Glob"));

    ASSERT_EQ(box->HideHandles(), 0);
    EXPECT_TRUE(Shown().empty());
    DrawView(View(box), dc, nullptr, 1);   // shown again where they were
    EXPECT_EQ(Shown().size(), 8u);

    ASSERT_EQ(box->DoVerb(-4), 0);
    // No event loop runs in the test between the verb and this check, so handles merely marked for
    // later deletion would still be found.
    EXPECT_TRUE(page.findChildren<WRHandleWindow*>().empty()) << "deselecting destroys the handles";
    box->Release();
}

TEST_F(Handles, ALineHasThreeHandlesAndNoWindowMeansNone)
{
    WIObject* line = Create(kt::CLSID_WRLine30);
    site.converts = false;
    // A level line one inch long: a rectangle of no height is accepted and still gets three
    // separate handles.
    const KTRect r{0, 0, 254000, 0};
    ASSERT_EQ(line->SetObjectRect(&r), 0);
    ASSERT_EQ(line->DoVerb(-3), 0);
    DrawView(View(line), dc, nullptr, 1);
    std::vector<int32_t> numbers;
    for (auto* h : Shown())
        numbers.push_back(h->handle());
    // The order of the page's children is not part of the contract, only the set of numbers.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int32_t>{16, 17, 18}));
    line->Release();
    EXPECT_TRUE(page.findChildren<WRHandleWindow*>().empty()) << "the object takes its handles along";

    // The selection still succeeds without a window; the draw then simply leaves no handles
    // behind.
    site.window = 0;
    WIObject* box = Create(kt::CLSID_WRBox30);
    ASSERT_EQ(box->DoVerb(-3), 0);
    DrawView(View(box), dc, nullptr, 1);
    EXPECT_TRUE(page.findChildren<WRHandleWindow*>().empty());
    box->Release();
}

TEST_F(Handles, KeysAndTheLeftButtonGoToTheObject)
{
    RecordingObject object;
    auto* h = new WRHandleWindow(&page, &object, HandleBottomRight, QPoint(50, 40));
    EXPECT_EQ(h->geometry(), QRect(47, 37, 6, 6));

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 3), QPointF(2, 3), Qt::LeftButton, Qt::LeftButton,
                      Qt::ShiftModifier);
    // sendEvent delivers at once, so the message is recorded before the next line and the event
    // can live on the stack.
    QApplication::sendEvent(h, &press);
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(h, &right);
    // A move reports no button of its own; the held left button is found only in the button state.
    QMouseEvent move(QEvent::MouseMove, QPointF(4, 5), QPointF(4, 5), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(4, 5), QPointF(4, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(h, &release);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(h, &key);

    // Five events were sent and four must arrive. The assertion stops the test before the indexes
    // below could run past the list.
    ASSERT_EQ(object.messages.size(), 4u) << "the right button is not passed on";
    EXPECT_EQ(object.messages[0].msg, kMsgLButtonDown);
    EXPECT_EQ(object.messages[0].handle, HandleBottomRight);
    // The flags are added up as 1 for the left button and 4 for Shift.
    EXPECT_EQ(object.messages[0].wparam, 0x0005u);          // left button and Shift
    // x goes in the low 16 bits and y in the next 16: (2, 3) becomes 0x00030002.
    EXPECT_EQ(object.messages[0].lparam, intptr_t(2 | (3 << 16)));
    EXPECT_EQ(object.messages[1].msg, kMsgMouseMove);
    EXPECT_EQ(object.messages[2].msg, kMsgLButtonUp);
    EXPECT_EQ(object.messages[3].msg, kMsgKeyDown);
    // The key arrives as Qt's own code, not translated into a Windows virtual key.
    EXPECT_EQ(object.messages[3].wparam, uintptr_t(Qt::Key_Shift));
    // Deleted here because page outlives this function: left to its parent, the handle would
    // outlast the object it points to.
    delete h;
}

TEST_F(Handles, DeviceRectanglesAreWindowPixels)
{
    WIObject* box = Create(kt::CLSID_WRBox30);
    const KTRect px{96, 48, 192, 96};
    ASSERT_EQ(box->SetDeviceRect(&px, 0), 0);
    KTRect back{};
    ASSERT_EQ(box->GetDeviceRect(&back), 0);
    EXPECT_EQ(back.left, 96);
    EXPECT_EQ(back.bottom, 96);
    EXPECT_EQ(site.rectChanges.size(), 1u);
    const KTRect later{0, 0, 96, 96};
    // The second argument decides whether the site hears of the change: 0 above added one entry, 1
    // adds none.
    ASSERT_EQ(box->SetDeviceRect(&later, 1), 0);   // store only: nothing to tell
    EXPECT_EQ(site.rectChanges.size(), 1u);

    site.window = 0;
    // Filled beforehand because without a window the call still answers 0 but writes nothing. A
    // caller cannot tell from the answer whether the rectangle was set.
    KTRect untouched{1, 2, 3, 4};
    ASSERT_EQ(box->GetDeviceRect(&untouched), 0);
    EXPECT_EQ(untouched.left, 1);
    box->Release();
}
