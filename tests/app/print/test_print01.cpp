// The cover print dialog as a real window offscreen: its defaults, its
// check-box rules, the options and the layout as the command reads them,
// the cover's layer mask kept with its preview, a text that names no
// layout, and layouts whose modules are missing.
#include "PrintTestSupport.h"

#include "Print01.h"
#include "PrevWindow.h"

#include <QStandardItemModel>

using namespace printtest;

namespace {

const auto* env = ::testing::AddGlobalTestEnvironment(new OneQueue);

struct Print01Test : Dialog_Test<Print01> {
    void SetUp() override
    {
        PrintDialogTest::SetUp();
        Provide({"PA4Hyoushi1", "PA4Hyoushi2", "PB5Hyoushi1"});
        Open();
    }
};

} // namespace

TEST_F(Print01Test, DefaultsAndTheCheckBoxRules)
{
    EXPECT_EQ(Declare1::Print01_Open_flg, 1);
    EXPECT_EQ(dialog->Caption(), QStringLiteral("表紙印刷"));
    EXPECT_EQ(dialog->Combo1->currentText(), QStringLiteral("Ａ４横　黒"));
    Print_Run::Print_Data d = Options();
    EXPECT_EQ(d.Kaisha_Keishou, 1);
    EXPECT_EQ(d.Kokyaku_Keishou, 1);
    EXPECT_EQ(d.Zei_flg, 0);
    EXPECT_EQ(d.Waku_Color, QStringLiteral("黒"));

    // The company boxes are a pair: exactly one is checked.
    dialog->Check1(0).click();
    EXPECT_TRUE(dialog->Check1(1).isChecked());
    EXPECT_EQ(Options().Kaisha_Keishou, 0);
    dialog->Check1(0).click();
    EXPECT_FALSE(dialog->Check1(1).isChecked());
    // The customer boxes: one or none.
    const std::pair<int, int32_t> customer[] = {{1, 2}, {2, 3}, {3, 0}, {0, 1}};
    for (const auto& [box, code] : customer) {
        dialog->Check2(box).click();
        EXPECT_EQ(Options().Kokyaku_Keishou, code) << box;
    }
    dialog->Check2(0).click();
    EXPECT_EQ(Options().Kokyaku_Keishou, 0) << "the only checked box unchecked";
    // Tax: one or none.
    dialog->Check3(0).click();
    EXPECT_EQ(Options().Zei_flg, 1);
    dialog->Check3(1).click();
    EXPECT_FALSE(dialog->Check3(0).isChecked());
    EXPECT_EQ(Options().Zei_flg, 0);
    dialog->Check3(1).click();
    EXPECT_EQ(Options().Zei_flg, 0);
}

TEST_F(Print01Test, TheLayoutChoosesTheModuleAndTheFrameColour)
{
    struct Case {
        const char* text;
        const char* module;
        const char* colour;
    };
    const Case cases[] = {{"Ａ４横　青", "PA4Hyoushi1", "青"}, {"Ａ４横　汎用　黒", "PA4Hyoushi2", "黒"},
                          {"Ｂ５横　黒", "PB5Hyoushi1", "黒"}};
    for (const Case& c : cases) {
        dialog->Combo1->setEditText(QString::fromUtf8(c.text));
        dialog->Command1(1).click();
        const Test_Module& m = modules[QString::fromLatin1(c.module)];
        ASSERT_FALSE(m.seen.empty()) << c.text;
        EXPECT_EQ(m.seen.back().Waku_Color, QString::fromUtf8(c.colour)) << c.text;
    }
    EXPECT_EQ(modules["PA4Hyoushi1"].calls, 1);
    EXPECT_EQ(Print_Run::Layer_flg, QStringLiteral("11000"));
    EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(Print01Test, ALayoutWithoutItsModuleIsListedButCannotRunAndOtherTextsPrintNothing)
{
    auto* model = qobject_cast<QStandardItemModel*>(dialog->Combo1->model());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->rowCount(), 8);
    EXPECT_TRUE(model->item(0)->isEnabled());
    EXPECT_FALSE(model->item(6)->isEnabled());   // Ｂ５横　汎用　青
    dialog->Combo1->setEditText(QStringLiteral("Ｂ５横　汎用　青"));
    EXPECT_FALSE(dialog->Command1(0).isEnabled());
    EXPECT_FALSE(dialog->Command1(1).isEnabled());

    dialog->Combo1->setEditText(QStringLiteral("書式選択"));
    ASSERT_TRUE(dialog->Command1(1).isEnabled());
    dialog->Command1(1).click();
    EXPECT_TRUE(prompter.asked.empty());
    EXPECT_EQ(progress, (std::vector<int>{10, 100})) << "the progress window opens and closes";
    for (const auto& [name, m] : modules)
        EXPECT_EQ(m.calls, 0) << name.toStdString();
    EXPECT_EQ(Print_Run::Pages_Printed(), 0) << "no sheet";
}

// A cover the driver reported failing gets that one message; one that
// failed without a word gets the dialog's.
TEST_F(Print01Test, AFailedCoverIsReportedOnce)
{
    modules["PA4Hyoushi1"].fail = true;
    dialog->Command1(1).click();
    ASSERT_EQ(prompter.asked.size(), 1u) << prompter.texts().join(u'|').toStdString();
    EXPECT_TRUE(prompter.asked[0].text.startsWith(QStringLiteral("エラーコード："))) << prompter.asked[0].text.toStdString();
    EXPECT_EQ(dialog->Busy_flg, 0);
    prompter.asked.clear();
    modules["PA4Hyoushi1"].fail = false;
    modules["PA4Hyoushi1"].refuse = true;
    dialog->Command1(1).click();
    ASSERT_EQ(prompter.asked.size(), 1u) << prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(prompter.asked[0].text, QStringLiteral("表紙　印刷でエラーが発生しました。"));
    EXPECT_EQ(prompter.asked[0].title, QStringLiteral("印刷"));
    EXPECT_EQ(dialog->Busy_flg, 0);
}
