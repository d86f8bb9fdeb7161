// The control and its wrappers against a recording engine: which engine or
// library member each dispatch id reaches with which kit type, how lengths
// are scaled, which failures are recorded and raised how, the collections,
// liveness and the event write-backs.
#include "ControlTestSupport.h"
#include "FakeEngine.h"

using namespace kt::control;
using namespace kttest;
namespace av = ob::automation;

namespace {

// Sets up a control on a fake engine with one report, its layer 2, a frame there and an object
// inside the frame. Tests program the answers of the fake objects in world, call a wrapper, then
// read from world.journal what reached the engine. The world is declared first and so is destroyed
// last, after the wrappers that still call into it. The report made here counts in the collection,
// so a test that makes two more finds three.
struct ControlOnFake : ::testing::Test {
    fake::World world;
    std::shared_ptr<CVORIVE30Ctrl> control;
    std::shared_ptr<CWRReport> report;
    std::shared_ptr<CWRLayer> layer;
    std::shared_ptr<CWRObject> frame;
    std::shared_ptr<CWRObject> child;

    void SetUp() override
    {
        // Named before Create, which is given only the factory and no world.
        fake::World::current() = &world;
        control = CVORIVE30Ctrl::Create(&fake::World::Factory);
        ASSERT_TRUE(control);
        report = control->CreateReport();
        layer = report->Layer(2);
        frame = layer->WRObject(Value::str(QStringLiteral("L2F01")));
        child = frame->WRObject(Value::str(QStringLiteral("N_1")));
        // The child is reached through report, layer and frame, so this is the end of the chain. A
        // fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(child);
        // Drops the calls made while setting up, so a test finds only its own.
        world.journal.clear();
    }
    // Lets go from the innermost wrapper outwards and of the control last. A released wrapper may
    // still delete its engine object, so this has to happen while the world exists.
    void TearDown() override
    {
        child.reset();
        frame.reset();
        layer.reset();
        report.reset();
        control.reset();
    }
    // Gives the newest recorded call on the named fake object. The reference points into
    // lastCalls, which the next Last overwrites, so finish with one result before asking for
    // another. With no call recorded, the test is marked as failed and an empty call comes back.
    const fake::Call& Last(const std::string& object)
    {
        // Static, because a reference to it leaves the function.
        static fake::Call none{};
        const auto calls = world.journal.of(object);
        if (calls.empty()) {
            ADD_FAILURE() << "no call on " << object;
            return none;
        }
        // Kept in the fixture, since the local list ends with this function and the reference has
        // to outlast it.
        lastCalls = calls;
        return lastCalls.back();
    }
    std::vector<fake::Call> lastCalls;
};

// A host value paired with the variant type expected at the engine; the type is 0 where the
// transfer is unknown.
struct Sample {
    Value host;
    uint16_t kitType;
};

// A host value of the transfer's kind and the kit type it must cross as.
Sample SampleFor(const QString& transfer)
{
    // Unsigned and signed integers cross as different types, 19 and 3, so the signed sample is
    // negative. The fractions 1.5, 2.25 and 2.5 are exact in binary and bring in no rounding of
    // their own.
    if (transfer == u"int") return {Value::i4(7), 19};
    if (transfer == u"int_signed") return {Value::i4(-7), 3};
    if (transfer == u"short") return {Value::i4(7), 18};
    if (transfer == u"bool") return {Value::boolean(true), 11};
    if (transfer == u"float") return {Value::r4(1.5f), 4};
    if (transfer == u"double") return {Value::r8(2.25), 5};
    if (transfer == u"string") return {Value::str(QStringLiteral("x")), 8};
    if (transfer == u"length") return {Value::r4(2.5f), 14};
    // Type 0 makes the caller's assertion stop the test, so a new transfer name in the fixture
    // file cannot pass unchecked.
    return {Value(), 0};
}

} // namespace

// Driven by a table file whose columns are dispatch id, name, target, library member, font part,
// transfer and access. For each row the name must resolve to the id, a get must reach the engine
// member, and a put must arrive there with the right type or be refused.
TEST_F(ControlOnFake, EveryLibraryAndFontMemberOfTheObjectReachesItsPropertyWithItsKitType)
{
    int checked = 0;
    for (const QStringList& row : FixtureRows(QStringLiteral("object_members.tsv"))) {
        const int dispid = row[0].toInt();
        const QString target = row[2];
        // Rows with other targets do not go to a single library or font member and are left out of
        // the count below.
        if ((target != u"library" && target != u"font") || row[5] == u"byte_array")
            continue;   // the bitmap has a test of its own
        const int id = row[3].toInt();
        const int part = row[4].toInt();
        const Sample sample = SampleFor(row[5]);
        ASSERT_NE(sample.kitType, 0) << row.join(u' ').toStdString();
        // Adds the member's name to failures further down, which otherwise show just numbers.
        SCOPED_TRACE(row[1].toStdString());
        ++checked;

        // The dispatch table answers the member's name.
        EXPECT_EQ(child->MemberId(row[1]), dispid);

        world.journal.clear();
        child->Invoke(dispid, 1);
        // For a font row the engine member is the part of the font, for a library row the member
        // id itself.
        const fake::Call& get = Last(target == u"font" ? "font" : "library");
        EXPECT_EQ(get.member, target == u"font" ? part : id);
        EXPECT_EQ(get.kind, 1);

        // A member without a put answers as if it did not exist, while the printer's get-only
        // members answer kReadOnly.
        if (row[6] != u"get/put") {
            EXPECT_EQ(Raised([&] { child->Invoke(dispid, 2, {sample.host}); }).status(), status::kMemberNotFound);
            continue;
        }
        // Cleared again so that the get just made cannot be taken for the put.
        world.journal.clear();
        child->Invoke(dispid, 2, {sample.host});
        if (target == u"library") {
            const fake::Call& put = Last("library");
            EXPECT_EQ(put.member, id);
            EXPECT_EQ(put.kind, 2);
            ASSERT_EQ(put.args.size(), 1u);
            EXPECT_EQ(put.args[0].vt, sample.kitType);
            if (sample.kitType == 14)
                EXPECT_EQ(put.args[0].lVal, 250);   // 2.5 mm on a metric report
        } else {
            // Read to the end before the next Last call, which replaces the list this reference
            // points into.
            const fake::Call& put = Last("font");
            EXPECT_EQ(put.member, part);
            EXPECT_EQ(put.kind, 2);
            EXPECT_EQ(put.args[0].vt, sample.kitType);
            // The object takes up the changed font: a re-put of its font.
            const fake::Call& reput = Last("library");
            EXPECT_EQ(reput.member, -512);
            EXPECT_EQ(reput.kind, 2);
            EXPECT_EQ(reput.args[0].vt, 9);
            // The cast gives both sides the same interface pointer type, so the comparison is
            // about one object's address.
            EXPECT_EQ(reput.args[0].pdispVal, static_cast<KIDispatch*>(&world.font));
        }
        EXPECT_EQ(control->LastError(), 0);
    }
    // Keeps the test from passing on an empty or shortened table, where the loop would have little
    // or nothing to check. Adding or removing a library or font row means changing this number.
    EXPECT_EQ(checked, 151);
}

// The same engine answer is recorded differently depending on the transfer: -8 becomes 40006 for
// an int, a float or a length, but 40005 for a bool or a string. An answer with no such mapping,
// -10308, is recorded as 10308 and raised with status 0.
TEST_F(ControlOnFake, PutResultsMapByTransfer)
{
    // dispid is what the host calls and library is the member whose answer is programmed; the two
    // differ, as with 103 and 100 or 300 and 1.
    struct Case { int dispid; int library; KTResult engine; int32_t recorded; uint32_t status; };
    const Case cases[] = {
        {103, 100, -8, 40006, status::kBadProperty},   // int
        {103, 100, -7, 40005, status::kBadProperty},
        {264, 212, -8, 40006, status::kBadProperty},   // float
        {300, 1, -8, 40006, status::kBadProperty},     // length
        {104, 102, -8, 40005, status::kBadProperty},   // bool
        {297, 300, -8, 40005, status::kBadProperty},   // string
        {297, 300, -6, 6, status::kNotSupported},
        {297, 300, -10308, 10308, 0},
    };
    for (const Case& c : cases) {
        // Replaces the whole set, so the answer programmed for the previous case is gone.
        world.library.codes = {{c.library, c.engine}};
        // Any id not listed here gets the string sample, so a case for another transfer needs a
        // branch of its own.
        const Sample s = SampleFor(c.dispid == 103 ? QStringLiteral("int") : c.dispid == 264 ? QStringLiteral("float")
                                   : c.dispid == 300 ? QStringLiteral("length") : c.dispid == 104 ? QStringLiteral("bool")
                                   : QStringLiteral("string"));
        const Error e = Raised([&] { child->Invoke(c.dispid, 2, {s.host}); });
        EXPECT_EQ(e.status(), c.status) << c.dispid << " " << c.engine;
        EXPECT_EQ(control->LastError(), c.recorded) << c.dispid << " " << c.engine;
    }
    // The loop's last case leaves -10308 programmed for library member 300, and this put runs into
    // it. A case added after that one would change what is checked here. The raised error is
    // empty, yet the control's own text names the cause.
    const Error generic = Raised([&] { child->setText(QStringLiteral("a")); });
    EXPECT_EQ(generic.number(), 0);
    EXPECT_TRUE(generic.description().empty());
    EXPECT_EQ(control->LastErrorText(), QStringLiteral("RC( -10308 ) : オブジェクトが見つからない。"));
}

TEST_F(ControlOnFake, LengthsScalePerWrapper)
{
    // Object lengths round half away from zero.
    struct ObjectCase { float mm; int32_t sent; };
    // An eighth is exact in binary, so 0.125 times 100 is a true half: 12.5 goes to 13 and -12.5
    // to -13.
    for (const ObjectCase c : {ObjectCase{2.5f, 250}, {0.125f, 13}, {-0.125f, -13}}) {
        world.journal.clear();
        child->Invoke(300, 2, {Value::r4(c.mm)});
        EXPECT_EQ(Last("library").args[0].lVal, c.sent) << c.mm;
    }
    // The way back divides by the same factor: 1234 hundredths read as 12.34.
    world.library.set(1, av::Variant::length(1234));
    EXPECT_FLOAT_EQ(float(child->Invoke(300, 1).real), 12.34f);
    // Report member 5003 holds the unit that sets the factor. It is changed between the steps, so
    // their order matters; 1 is put back before the layer check.
    world.report.set(5003, av::Variant::ui2(3));   // characters and lines: factor 1000
    child->Invoke(300, 2, {Value::r4(2.5f)});
    EXPECT_EQ(Last("library").args[0].lVal, 2500);
    world.report.set(5003, av::Variant::ui2(1));

    // Layer creation cuts toward zero: left 10.005 → 1000, right 1000 + 2000.
    world.journal.clear();
    // Each length is cut by itself before the sum: 1000.5 gives 1000, 2000.9 gives 2000, and the
    // right side is 3000. Adding first would make 3001.4 and so 3001.
    layer->Create(0x4001, 10.005, 0, 20.009, 5);
    const fake::Call& create = Last("objects");
    EXPECT_EQ(create.member, 18002);
    ASSERT_EQ(create.args.size(), 6u);
    EXPECT_EQ(create.args[0].vt, 72);
    EXPECT_EQ(create.args[2].lVal, 1000);
    EXPECT_EQ(create.args[4].lVal, 3000);
    EXPECT_EQ(create.args[5].lVal, 500);

    // Report paper: + 0.5 then cut, in inches times 1000.
    world.report.set(5003, av::Variant::ui2(2));
    world.journal.clear();
    // The product 11.69 times 1000 may fall just short of 11690 in floating point; adding a half
    // before the cut keeps it from ending at 11689.
    report->setPaperLength(11.69);
    EXPECT_EQ(Last("report").member, 5012);
    EXPECT_EQ(Last("report").args[0].lVal, 11690);
    // A paper width of zero is refused, not passed on.
    EXPECT_EQ(Raised([&] { report->setPaperWidth(0); }).status(), status::kBadProperty);

    // Printer tenths truncate toward zero.
    auto printer = control->CreatePrinter(Value::str(QStringLiteral("P")));
    struct TenthsCase { double mm; int16_t sent; };
    // Millimetres times ten, whatever the report's unit, which is still inches here: 100.25 gives
    // 1002.5 and is cut to 1002, -0.25 gives -2.5 and is cut to -2.
    for (const TenthsCase c : {TenthsCase{210.0, 2100}, {100.25, 1002}, {-0.25, -2}}) {
        world.journal.clear();
        printer->Invoke(16, 2, {Value::r8(c.mm)});
        EXPECT_EQ(Last("printer").args[0].vt, 2);
        EXPECT_EQ(Last("printer").args[0].iVal, c.sent) << c.mm;
    }
    world.printer.set(1017, av::Variant::i2(2970));
    EXPECT_FLOAT_EQ(float(printer->Invoke(16, 1).real), 297.0f);
}

// A value too large for its engine type must end in a recorded error, because a silent cut could
// turn it into a valid one: 65537 cut to 16 bits is 1.
TEST_F(ControlOnFake, ValuesThatDoNotFitAreRefusedBeforeTheEngineSeesThem)
{
    auto printer = control->CreatePrinter(Value::str(QStringLiteral("P")));
    // object names the fake that must receive no put.
    struct Case { std::function<void()> call; int32_t recorded; const char* object; };
    // Property puts record 40006, the layer's Create 40007. In the overflow case 2e7 mm is
    // 2,000,000,000 hundredths, which still fits 32 bits, but left plus width is 4,000,000,000 and
    // does not. 1e300 fits a double and is far beyond a float.
    const Case cases[] = {
        {[&] { printer->Invoke(19, 2, {Value::i4(65537)}); }, 40006, "printer"},       // 16 bits
        {[&] { printer->Invoke(16, 2, {Value::r8(1e9)}); }, 40006, "printer"},          // tenths
        {[&] { child->Invoke(300, 2, {Value::r8(1e12)}); }, 40006, "library"},         // length
        {[&] { child->Invoke(103, 2, {Value::r8(1e12)}); }, 40006, "library"},         // int
        {[&] { child->Invoke(264, 2, {Value::r8(1e300)}); }, 40006, "library"},        // float
        {[&] { child->Invoke(3, 2, {Value::r8(1e12)}); }, 40006, "child"},             // rectangle
        {[&] { layer->Create(0x4001, 1e12, 0, 1, 1); }, 40007, "objects"},
        {[&] { layer->Create(0x4001, 2e7, 0, 2e7, 1); }, 40007, "objects"},            // right overflows
        {[&] { layer->Create(0x1234, 0, 0, 1, 1); }, 40007, "objects"},                // no such kind
        {[&] { report->Invoke(10, 2, {Value::i4(65537)}); }, 40006, "report"},
    };
    for (const Case& c : cases) {
        world.journal.clear();
        Raised(c.call);
        EXPECT_EQ(control->LastError(), c.recorded);
        // Looks through the whole journal instead of demanding an empty one: gets, such as reading
        // the unit, are allowed, while a put on the named object or a creation through 18002 is
        // not.
        for (const auto& call : world.journal.calls) {
            EXPECT_FALSE(call.kind == 2 && call.object == c.object) << "sent to " << c.object;
            EXPECT_FALSE(call.member == 18002);
        }
    }
}

// The engine keeps left in 9005 and right in 9007, in hundredths, and has no width here. The
// wrapper works the width out and writes back the sides it has to move.
TEST_F(ControlOnFake, RectangleMembersComposeWholeMemberCalls)
{
    world.child.set(9005, av::Variant::length(500));
    world.child.set(9007, av::Variant::length(2500));
    // Moving left keeps the width: 500 to 2500 is 2000 wide, so left 3000 takes right to 5000.
    child->setLeft(30);
    EXPECT_EQ(world.child.values[9005].lVal, 3000);
    EXPECT_EQ(world.child.values[9007].lVal, 5000);
    // Zero is a valid width and brings right onto left; a negative width is refused and leaves
    // both sides alone.
    child->setWidth(0);
    EXPECT_EQ(world.child.values[9007].lVal, 3000);
    EXPECT_EQ(Raised([&] { child->setWidth(-1); }).code(), -50003);
    EXPECT_EQ(control->LastError(), 50003);
    EXPECT_EQ(world.child.values[9007].lVal, 3000);

    // Right left of left: the width is L - R and a put moves the left side.
    world.child.set(9005, av::Variant::length(4000));
    world.child.set(9007, av::Variant::length(1000));
    EXPECT_FLOAT_EQ(float(child->Width()), 30.0f);
    // Counted from the right side at 1000: 5 mm are 500, so left comes to 1500 and right stays.
    child->setWidth(5);
    EXPECT_EQ(world.child.values[9005].lVal, 1500);

    // Lines have end points instead.
    EXPECT_EQ(Raised([&] { child->Invoke(9, 1); }).status(), status::kNotSupported);
    world.library.classId = kt::CLSID_WRLine30;
    EXPECT_EQ(Raised([&] { child->Left(); }).status(), status::kNotSupported);
    child->Invoke(10, 2, {Value::r4(1.0f)});
    EXPECT_EQ(world.child.values[9007].lVal, 100);
}

TEST_F(ControlOnFake, FramesAnswerTheirChildrenAndCount)
{
    EXPECT_EQ(frame->Type(), 16720);
    EXPECT_EQ(child->Type(), 16400);
    // Copied before the handler is replaced. The new handler holds this copy and hands it
    // everything except 18007, so looking up objects works as before.
    auto find = world.objects.handler;
    world.objects.handler = [find](int32_t member, int32_t kind, KTArgList* args, KTVariant* r, int32_t* code) {
        if (member != 18007)
            return find(member, kind, args, r, code);
        r->vt = 18;
        r->uiVal = 3;
        *code = 0;
        return true;
    };
    EXPECT_EQ(frame->ObjectCount(), 3);
    // An object that is no frame refuses both the count and the search for children.
    EXPECT_EQ(Raised([&] { child->ObjectCount(); }).status(), status::kNotSupported);
    EXPECT_EQ(Raised([&] { child->WRObject(Value::str(QStringLiteral("x"))); }).status(), status::kNotSupported);

    // Position 1 is the first child; no position below it names an object,
    // on a frame as on a layer.
    world.journal.clear();
    // The host's 16-bit position reaches the engine as type 19, in the second argument.
    frame->WRObject(Value::i2(1));
    EXPECT_EQ(Last("objects").member, 18015);
    EXPECT_EQ(Last("objects").args[1].vt, 19);
    // Both holders are driven through their common base, with 1000 as the frame's dispatch id and
    // 500 as the layer's.
    for (auto* holder : {static_cast<EngineWrapper*>(frame.get()), static_cast<EngineWrapper*>(layer.get())}) {
        world.journal.clear();
        const int dispid = holder == frame.get() ? 1000 : 500;
        // Position 0 ends in the code used for an object that is not found, and the engine is not
        // asked by position.
        EXPECT_EQ(Raised([&] { holder->Invoke(dispid, 0, {Value::i4(0)}); }).code(), -10308);
        EXPECT_EQ(control->LastError(), 10308);
        EXPECT_TRUE(world.journal.of("objects").empty() || world.journal.of("objects").back().member != 18015);
    }

    // Wrong kinds of names are not recorded.
    control->ClearLastError();
    // The loop above left 10308 recorded, hence the clearing before this one. A fraction, an empty
    // string and a boolean are no names; they are refused as bad calls and leave the last error at
    // 0.
    for (const Value& bad : {Value::r8(1.0), Value::str(QString()), Value::boolean(true)}) {
        EXPECT_EQ(Raised([&] { frame->WRObject(bad); }).status(), status::kBadCall);
        EXPECT_EQ(Raised([&] { layer->WRObject(bad); }).status(), status::kBadCall);
    }
    EXPECT_EQ(control->LastError(), 0);
}

// The table's columns are dispatch id, name, access, engine member and transfer. Properties are
// checked from the table, methods from the list further down.
TEST_F(ControlOnFake, PrinterMembersReachTheirEngineMembers)
{
    auto printer = control->CreatePrinter(Value::str(QStringLiteral("P")));
    for (const QStringList& row : FixtureRows(QStringLiteral("printer_members.tsv"))) {
        const int dispid = row[0].toInt();
        const int member = row[3].toInt();
        const QString transfer = row[4];
        SCOPED_TRACE(row[1].toStdString());
        EXPECT_EQ(printer->MemberId(row[1]), dispid);
        // Names are checked for these rows as well, but methods need arguments, and 46 takes a
        // byte block that has its own test.
        if (row[2] == u"method" || dispid == 46)
            continue;
        world.journal.clear();
        printer->Invoke(dispid, 1);
        EXPECT_EQ(Last("printer").member, member);
        EXPECT_EQ(Last("printer").kind, 1);
        if (row[2] == u"get") {
            EXPECT_EQ(Raised([&] { printer->Invoke(dispid, 2, {Value::i4(1)}); }).status(), status::kReadOnly);
            continue;
        }
        uint16_t kit = 0;
        Value host = Value::i4(1);
        // Matched by prefix, so variants of a transfer share a kit type. A name beginning with
        // unsigned_short does not begin with short, so the first branch cannot catch it.
        if (transfer.startsWith(u"short") || transfer.startsWith(u"tenths")) kit = 2;
        else if (transfer.startsWith(u"unsigned_short")) kit = 18;
        else if (transfer == u"string") { kit = 8; host = Value::str(QString()); }
        else if (transfer == u"bool") { kit = 11; host = Value::boolean(false); }
        // A transfer that no branch knows stops here instead of being put with a guessed type.
        ASSERT_NE(kit, 0);
        world.journal.clear();
        printer->Invoke(dispid, 2, {host});
        EXPECT_EQ(Last("printer").member, member);
        EXPECT_EQ(Last("printer").kind, 2);
        EXPECT_EQ(Last("printer").args[0].vt, kit);
        // An empty string still crosses as a string and is not left out.
        if (kit == 8)
            EXPECT_EQ(Last("printer").texts[0], u"");
    }

    struct MethodCase { int dispid; std::vector<Value> args; int member; std::vector<uint16_t> kits; };
    // kits lists the types the engine must receive, in order. They can outnumber the host's
    // arguments: 511 is called with one and arrives with two, the missing Item being filled in.
    const MethodCase methods[] = {
        {500, {Value::i4(5)}, 11001, {19}},
        {501, {Value::boolean(true)}, 11002, {11}},
        {503, {Value::i2(0)}, 11004, {18}},
        {504, {Value::i2(0)}, 11005, {18}},
        {505, {Value::i2(0)}, 11006, {18}},
        {506, {Value::i2(0)}, 11007, {18}},
        {507, {Value::i4(3)}, 11008, {19}},
        {508, {Value::i4(3), Value::i4(1)}, 11009, {19, 19}},
        {509, {Value::obj(report)}, 11010, {9}},
        {511, {Value::i4(0)}, 11013, {19, 19}},
        {512, {}, 11014, {}},
        {513, {}, 11015, {}},
        {516, {Value::obj(report)}, 11019, {9}},
    };
    for (const MethodCase& m : methods) {
        world.journal.clear();
        printer->Invoke(m.dispid, 0, m.args);
        const fake::Call& call = Last("printer");
        EXPECT_EQ(call.member, m.member) << m.dispid;
        EXPECT_EQ(call.kind, 0);
        // Fatal, because the loop below reads the engine's arguments by index.
        ASSERT_EQ(call.args.size(), m.kits.size()) << m.dispid;
        for (size_t i = 0; i < m.kits.size(); ++i)
            EXPECT_EQ(call.args[i].vt, m.kits[i]) << m.dispid;
    }
    // A cancelled printer choice is no failure; a string Item is.
    world.printer.codes = {{11013, -10311}};
    // The call returns false and nothing is recorded, although the engine answered with an error
    // code.
    EXPECT_FALSE(printer->Invoke(511, 0, {Value::i4(0)}).flag);
    EXPECT_EQ(control->LastError(), 0);
    EXPECT_EQ(Raised([&] { printer->Invoke(511, 0, {Value::i4(0), Value::str(QStringLiteral("a"))}); }).status(),
              status::kBadProperty);
    // Method arguments the engine refuses.
    world.printer.codes = {{11004, -8}};
    // A method argument the engine refuses with -8 is recorded as 40007, not as the 40005 or 40006
    // of a property put.
    EXPECT_EQ(Raised([&] { printer->Invoke(503, 0, {Value::i2(99)}); }).status(), status::kBadCall);
    EXPECT_EQ(control->LastError(), 40007);
    // Only reports print as reports; a preview there is refused unrecorded.
    control->ClearLastError();
    auto preview = control->CreatePreview();
    EXPECT_EQ(Raised([&] { printer->Invoke(509, 0, {Value::obj(preview)}); }).status(), status::kBadCall);
    EXPECT_EQ(control->LastError(), 0);
}

// Both byte blocks state their own size, and the wrapper compares it with the bytes it was given
// before the engine sees them.
TEST_F(ControlOnFake, DeviceSettingsAndBitmapsShorterThanTheyAnnounceAreRefused)
{
    auto printer = control->CreatePrinter(Value::str(QStringLiteral("P")));
    std::vector<uint8_t> block(200, 0);
    block[36] = 220;   // announces 220 bytes, holds 200
    world.journal.clear();
    EXPECT_EQ(Raised([&] { printer->Invoke(46, 2, {Value::byteArray(block)}); }).status(), status::kBadProperty);
    EXPECT_EQ(control->LastError(), 40005);
    EXPECT_TRUE(world.journal.of("printer").empty() || world.journal.of("printer").back().member != 11017);
    // The two stated sizes now add up to the block: 156 + 44 = 200, so it is passed on.
    block[36] = 156;
    block[38] = 44;
    printer->Invoke(46, 2, {Value::byteArray(block)});
    EXPECT_EQ(Last("printer").member, 11017);
    EXPECT_EQ(Last("printer").args[0].vt, 26);

    // Each row of two 24-bit pixels takes 6 bytes and is padded to 8, so two rows need 16. After
    // the 40-byte header this block holds just 4.
    std::vector<uint8_t> dib(40 + 4, 0);
    dib[0] = 40;
    dib[4] = 2;   // 2 × 2 pixels of 24 bits: 40 + 16 bytes
    dib[8] = 2;
    dib[12] = 1;
    dib[14] = 24;
    world.journal.clear();
    EXPECT_EQ(Raised([&] { child->Invoke(190, 2, {Value::byteArray(dib)}); }).status(), status::kBadProperty);
    EXPECT_TRUE(world.journal.of("library").empty() || world.journal.of("library").back().member != 801);
    // 40 + 16 = 56 bytes, exactly what the header asks for.
    dib.resize(56);
    child->Invoke(190, 2, {Value::byteArray(dib)});
    EXPECT_EQ(Last("library").member, 801);
    // A value that is no byte array is a bad call, whereas an array that is too short is a bad
    // property value.
    EXPECT_EQ(Raised([&] { child->Invoke(190, 2, {Value::i4(1)}); }).status(), status::kBadCall);
}

TEST_F(ControlOnFake, PreviewMembers)
{
    auto preview = control->CreatePreview();
    struct Case { int dispid; int member; };
    // Each pair is a dispatch id and the engine member its get must reach.
    for (const Case c : {Case{27, 2033}, {32, 2028}, {3, 2003}, {1, 2002}, {2, 2001}, {14, 2013}, {1000, 2036}}) {
        world.journal.clear();
        preview->Invoke(c.dispid, 1);
        EXPECT_EQ(Last("preview").member, c.member) << c.dispid;
    }
    world.journal.clear();
    // The engine has no single mode member: the wrapper writes two flags, 2023 and then 2024, and
    // mode 2 sets both. They are sent as 1.
    preview->setPreviewMode(2);
    auto calls = world.journal.of("preview");
    // Fatal, since the next lines index the last two calls.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2].member, 2023);
    EXPECT_EQ(calls[calls.size() - 2].args[0].boolVal, 1);
    EXPECT_EQ(calls.back().member, 2024);
    EXPECT_EQ(calls.back().args[0].boolVal, 1);
    EXPECT_EQ(preview->PreviewMode(), 2);
    world.journal.clear();
    // Modes run from 1 to 3, so 4 is refused before any engine call, and neither flag is touched.
    EXPECT_EQ(Raised([&] { preview->setPreviewMode(4); }).status(), status::kBadProperty);
    EXPECT_TRUE(world.journal.calls.empty());

    EXPECT_EQ(Raised([&] { preview->MemberId(QStringLiteral("WindowWidth")); }).status(), status::kUnknownName);
    EXPECT_EQ(preview->MemberId(QStringLiteral("WindowRight")), 3);

    // The same answer -8 is recorded as 40007 when a method argument caused it and as 40005 when
    // this put did.
    world.preview.codes = {{12001, -8}};
    EXPECT_EQ(Raised([&] { preview->OpenPreview(7); }).status(), status::kBadCall);
    EXPECT_EQ(control->LastError(), 40007);
    world.preview.codes = {{2003, -8}};
    EXPECT_EQ(Raised([&] { preview->Invoke(3, 2, {Value::i4(3001)}); }).status(), status::kBadProperty);
    EXPECT_EQ(control->LastError(), 40005);
    control->ClearLastError();
    // An object is not accepted here; the refusal comes from the wrapper and is not recorded.
    EXPECT_EQ(Raised([&] { preview->Invoke(502, 0, {Value::obj(child)}); }).status(), status::kBadCall);
    EXPECT_EQ(control->LastError(), 0);
    world.preview.codes.clear();

    // Delete takes the wrapper out of the collection, but the test still holds it, so later calls
    // must fail cleanly with -40004.
    preview->Delete();
    EXPECT_EQ(control->WRPreviews()->Count(), 0);
    EXPECT_EQ(Raised([&] { preview->setWindowCaption(QStringLiteral("a")); }).code(), -40004);
    EXPECT_EQ(control->LastError(), 40004);
}

TEST_F(ControlOnFake, ControlMembersAndTheirErrors)
{
    // Layer numbers outside 1 to 5 are refused unrecorded.
    control->ClearLastError();
    EXPECT_EQ(Raised([&] { report->Layer(6); }).status(), status::kBadCall);
    EXPECT_EQ(Raised([&] { report->Layer(0); }).status(), status::kBadCall);
    EXPECT_EQ(control->LastError(), 0);
    // Each call makes a new layer wrapper, so two of them must not be compared by pointer. The
    // collections further down behave the other way.
    EXPECT_NE(report->Layer(1), report->Layer(1));

    // A path the engine refuses.
    world.engine.codes = {{2, -7}};
    const Error refused = Raised([&] { control->setTempPath(QStringLiteral("/nowhere")); });
    EXPECT_EQ(refused.status(), status::kBadProperty);
    EXPECT_EQ(refused.number(), 380);
    EXPECT_EQ(refused.description(), u"プロパティの値が不正です。");
    EXPECT_EQ(control->LastError(), 40005);
    world.engine.codes.clear();
    control->setReportPath(QStringLiteral("/tmp"));
    EXPECT_EQ(world.journal.calls.back().member, 1);
    // The successful put has reset the 40005 recorded just before; nothing here cleared it by
    // hand.
    EXPECT_EQ(control->LastError(), 0);
    EXPECT_TRUE(control->modified());

    // LoadReport without a name is refused unrecorded; a load clears an error.
    world.engine.codes = {{10010, -114}};
    Raised([&] { control->LoadReport(QStringLiteral("missing.v30")); });
    EXPECT_EQ(control->LastError(), 114);
    EXPECT_TRUE(control->LastErrorText().startsWith(QStringLiteral("RC( -114 )")));
    // The refusal of an empty name leaves the earlier 114 standing, as the next line checks.
    EXPECT_EQ(Raised([&] { control->LoadReport(QString()); }).status(), status::kBadCall);
    EXPECT_EQ(control->LastError(), 114);
    world.engine.codes.clear();
    control->LoadReport(QStringLiteral("a.v30"));
    EXPECT_EQ(control->LastError(), 0);
    EXPECT_EQ(control->LastErrorText(), QStringLiteral(""));

    // CreatePrinter: a number is no name; a left-out name is the empty one.
    EXPECT_EQ(Raised([&] { control->CreatePrinter(Value::i4(3)); }).status(), status::kBadProperty);
    EXPECT_EQ(control->LastError(), 40005);
    world.journal.clear();
    control->CreatePrinter();
    EXPECT_EQ(Last("engine").member, 10002);
    EXPECT_EQ(Last("engine").texts[0], u"");

    // The document formats the type library lists are not members.
    EXPECT_EQ(Raised([&] { control->MemberId(QStringLiteral("CreatePDF")); }).status(), status::kUnknownName);
    // Refused both as a method (508) and as a get (523).
    EXPECT_EQ(Raised([&] { control->Invoke(508, 0); }).status(), status::kMemberNotFound);
    EXPECT_EQ(Raised([&] { control->Invoke(523, 1); }).status(), status::kMemberNotFound);

    // Collections are the same objects each time; read-only puts refused.
    EXPECT_EQ(control->Invoke(522, 1).object, control->Invoke(522, 1).object);
    EXPECT_EQ(Raised([&] { control->WRReports()->Invoke(1, 2, {Value::i4(3)}); }).status(), status::kReadOnly);
    EXPECT_EQ(Raised([&] { child->Invoke(13, 2, {Value::i4(3)}); }).status(), status::kReadOnly);
    EXPECT_EQ(Raised([&] { report->Invoke(1, 2, {Value::str(QStringLiteral("a"))}); }).status(), status::kReadOnly);

    // Version halves.
    world.report.set(5022, av::Variant::ui4(0x00030001));
    EXPECT_EQ(report->Invoke(13, 1).integer, 3);
    EXPECT_EQ(report->Invoke(14, 1).integer, 1);
}

TEST_F(ControlOnFake, CollectionsListTheirWrappersInOrder)
{
    auto reports = control->WRReports();
    auto second = control->CreateReport();
    auto third = control->CreateReport();
    // The fixture's report is the first of the three.
    ASSERT_EQ(reports->Count(), 3);
    // Adding a wrapper that is already listed succeeds and does not list it twice.
    EXPECT_TRUE(reports->AddEntry(second));
    EXPECT_EQ(reports->Count(), 3);
    // Positions start at 0, so with three entries 3 is the first one too many.
    for (int bad : {-1, 3})
        EXPECT_EQ(Raised([&] { reports->Invoke(0, 1, {Value::i4(bad)}); }).status(), status::kBadIndex);

    // Taken before the deletion below, so it works on a list of three.
    auto enumerator = std::dynamic_pointer_cast<CWREnumValiant>(reports->NewEnum());
    ASSERT_TRUE(enumerator);
    world.report.dead = false;
    // Delete the second report: the third moves up.
    world.report.codes.clear();
    second->Delete();
    EXPECT_EQ(reports->Count(), 2);
    EXPECT_EQ(reports->Item(1), third);

    // The enumeration made before still yields the deleted wrapper.
    std::vector<Value> out;
    size_t fetched = 0;
    // Steps over the fixture's report. The clone then starts from the same place and keeps a
    // position of its own.
    EXPECT_EQ(enumerator->Skip(1), 0);
    auto clone = enumerator->Clone();
    // Five are asked for and two are left: the two are delivered, and the result 1 says that there
    // were fewer than asked. A full delivery answers 0.
    EXPECT_EQ(enumerator->Next(5, &out, &fetched), 1);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(out[0].object, second);
    EXPECT_EQ(Raised([&] { second->FileName(); }).code(), -40004);
    EXPECT_EQ(clone->Next(1, &out, &fetched), 0);
    EXPECT_EQ(out[0].object, second);
    // One entry is left, so skipping nine runs to the end and answers 1; the next fetch then
    // delivers none.
    EXPECT_EQ(clone->Skip(9), 1);
    EXPECT_EQ(clone->Next(1, &out, &fetched), 1);
    EXPECT_EQ(fetched, 0u);
}

// The limit is 500 wrappers. It is met when the new wrapper is to be listed, at which point the
// engine object already exists and has to be deleted again.
TEST_F(ControlOnFake, TheCollectionsCapacityIsAFailureAfterTheEngineMadeTheObject)
{
    auto reports = control->WRReports();
    // Holds the wrappers for the whole test, because a released one deletes its engine object.
    std::vector<std::shared_ptr<CWRReport>> held;
    // The fixture's report counts too, so 499 are made here.
    while (reports->Count() < 500)
        held.push_back(control->CreateReport());
    world.journal.clear();
    EXPECT_EQ(Raised([&] { control->CreateReport(); }).code(), -40000);
    EXPECT_EQ(control->LastError(), 40000);
    // The engine made it, and the released wrapper deleted it again.
    auto calls = world.journal.of("report");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().member, 15005);
}

// Two errors are told apart: -40004 means that the wrapper's own object is gone, -40003 that the
// report it belongs to is gone.
TEST_F(ControlOnFake, WrappersFindTheirObjectsGone)
{
    // The engine answers -10: the report is gone.
    world.report.dead = true;
    EXPECT_EQ(Raised([&] { report->FileName(); }).code(), -40004);
    EXPECT_EQ(control->LastError(), 40004);
    EXPECT_EQ(Raised([&] { child->Text(); }).code(), -40003);
    EXPECT_EQ(control->LastErrorText(), QStringLiteral("RC( -40003 ) : 既にレポートオブジェクトは破棄されている。"));
    EXPECT_FALSE(child->Valid());
    world.report.dead = false;

    auto fresh = control->CreateReport();
    auto object = fresh->Layer(1)->WRObject(Value::str(QStringLiteral("A")));
    // The report is alive again and just the object answers -10, so Valid turns false and the code
    // is now -40004, not -40003.
    world.frame.codes = {{9005, -10}};
    EXPECT_FALSE(object->Valid());
    EXPECT_EQ(Raised([&] { object->Text(); }).code(), -40004);
    world.frame.codes.clear();

    auto printer = control->CreatePrinter(Value::str(QStringLiteral("P")));
    printer->Delete();
    EXPECT_EQ(control->WRPrinters()->Count(), 0);
    EXPECT_EQ(Raised([&] { printer->Delete(); }).code(), -40004);
}

// The fake fires events with engine pointers. The control must find the matching wrapper, call the
// host's handler and write its answer back where the event carries one.
TEST_F(ControlOnFake, EngineEventsBecomeControlEvents)
{
    auto preview = control->CreatePreview();
    std::vector<std::string> seen;
    int32_t start = 0, end = 0;
    control->events.PreviewPrint = [&](const std::shared_ptr<CWRPreview>& p, int32_t s, int32_t e) {
        EXPECT_EQ(p, preview);
        start = s;
        end = e;
    };
    EXPECT_EQ(world.fire(22001, {av::Variant::dispatch(&world.preview), av::Variant::ui4(2), av::Variant::ui4(5)}), 0);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 5);

    // Cancel: any true value writes 1, left alone 0.
    int16_t answer = 0;
    control->events.PreviewPrintBtnClick = [&](const std::shared_ptr<CWRPreview>&, int16_t& cancel) { cancel = answer; };
    // The host's true is -1 while the engine expects 1, so the answer is translated and not
    // copied.
    for (int16_t host : {int16_t(-1), int16_t(0)}) {
        answer = host;
        av::Variant flag = av::Variant::boolean(0);
        world.fire(22007, {av::Variant::dispatch(&world.preview), flag});
        KTArgList list{};
        std::vector<av::Variant> args{av::Variant::dispatch(&world.preview), av::Variant::boolean(0)};
        list = {args.data(), 2};
        // The sink is called directly with arguments held here, so the flag it writes back can be
        // read from args[1].
        world.point.sink->Invoke(22007, 0, &list, nullptr);
        EXPECT_EQ(args[1].boolVal, host ? 1 : 0);
    }

    // CanClose: what the host leaves goes back, its starting value included.
    int16_t canClose = 1;
    // Passed by address, so the write-back lands in canClose itself. With no handler set it stays
    // 1; the handler below turns it to 0.
    av::Variant byAddress = av::Variant::pointer(av::VT_BYREF_BOOL, &canClose);
    world.fire(22008, {av::Variant::dispatch(&world.preview), byAddress});
    EXPECT_EQ(canClose, 1);
    control->events.PreviewQueryWndClose = [](const std::shared_ptr<CWRPreview>&, int16_t& c) { c = 0; };
    world.fire(22008, {av::Variant::dispatch(&world.preview), byAddress});
    EXPECT_EQ(canClose, 0);

    // Events for previews the control does not hold, gets and puts.
    bool fired = false;
    control->events.PreviewNextBtnClick = [&](const std::shared_ptr<CWRPreview>&) { fired = true; };
    // The printer's pointer belongs to no preview, so the event is dropped without an error and
    // the handler is not called.
    EXPECT_EQ(world.fire(22002, {av::Variant::dispatch(&world.printer)}), 0);
    EXPECT_FALSE(fired);
    KTArgList none{nullptr, 0};
    av::Variant r{};
    // Kind 1 is a get, which the sink refuses with -6. The next line calls with kind 0, but with
    // an event id it does not take.
    EXPECT_EQ(world.point.sink->Invoke(22002, 1, &none, &r), -6);
    EXPECT_EQ(world.point.sink->Invoke(22013, 0, &none, &r), -6);

    // A closed window: the collection lets go of its preview.
    control->events.PreviewWndClose = [&](const std::shared_ptr<CWRPreview>&) { seen.push_back("close"); };
    // The host still gets the event with its preview, and afterwards the collection is empty
    // although the test holds the wrapper.
    world.fire(22009, {av::Variant::dispatch(&world.preview)});
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(control->WRPreviews()->Count(), 0);

    auto printer = control->CreatePrinter(Value::str(QStringLiteral("P")));
    std::shared_ptr<CWRPrinter> cancelled;
    control->events.PrinterPrintCancel = [&](const std::shared_ptr<CWRPrinter>& p) { cancelled = p; };
    world.fire(21001, {av::Variant::dispatch(&world.printer)});
    EXPECT_EQ(cancelled, printer);
}

// After FinalRelease the wrappers still exist in the host's hands, but each must be cut off from
// the engine.
TEST_F(ControlOnFake, TheControlsEndDetachesEveryWrapperBeforeTheEngineGoes)
{
    auto printer = control->CreatePrinter(Value::str(QStringLiteral("P")));
    auto preview = control->CreatePreview();
    world.journal.clear();
    control->FinalRelease();
    // The event connection is given up exactly once.
    EXPECT_EQ(world.point.unadvised, 1);
    // The engine objects were deleted while the engine was there.
    auto last = [&](const std::string& o) { return world.journal.of(o).back().member; };
    EXPECT_EQ(last("report"), 15005);
    EXPECT_EQ(last("preview"), 12003);
    EXPECT_EQ(last("printer"), 11003);
    world.journal.clear();
    // The child reports its lost report, report and printer their own loss, and the control
    // -40001. The journal, cleared just before, has to stay empty: none of these calls may reach
    // the engine.
    EXPECT_EQ(Raised([&] { child->Text(); }).code(), -40003);
    EXPECT_EQ(Raised([&] { report->FileName(); }).code(), -40004);
    EXPECT_EQ(Raised([&] { printer->Delete(); }).code(), -40004);
    EXPECT_EQ(Raised([&] { control->CreateReport(); }).code(), -40001);
    EXPECT_TRUE(world.journal.calls.empty());
}

// HeldReport deletes its report when it goes out of scope, also when an exception unwinds the
// block.
TEST_F(ControlOnFake, HeldReportsAreDeletedHoweverTheRunEnds)
{
    try {
        // Two with the fixture's own report, and one again once the exception has left the block.
        HeldReport held(control->CreateReport());
        EXPECT_EQ(control->WRReports()->Count(), 2);
        throw std::runtime_error("run failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(control->WRReports()->Count(), 1);
}
