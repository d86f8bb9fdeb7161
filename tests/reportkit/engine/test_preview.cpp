// The preview object: its members and states, the page store's snapshot
// files, its window (real widgets offscreen) and its close events.
#include "EngineTestSupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QImage>
#include <QToolBar>
#include <QWidget>

#include <functional>
#include <map>

#include "PageStore.h"
#include "Preview.h"
#include "PreviewWindow.h"
#include "forms/Prompter.h"
#include "gdi/DeviceContext.h"

using namespace kttest;

namespace {

// An event sink that records event ids and runs an optional handler.
class Sink final : public KIDispatch {
public:
    // Answers three interface ids with the same KIDispatch pointer. Any other id, or a null one,
    // sets the out pointer to null and gives -2. A null out pointer gives -4 before anything is
    // written.
    KTResult QueryInterface(const KTClassId* iid, void** out) override
    {
        if (!out)
            return -4;
        *out = (iid && (*iid == kt::IID_KTEngineEvents || *iid == kt::IID_KIUnknown || *iid == kt::IID_KIDispatch))
                   ? static_cast<KIDispatch*>(this)
                   : nullptr;
        return *out ? 0 : -2;
    }
    // The sink is a plain member of its fixture, so the counts are constants and no Release can
    // destroy it.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    KTResult GetTypeInfo(KIUnknown**) override { return -2; }
    KTResult GetMemberId(const char16_t*, int32_t*) override { return -2; }
    // The event is recorded before its handler runs, so a handler already sees itself in events.
    // The handler's own result goes to lastResult and the caller gets 0 in each case. A handler
    // must not clear the map from inside, since the function being run is stored there.
    KTResult Invoke(int32_t member, int32_t, KTArgList* args, KTVariant*) override
    {
        events.push_back(member);
        if (member == 22001)
            printRange = {args->args[1].ulVal, args->args[2].ulVal};
        auto it = handlers.find(member);
        if (it != handlers.end())
            lastResult = it->second(args);
        return 0;
    }
    int count(int32_t id) const { return int(std::count(events.begin(), events.end(), id)); }
    std::vector<int32_t> events;
    std::map<int32_t, std::function<KTResult(KTArgList*)>> handlers;
    std::pair<uint32_t, uint32_t> printRange{0, 0};
    KTResult lastResult = 0;
};

struct PreviewFixture : ::testing::Test {
    Sink sink;   // outlives the engine, which may still fire while it goes
    EngineHolder h;
    // Borrowed from the engine and not released here. Once the engine or the preview has gone, the
    // pointer is good only as an address to give to FindLive.
    KIDispatch* preview = nullptr;
    QString temp;

    void SetUp() override
    {
        temp = Scratch("preview-temp");
        ASSERT_EQ(Put(h.engine, 2, Str(U16(temp))), 0);
        void* cp = nullptr;
        // The cookie is not kept past SetUp, so the fixture never unadvises. The connection stays
        // until the engine goes, and that is why the sink has to live longer.
        int32_t cookie = 0;
        KIConnectionPoint* point = nullptr;
        ASSERT_EQ(h.engine->QueryInterface(&kt::IID_KIConnectionPointContainer, &cp), 0);
        static_cast<KIConnectionPointContainer*>(cp)->FindConnectionPoint(&kt::IID_KTEngineEvents, &point);
        // The container is needed only to find the point, and the point only for Advise, so each
        // reference is dropped as soon as its step is done.
        static_cast<KIConnectionPointContainer*>(cp)->Release();
        ASSERT_NE(point, nullptr);
        ASSERT_EQ(point->Advise(&sink, &cookie), 0);
        point->Release();
        KTVariant v{};
        ASSERT_EQ(Call(h.engine, 10001, {}, &v), 0);
        preview = v.pdispVal;
        ASSERT_NE(preview, nullptr);
    }
    // The cast is unchecked, so call this only while the preview is alive.
    KTDisplay30* display() { return static_cast<KTDisplay30*>(preview); }
    // Reads a number of several variant types as one unsigned value. A boolean goes through
    // uint16_t, so -1 would read as 65535 and a test that expects 1 would fail on it.
    uint32_t U4(int32_t member)
    {
        KTVariant v{};
        EXPECT_EQ(Get(preview, member, &v), 0);
        return v.vt == VT_UI2 ? v.uiVal : v.vt == VT_BOOL ? uint32_t(uint16_t(v.boolVal)) : v.ulVal;
    }
    KTResult Open(uint32_t mode = 1) { return Call(preview, 12001, {KTVariant::ui4(mode)}); }
    // The caller deletes the report with member 15005. The checks are EXPECT because an ASSERT
    // cannot be used in a function that returns a value.
    KIDispatch* NewReport(const std::u16string& title)
    {
        KTVariant v{};
        EXPECT_EQ(Call(h.engine, 10005, {}, &v), 0);
        EXPECT_EQ(Put(v.pdispVal, 5002, Str(title)), 0);
        return v.pdispVal;
    }
    // Looks exactly one level down, for temp/folder/KT*. A file lying directly in temp is not
    // counted, so an empty list alone does not prove that the folder has gone too.
    QStringList PageFiles() const
    {
        QStringList files;
        for (const QFileInfo& d : QDir(temp).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString& f : QDir(d.filePath()).entryList({"KT*"}, QDir::Files))
                files << d.filePath() + "/" + f;
        return files;
    }
};

} // namespace

TEST_F(PreviewFixture, AFreshPreviewHasItsDefaults)
{
    EXPECT_EQ(U4(2008), 16u);
    EXPECT_EQ(U4(2012), 100u);
    EXPECT_EQ(U4(2011), 0x100007F3u);
    EXPECT_EQ(U4(2002), 0x80000000u);
    EXPECT_EQ(U4(2019), 1u);      // a switch that is on reads 1, not -1
    KTVariant v{};
    // Before Open both 2017 and 2009 are refused with -10301. Once pages have been added, 2009
    // reads their number.
    EXPECT_EQ(Get(preview, 2017, &v), -10301);
    EXPECT_EQ(v.vt, VT_UI4);      // the result carries the type even on failure
    EXPECT_EQ(Get(preview, 2009, &v), -10301);
    EXPECT_EQ(GetText(preview, 2013), u"印刷プレビュー");
    EXPECT_EQ(GetText(preview, 2015), u"印刷中です。");
    EXPECT_EQ(GetText(preview, 2016), u"印刷中");
}

TEST_F(PreviewFixture, PutsFollowTheirRulesInEachState)
{
    // Each row holds one put and the result expected before and after Open. The rows at 3000 and
    // 3001 and at 4, 5, 1000 and 1001 sit on both sides of a limit. The last row puts 100, which
    // is in range, as the wrong type and gets -7 rather than -8. For 2017 the value is judged
    // before the state: 1 gives -8 even when idle, where 0xFFFFFFFF gives -10301.
    struct Case { int32_t member; KTVariant value; KTResult idle; KTResult open; };
    const Case cases[] = {
        {2002, KTVariant::i4(int32_t(0x80000000u)), 0, -8},
        {2003, KTVariant::i4(3000), 0, 0},
        {2003, KTVariant::i4(3001), -8, -8},
        {2003, KTVariant::i4(0), -8, -8},
        {2012, KTVariant::ui2(4), -8, -8},
        {2012, KTVariant::ui2(1001), -8, -8},
        {2012, KTVariant::ui2(5), 0, 0},
        {2012, KTVariant::ui2(1000), 0, 0},
        {2013, KTVariant::str(nullptr), 0, -10301},
        {2017, KTVariant::ui4(0xFFFFFFFFu), -10301, 0},
        {2017, KTVariant::ui4(1), -8, -8},
        {2008, KTVariant::ui2(1), -6, -6},
        {2012, KTVariant::i4(100), -7, -7},
    };
    // Both passes use the same preview, so the accepted puts of this one have already been made
    // when it opens. A new row must not expect an untouched preview in the second pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(Put(preview, c.member, c.value), c.idle);
    }
    ASSERT_EQ(Open(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(Put(preview, c.member, c.value), c.open);
    }
}

TEST_F(PreviewFixture, OpenChecksItsModeAndResetsTheDisplay)
{
    // Modes 0x10001 and 0 are refused as arguments with -7, while 0x10000 alone gets further and
    // fails with -14003. None of the three leaves the preview open, or the Open(1) below would
    // give -10301.
    EXPECT_EQ(Open(0x10001), -7);
    EXPECT_EQ(Open(0), -7);
    EXPECT_EQ(Open(0x10000), -14003);
    // Set to 1 first, so that the 0 read after Open shows a reset and not just an untouched
    // default.
    ASSERT_EQ(Put(preview, 2023, KTVariant::boolean(1)), 0);
    ASSERT_EQ(Open(1), 0);
    EXPECT_EQ(U4(2008), 128u);
    EXPECT_EQ(U4(2023), 0u);
    EXPECT_EQ(U4(2010), 0u);
    PreviewWindow* w = display()->window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("印刷プレビュー"));
    EXPECT_EQ(w->pagePart()->text(), QStringLiteral("Page : 0/0"));
    EXPECT_EQ(w->zoomPart()->text(), QStringLiteral("Zoom: 100%"));
    // A second Open on an open preview is refused.
    EXPECT_EQ(Open(1), -10301);
    EXPECT_NE(U4(2036), 0u);
}

TEST_F(PreviewFixture, ToolBarItemsHideTheirButtons)
{
    // With no bits set before Open, one action of the whole bar stays visible, the one with id
    // 1000.
    ASSERT_EQ(Put(preview, 2011, KTVariant::ui4(0)), 0);
    ASSERT_EQ(Open(), 0);
    PreviewWindow* w = display()->window();
    int visible = 0;
    for (QAction* a : w->toolBar()->actions())
        visible += a->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 1);
    EXPECT_TRUE(w->action(1000)->isVisible());
    // The same member put while the window is open changes the existing buttons at once. Visible
    // and enabled are separate: the print button comes back but stays disabled.
    ASSERT_EQ(Put(preview, 2011, KTVariant::ui4(0x100007F3)), 0);
    EXPECT_TRUE(w->action(CmdPrint)->isVisible());
    EXPECT_FALSE(w->action(CmdPrint)->isEnabled());   // no page shown
    EXPECT_EQ(w->action(CmdExit)->text(), QStringLiteral("終了"));
    EXPECT_EQ(w->action(CmdLabelTree)->toolTip(), QStringLiteral("見出しの表示非表示を行います。"));
}

TEST(PageStoreTest, SnapshotsKeepTheirOwnContentInAPrivateFolder)
{
    EngineHolder h;
    const QString temp = Scratch("store-temp");
    PageStore store;
    ASSERT_EQ(store.Init(U16(temp)), 0);
    std::vector<KIDispatch*> reports;
    KTVariant v{};
    ASSERT_EQ(Call(h.engine, 10005, {}, &v), 0);
    KIDispatch* host = v.pdispVal;
    for (int page = 1; page <= 3; ++page) {
        // One report serves all three pages and its text changes before each AddPage, so a store
        // that kept a reference instead of a snapshot would show the last text everywhere.
        ASSERT_EQ(Put(host, 5021, Str(u"page " + U16(QString::number(page)))), 0);
        PageRecord record;
        int32_t count = 0;
        // count receives the number of pages after the add, and the label is made from the same
        // number, so the second page gives 2 and "2ページ".
        ASSERT_EQ(store.AddPage(KTReport30::FindLive(host), -1, std::nullopt, &record, &count), 0);
        EXPECT_EQ(count, page);
        EXPECT_EQ(record.labelText, U16(QString::number(page)) + u"ページ");
        EXPECT_EQ(record.paperWidth, 2100);
        EXPECT_TRUE(QFileInfo(QString::fromStdU16String(record.file)).fileName().startsWith("KT"));
    }
    const QString folder = store.folder();
    EXPECT_EQ(QDir(folder).entryList({"KT*"}, QDir::Files).size(), 3);
    // Masks out the owner's bits and expects nothing left: neither group nor others may read,
    // write or enter the folder.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                 QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_NE(QFileInfo(folder).absolutePath(), QString()) ;
    // Both sides are made canonical because the scratch path may run through a symbolic link. The
    // store's folder must be a direct child of the one given to Init.
    EXPECT_EQ(QFileInfo(QFileInfo(folder).absolutePath()).canonicalFilePath(), QFileInfo(temp).canonicalFilePath());

    // The host changes and deletes its report: every page keeps its own text.
    ASSERT_EQ(Put(host, 5021, Str(u"changed")), 0);
    ASSERT_EQ(Call(host, 15005, {}), 0);
    for (int page = 1; page <= 3; ++page) {
        PageRecord record;
        ASSERT_EQ(store.GetPageRecord(page, &record), 0);
        KTReport30* loaded = nullptr;
        // A fresh report for each page, so the text read back can come only from that page's file.
        ASSERT_EQ(h.engine->CreateReport(&loaded), 0);
        ASSERT_EQ(loaded->LoadFromFile(record.file.c_str(), 1), 0);
        EXPECT_EQ(GetText(loaded, 5021), u"page " + U16(QString::number(page)));
        Call(loaded, 15005, {});
    }
    PageRecord none;
    // Pages are numbered from 1, so with three pages both 0 and 4 lie just outside.
    EXPECT_EQ(store.GetPageRecord(0, &none), -14015);
    EXPECT_EQ(store.GetPageRecord(4, &none), -14015);

    PageRecord record;
    // Starts at -1 so that the 0 below proves a failed AddPage still writes the count.
    int32_t count = -1;
    // This address belongs to the store and not to a report. AddPage has to refuse it by the
    // address alone, since reading it as a report would be undefined behaviour.
    EXPECT_EQ(store.AddPage(reinterpret_cast<KTReport30*>(&store), -1, std::nullopt, &record, &count), -7);
    EXPECT_EQ(count, 0);

    // Clear removes the folder as well as the files, which is why its path was saved earlier.
    ASSERT_EQ(store.Clear(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(store.count(), 0);
}

TEST_F(PreviewFixture, CloseEventsAndDeleteInsideTheHandler)
{
    // Starts at a value the test does not expect, so a handler that never ran would fail the check
    // on -10313.
    KTResult inner = 1;
    // While 22009 is being delivered the close is still under way, so deleting the preview from
    // the handler is refused. The same call succeeds once the close has returned.
    sink.handlers[22009] = [&](KTArgList*) {
        inner = Call(preview, 12003, {});
        return 0;
    };
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(Call(preview, 12002, {}), 0);
    EXPECT_EQ(inner, -10313);
    EXPECT_EQ(sink.count(22009), 1);
    EXPECT_EQ(U4(2008), 16u);
    sink.handlers.clear();
    ASSERT_EQ(Call(preview, 12003, {}), 0);
    EXPECT_EQ(KTDisplay30::FindLive(preview), nullptr);
    EXPECT_EQ(h.engine->previewCount(), 0);
}

TEST_F(PreviewFixture, TheHostMayDestroyTheEngineWhenThePreviewCloses)
{
    // By the close member and by the frame's own close: either way the close
    // ends without touching the preview that went with its engine.
    for (bool byMember : {true, false}) {
        SCOPED_TRACE(byMember);
        // The handler of the first round released the engine, so the second round repeats the
        // steps of SetUp on a new one.
        if (!h.engine) {
            h.engine = NewEngine();
            ASSERT_EQ(Put(h.engine, 2, Str(U16(temp))), 0);
            AdviseSink(h.engine, &sink);
            KTVariant v{};
            ASSERT_EQ(Call(h.engine, 10001, {}, &v), 0);
            preview = v.pdispVal;
        }
        ASSERT_EQ(Open(), 0);
        // A QPointer turns null when its widget is destroyed, so the frame can be checked after
        // its owner has gone.
        QPointer<QWidget> frame = display()->window();
        // The engine goes while the preview's close is still on the call stack. Setting h.engine
        // to null tells the next round to build a new one and leaves no stale pointer in the
        // holder.
        sink.handlers[22009] = [&](KTArgList*) {
            h.engine->Release();
            h.engine = nullptr;
            return 0;
        };
        if (byMember)
            Call(preview, 12002, {});
        else
            frame->close();
        // Widgets given to deleteLater are destroyed only when their deferred delete event is
        // delivered. No event loop runs here, so those events are sent by hand before the frame is
        // checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(h.engine, nullptr);
        EXPECT_EQ(KTDisplay30::FindLive(preview), nullptr);
        EXPECT_TRUE(frame.isNull());
        sink.handlers.clear();
    }
}

TEST_F(PreviewFixture, TheHostMayKeepATopLevelFrameOpen)
{
    ASSERT_EQ(Open(), 0);
    // Event 22008 comes before the close and passes its answer by reference: writing 0 through
    // pboolVal keeps the frame open. The state then stays 128 and 22009 does not fire.
    sink.handlers[22008] = [](KTArgList* args) {
        *args->args[1].pboolVal = 0;
        return 0;
    };
    display()->window()->close();
    EXPECT_EQ(U4(2008), 128u);
    EXPECT_EQ(sink.count(22009), 0);
    sink.handlers.clear();
    // With no handler the answer keeps the value it came with, and the close goes through.
    display()->window()->close();
    EXPECT_EQ(U4(2008), 16u);
    EXPECT_EQ(sink.count(22009), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(PreviewFixture, TheEngineTakesItsPreviewsWithIt)
{
    ASSERT_EQ(Open(), 0);
    // Taken while the preview is alive, because display() cannot be used after the Release below.
    QPointer<QWidget> frame = display()->window();
    h.engine->Release();
    h.engine = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(KTDisplay30::FindLive(preview), nullptr);
}

TEST(PreviewLayout, CanvasArrangements)
{
    // Margins and gap are 30 each. One page of 1123 by 794 needs 1183 by 854. Two pages of width
    // 794 side by side need 794 * 2 + 90 = 1678, with the second at 30 + 794 + 30 = 854. A smaller
    // second page is centred across the row or column: (794 - 600) / 2 = 97 and (1123 - 1001) / 2
    // = 61.
    struct Case { QSize a; std::optional<QSize> b; bool vertical; QSize canvas; QPoint second; };
    const Case cases[] = {
        {{1123, 794}, std::nullopt, false, {1183, 854}, {}},
        {{794, 1123}, QSize(794, 1123), false, {794 * 2 + 90, 1183}, {794 + 60, 30}},
        {{794, 1123}, QSize(794, 1123), true, {854, 1123 * 2 + 90}, {30, 1123 + 60}},
        {{794, 1123}, QSize(600, 1123), true, {854, 1123 * 2 + 90}, {30 + 97, 1123 + 60}},
        {{794, 1123}, QSize(794, 1001), false, {794 * 2 + 90, 1183}, {794 + 60, 30 + 61}},
    };
    for (const Case& c : cases) {
        const CanvasLayout l = LayoutCanvas(c.a, c.b, c.vertical);
        EXPECT_EQ(l.canvas, c.canvas);
        // A single page has no second rectangle, so its empty point in the table is not compared.
        if (c.b)
            EXPECT_EQ(l.second->topLeft(), c.second);
    }
    // Orientation 2 swaps the sides. Paper sizes are in tenths of a millimetre, so at 96 dots per
    // inch 2970 gives 2970 / 254 * 96 = 1122.5, rounded to 1123, and 2100 gives 793.7, rounded to
    // 794.
    PageRecord landscape;
    landscape.orientation = 2;
    landscape.paperWidth = 2100;
    landscape.paperLength = 2970;
    EXPECT_EQ(PageUnits(landscape, 96, 96), QSize(1123, 794));
}

namespace {

// The report's draw answers for the format pass once the layer drawing is in
// the engine; until then pages cannot be added.
bool EngineDraws(KTEngine30* engine)
{
    KTVariant v{};
    if (Call(engine, 10005, {}, &v) != 0)
        return false;
    QImage scratch(1, 1, QImage::Format_RGB32);
    ob::gdi::DeviceContext dc(&scratch);
    const KTResult r = Call(v.pdispVal, 15001,
                            {KTVariant::dispatch(nullptr), KTVariant::ui4(dc.handle()), KTVariant::ui4(dc.handle()),
                             KTVariant::i4(0), KTVariant::i4(0), KTVariant::i4(0), KTVariant::i4(0),
                             KTVariant::ui4(0x20000000)});
    // The trial report is deleted whether or not the draw worked. Only the result of the draw
    // decides the answer.
    Call(v.pdispVal, 15005, {});
    return r == 0;
}

struct PagedPreview : PreviewFixture {
    std::vector<KIDispatch*> hosts;
    void SetUp() override
    {
        // The base SetUp has to run first, as the trial draw needs its engine. GTEST_SKIP returns
        // from here and the test body is then not run, so no page test starts without an open
        // window.
        PreviewFixture::SetUp();
        if (!EngineDraws(h.engine))
            GTEST_SKIP() << "the engine does not draw reports yet";
        ASSERT_EQ(Open(), 0);
        display()->window()->resize(900, 700);
    }
    void AddPages(int n)
    {
        // The host report is deleted at the end, so whatever a test then sees of the pages comes
        // from what the preview kept.
        KIDispatch* host = NewReport(u"host");
        for (int i = 1; i <= n; ++i) {
            ASSERT_EQ(Put(host, 5021, Str(u"page " + U16(QString::number(i)))), 0);
            ASSERT_EQ(Call(preview, 12004, {KTVariant::dispatch(host)}), 0);
        }
        Call(host, 15005, {});
    }
    // Null when no modal widget is active or when it is of another class.
    PageRangeDialog* RangeDialog() { return dynamic_cast<PageRangeDialog*>(QApplication::activeModalWidget()); }
    // Runs the print button with `answer` driving the range dialog.
    void PrintWith(std::function<void(PageRangeDialog*)> answer)
    {
        // The range dialog runs its own event loop inside trigger(), so the answer has to be
        // queued beforehand. The timer fires in that loop, with the dialog already up. The
        // captured references hold because trigger() returns only after the dialog has ended, so
        // each answer must end it.
        QTimer::singleShot(0, [&] {
            PageRangeDialog* d = RangeDialog();
            ASSERT_NE(d, nullptr);
            answer(d);
        });
        display()->window()->action(CmdPrint)->trigger();
    }
};

} // namespace

TEST_F(PagedPreview, PagesFollowTheStoreAndTheButtons)
{
    AddPages(3);
    PreviewWindow* w = display()->window();
    // The first page added becomes the current one, and adding more does not move it.
    EXPECT_EQ(w->pagePart()->text(), QStringLiteral("Page : 1/3"));
    EXPECT_EQ(U4(2009), 3u);
    EXPECT_EQ(PageFiles().size(), 3);
    EXPECT_FALSE(w->action(CmdPrevPage)->isEnabled());
    EXPECT_TRUE(w->action(CmdNextPage)->isEnabled());
    w->action(CmdNextPage)->trigger();
    EXPECT_EQ(U4(2010), 2u);
    EXPECT_TRUE(w->action(CmdPrevPage)->isEnabled());
    w->action(CmdLastPage)->trigger();
    EXPECT_EQ(w->pagePart()->text(), QStringLiteral("Page : 3/3"));
    EXPECT_FALSE(w->action(CmdNextPage)->isEnabled());
    EXPECT_EQ(sink.count(22002), 1);
    EXPECT_EQ(sink.count(22005), 1);
    // Three pages are stored, so 3 is the highest number accepted, and 4 and 0 are both refused.
    EXPECT_EQ(Put(preview, 2010, KTVariant::ui4(3)), 0);
    EXPECT_EQ(Put(preview, 2010, KTVariant::ui4(4)), -8);
    EXPECT_EQ(Put(preview, 2010, KTVariant::ui4(0)), -8);

    // Side by side: the canvas holds two equal pages.
    w->action(CmdTopPage)->trigger();
    // Page 1 was made current first, so that there is a following page to stand beside it.
    w->action(CmdMultiH)->trigger();
    const auto layout = display()->currentLayout();
    ASSERT_TRUE(layout && layout->second);
    EXPECT_EQ(layout->canvas.width(), 2 * layout->first.width() + 90);
    EXPECT_EQ(layout->second->left(), layout->first.width() + 60);
    EXPECT_TRUE(w->action(CmdMultiH)->isChecked());
    EXPECT_FALSE(w->action(CmdSingle)->isChecked());

    // Closing removes the page files and also the private folder that held them.
    ASSERT_EQ(Call(preview, 12002, {}), 0);
    EXPECT_TRUE(PageFiles().isEmpty());
    EXPECT_TRUE(QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(PagedPreview, TheCanvasIsTealAroundWhitePages)
{
    AddPages(1);
    ASSERT_EQ(Put(preview, 2019, KTVariant::boolean(0)), 0);
    ASSERT_EQ(Put(preview, 2012, KTVariant::ui2(50)), 0);
    PreviewCanvas* canvas = display()->window()->canvas();
    const QImage image = canvas->grab().toImage();
    const auto layout = display()->currentLayout();
    ASSERT_TRUE(layout);
    const QPoint origin = display()->canvasOrigin();
    // The layout is in units of 100 percent, so the page centre is scaled by 50 / 100 before the
    // canvas origin is added.
    const QPoint inside = origin + (layout->first.center() * 50 / 100);
    // The margin of 30 shrinks to 15 pixels at 50 percent, so a point 10 pixels in still lies
    // outside the page.
    const QPoint outside = origin + QPoint(10, 10);
    EXPECT_EQ(image.pixelColor(outside), QColor(0, 128, 128));
    EXPECT_EQ(image.pixelColor(inside), QColor(Qt::white));
}

TEST_F(PagedPreview, ThePrintButtonAsksForARange)
{
    AddPages(3);
    ob::forms::ScriptedPrompter prompter;
    // One answer for the one message box expected. The size check on asked shows that no second
    // one came up.
    prompter.answers = {ob::forms::Answer::OK};
    // The range runs backwards, from 2 to 1, so accept() reports the error and leaves the dialog
    // open. Only reject() then ends its loop and lets PrintWith return.
    PrintWith([](PageRangeDialog* d) {
        d->findChildren<QRadioButton*>()[2]->setChecked(true);
        d->findChild<QLineEdit*>("first")->setText("2");
        d->findChild<QLineEdit*>("last")->setText("1");
        d->accept();
        EXPECT_TRUE(d->isVisible());
        d->reject();
    });
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, QStringLiteral("開始ページと終了ページの関係に矛盾があります。"));
    EXPECT_EQ(prompter.asked[0].title, QStringLiteral("入力エラー"));
    EXPECT_EQ(sink.count(22001), 0);
    // Event 22007 comes before the dialog, so it counts even though nothing was printed.
    EXPECT_EQ(sink.count(22007), 1);

    PrintWith([](PageRangeDialog* d) {
        d->findChildren<QRadioButton*>()[2]->setChecked(true);
        d->findChild<QLineEdit*>("first")->setText("2");
        d->findChild<QLineEdit*>("last")->setText("3");
        d->accept();
    });
    EXPECT_EQ(sink.count(22001), 1);
    EXPECT_EQ(sink.printRange, std::make_pair(2u, 3u));

    // The host may stop the print before the dialog.
    sink.handlers[22007] = [](KTArgList* args) {
        // Here the answer is written into the argument itself, unlike the close query, which
        // passes a pointer.
        args->args[1].boolVal = 1;
        return 0;
    };
    // Triggered directly and not through PrintWith, because no dialog is to open and a queued
    // answer would fail to find one.
    display()->window()->action(CmdPrint)->trigger();
    EXPECT_EQ(sink.count(22001), 1);
}

// The preview closed while its range dialog is open (the program ending
// meanwhile): the dialog goes with the window, nothing is printed and
// nothing is freed twice.
TEST_F(PagedPreview, ClosedWhileItsRangeDialogIsOpenItTakesTheDialogWithIt)
{
    AddPages(2);
    // Declared outside the answer so that it can be checked after the dialog and its loop have
    // gone.
    QPointer<PageRangeDialog> open;
    PrintWith([&](PageRangeDialog* d) {
        open = d;
        // The close runs inside the dialog's own event loop, with the print command still on the
        // stack below it. That command has to end without printing once control returns to it.
        ASSERT_EQ(Call(preview, 12002, {}), 0);
    });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull()) << "the dialog went with its window";
    EXPECT_EQ(sink.count(22001), 0);
}

TEST_F(PagedPreview, CancellingStopsNewPagesButNotPaging)
{
    AddPages(2);
    ASSERT_EQ(Call(preview, 12005, {}), 0);
    QDialog* progress = display()->window()->progress();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("印刷中"));
    auto* cancel = progress->findChild<QPushButton*>("cancel");
    // Clicked twice on purpose: the second click must not raise 22006 again.
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(sink.count(22006), 1);
    EXPECT_EQ(U4(2008), 4096u);
    KIDispatch* host = NewReport(u"more");
    // A cancelled preview refuses new pages with -14021, while the pages it already has can still
    // be turned.
    EXPECT_EQ(Call(preview, 12004, {KTVariant::dispatch(host)}), -14021);
    EXPECT_EQ(Put(preview, 2010, KTVariant::ui4(2)), 0);
    EXPECT_EQ(U4(2010), 2u);
    Call(host, 15005, {});
}

TEST_F(PagedPreview, MouseZoomStepsAndStopsAtTheLimits)
{
    AddPages(1);
    ASSERT_EQ(Put(preview, 2019, KTVariant::boolean(0)), 0);
    // One step below the limit: the first left click goes from 995 to 1000, the second stays
    // there, and a right click goes back to 995.
    ASSERT_EQ(Put(preview, 2012, KTVariant::ui2(995)), 0);
    PreviewCanvas* canvas = display()->window()->canvas();
    QTest::mouseClick(canvas, Qt::LeftButton);
    EXPECT_EQ(U4(2012), 1000u);
    QTest::mouseClick(canvas, Qt::LeftButton);
    EXPECT_EQ(U4(2012), 1000u);
    QTest::mouseClick(canvas, Qt::RightButton);
    EXPECT_EQ(U4(2012), 995u);
    // The click that could not zoom any further still raises its event, so two left clicks count
    // as two.
    EXPECT_EQ(sink.count(22011), 2);
    EXPECT_EQ(sink.count(22012), 1);
    EXPECT_EQ(display()->window()->zoomPart()->text(), QStringLiteral("Zoom: 995%"));
}

// The range dialog's page captions carry working mnemonics, not a literal
// "&": each names its box as its buddy, which the mnemonic then focuses.
TEST(PageRangeDialogTest, StartAndEndCaptionsNameTheirBoxes)
{
    PageRangeDialog dialog(PageRange{0, 1, 3, 3}, nullptr);
    auto* first = dialog.findChild<QLineEdit*>(QStringLiteral("first"));
    auto* last = dialog.findChild<QLineEdit*>(QStringLiteral("last"));
    ASSERT_TRUE(first && last);
    const struct {
        const char* caption;
        QLineEdit* box;
    } cases[] = {{"開始(&S)", first}, {"終了(&E)", last}};
    for (const auto& c : cases) {
        QLabel* label = nullptr;
        // The label is found by its raw text, which still contains the "&", so the captions in the
        // table must include it.
        for (QLabel* l : dialog.findChildren<QLabel*>())
            if (l->text() == QString::fromUtf8(c.caption))
                label = l;
        ASSERT_NE(label, nullptr) << c.caption;
        EXPECT_EQ(label->buddy(), c.box) << c.caption;
    }
}
