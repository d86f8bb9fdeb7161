// Reading what the help names and what the program's sources hold.
#include "HelpText.h"

#include <gtest/gtest.h>

namespace {

TEST(HelpText, LiteralsAreReadAsTheProgramHoldsThem)
{
    const QString source = QStringLiteral(
        "// \"注釈の中\" is no text of the program\n"
        "/* \"これも\" */ auto a = QStringLiteral(\"ファイル(&F)\");\n"
        "MsgBox(QStringLiteral(\"一行目。\\r\\n\" \"二行目。\"));\n"
        "const char16_t* b = u\"印刷\"; char c = '\"'; char d = '\\'';\n"
        "auto e = QStringLiteral(\"数量が\\\"0\\\"の時\");\n"
        "auto r = R\"(生の\"文字\")\";\n");
    const QStringList lit = Help_Text::Literals(source);
    EXPECT_EQ(lit, (QStringList{QStringLiteral("ファイル(&F)"), QStringLiteral("一行目。\r\n二行目。"),
                                QStringLiteral("印刷"), QStringLiteral("数量が\"0\"の時"),
                                QStringLiteral("生の\"文字\"")}));
}

TEST(HelpText, PagesGiveTheirCaptionsMessagesAndText)
{
    const QString page = QStringLiteral(
        "<html><head><title>印刷 &amp; プレビュー</title></head><body>"
        "<p>「ファイル(F)」メニューの「<b>印刷</b>」を選び、「数量が&quot;0&quot;の時」を外します。</p>"
        "<p class=\"msg\">「○○」には数値を入力して下さい。<br>二行目。</p></body></html>");
    EXPECT_EQ(Help_Text::Captions(page),
              (QStringList{QStringLiteral("ファイル(F)"), QStringLiteral("印刷"), QStringLiteral("数量が\"0\"の時")}))
        << "a quoted message's placeholders are no captions";
    EXPECT_EQ(Help_Text::Messages(page),
              (QStringList{QStringLiteral("「○○」には数値を入力して下さい。"), QStringLiteral("二行目。")}));
    EXPECT_EQ(Help_Text::Title(page), QStringLiteral("印刷 & プレビュー"));
    EXPECT_FALSE(Help_Text::Plain(page).contains(u'<'));
    EXPECT_FALSE(Help_Text::Plain(page).contains(QStringLiteral("プレビュー"))) << "the head is no text of the page";
}

// What the check finds missing: a caption must be a whole text of the
// program (an access key read as shown), a message line a part of one, with
// "○○" where the program puts a name of its own.
TEST(HelpText, MissingNamesWhatTheProgramDoesNotHold)
{
    Help_Text::Program_Texts program;
    for (const QString& t : {QStringLiteral("ファイル(&F)"), QStringLiteral("印刷"),
                             QStringLiteral(" は他のプログラムで使用中です。\r\n"),
                             QStringLiteral("「%1」には数値を入力して下さい。")}) {
        program.all << t;
        program.whole.insert(t);
    }
    program.whole.insert(QStringLiteral("ファイル(F)"));
    const struct {
        const char* page;
        QStringList missing;
    } cases[] = {
        {"<p>「ファイル(F)」の「印刷」</p>", {}},
        {"<p>「印刷する」</p>", {QStringLiteral("「印刷する」")}},
        {"<p>「印」</p>", {QStringLiteral("「印」")}},
        {"<p class=\"msg\">○○ は他のプログラムで使用中です。</p>", {}},
        {"<p class=\"msg\">「○○」には数値を入力して下さい。</p>", {}},
        {"<p class=\"msg\">○○ は他のプログラムで使用しています。</p>", {QStringLiteral("○○ は他のプログラムで使用しています。")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Help_Text::Missing({QString::fromUtf8(c.page)}, program), c.missing) << c.page;
}

} // namespace
