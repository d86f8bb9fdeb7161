// The texts of the kit's result codes.
#include "ResultTexts.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

using kt::control::ResultMessage;
using kt::control::ResultText;

TEST(ResultTexts, EveryCodeOfTheListHasItsText)
{
    QFile list(QStringLiteral(OB_FIXTURES_DIR "/control/result_texts.tsv"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&list);
    in.setEncoding(QStringConverter::Utf8);
    int rows = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1Char('#')) || line.isEmpty())
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        ASSERT_EQ(parts.size(), 2) << line.toStdString();
        const int code = parts[0].toInt();
        // The row keeps a line break as a backslash and an n, which becomes a real one here. The
        // code is put into the prefix before the message is joined on, so a percent sign in a
        // message is never taken for a place marker.
        const QString expected = QStringLiteral("RC( %1 ) : ").arg(code) + QString(parts[1]).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        EXPECT_EQ(ResultText(code), expected) << code;
        ++rows;
    }
    // The loop only shows that the listed codes are right. Both counts are needed to notice a row
    // lost from the list or an entry the table has beyond it.
    EXPECT_EQ(rows, 372);
    EXPECT_EQ(kt::control::ResultTextCount(), 372u);
}

TEST(ResultTexts, KnownCodesAndTheFallback)
{
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {-5, "RC( -5 ) : メモリ不足。"},
        {-10308, "RC( -10308 ) : オブジェクトが見つからない。"},
        {-100, "RC( -100 ) : 未定義のエラーが発生しました。"},
        {-50003, "RC( -50003 ) : 未定義のエラーが発生しました。"},
        {-1, "RC( -1 ) : 未定義のエラーが発生しました。"},
        {-120, "RC( -120 ) : 指定されたレポートファイルを読み込むには、最新のモジュールが必要です。\n最新のモジュールを入手して下さい。"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResultText(c.code), QString::fromUtf8(c.text)) << c.code;
    // The look-up gives null for a code without a text. For -100 the table above shows ResultText
    // filling in its general sentence instead.
    EXPECT_EQ(ResultMessage(-100), nullptr);
    EXPECT_EQ(ResultMessage(0), nullptr);
    EXPECT_EQ(ResultMessage(5), nullptr);
}
