// The documents on printers with a driver: every job names its document's
// paper, so the queue's filters put each on its own sheet whatever the
// queue's default (JIS B5, A4 portrait and landscape, the continuous form's
// 15 × 11 in), printed directly and from the preview, and each job is
// named by its document. A queue without the paper refuses the print with
// the kit's message and nothing waits in it.
#include "PMB5Yoko1.h"
#include "ReportRunSupport.h"

#include "Frame.h"
#include "MDIForm1.h"

using namespace rt_fixture;

namespace {

const QString kA4Default = QStringLiteral("ob-ps-a4");
const QString kB5Default = QStringLiteral("ob-ps-b5");
const QString kA4Only = QStringLiteral("ob-ps-a4only");
const QString kAsSent = QStringLiteral("ob-pdf");

// The templates, the private spooler, three PostScript queues and one of the
// same papers that takes PDF and keeps each document as it was sent.
struct Spool_Environment : Report_Environment {
    void SetUp() override
    {
        Report_Environment::SetUp();
        const QStringList papers{"A4", "B5", "A3", "Letter"};
        ASSERT_TRUE(spooler->addPostScriptQueue(kA4Default, {papers, "A4", true})) << spooler->error().toStdString();
        ASSERT_TRUE(spooler->addPostScriptQueue(kB5Default, {papers, "B5", true})) << spooler->error().toStdString();
        ASSERT_TRUE(spooler->addPostScriptQueue(kA4Only, {{"A4"}, "A4", false})) << spooler->error().toStdString();
        ASSERT_TRUE(spooler->addPostScriptQueue(kAsSent, {papers, "A4", true, true})) << spooler->error().toStdString();
    }
};
Spool_Environment* const env =
    static_cast<Spool_Environment*>(::testing::AddGlobalTestEnvironment(new Spool_Environment));

// What reached a queue's printer of one job.
struct Filtered_Job {
    int id = 0;
    QString file;   // the PostScript the filters made
    QString title;
    ob::testing::SheetRequest sheet;
    QStringList options;
};

// The one job that a print added to `queue`, once its filters are done.
Filtered_Job Job_Added(const QString& queue, const QList<int>& before)
{
    Filtered_Job job;
    QList<int> added;
    for (int id : env->spooler->jobIds(queue))
        if (!before.contains(id))
            added << id;
    EXPECT_EQ(added.size(), 1) << "one job per print";
    if (added.isEmpty())
        return job;
    job.id = added.front();
    job.file = env->spooler->waitForFilteredJob(job.id);
    EXPECT_FALSE(job.file.isEmpty()) << "job " << job.id << " never left the filters";
    job.title = env->spooler->jobTitle(queue, job.id);
    job.sheet = ob::testing::SheetOf(job.file);
    job.options = env->spooler->filteredJobOptions(job.id);
    return job;
}

struct Spool_Test : Module_Test {
    Estimate estimate;
    void SetUp() override
    {
        Module_Test::SetUp();
        const std::vector<Line> lines = Renovation_Lines(1);
        estimate = Build(lines, Renovation_Amount(lines));
    }
    // The ink of the first page of the modules' document as it is sent to a
    // queue, before any filter: points from the sheet's bottom left.
    QRectF Sent_Ink(const QStringList& modules)
    {
        const QList<int> before = env->spooler->jobIds(kAsSent);
        EXPECT_TRUE(Print_To_Printer(estimate, Templates_Folder(), kAsSent, modules));
        for (int id : env->spooler->jobIds(kAsSent))
            if (!before.contains(id))
                return ob::testing::InkBoxes(env->spooler->waitForFilteredJob(id)).value(0);
        ADD_FAILURE() << "no job reached the queue";
        return QRectF();
    }
};

} // namespace

TEST_F(Spool_Test, EachDocumentIsPrintedOnItsOwnSheetAndNamedByItsDocument)
{
    struct Case {
        const char* what;
        QString queue;
        QStringList modules;
        const char* pageSize;
        QSizeF customPt;
        const char* orientation;
        const char* title;
    };
    const Case cases[] = {
        {"the JIS B5 estimate", kA4Default, {"PUB5Yoko1", "PMB5Yoko1"}, "B5", {}, "4", "御見積書"},
        {"the continuous form", kA4Default, {"PUHisago383"}, "Custom", {1080, 792}, "3", "御見積書"},
        {"the A4 estimate", kA4Default, {"PUA4Tate1", "PMA4Tate1"}, "A4", {}, "3", "御見積書"},
        {"the A4 landscape estimate", kA4Default, {"PMA4Yoko1"}, "A4", {}, "4", "御見積書"},
        {"the B5 cover", kA4Default, {"PB5Hyoushi1"}, "B5", {}, "4", "表紙"},
        {"the invoice", kA4Default, {"PMA4SMTate1"}, "A4", {}, "3", "請求書"},
        {"the execution budget", kA4Default, {"PMLA4J1"}, "A4", {}, "4", "実行予算書"},
        {"the A4 estimate on a B5 queue", kB5Default, {"PMA4MTate1"}, "A4", {}, "3", "御見積書"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<int> before = env->spooler->jobIds(c.queue);
        ASSERT_TRUE(Print_To_Printer(estimate, Templates_Folder(), c.queue, c.modules))
            << prompter.texts().join(u'|').toStdString();
        EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
        const Filtered_Job job = Job_Added(c.queue, before);
        EXPECT_EQ(job.sheet.pageSize.toStdString(), c.pageSize) << job.options.join(u' ').toStdString();
        if (!c.customPt.isEmpty()) {
            EXPECT_NEAR(job.sheet.customPt.width(), c.customPt.width(), 1);
            EXPECT_NEAR(job.sheet.customPt.height(), c.customPt.height(), 1);
        }
        EXPECT_TRUE(job.options.contains(QStringLiteral("orientation-requested=") + QLatin1String(c.orientation)))
            << job.options.join(u' ').toStdString();
        EXPECT_EQ(job.title.toStdString(), c.title);

        // The page lands on the sheet as it was drawn: neither shrunk nor
        // moved, and turned a quarter where landscape goes on a portrait sheet.
        const QRectF sent = Sent_Ink(c.modules);
        const QRectF printed = ob::testing::InkBoxes(job.file).value(0);
        ASSERT_FALSE(sent.isEmpty());
        const bool turned = QLatin1String(c.orientation) == QLatin1String("4");
        const QSizeF expected = turned ? sent.size().transposed() : sent.size();
        EXPECT_NEAR(printed.width(), expected.width(), 1.5);
        EXPECT_NEAR(printed.height(), expected.height(), 1.5);
        if (!turned) {
            EXPECT_NEAR(printed.left(), sent.left(), 1.5);
            EXPECT_NEAR(printed.top(), sent.top(), 1.5);
        }
    }
}

namespace {

// Notes what the queue holds at the moment a message is shown.
struct Queue_Watching_Prompter : ob::forms::ScriptedPrompter {
    QString queue;
    std::vector<QList<int>> heldAtMessage;
    ob::forms::Answer message(const QString& text, const QString& title, ob::forms::Buttons buttons,
                              ob::forms::Icon icon, ob::forms::DefaultButton defaultButton) override
    {
        heldAtMessage.push_back(env->spooler->jobIds(queue));
        return ScriptedPrompter::message(text, title, buttons, icon, defaultButton);
    }
};

} // namespace

TEST_F(Spool_Test, AQueueWithoutThePaperRefusesItAndHoldsNoJob)
{
    struct Case {
        const char* module;
        const char* layout;   // the dialog's document name
        const char* paper;    // as the message names it
    };
    const Case cases[] = {
        {"PMB5Yoko1", "Ｂ５　ヨコ　黒枠", "B5"},
        {"PMHisago383", "ヒサゴ　３８３　連帳", "ヒサゴ　３８３　連帳（15 × 11 インチ）"},
    };
    for (const Case& c : cases) {
        Queue_Watching_Prompter watching;
        watching.queue = kA4Only;
        Declare1::Print_Doc_Name = QString::fromUtf8(c.layout);
        EXPECT_FALSE(Print_To_Printer(estimate, Templates_Folder(), kA4Only, {QString::fromLatin1(c.module)}));
        ASSERT_EQ(watching.asked.size(), 1u) << watching.texts().join(u'|').toStdString();
        EXPECT_TRUE(watching.asked[0].text.contains(QStringLiteral("13002")));
        EXPECT_TRUE(watching.asked[0].text.contains(QStringLiteral("指定された用紙は現在のプリンターでは印刷が行えない。")))
            << watching.asked[0].text.toStdString();
        // What to do, on a line of its own: the paper asked and the printer named.
        EXPECT_TRUE(watching.asked[0].text.endsWith(QStringLiteral("\r\n") + QString::fromUtf8(c.paper) +
                                                    QStringLiteral(" の用紙がこのプリンター（") + kA4Only +
                                                    QStringLiteral("）にありません。プリンターの設定で別のプリンターを選んで下さい。")))
            << watching.asked[0].text.toStdString();
        ASSERT_EQ(watching.heldAtMessage.size(), 1u);
        EXPECT_TRUE(watching.heldAtMessage[0].isEmpty()) << "no job waits while the message is open";
        EXPECT_TRUE(env->spooler->jobIds(kA4Only).isEmpty()) << "nor after it";
    }
    Declare1::Print_Doc_Name.clear();
}

TEST_F(Spool_Test, PagesPrintedFromThePreviewNameTheirPaperAndDocument)
{
    MDIForm1 main;
    Frame::Current_Printer = kA4Default;
    Take_Data(estimate);
    Module_Run run;
    Module_Run::Open_View();
    ASSERT_TRUE(run.Entry(PMB5Yoko1::Module(), QStringLiteral("view")));
    ASSERT_TRUE(Print_Run::WR_Preview);
    const QList<int> before = env->spooler->jobIds(kA4Default);
    main.VE3ZOZO1_PreviewPrint(Print_Run::WR_Preview, 1, 1);
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
    const Filtered_Job job = Job_Added(kA4Default, before);
    EXPECT_EQ(job.sheet.pageSize.toStdString(), "B5") << job.options.join(u' ').toStdString();
    EXPECT_TRUE(job.options.contains(QStringLiteral("orientation-requested=4")));
    EXPECT_EQ(job.title.toStdString(), "御見積書");
    Print_Run::Delete_Preview();
    Frame::Current_Printer.clear();
}

// The sample tool sends any document to a queue as the print dialogs do; a
// queue without the document's paper refuses it on the terminal, with no job.
TEST_F(Spool_Test, TheSampleToolPrintsToAQueue)
{
    struct Case {
        QString queue;
        const char* module;
        int exitCode;
        const char* pageSize;   // null: no job
    };
    const Case cases[] = {
        {kA4Default, "PUHisago383", 0, "Custom"},
        {kA4Only, "PMB5Yoko1", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        const QList<int> before = env->spooler->jobIds(c.queue);
        QProcess tool;
        tool.start(QStringLiteral(OB_BIN_DIR "/ob_report_sample"),
                   {Templates_Folder(), QStringLiteral("--printer"), c.queue, QStringLiteral("--pages"),
                    QStringLiteral("1"), QString::fromLatin1(c.module)});
        ASSERT_TRUE(tool.waitForFinished(300000));
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_EQ(tool.exitCode(), c.exitCode) << err.toStdString();
        if (!c.pageSize) {
            EXPECT_TRUE(err.contains(QStringLiteral("指定された用紙は現在のプリンターでは印刷が行えない。")))
                << err.toStdString();
            EXPECT_EQ(env->spooler->jobIds(c.queue), before);
            continue;
        }
        const Filtered_Job job = Job_Added(c.queue, before);
        EXPECT_EQ(job.sheet.pageSize.toStdString(), c.pageSize);
        EXPECT_NEAR(job.sheet.customPt.width(), 1080, 1);
        EXPECT_NEAR(job.sheet.customPt.height(), 792, 1);
        EXPECT_EQ(job.title.toStdString(), "御見積書");
    }
}
