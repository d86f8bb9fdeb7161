/*
 * Serves the main window with its caption, the program's end and Qt's Japanese texts, and holds
 * two checks to make before estimate work. Each check returns true after telling the user why the
 * work cannot go on, so true means stop.
 */
#include "Frame.h"

#include "Declare1.h"
#include "FrameDb.h"

#include "forms/Prompter.h"
#include "runtime/text.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace Frame {

QString Main_Caption(int major, int minor)
{
    // The minor number is padded to two digits: 2 and 5 give "Ver 2.05".
    return QStringLiteral("ＯＲＢＥＬホーム  ぺるもか  Ver ") + ob::rt::Format(double(major), QStringLiteral("#0"))
           + QLatin1Char('.') + ob::rt::Format(double(minor), QStringLiteral("00"));
}

void End_Program()
{
    // A Quit handler, when set, replaces the plain exit. QCoreApplication::exit only tells the
    // event loop to leave, so the caller's remaining code still runs.
    if (Quit)
        Quit();
    else
        QCoreApplication::exit(0);
}

bool Refuse_Without_Sekisan()
{
    if (FrameDb::Sekisan_In_Use())
        return false;
    const QString file = QFileInfo(Declare1::DB_Sekisan_Path).fileName();
    ob::forms::MsgBox(QStringLiteral("見積データベース（") + (file.isEmpty() ? QStringLiteral("OBSekisan10.mdb") : file)
                          + QStringLiteral("）が開かれていないため、見積の作成・表示はできません。"),
                      ob::forms::Buttons::OK, QStringLiteral("注　意"));
    return true;
}

bool Refuse_Without_Estimate_No()
{
    // Zero or a negative number counts as not saved.
    if (Declare1::Mitumori_No > 0)
        return false;
    ob::forms::MsgBox(QStringLiteral("見積データが保存されていないため、内訳明細を開けません。\r\n表紙の内容を確認して下さい。"),
                      ob::forms::Buttons::OK, QStringLiteral("注　意"));
    return true;
}

bool Load_Qt_Translations(const QString& folder)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // installTranslator takes no ownership; the application as parent keeps the translator alive
    // as long as it is needed.
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_ja"), from) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace Frame
