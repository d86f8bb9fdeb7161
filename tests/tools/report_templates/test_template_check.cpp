// The shipped templates against their inventory: every file loads, has the
// paper, unit and orientation listed, holds every object its report module
// writes under the right frame with the right kind, and keeps the layout
// rules of every template.
#include "TemplateTestSupport.h"

#include "TemplateForms.h"
#include "TemplatePage.h"
#include "TemplateSamples.h"

#include "WRText30.h"

#include <QSet>

#include <map>
#include <tuple>

using namespace tt;
using namespace ob::templates;

namespace {

// One template file once loaded: its inventory entry, whether it is the "Q" twin, its file name
// and the report read from it. The report is null when loading failed, so each test checks it
// before use. The struct deletes nothing.
struct Loaded {
    const TemplateEntry* entry;
    bool eraQ;
    QString file;
    KTReport30* report;
};

// Loads two files for each inventory entry, the plain one and straight after it the "Q" twin. The
// twin test steps through the list in pairs and depends on this order.
std::vector<Loaded> LoadAll()
{
    std::vector<Loaded> all;
    for (const TemplateEntry& e : Inventory())
        for (bool q : {false, true}) {
            const QString file = FileName(e, q);
            // The address of the entry outlives this loop, so Inventory() has to hand out a list
            // that lasts as long as the loaded reports are used.
            all.push_back({&e, q, file, GeneratedTemplates::instance().load(file)});
        }
    return all;
}

const std::vector<Loaded>& All()
{
    // The static local makes the first caller load all files and later tests reuse the same
    // reports. A test that changes an object obtained here changes it for the tests that run after
    // it.
    static const std::vector<Loaded> all = LoadAll();
    return all;
}

KTObject30* DataFrame(const Loaded& t)
{
    // TopObject counts layers from 1, while layers().layer() counts from 0. Forms whose data frame
    // is kDataFrame keep it on layer 2. The others write their data straight into a frame on layer
    // 1, beside the artwork.
    return TopObject(t.report, t.entry->dataFrame == kDataFrame ? 2 : 1, t.entry->dataFrame);
}

// Rectangle of a data object in its frame, in the report's units.
struct Box {
    int32_t left, top, right, bottom;
};

// Puts the sides in order, since a stored rectangle may have left and right, or top and bottom,
// exchanged. A rectangle from 90 to 20 becomes 20 to 90, so callers can compare and subtract
// without checking the direction.
Box BoxOf(KTObject30* o)
{
    const KTRect r = RectOf(o);
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// Every text object of a report, with the frame it lies in.
void ForEachText(KTReport30* report, const std::function<void(KTObject30*)>& visit)
{
    // A plain lambda cannot call itself by name, so the walk is held in a std::function captured
    // by reference. It visits an object before its children and descends through objects of other
    // kinds too, so nested texts are found.
    std::function<void(KTObject30*)> walk = [&](KTObject30* o) {
        if (KindOf(o) == int(ObjectKind::Text))
            visit(o);
        for (KTObject30* c : o->children.stacking)
            walk(c);
    };
    for (int layer = 0; layer < KTLayers30::kLayerCount; ++layer)
        for (KTObject30* o : report->layers().layer(layer).objects().top().stacking)
            walk(o);
}

} // namespace

TEST(TemplateInventory, NamesFiftyFilesWhoseCountsAreTheObjectsListed)
{
    const QStringList files = TemplateFiles();
    EXPECT_EQ(files.size(), 50);
    // A file name listed twice would leave the list at 50 but shrink the set to 49, so both sizes
    // are needed.
    EXPECT_EQ(QSet<QString>(files.begin(), files.end()).size(), 50) << "every file name once";
    for (const TemplateEntry& e : Inventory()) {
        // RequiredObjects builds the object list from the entry, and its length must equal the
        // entry's own count. The set below catches a name that appears twice, which the length
        // alone would let through.
        const std::vector<RequiredObject> objects = RequiredObjects(e);
        EXPECT_EQ(int(objects.size()), e.count) << e.name.toStdString();
        QSet<QString> names;
        for (const RequiredObject& o : objects)
            names.insert(o.name);
        EXPECT_EQ(int(names.size()), e.count) << e.name.toStdString() << ": a name listed twice";
    }
}

// Fixed numbers to hold the inventory against. The test above compares only an entry's count with
// its own list, so a wrong entry that agrees with itself passes there and fails here.
TEST(TemplateInventory, TheWorkedCasesOfTheModules)
{
    struct Case {
        const char* name;
        int count;
        const char* frame;
        bool image;
    } const cases[] = {
        {"A4BHyou1", 26, "L1F01", true},   {"A4TateM1", 214, "L2F01", false}, {"A4TateU1", 188, "L2F01", false},
        {"A4MTateM2", 155, "L2F01", true}, {"A4MTateU1", 139, "L2F01", true}, {"A4SMTateM1", 162, "L2F01", true},
        {"A4SMTateU1", 146, "L2F01", true}, {"A4STateU1", 188, "L2F01", false}, {"B5CYoko1", 126, "L2F01", false},
        {"Hisago383", 134, "L2F01", false}, {"LA4JM1", 209, "L2F01", false},   {"LA4JU1", 124, "L2F01", false},
    };
    for (const Case& c : cases) {
        // An unknown name gives null here, and the next lines dereference the entry, so the check
        // must stop the test instead of merely recording a failure.
        const TemplateEntry* e = FindTemplate(QString::fromLatin1(c.name));
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(int(RequiredObjects(*e).size()), c.count) << c.name;
        EXPECT_EQ(e->dataFrame, QLatin1String(c.frame)) << c.name;
        EXPECT_EQ(e->image, c.image) << c.name;
    }
    EXPECT_FALSE(FindTemplate(QStringLiteral("A4SMTateU1"))->singles.contains(QStringLiteral("Furi4")));
    EXPECT_FALSE(FindTemplate(QStringLiteral("A4MTateM1"))->singles.contains(QStringLiteral("H_2")));
    // The comparison includes the order. The layout test reads families as columns from left to
    // right, so exchanging two names here also changes which boxes it compares.
    EXPECT_EQ(FindTemplate(QStringLiteral("LA4JM1"))->families,
              (QStringList{"N_", "M_", "K_", "T_", "S_", "G_", "GK_", "R_", "Ta_", "Ki_", "Ri_", "Te_"}));
}

TEST(Templates, TheGeneratorWritesEveryFileOverAnOlderOne)
{
    GeneratedTemplates& t = GeneratedTemplates::instance();
    EXPECT_EQ(t.generatorResult(), 0);
    QDir dir(t.folder());
    for (const QString& file : TemplateFiles())
        EXPECT_TRUE(dir.exists(file)) << file.toStdString();
    // A remaining .new file would mean that a template was written under its temporary name but
    // never took its final one.
    EXPECT_TRUE(dir.entryList({QStringLiteral("*.new")}, QDir::Files).isEmpty()) << "no temporary file is left";
    // EXPECT instead of ASSERT, so one run names every file that fails to load. The tests below
    // stop at the first null report.
    for (const Loaded& l : All())
        EXPECT_NE(l.report, nullptr) << l.file.toStdString() << " loads without a kit error";
}

TEST(Templates, PaperUnitAndOrientationAreTheInventorys)
{
    for (const Loaded& l : All()) {
        ASSERT_NE(l.report, nullptr);
        SCOPED_TRACE(l.file.toStdString());
        EXPECT_EQ(l.report->unit(), l.entry->unit);
        EXPECT_EQ(l.report->paperSize(), l.entry->paper);
        EXPECT_EQ(l.report->orientation(), l.entry->orientation);
        // Sizes are in tenths of a millimetre, so this paper is 182 mm by 257 mm. The width stays
        // the shorter side for landscape forms as well, which is why the frame test swaps the two
        // itself.
        if (l.entry->paper == kPaperJisB5) {
            EXPECT_EQ(l.report->paperWidth(), 1820);
            EXPECT_EQ(l.report->paperLength(), 2570);
        }
        if (l.entry->paper == kPaperCustom) {
            // The continuous form is a custom size and may differ from its constant by one tenth
            // of a millimetre.
            EXPECT_NEAR(l.report->paperWidth(), kContinuousFormWidth, 1);
            EXPECT_NEAR(l.report->paperLength(), kContinuousFormLength, 1);
        }
    }
}

// The report's title names its print job in the spooler's queue: each file
// carries the title of the document it prints, the "Q" twin the same.
TEST(Templates, EachFileIsTitledWithItsDocument)
{
    // Samples for each kind of document, with both plain and "Q" names among them. The loop below
    // requires some title in every file, and only the files in this map are held to an exact one.
    const std::map<QString, QString> expected{
        {"A4BHyou1.v30", "表紙"},       {"QB5CHyou2.v30", "表紙"},         {"A4TateM1.v30", "御見積書"},
        {"A4TateU1.v30", "御見積書"},   {"QA4MTateU2.v30", "御見積書"},    {"A4CYoko1.v30", "御見積書"},
        {"B5BYoko1.v30", "御見積書"},   {"Hisago383.v30", "御見積書"},     {"A4SMTateM1.v30", "請求書"},
        {"A4STateM1.v30", "請求書"},    {"QA4SMTateU1.v30", "請求書"},     {"A4STateU1.v30", "請求書"},
        {"LA4JM1.v30", "実行予算書"},   {"QLA4JU1.v30", "実行予算書"},
    };
    std::map<QString, QString> titles;
    for (const Loaded& l : All()) {
        ASSERT_NE(l.report, nullptr);
        // A report without a title becomes an empty string here, so it fails the emptiness check
        // below instead of throwing on an absent value.
        titles[l.file] = QString::fromStdU16String(l.report->title().value_or(std::u16string()));
        EXPECT_FALSE(titles[l.file].isEmpty()) << l.file.toStdString();
    }
    for (const auto& [file, title] : expected)
        EXPECT_EQ(titles[file], title) << file.toStdString();
}

TEST(Templates, FramesSitOnTheirLayersAndLayersThreeToFiveStayEmpty)
{
    for (const Loaded& l : All()) {
        ASSERT_NE(l.report, nullptr);
        SCOPED_TRACE(l.file.toStdString());
        KTObject30* form = TopObject(l.report, 1, kFormFrame);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(KindOf(form), int(ObjectKind::Frame));
        // Index 0 is the layer that TopObject calls 1. One top object, together with the form
        // frame found above, means that nothing on this layer lies outside the frame.
        EXPECT_EQ(l.report->layers().layer(0).objects().top().stacking.size(), 1u) << "all artwork inside L1F01";
        const bool twoFrames = l.entry->dataFrame == kDataFrame;
        // Only a form with a separate data frame may use the second layer, and then for that frame
        // alone. A form that keeps its data in the form frame must leave it empty.
        EXPECT_EQ(l.report->layers().layer(1).objects().top().stacking.size(), twoFrames ? 1u : 0u);
        if (twoFrames) {
            KTObject30* data = TopObject(l.report, 2, kDataFrame);
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(KindOf(data), int(ObjectKind::Frame));
        }
        // Index 2 is the third layer, so the message adds 1 to name layers as people count them.
        for (int layer = 2; layer < KTLayers30::kLayerCount; ++layer)
            EXPECT_EQ(l.report->layers().layer(layer).objects().top().stacking.size(), 0u) << "layer " << layer + 1;
    }
}

TEST(Templates, EveryObjectTheModuleWritesIsAChildOfTheDataFrameOfItsKind)
{
    for (const Loaded& l : All()) {
        ASSERT_NE(l.report, nullptr);
        SCOPED_TRACE(l.file.toStdString());
        KTObject30* frame = DataFrame(l);
        ASSERT_NE(frame, nullptr);
        for (const RequiredObject& r : RequiredObjects(*l.entry)) {
            // The lookup goes through the data frame and not the whole report, so an object with
            // the right name under the wrong frame counts as missing. On a failure the trace gives
            // the file and the message gives the object.
            KTObject30* o = Child(frame, r.name);
            ASSERT_NE(o, nullptr) << r.name.toStdString();
            EXPECT_EQ(KindOf(o), int(r.kind)) << r.name.toStdString();
        }
    }
}

TEST(Templates, DataObjectsLieInsideTheirFrameAndThePaper)
{
    // Two checks in two coordinate systems: the frame is measured against the paper, then each
    // child against the frame. Child rectangles are relative to the frame, so their limits are its
    // width and height and not its right and bottom.
    for (const Loaded& l : All()) {
        ASSERT_NE(l.report, nullptr);
        SCOPED_TRACE(l.file.toStdString());
        KTObject30* frame = DataFrame(l);
        ASSERT_NE(frame, nullptr);
        const Box f = BoxOf(frame);
        int32_t paperW = l.report->paperWidth(), paperH = l.report->paperLength();   // tenths of a mm
        // Paper size is stored upright whatever the orientation, so a landscape form has its width
        // and length exchanged before the comparison.
        if (l.report->orientation() == kLandscape)
            std::swap(paperW, paperH);
        const auto units = [&](int32_t tenths) {
            // Turns tenths of a millimetre into the report's unit, thousandths of an inch or
            // hundredths of a millimetre. A width of 1820 becomes 7165 in the first (182000 /
            // 25.4, cut down) and 18200 in the second.
            return l.entry->unit == kUnitInch ? int32_t(tenths * 100 / 25.4) : tenths * 10;
        };
        EXPECT_GE(f.left, 0);
        EXPECT_GE(f.top, 0);
        EXPECT_LE(f.right, units(paperW));
        EXPECT_LE(f.bottom, units(paperH));
        // Covers every child of the frame, so where data and artwork share one frame the artwork
        // is held to the same limits.
        for (KTObject30* o : frame->children.stacking) {
            const Box b = BoxOf(o);
            EXPECT_GE(b.left, 0) << NameOf(o).toStdString();
            EXPECT_GE(b.top, 0) << NameOf(o).toStdString();
            EXPECT_LE(b.right, f.right - f.left) << NameOf(o).toStdString();
            EXPECT_LE(b.bottom, f.bottom - f.top) << NameOf(o).toStdString();
            // Only texts need a real width and height. Rules may be flat, with two equal sides,
            // and would fail this check.
            if (KindOf(o) == int(ObjectKind::Text)) {
                EXPECT_LT(b.left, b.right) << NameOf(o).toStdString();
                EXPECT_LT(b.top, b.bottom) << NameOf(o).toStdString();
            }
        }
    }
}

TEST(Templates, EachFamilyRunsDownAtOnePitchLinesShareATopAndFamiliesRunLeftToRight)
{
    for (const Loaded& l : All()) {
        ASSERT_NE(l.report, nullptr);
        SCOPED_TRACE(l.file.toStdString());
        const TemplateEntry& e = *l.entry;
        KTObject30* frame = DataFrame(l);
        ASSERT_NE(frame, nullptr);
        const auto box = [&](const QString& family, int line) {
            KTObject30* o = Child(frame, LineObject(family, line));
            // ASSERT cannot be used in a lambda that returns a value, because it returns without
            // one. A missing object is therefore recorded as a failure and stands in as an
            // all-zero box, so the loops can go on.
            EXPECT_NE(o, nullptr);
            return o ? BoxOf(o) : Box{};
        };
        for (const QString& family : e.families) {
            const int32_t pitch = box(family, 2).top - box(family, 1).top;
            EXPECT_GT(pitch, 0) << family.toStdString();
            for (int line = 2; line <= e.lines; ++line) {
                EXPECT_EQ(box(family, line).top - box(family, line - 1).top, pitch)
                    << family.toStdString() << line;
                // A box may touch the one below it but not overlap it. Growing a box beyond the
                // pitch breaks this even when all the tops are right.
                EXPECT_LE(box(family, line - 1).bottom, box(family, line).top) << family.toStdString() << line;
            }
        }
        for (int line = 1; line <= e.lines; ++line)
            for (int i = 1; i < e.families.size(); ++i) {
                const Box left = box(e.families[i - 1], line), right = box(e.families[i], line);
                EXPECT_EQ(right.top, left.top) << e.families[i].toStdString() << line;
                EXPECT_LE(left.right, right.left) << e.families[i].toStdString() << line;
            }
    }
}

TEST(Templates, FiguresAreRightAlignedAndBrokenFieldsHoldSeveralLines)
{
    // Blocks that can receive more than one typed line or a long wrapped text. A form is checked
    // only for the names it really has.
    const QStringList broken{"K_1", "K_3", "K_4", "K_5", "Ko_1", "Ko_3", "Ko_4", "Ko_5", "U_1", "U_3"};
    for (const Loaded& l : All()) {
        ASSERT_NE(l.report, nullptr);
        SCOPED_TRACE(l.file.toStdString());
        KTObject30* frame = DataFrame(l);
        ASSERT_NE(frame, nullptr);
        for (const QString& family : l.entry->families)
            if (IsFigureFamily(family))
                for (int line = 1; line <= l.entry->lines; ++line) {
                    KTObject30* o = Child(frame, LineObject(family, line));
                    ASSERT_NE(o, nullptr);
                    // Property 309 is read through the library object and must hold the value of
                    // Align::Right, so figures of different lengths end at the same edge down the
                    // column.
                    EXPECT_EQ(Get(o->libraryObject(), 309).ulVal, uint32_t(Align::Right)) << NameOf(o).toStdString();
                }
        for (const QString& name : l.entry->singles)
            if (broken.contains(name)) {
                KTObject30* o = Child(frame, name);
                ASSERT_NE(o, nullptr);
                // Property 314 is a flag, and any non-zero value passes. Without it a typed line
                // break or a long text would have no second row to go to.
                EXPECT_NE(Get(o->libraryObject(), 314).boolVal, 0) << name.toStdString();
            }
    }
}

TEST(Templates, EveryFontIsOneOfTheFourTemplateFonts)
{
    const QStringList fonts{kGothic, kMincho, kFixedGothic, kFixedMincho};
    for (const Loaded& l : All()) {
        ASSERT_NE(l.report, nullptr);
        SCOPED_TRACE(l.file.toStdString());
        // Counting guards against a walk that finds nothing, which would pass without looking at a
        // single font.
        int texts = 0;
        ForEachText(l.report, [&](KTObject30* o) {
            ++texts;
            EXPECT_TRUE(fonts.contains(FontName(o))) << NameOf(o).toStdString() << ": " << FontName(o).toStdString();
        });
        // All required objects are texts but for the logo on forms that have one. A4BHyou1 lists
        // 26 objects with an image, so at least 25 texts must be found. Captions of the form only
        // add to that.
        EXPECT_GE(texts, l.entry->count - (l.entry->image ? 1 : 0));
    }
}

TEST(Templates, FramesTextsAndTheLogoDrawNoBackgroundOrBorderOverTheForm)
{
    for (const Loaded& l : All()) {
        ASSERT_NE(l.report, nullptr);
        SCOPED_TRACE(l.file.toStdString());
        std::function<void(KTObject30*)> walk = [&](KTObject30* o) {
            // Rules and boxes are passed over, since they are the visible lines of the form. The
            // walk still goes on into the children of whatever it skips.
            if (KindOf(o) == int(ObjectKind::Frame) || KindOf(o) == int(ObjectKind::Text) ||
                KindOf(o) == int(ObjectKind::Image)) {
                // Flag 102 must be set and the four border flags cleared. A filled background or a
                // border on a data object would cover or add to the form's lines beneath it.
                EXPECT_NE(Get(o->libraryObject(), 102).boolVal, 0) << NameOf(o).toStdString();
                for (int32_t border : {261, 262, 263, 264})
                    EXPECT_EQ(Get(o->libraryObject(), border).boolVal, 0) << NameOf(o).toStdString() << border;
            }
            for (KTObject30* c : o->children.stacking)
                walk(c);
        };
        for (int layer = 0; layer < KTLayers30::kLayerCount; ++layer)
            for (KTObject30* o : l.report->layers().layer(layer).objects().top().stacking)
                walk(o);
    }
}

namespace {

// One row per object: layer, path, kind, rectangle, font, size and text
// (the era caption's text aside).
using ObjectRow = std::tuple<int, QString, int, int32_t, int32_t, int32_t, int32_t, QString, float, QString>;

// Flattens a report into rows that can be compared with ==. Rows follow layer and stacking order,
// so two files with the same objects stacked differently do not compare equal. The era caption's
// text comes back through `era`, which may be null.
std::vector<ObjectRow> ObjectTable(KTReport30* report, QString* era)
{
    std::vector<ObjectRow> rows;
    for (int layer = 0; layer < KTLayers30::kLayerCount; ++layer) {
        std::function<void(KTObject30*, const QString&)> walk = [&](KTObject30* o, const QString& path) {
            // The path holds the names of all parents joined by dots, such as L2F01.M_1, so an
            // object moved to another frame changes its row even when its rectangle stays the
            // same.
            const QString name = path + NameOf(o);
            const KTRect r = RectOf(o);
            const bool text = KindOf(o) == int(ObjectKind::Text);
            const bool isEra = NameOf(o) == kEraCaption;
            if (isEra && era)
                *era = Text(o);
            // Font, size and text stay empty for objects that are not texts. The era caption keeps
            // its font and rectangle in the row but not its text, the one thing in which twins may
            // differ.
            rows.emplace_back(layer, name, KindOf(o), r.left, r.top, r.right, r.bottom, text ? FontName(o) : QString(),
                              text ? FontSize(o) : 0.0f, text && !isEra ? Text(o) : QString());
            for (KTObject30* c : o->children.stacking)
                walk(c, name + QLatin1Char('.'));
        };
        for (KTObject30* o : report->layers().layer(layer).objects().top().stacking)
            walk(o, QString());
    }
    return rows;
}

} // namespace

TEST(Templates, EachQFileHoldsTheSameObjectsAsItsTwinAndOnlyTheEraDiffers)
{
    const std::vector<Loaded>& all = All();
    // Takes a plain file and its twin at each step, as LoadAll placed them. The two checks on eraQ
    // stop the test if that order is ever changed, before unrelated files are compared.
    for (std::size_t i = 0; i + 1 < all.size(); i += 2) {
        ASSERT_FALSE(all[i].eraQ);
        ASSERT_TRUE(all[i + 1].eraQ);
        ASSERT_TRUE(all[i].report && all[i + 1].report);
        SCOPED_TRACE(all[i + 1].file.toStdString());
        QString era, eraQ;
        // One comparison covers geometry, fonts, captions and stacking. The two era texts are
        // filled in on the way and checked on their own below.
        EXPECT_EQ(ObjectTable(all[i].report, &era), ObjectTable(all[i + 1].report, &eraQ));
        EXPECT_EQ(era, QStringLiteral("令和"));
        EXPECT_EQ(eraQ, QStringLiteral("平成"));
    }
}

TEST(Templates, TheEraCaptionSitsInTheDataFrameSoTheContinuousFormPrintsIt)
{
    for (const Loaded& l : All()) {
        ASSERT_NE(l.report, nullptr);
        SCOPED_TRACE(l.file.toStdString());
        // Searches only the data frame. An era caption placed in the form frame of a form with two
        // frames would be reported as missing.
        KTObject30* era = Child(DataFrame(l), kEraCaption);
        ASSERT_NE(era, nullptr);
        EXPECT_EQ(Text(era), l.eraQ ? QStringLiteral("平成") : QStringLiteral("令和"));
    }
    const TemplateEntry* continuous = FindTemplate(QStringLiteral("Hisago383"));
    ASSERT_NE(continuous, nullptr);
    EXPECT_EQ(continuous->dataFrame, kDataFrame) << "layer 2, which direct printing keeps";
}

// Both budget forms print the profit rate in the "R_" column and head it so.
TEST(Templates, BothBudgetFormsHeadTheRateColumnAsTheProfitRate)
{
    for (const char* name : {"LA4JM1", "LA4JU1"}) {
        SCOPED_TRACE(name);
        const TemplateEntry* entry = FindTemplate(QString::fromLatin1(name));
        ASSERT_NE(entry, nullptr);
        // Works on the description of the form instead of a loaded file, because there every item
        // carries its position in millimetres and a mark telling data from captions.
        const FormDescription d = DescribeForm(*entry, false);
        const auto rate = std::find_if(d.items.begin(), d.items.end(),
                                       [](const FormItem& i) { return i.data && i.name == QLatin1String("R_1"); });
        ASSERT_NE(rate, d.items.end());
        QStringList headings;
        // A caption counts as a heading when it ends above the first rate field and its centre
        // lies within that field's width. The 0.01 mm absorbs rounding where the two boxes touch.
        // Captions higher on the page may be collected too, so the checks ask only whether a text
        // is among them.
        for (const FormItem& i : d.items)
            if (!i.data && i.type == FormItem::Type::Text && i.mm.bottom() <= rate->mm.top() + 0.01 &&
                i.mm.center().x() >= rate->mm.left() && i.mm.center().x() <= rate->mm.right())
                headings << i.text;
        EXPECT_TRUE(headings.contains(QStringLiteral("利益率"))) << headings.join(u'|').toStdString();
        EXPECT_FALSE(headings.contains(QStringLiteral("掛　率")));
    }
}

// ------------------------------------------------------------------ texts whole in their boxes

namespace {

// The longest texts the screens take for a line field: 40 characters of
// 名称 and 規格 (all kanji, the widest, and a realistic mix with characters
// the line rules keep off a row's start or end; 名称 also at level 10,
// after the nine full-width blanks of its indentation), 4 of 単位, 20 of
// 摘要, the item number 9999 and every figure the program holds: money to
// "(922,337,203,685,477)", quantities with four decimals.
QStringList LongestTexts(const QString& family)
{
    const QString kanji40 = QString(40, QChar(0x6F22));   // 漢
    const QString mixed40 = QStringLiteral("既存床材撤去・処分（産廃）下地合板張り、ＬＥＤシーリング　調光Ｗ１８２０×Ｈ２０");
    // The last of these is 49 characters long, nine blanks and 40 kanji, and the longest text any
    // line field gets here.
    if (family == QLatin1String("M_"))
        return {kanji40, mixed40, QString(9, QChar(0x3000)) + kanji40};
    if (family == QLatin1String("K_"))
        return {kanji40, mixed40};
    if (family == QLatin1String("T_"))
        return {QString(4, QChar(0x6F22)), QStringLiteral("ｍ２／人")};
    if (family == QLatin1String("Te_"))
        return {QString(20, QChar(0x6F22)), QStringLiteral("別途打合せ・既存撤去（処分費含む）工事")};
    if (family == QLatin1String("N_"))
        return {QStringLiteral("9999"), QStringLiteral("1000")};
    if (family == QLatin1String("S_"))
        return {QStringLiteral("99,999.99"), QStringLiteral("-9,999.99"), QStringLiteral("1,234.5678")};
    if (family == QLatin1String("R_"))
        return {QStringLiteral("99,999.99"), QStringLiteral("-9,999.99")};
    // Every family not named above is treated as money. A new text family needs its own case, or
    // it will be tested with figures only.
    return {QStringLiteral("999,999,999,999"), QStringLiteral("(999,999,999,999)"), QStringLiteral("(922,337,203,685,477)"),
            QStringLiteral("-922,337,203,685,477"), QStringLiteral("-999,999,999,999.5")};
}

// The longest texts of a block object, as the fill writes them: lines the
// user typed (";") as line breaks. `lines`: each typed line must keep a row
// of its own (a name, an address); elsewhere a long typed line may wrap.
struct Block_Text {
    QString text;
    bool lines;
};

std::vector<Block_Text> BlockTexts(const TemplateEntry& e, const QString& name)
{
    const auto kanji = [](int n) { return QString(n, QChar(0x6F22)); };
    const QString crlf = QStringLiteral("\r\n");
    const QString money = QStringLiteral("¥999,999,999,999-");
    // An entry with a Furi5 object is taken for an invoice. That decides what K_8 holds: a postal
    // code on an invoice, a date on the other forms.
    const bool invoice = e.singles.contains(QStringLiteral("Furi5"));
    // Objects beginning with Ko_ take the same texts as their K_ counterparts: Ko_3 becomes K_3
    // and shares its case. The cases further down compare the unchanged name.
    const QString n = name.startsWith(QLatin1String("Ko_")) ? QStringLiteral("K_") + name.mid(3) : name;
    if (n == QLatin1String("K_1"))
        return {{kanji(30) + QStringLiteral(" 御中") + crlf + kanji(20) + QStringLiteral(" 様"), true},
                {QStringLiteral("株式会社　ひのき工務店") + crlf + QStringLiteral("設計部 御中") + crlf +
                     QStringLiteral("山田　太郎 様"), true}};
    if (n == QLatin1String("K_2"))
        return {{money, true}, {QStringLiteral("-¥999,999,999,999-"), true}};
    if (n == QLatin1String("K_3") || n == QLatin1String("K_4") || n == QLatin1String("K_5"))
        return {{kanji(60), false},
                {QStringLiteral("（仮称）ひのき邸新築工事　木造２階建て　延床面積１２０．５㎡　付帯工事・外構工事一式を含む"), false},
                {kanji(30) + crlf + kanji(29), false}};
    if (n == QLatin1String("K_6"))
        return {{QStringLiteral("平成 31 年 12 月 31 日　～　令和 12 年 12 月 31 日"), true},
                {QStringLiteral("令和 12 年 12 月 31 日　～　令和　12　年　12　月　31　日"), true}};
    if (n == QLatin1String("K_7"))
        return {{kanji(40), false}};
    if (n == QLatin1String("K_8"))
        return {{invoice ? QStringLiteral("〒100-0001") : QStringLiteral("令和　12　年　12　月　31　日"), true}};
    if (name == QLatin1String("U_1"))
        return {{kanji(16) + crlf + kanji(16), true},
                {QStringLiteral("株式会社　ひのき工務店") + crlf + QStringLiteral("設計部"), true}};
    if (name == QLatin1String("U_3"))
        return {{kanji(24) + crlf + kanji(24), true}};
    if (name == QLatin1String("U_2"))
        return {{QStringLiteral("100-0001"), true}};
    if (name == QLatin1String("U_4") || name == QLatin1String("U_5"))
        return {{QStringLiteral("0123-45-6789（代表）"), true}};
    if (name == QLatin1String("Zei_4") || name == QLatin1String("Zei_5") || name == QLatin1String("Zei_7"))
        return {{money, true}, {QStringLiteral("-¥999,999,999,999-"), true}};
    if (name == QLatin1String("Zei_6"))
        return {{QStringLiteral(" 10%対象額"), true}};
    // Furi5 is excluded because it takes a registration number of fixed form, which has its own
    // case below. The other Furi objects get free text that may wrap.
    if (name.startsWith(QLatin1String("Furi")) && name != QLatin1String("Furi5"))
        return {{kanji(40), false}, {QStringLiteral("ﾋﾉｷｷﾞﾝｺｳ ﾎﾝﾃﾝｴｲｷﾞｮｳﾌﾞ ﾌﾂｳ 1234567 ｶ)ﾋﾉｷｺｳﾑﾃﾝ"), false}};
    if (name == QLatin1String("Furi5"))
        return {{QStringLiteral("T1234567890123"), true}};
    // The estimate number sits in H_3 on Hisago383 and in H_1 on the other forms, so the name to
    // compare with depends on the entry.
    if (name == QLatin1String(e.name == QLatin1String("Hisago383") ? "H_3" : "H_1"))   // the estimate number
        return {{QStringLiteral("2026121700001"), true}};
    if (name == QLatin1String("YUBIN"))
        return {{QStringLiteral("〒"), true}};
    if (name == QLatin1String("TEL") || name == QLatin1String("FAX"))
        return {{name == QLatin1String("TEL") ? QStringLiteral("ＴＥＬ") : QStringLiteral("ＦＡＸ"), true}};
    // An object without a case gets no texts, and the caller's loop then checks nothing for it.
    // The logo image passes through here, since it has no text to lay out.
    return {};
}

// A length in the report's units as layout units (1/300 inch).
int32_t LayoutUnits(int32_t value, uint16_t unit)
{
    // The division by 100 comes first and drops the remainder, so a side can lose a fraction of a
    // unit. One inch is 254000 internal units, then 2540, then 300 layout units. The product is
    // formed in 64 bits so that it cannot overflow.
    return int32_t(int64_t(ToInternal(value, unit)) / 100 * 300 / 2540);
}

wr::WRText30* TextObject(KTObject30* o)
{
    void* d = nullptr;
    if (o->libraryObject()->QueryInterface(&kt::IID_WIDispatch, &d) != 0 || !d)
        return nullptr;
    // The reference gained from QueryInterface is given back at once, so the caller only borrows
    // the pointer. It stays valid as long as the object itself keeps its library object, and must
    // not be released again.
    static_cast<KIDispatch*>(d)->Release();
    return static_cast<wr::WRText30*>(static_cast<KIDispatch*>(d));
}

// What is wrong with the kit's last layout of a text object: a character
// left out, a row longer than the line, more rows than the box holds, or,
// where `lines` asks for it, a typed line broken over rows.
std::string LayoutFault(KTObject30* o, uint16_t unit, const QString& text, bool lines = false)
{
    wr::WRText30* t = TextObject(o);
    if (!t)
        return "not a text object";
    const auto& rows = t->GetRowTable();
    if (!rows)
        return "not laid out";
    const wr::WRTextMetrics& m = t->GetTextMetrics();
    const KTRect r = RectOf(o);
    // The usable line is the box less its side margins. The absolute value allows for a rectangle
    // whose sides are stored in reverse.
    const int32_t L = std::abs(LayoutUnits(r.right - r.left, unit)) - m.marginLeft - m.marginRight;
    const int32_t H = std::abs(LayoutUnits(r.bottom - r.top, unit)) - m.marginTop - m.marginBottom;
    const bool multi = wr::WRTextPropertyBlock::isTrue(t->GetPropertyBlock().multiLine);
    int32_t laidOut = 0;
    for (const wr::WRRowRecord& row : rows->rows) {
        laidOut += row.count;
        // The line the kit broke on (its rectangle converted side by side):
        // the one of the box, but for the rounding of a side.
        const int32_t kitL = row.content + row.remaining;
        if (std::abs(kitL - L) > 1)
            return "a line of " + std::to_string(kitL) + " units in a box of " + std::to_string(L);
        // A squeezed row shrinks its gaps by up to 2 units each to the line.
        const bool squeezed = multi && row.justify && row.content - kitL <= 2 * std::max(row.count - 1, 0);
        if (row.content > kitL && !squeezed)
            return "a row of " + std::to_string(row.count) + " characters, " + std::to_string(row.content) +
                   " units on a line of " + std::to_string(kitL) + (row.justify ? " (justified)" : "");
    }
    // Every character in a row; a line break (CR LF) ends a row and is none.
    const qsizetype characters = text.size() - text.count(QLatin1Char('\r')) - text.count(QLatin1Char('\n'));
    if (laidOut != characters)
        return std::to_string(laidOut) + " of " + std::to_string(characters) + " characters in the rows";
    const int64_t block = int64_t(rows->rowCount()) * rows->lineHeight;
    // Rows that fill the height exactly still fit: three rows of 40 units pass in a box of 120 and
    // fail in one of 119.
    if (block > H)
        return std::to_string(rows->rowCount()) + " rows of " + std::to_string(rows->lineHeight) + " units in " +
               std::to_string(H);
    const int typed = int(text.count(QLatin1Char('\n'))) + 1;
    // Two typed lines must give exactly two rows. Three mean that one of them wrapped, and one
    // means that the break was ignored. Boxes for a single line are left out.
    if (lines && multi && rows->rowCount() != typed)
        return std::to_string(typed) + " typed lines on " + std::to_string(rows->rowCount()) + " rows";
    return std::string();
}

// The fill's size rule on the kit's own layout: the object's own size, or
// the largest below it, in half points down to 5, at which the text lies
// whole inside the box.
// The fault at the smallest size when none does; the object keeps its own
// size.
std::string FaultAtEverySize(KTObject30* o, uint16_t unit, const QString& text, bool lines, bool = false)
{
    const float own = FontSize(o);
    std::vector<float> sizes{own};
    // Starts at the largest half point below the object's own size. From 10.5 the list runs 10.5,
    // 10, 9.5 and so on to 5, and from 10.3 it runs 10.3, 10, 9.5. An object already at 5 points
    // or less is tried at its own size only.
    for (float p = std::ceil(own * 2 - 1) / 2; p >= 5; p -= 0.5f)
        sizes.push_back(p);
    std::string fault;
    for (const float points : sizes) {
        // Size and text have to be set before the rendering, and the rendering has to come before
        // the check, because LayoutFault sees only the rows of the last layout.
        SetFontSize(o, points);
        SetText(o, text);
        RenderAlone(o, unit, 300, 0, nullptr);   // laid out as it prints
        fault = LayoutFault(o, unit, text, lines);
        if (fault.empty())
            break;
        // Each round replaces the message of the one before, so a text that never fits reports the
        // fault at the smallest size, with that size attached.
        fault += " at " + std::to_string(points) + " points";
    }
    // Only the size is put back. The object still holds the last text that was set.
    SetFontSize(o, own);
    return fault;
}

} // namespace

TEST(Templates, EveryDataObjectLaysTheLongestTextsWhollyInsideItsBoxAtASizeThatFits)
{
    for (const TemplateEntry& e : Inventory()) {
        for (bool q : {false, true}) {
            SCOPED_TRACE(FileName(e, q).toStdString());
            KTReport30* report = GeneratedTemplates::instance().load(FileName(e, q));
            ASSERT_NE(report, nullptr);
            for (const QString& name : e.singles) {
                KTObject30* o = FindDataObject(report, e, name);
                ASSERT_NE(o, nullptr) << name.toStdString();
                for (const Block_Text& t : BlockTexts(e, name))
                    EXPECT_EQ(FaultAtEverySize(o, e.unit, t.text, t.lines), "")
                        << name.toStdString() << " \"" << t.text.toStdString() << "\"";
            }
            for (const QString& family : e.families)
                for (const QString& text : LongestTexts(family))
                    for (int line = 1; line <= e.lines; ++line) {
                        KTObject30* o = FindDataObject(report, e, LineObject(family, line));
                        ASSERT_NE(o, nullptr);
                        // Line fields may wrap freely, so typed lines are not enforced for them.
                        // The only question is whether the whole text fits at some size.
                        const std::string fault = FaultAtEverySize(o, e.unit, text, false, IsFigureFamily(family));
                        EXPECT_EQ(fault, "") << LineObject(family, line).toStdString() << " \"" << text.toStdString()
                                             << "\"";
                        // Leaves only the loop over the lines. The next text of the family is
                        // still tried, so a family reports at most one line for each text.
                        if (!fault.empty())
                            break;   // one line of a family tells
                    }
        }
    }
}

// The texts of the full length the screens and the database take, for the
// text objects that print them: a text that does not fit even at 5 points
// prints the whole rows its box holds there. Every such box holds at least
// one whole row at 5 points, every row the kit lays lies inside the line,
// and the rows it breaks a long text into start at the top of the box.
namespace {

// The full lengths: 名称, 規格・仕様 and 備考 100, 単位 10; 工事名称 100,
// 現場地番 200, 工事概要 100, 支払条件 80; the customer's names 80 and
// address 120.
int Full_Length(const TemplateEntry& e, const QString& name)
{
    static const std::map<QString, int> lines{{"M_", 100}, {"K_", 100}, {"Te_", 100}, {"T_", 10}};
    for (const auto& [family, length] : lines)
        if (e.families.contains(family) && name.startsWith(family) && name.mid(family.size()).toInt() > 0)
            return length;
    const bool invoice = e.singles.contains(QStringLiteral("Furi5"));
    const QString n = name.startsWith(QLatin1String("Ko_")) ? QStringLiteral("K_") + name.mid(3) : name;
    static const std::map<QString, int> block{{"K_1", 160}, {"K_3", 100}, {"K_4", 200}, {"K_5", 100}};
    // The length is looked up under the shared K_ name, but the form must hold the object under
    // its real one, so Ko_4 gets the 200 of K_4 only where Ko_4 is listed.
    if (const auto it = block.find(n); it != block.end() && e.singles.contains(name))
        return it->second;
    if (n == QLatin1String("K_7") && e.singles.contains(name))
        return invoice ? 120 : 80;
    return 0;
}

// What keeps a box from printing whole rows of a long text at 5 points.
std::string Rows_Fault(KTObject30* o, uint16_t unit, const QString& text)
{
    const float own = FontSize(o);
    SetFontSize(o, 5);
    SetText(o, text);
    RenderAlone(o, unit, 300, 0, nullptr);
    std::string fault;
    wr::WRText30* t = TextObject(o);
    if (!t || !t->GetRowTable()) {
        fault = "not laid out";
    } else {
        const auto& rows = t->GetRowTable();
        const wr::WRTextMetrics& m = t->GetTextMetrics();
        const KTRect r = RectOf(o);
        const int32_t H = std::abs(LayoutUnits(r.bottom - r.top, unit)) - m.marginTop - m.marginBottom;
        if (rows->lineHeight > H)
            fault = "a row of " + std::to_string(rows->lineHeight) + " units in a box of " + std::to_string(H);
        for (const wr::WRRowRecord& row : rows->rows)
            if (fault.empty() && row.content > row.content + row.remaining + 2 * std::max(row.count - 1, 0))
                fault = "a row longer than its line";
    }
    SetFontSize(o, own);
    return fault;
}

} // namespace

TEST(Templates, AtFivePointsEveryBoxOfAFullLengthTextHoldsAWholeRowInsideItsLine)
{
    // As long as the longest length Full_Length returns, 200. The half-width text below has 36
    // characters repeated six times, 216 in all, so left() can always cut the full length from
    // either.
    const QString kanji = QString(200, QChar(0x6F22));
    const QString half = QStringLiteral("Aluminium sash W1820xH2000 (Low-E), ").repeated(6);
    int checked = 0;
    for (const TemplateEntry& e : Inventory()) {
        for (bool q : {false, true}) {
            SCOPED_TRACE(FileName(e, q).toStdString());
            KTReport30* report = GeneratedTemplates::instance().load(FileName(e, q));
            ASSERT_NE(report, nullptr);
            QStringList names = e.singles;
            for (const QString& family : e.families)
                for (int line = 1; line <= e.lines; ++line)
                    names << LineObject(family, line);
            for (const QString& name : names) {
                const int length = Full_Length(e, name);
                if (length == 0)
                    continue;
                KTObject30* o = FindDataObject(report, e, name);
                ASSERT_NE(o, nullptr) << name.toStdString();
                for (const QString& text : {kanji.left(length), half.left(length)}) {
                    EXPECT_EQ(Rows_Fault(o, e.unit, text), "") << name.toStdString() << " \"" << text.toStdString() << "\"";
                    ++checked;
                }
            }
        }
    }
    // Should the names in Full_Length stop matching the inventory, every field would be skipped
    // and the test would pass without checking anything. This line makes that a failure.
    EXPECT_GT(checked, 0);
}

// A run of half-width letters, digits and their signs moves whole to the
// next row where it would break, on every text field of a line.
TEST(Templates, AHalfWidthRunInALineFieldMovesWholeToTheNextRow)
{
    for (const TemplateEntry& e : Inventory()) {
        if (e.families.isEmpty())
            continue;
        SCOPED_TRACE(e.name.toStdString());
        // The plain file is enough here, since the twin test already requires equal boxes and
        // fonts in the "Q" file.
        KTReport30* report = GeneratedTemplates::instance().load(FileName(e, false));
        ASSERT_NE(report, nullptr);
        for (const QString& family : e.families) {
            // Leaves the families that hold running text. Figures, item numbers and units are
            // short values without a run of this kind inside a longer text.
            if (IsFigureFamily(family) || family == QLatin1String("N_") || family == QLatin1String("T_"))
                continue;
            KTObject30* o = FindDataObject(report, e, LineObject(family, 1));
            ASSERT_NE(o, nullptr);
            wr::WRText30* t = TextObject(o);
            ASSERT_NE(t, nullptr);
            // Characters before the run, so that it meets the end of every row.
            for (const QString& before : {QStringLiteral("漢"), QStringLiteral("漢 "), QStringLiteral("ガラス（"),
                                          QStringLiteral("ｶﾞﾗｽ "), QStringLiteral("PB-")})
                for (int lead = 1; lead <= 40; ++lead) {
                    const QString head = QString(lead, QChar(0x6F22)) + before;
                    // Odd leads add more text after the run and even leads end with it, so the
                    // rule is tried both in the middle of a text and at its end.
                    const QString text = head + QStringLiteral("t5/0") + (lead % 2 ? QStringLiteral("　張り") : QString());
                    SetText(o, text);
                    RenderAlone(o, e.unit, 300, 0, nullptr);
                    const auto& rows = t->GetRowTable();
                    ASSERT_TRUE(rows);
                    for (const wr::WRRowRecord& row : rows->rows) {
                        const int end = row.first + row.count;   // the first character of the next row
                        // The run fills four places after the head. With a head of 6 characters a
                        // row may end at 6, before the run, or at 10, after it, while 7, 8 or 9
                        // would split it. A row with a negative first index is passed over.
                        EXPECT_FALSE(row.first >= 0 && end > head.size() && end < head.size() + 4)
                            << family.toStdString() << ": \"" << text.toStdString() << "\" breaks inside t5/0";
                    }
                }
        }
    }
}

namespace {

// An object placed on the paper instead of in its frame, so that boxes from two different frames
// can be compared. Distances are in ten-thousandths of a millimetre.
struct PaperBox {
    QString name;
    int kind;
    PaperRect r;
};

// Does the segment or rectangle `a` run into the inside of `b`?
bool Enters(const PaperRect& a, const PaperRect& b)
{
    // Strict comparisons let boxes touch without counting as a crossing. They also work for a rule
    // without thickness: one at 50 enters a box from 40 to 60, and one at 40 only runs along its
    // edge.
    return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}

// The rules, box sides and captions of the form that enter a data object's box.
std::vector<std::string> Crossings(KTReport30* report, const TemplateEntry& e)
{
    // The era caption is added by hand because it is to be treated as data even where it shares a
    // frame with the artwork.
    QSet<QString> data{kEraCaption};
    for (const RequiredObject& r : RequiredObjects(e))
        data.insert(r.name);
    std::vector<PaperBox> form, fields;
    std::function<void(KTObject30*, bool)> walk = [&](KTObject30* o, bool dataFrame) {
        for (KTObject30* c : o->children.stacking) {
            const PaperBox box{NameOf(c), KindOf(c), RectOnPaper(c, e.unit)};
            (dataFrame || data.contains(box.name) ? fields : form).push_back(box);
        }
    };
    walk(TopObject(report, 1, kFormFrame), false);
    if (e.dataFrame == kDataFrame)
        walk(TopObject(report, 2, kDataFrame), true);
    constexpr int kLine = 16384, kBox = 16385;
    std::vector<std::string> out;
    for (const PaperBox& f : form) {
        std::vector<PaperRect> parts{f.r};
        // A box is split into its four sides, each a rectangle without thickness. Tested as a
        // whole, a box drawn around a field would count as entering it, although only a side
        // running through the field is wrong.
        if (f.kind == kBox)
            parts = {{f.r.left, f.r.top, f.r.right, f.r.top},
                     {f.r.left, f.r.bottom, f.r.right, f.r.bottom},
                     {f.r.left, f.r.top, f.r.left, f.r.bottom},
                     {f.r.right, f.r.top, f.r.right, f.r.bottom}};
        for (const PaperBox& d : fields)
            for (const PaperRect& p : parts)
                if (Enters(p, d.r)) {
                    const char* what = f.kind == kLine ? "rule" : f.kind == kBox ? "box side" : "caption";
                    out.push_back(std::string(what) + " at " + std::to_string(p.left / 10000.0) + "," +
                                  std::to_string(p.top / 10000.0) + " mm crosses " + d.name.toStdString());
                    // One side is enough to report the pair, so a box that crosses a field with
                    // two sides is listed once for that field.
                    break;
                }
    }
    return out;
}

} // namespace

TEST(Templates, NoRuleBoxOrCaptionOfTheFormCrossesADataObjectsBox)
{
    for (const Loaded& l : All()) {
        ASSERT_NE(l.report, nullptr);
        SCOPED_TRACE(l.file.toStdString());
        // Comparing with an empty list, instead of asking whether it is empty, makes a failure
        // print each crossing with its place and field.
        EXPECT_EQ(Crossings(l.report, *l.entry), std::vector<std::string>{});
    }
}
