// Reading what the help names and what the program's sources hold, and
// the keyword index's source and order.
#include "HelpIndex.h"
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

// A quoted message says what the program shows only when it is that text
// whole, with something of the program's own in each ○○ of its line.
TEST(HelpText, AQuotedMessageIsMatchedWholeWithItsPlaceholders)
{
    const struct {
        const char* quoted;
        const char* shown;
        bool says;
    } cases[] = {
        {"小計の行を ○○ 行修正しました。\n終了しました。", "小計の行を 3 行修正しました。\r\n終了しました。", true},
        {"小計の行を ○○ 行修正しました。\n終了しました。", "小計の行を 12 行修正しました。\n終了しました。", true},
        {"小計の行を ○○ 行修正しました。\n終了しました。", "終了しました。", false},
        {"小計の行を ○○ 行修正しました。\n終了しました。", "小計の行を 3 行修正しました。", false},
        {"小計の行を ○○ 行修正しました。", "小計の行を  行修正しました。", false},   // nothing in the ○○
        {"小計の行を ○○ 行修正しました。", "小計の行を 1\n2 行修正しました。", false}, // ○○ stays on its line
        {"このプリンター（○○）は印刷を受け付けていません（○○）。", "このプリンター（PSQ）は印刷を受け付けていません（停止中）。", true},
        {"このプリンター（○○）は印刷を受け付けていません（○○）。", "このプリンター（PSQ）は印刷を受け付けていません。", false},
        {"値は (1+2)*3 です。", "値は (1+2)*3 です。", true},   // no pattern characters of its own
        {"値は (1+2)*3 です。", "値は 1+2*3 です。", false},
        {"終了しました。", "終了しました。続きがあります。", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Help_Text::Says(QString::fromUtf8(c.quoted), QString::fromUtf8(c.shown)), c.says)
            << c.quoted << " / " << c.shown;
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
    EXPECT_EQ(Help_Text::Quoted_Messages(page), QStringList{QStringLiteral("「○○」には数値を入力して下さい。\n二行目。")});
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
                             QStringLiteral("「%1」には数値を入力して下さい。"), QStringLiteral("このプリンター"),
                             QStringLiteral("は印刷を受け付けていません")}) {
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
        // A name the program puts in brackets of its own: the brackets go with the name.
        {"<p class=\"msg\">このプリンター（○○）は印刷を受け付けていません</p>", {}},
        {"<p class=\"msg\">このプリンター（○○）は印刷を受け付けません</p>", {QStringLiteral("このプリンター（○○）は印刷を受け付けません")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Help_Text::Missing({QString::fromUtf8(c.page)}, program), c.missing) << c.page;
}

} // namespace

// The keyword index's order is that of a Japanese index (五十音順), which
// the characters' codes do not give: katakana among hiragana, a long-vowel
// mark as its vowel, voiced sounds beside the unvoiced, Latin words first.

namespace {

TEST(HelpIndex, KeywordsAreInTheOrderOfTheirReadings)
{
    const struct {
        const char* before;   // reading
        const char* after;
    } pairs[] = {
        {"あいさつ", "かいさつ"},   // rows of the kana table
        {"かめら", "キッテ"},       // katakana read as hiragana (their codes lie after all hiragana)
        {"まーく", "まいく"},       // ー reads as the vowel it lengthens (its code lies after every kana)
        {"はし", "ばし"},           // unvoiced, voiced, half-voiced
        {"ばし", "ぱし"},
        {"ばす", "はた"},           // the sounds first: ば reads as は
        {"しょう", "しよう"},       // the same sounds: small kana before large ones
        {"csv", "あい"},            // Latin words before kana
        {"いんさつ", "いんさつできない"},
        {"f1 きー", "f11 きー"},    // numbers by their value: F1, F5, F11, F12
        {"f1 きー", "f12 きー"},
        {"f5・f7・f8・f11 きー", "f6 きー"},
        {"f6 きー", "f11 きー"},
        {"f9 きー", "f10 きー"},
        {"f1 きー", "f1 きーぼーど"},
    };
    for (const auto& p : pairs) {
        const Help_Index::Keyword a{QString::fromUtf8(p.before), QStringLiteral("a"), QStringLiteral("a.html")};
        const Help_Index::Keyword b{QString::fromUtf8(p.after), QStringLiteral("b"), QStringLiteral("b.html")};
        EXPECT_TRUE(Help_Index::Reading_Before(a, b)) << p.before << " < " << p.after;
        EXPECT_FALSE(Help_Index::Reading_Before(b, a)) << p.after << " < " << p.before;
    }
    // The same reading: by the keyword.
    const auto sorted = Help_Index::Sorted({{QStringLiteral("ようし"), QStringLiteral("用紙の向き"), QStringLiteral("p.html")},
                                            {QStringLiteral("ようし"), QStringLiteral("用紙"), QStringLiteral("p.html")}});
    EXPECT_EQ(sorted[0].name, QStringLiteral("用紙"));
}

TEST(HelpIndex, SourceLinesAreReadingKeywordAndPage)
{
    QString error;
    const auto keywords = Help_Index::Read_Source(
        QStringLiteral("# comment\n\nしようしゃじょうほう\t使用者情報\tuser.html\r\nいんさつ\t印刷 & PDF\tprint.html#start\n"), &error);
    ASSERT_EQ(keywords.size(), 2u) << error.toStdString();
    EXPECT_EQ(keywords[0].reading, QStringLiteral("しようしゃじょうほう"));
    EXPECT_EQ(keywords[0].name, QStringLiteral("使用者情報"));
    EXPECT_EQ(keywords[0].local, QStringLiteral("user.html"));
    EXPECT_TRUE(Help_Index::Sitemap(keywords).contains(QStringLiteral("value=\"印刷 &amp; PDF\"")));

    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"いんさつ\t印刷\n", "line 1: not reading TAB keyword TAB page"},
        {"# c\nいんさつ\t\tprint.html\n", "line 2: an empty field"},
        {"印刷\t印刷\tprint.html\n", "line 1: a reading written in kanji"},
    };
    for (const auto& b : bad) {
        error.clear();
        EXPECT_TRUE(Help_Index::Read_Source(QString::fromUtf8(b.text), &error).empty()) << b.text;
        EXPECT_EQ(error, QString::fromUtf8(b.error));
    }
}

} // namespace
