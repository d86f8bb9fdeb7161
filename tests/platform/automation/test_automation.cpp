/*
 * These tests pin down the contract of the automation layer: its length-prefixed strings, its
 * tagged value, the checks made on a call's arguments, event delivery to connected sinks, and the
 * turning of failure codes into exceptions. Most expectations are literal result codes and byte
 * offsets, so a change of layout or numbering shows up here. The delivery tests connect stub sinks
 * that count their calls and give a preset answer, then fire events and compare the counts, the
 * answers and the cookies handed out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>

#include "Automation.h"

using namespace ob::automation;

TEST(AutomationString, CarriesItsByteLengthInFront)
{
    BStr s = allocString(u"見積書");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(stringLen(s), 3u);
    uint32_t prefix;
    // The prefix sits in the four bytes before the pointer and counts bytes, not characters: 3
    // UTF-16 units make 6, with the terminator left out.
    std::memcpy(&prefix, reinterpret_cast<char*>(s) - 4, 4);
    EXPECT_EQ(prefix, 6u);
    EXPECT_EQ(s[3], u'\0');
    EXPECT_EQ(toU16(s), u"見積書");
    freeString(s);

    // A null source gives a null string, but an empty source gives a real allocation that must be
    // freed; both measure 0, so only the pointer tells them apart.
    EXPECT_EQ(allocString(static_cast<const char16_t*>(nullptr)), nullptr);
    EXPECT_EQ(stringLen(nullptr), 0u);
    BStr empty = allocString(u"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(stringLen(empty), 0u);
    freeString(empty);
    freeString(nullptr);
}

TEST(AutomationVariant, HasThePublishedLayout)
{
    Variant v = Variant::length(-1234);
    EXPECT_EQ(v.vt, 14);
    unsigned char bytes[16];
    std::memcpy(bytes, &v, 16);
    EXPECT_EQ(bytes[0], 14);
    int32_t value;
    // The tag is at offset 0 and the value at offset 8, read as raw bytes so that moved fields or
    // changed padding fail the test.
    std::memcpy(&value, bytes + 8, 4);
    EXPECT_EQ(value, -1234);
    // A by-reference tag is the plain tag plus 16384: 3 gives 16387, 11 gives 16395 and 19 gives
    // 16403.
    EXPECT_EQ(VT_BYREF_I4, 16387);
    EXPECT_EQ(VT_BYREF_BOOL, 16395);
    EXPECT_EQ(VT_BYREF_UI4, 16403);
}

TEST(AutomationInvoke, FrameChecksComeInTheKitsOrder)
{
    Variant arg[2] = {Variant::i4(1), Variant::i4(2)};
    Variant result{};
    ArgList none{nullptr, 0};
    ArgList one{arg, 1};
    ArgList two{arg, 2};
    ArgList broken{nullptr, 3};
    struct Case { int32_t kind; ArgList* args; Variant* result; Result expected; int32_t argc; };
    // A missing argument list counts as empty, but a null array with a count of 3 is -4, as is a
    // property read with nowhere to put its result. A property write takes exactly one argument,
    // so both 0 and 2 give -7.
    const Case cases[] = {
        {INVOKE_METHOD, nullptr, &result, 0, 0},
        {INVOKE_METHOD, &none, &result, 0, 0},
        {INVOKE_METHOD, &two, &result, 0, 2},
        {INVOKE_METHOD, &broken, &result, -4, 0},
        {INVOKE_PROPERTYGET, &one, nullptr, -4, 0},
        {INVOKE_PROPERTYPUT, &none, &result, -7, 0},
        {INVOKE_PROPERTYPUT, &two, &result, -7, 0},
        {INVOKE_PROPERTYPUT, &one, &result, 0, 1},
        {3, &none, &result, -7, 0},
    };
    for (const auto& c : cases) {
        // Starts at -1 so that an accepted frame must really write its count, even when that count
        // is 0.
        int32_t argc = -1;
        EXPECT_EQ(checkInvokeFrame(c.kind, c.args, c.result, &argc), c.expected) << c.kind;
        if (c.expected == 0) {
            EXPECT_EQ(argc, c.argc);
        }
    }
    EXPECT_TRUE(argsMatch(&two, {VT_I4, VT_I4}));
    EXPECT_FALSE(argsMatch(&two, {VT_I4}));
    EXPECT_FALSE(argsMatch(&one, {VT_UI4}));
    EXPECT_TRUE(argsMatch(nullptr, {}));
}

namespace {

// The reference counts are fixed at 1 and Release deletes nothing, which lets the tests keep sinks
// on the stack.
struct Sink : Dispatch {
    Result answer = 0;
    bool throws = false;
    int calls = 0;
    int32_t lastEvent = 0;
    Result QueryInterface(const ClassId*, void**) override { return -2; }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    Result GetTypeInfo(Unknown**) override { return -2; }
    Result GetMemberId(const char16_t*, int32_t*) override { return -2; }
    Result Invoke(int32_t member, int32_t kind, ArgList*, Variant*) override
    {
        // Counted before the throw, so a faulting sink still shows that it was called.
        ++calls;
        lastEvent = member;
        if (throws)
            throw std::runtime_error("sink fault");
        return answer;
    }
};

} // namespace

TEST(AutomationConnectionPoint, DeliversInSlotOrderAndSurvivesAFaultingSink)
{
    ConnectionPoint cp;
    EXPECT_EQ(cp.fire(22002, nullptr), -1);

    Sink a, b, bad;
    a.answer = 5;
    b.answer = 7;
    bad.throws = true;
    int32_t ca = 0, cb = 0, cbad = 0;
    ASSERT_EQ(cp.advise(&a, &ca), 0);
    ASSERT_EQ(cp.advise(&bad, &cbad), 0);
    ASSERT_EQ(cp.advise(&b, &cb), 0);
    EXPECT_EQ(ca, 1);
    EXPECT_EQ(cbad, 2);
    EXPECT_EQ(cb, 3);
    // The slots answer 5, a throw, then 7; getting 7 shows that the exception neither stopped
    // delivery nor became the result.
    EXPECT_EQ(cp.fire(22002, nullptr), 7);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(bad.calls, 1);
    EXPECT_EQ(b.lastEvent, 22002);

    // cookies are reused
    EXPECT_EQ(cp.unadvise(1), 0);
    // A cookie in range whose slot is already empty gives -7, while 0 and 101, outside 1 to 100,
    // give -8 below.
    EXPECT_EQ(cp.unadvise(1), -7);
    int32_t again = 0;
    EXPECT_EQ(cp.advise(&a, &again), 0);
    EXPECT_EQ(again, 1);

    EXPECT_EQ(cp.unadvise(0), -8);
    EXPECT_EQ(cp.unadvise(101), -8);
    EXPECT_EQ(cp.advise(&a, nullptr), -4);
}

TEST(AutomationConnectionPoint, HoldsAtMostAHundredSinks)
{
    ConnectionPoint cp;
    Sink s;
    int32_t cookie = 0;
    // The same sink may be connected repeatedly; each call takes a slot of its own.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(cp.advise(&s, &cookie), 0);
    EXPECT_EQ(cookie, 100);
    EXPECT_EQ(cp.advise(&s, &cookie), -5);
    // A refused connection resets the cookie to 0, overwriting the 100 left by the last success.
    EXPECT_EQ(cookie, 0);
    EXPECT_EQ(cp.sinkCount(), 100);
}

namespace {

// A sink that runs `during` on each event it receives.
struct Acting_Sink : Sink {
    // Runs before the base class counts the call and answers, so the slots change while delivery
    // is still at this sink.
    std::function<void()> during;
    Result Invoke(int32_t member, int32_t kind, ArgList* args, Variant* result) override
    {
        if (during)
            during();
        return Sink::Invoke(member, kind, args, result);
    }
};

} // namespace

// Delivery reads each slot as it reaches it: a sink advised from inside an
// event into a later slot hears that event, one unadvised before its turn
// does not, and slots freed below or at the top never hide a sink above.
TEST(AutomationConnectionPoint, SlotsChangedDuringDeliveryOrAroundGapsAreReadAsDeliveryReachesThem)
{
    {
        ConnectionPoint cp;
        Acting_Sink first;
        Sink late;
        int32_t cookie = 0, lateCookie = 0;
        first.during = [&] {
            // The guard connects the late sink only once; it lands in slot 2, still ahead of
            // delivery, so its 9 is the result of this same event.
            if (!lateCookie)
                cp.advise(&late, &lateCookie);
        };
        ASSERT_EQ(cp.advise(&first, &cookie), 0);
        late.answer = 9;
        EXPECT_EQ(cp.fire(1, nullptr), 9);
        EXPECT_EQ(lateCookie, 2);
        EXPECT_EQ(late.calls, 1);
    }
    {
        ConnectionPoint cp;
        Acting_Sink first;
        Sink second;
        int32_t c1 = 0, c2 = 0;
        ASSERT_EQ(cp.advise(&first, &c1), 0);
        ASSERT_EQ(cp.advise(&second, &c2), 0);
        first.during = [&] { cp.unadvise(c2); };
        first.answer = 4;
        // The emptied second slot leaves the first sink's answer standing.
        EXPECT_EQ(cp.fire(1, nullptr), 4);
        EXPECT_EQ(second.calls, 0);
    }
    {
        ConnectionPoint cp;
        Sink a, b, c;
        a.answer = 1;
        b.answer = 2;
        c.answer = 3;
        int32_t ca = 0, cb = 0, cc = 0;
        ASSERT_EQ(cp.advise(&a, &ca), 0);
        ASSERT_EQ(cp.advise(&b, &cb), 0);
        ASSERT_EQ(cp.advise(&c, &cc), 0);
        ASSERT_EQ(cp.unadvise(ca), 0);   // a gap below
        EXPECT_EQ(cp.fire(1, nullptr), 3);
        ASSERT_EQ(cp.unadvise(cc), 0);   // the top slot freed
        EXPECT_EQ(cp.fire(1, nullptr), 2);
        ASSERT_EQ(cp.unadvise(cb), 0);
        EXPECT_EQ(cp.fire(1, nullptr), -1);
        int32_t again = 0;
        ASSERT_EQ(cp.advise(&c, &again), 0);   // the lowest free slot again
        EXPECT_EQ(again, 1);
        EXPECT_EQ(cp.fire(1, nullptr), 3);
        // Two calls: b heard the first two events, and had been disconnected before the later
        // ones.
        EXPECT_EQ(b.calls, 2);
        // Clearing drops the sinks but leaves the connection point usable, as the next connection
        // shows.
        cp.clear();
        EXPECT_EQ(cp.fire(1, nullptr), -1);
        ASSERT_EQ(cp.advise(&b, &again), 0);
        EXPECT_EQ(cp.fire(1, nullptr), 2);
    }
    {
        ConnectionPoint cp;
        Sink s, top;
        top.answer = 6;
        int32_t cookie = 0;
        for (int i = 0; i < 99; ++i)
            ASSERT_EQ(cp.advise(&s, &cookie), 0);
        ASSERT_EQ(cp.advise(&top, &cookie), 0);
        EXPECT_EQ(cookie, 100);
        EXPECT_EQ(cp.fire(1, nullptr), 6);   // the last slot is reached
        // One object fills 99 slots, so a single event calls it 99 times.
        EXPECT_EQ(s.calls, 99);
    }
}

TEST(AutomationError, FailureCodesBecomeErrorsForTheHost)
{
    // Codes of zero and above pass through unchanged; a negative one is thrown with its code kept,
    // and the test fails if that call returns.
    EXPECT_EQ(check(0), 0);
    EXPECT_EQ(check(3), 3);
    try {
        check(-10308);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), -10308);
    }
}
