#include "WorkTool1.h"

#include "Declare1.h"
#include "RoutineNames.h"
#include "Routines.h"

#include "forms/Prompter.h"

#include <QFileInfo>

#include <exception>

namespace WorkTool1 {
namespace {

using ob::forms::MsgBox;

// Shows the reading window for the chosen file. A file that is gone or
// cannot be read, and a window that fails while it reads, are told to the
// user with the file's name.
void Show_Reader(const QString& show, const QString& file)
{
    const QFileInfo fi(file);
    const QString name = fi.fileName().isEmpty() ? file : fi.fileName();
    if (!fi.exists()) {
        MsgBox(QStringLiteral("ファイルが見つかりません。\r\n") + name, ob::forms::Buttons::OK, QStringLiteral("注　意"));
        return;
    }
    if (!fi.isFile() || !fi.isReadable()) {
        MsgBox(QStringLiteral("ファイルを読み込めません。\r\n") + name, ob::forms::Buttons::OK, QStringLiteral("注　意"));
        return;
    }
    try {
        if (!Routines::Call(show))
            MsgBox(QStringLiteral("このファイルの読み込みはまだ使えません。\r\n") + name, ob::forms::Buttons::OK,
                   QStringLiteral("注　意"));
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("ファイルを読み込めませんでした。\r\n") + name + QStringLiteral("\r\n")
                   + QString::fromUtf8(e.what()),
               ob::forms::Buttons::OK, QStringLiteral("注　意"));
    }
}

// Steps shared by the three dialogs; the reading window is chosen by the caller.
bool Choose(const QString& filter, const QString& title, QString& file, QString& dir)
{
    ob::forms::FileRequest req;
    req.title = title;
    req.filter = filter;
    req.folder = dir.isEmpty() ? Declare1::Data_Path : dir;
    const auto chosen = ob::forms::prompter().openFile(req);
    if (!chosen)
        return false;   // cancelled: the earlier path stays
    file = *chosen;
    if (file.isEmpty())
        return false;
    const QString folder = Folder_Of(file);
    if (!folder.isEmpty())
        dir = folder;
    return true;
}

const QString CSV_Filter = QStringLiteral("CSV ファイル (*.CSV)|*.CSV|");
const QString CSV_Title = QStringLiteral("CSVファイルを開く");

// Asks for a CSV file and reads it with the window of the table mode: detail
// lines ("sekisan") or timber lines ("zaiseki").
void Read_CSV_By_Mode(const QString& mode, const QString& sekisanReader, const QString& zaisekiReader)
{
    if (!Choose(CSV_Filter, CSV_Title, Declare1::CSV_File, Declare1::CSV_Dir))
        return;
    if (mode == QLatin1String("sekisan"))
        Show_Reader(sekisanReader, Declare1::CSV_File);
    else if (mode == QLatin1String("zaiseki"))
        Show_Reader(zaisekiReader, Declare1::CSV_File);
}

} // namespace

QString Folder_Of(const QString& path)
{
    qsizetype last = -1;
    for (qsizetype i = 0; i < path.size(); ++i)
        if (path[i] == u'\\' || path[i] == u'/')
            last = i;
    return last < 0 ? QString() : path.left(last + 1);
}

void Read_File_RTN()
{
    struct Kind {
        int kind;
        const char16_t* filter;
        const char16_t* title;
        const QString& reader;
    };
    static const Kind kinds[] = {
        {1, u"ORBELホーム 構造ファイル (*.Q2)|*.Q2|", u"ORBELホーム 構造ファイルを開く", Routine_Names::Work1_Show},
        {12, u"ORBELホーム 建具ファイル (*.Q3)|*.Q3|", u"ORBELホーム 建具ファイルを開く", Routine_Names::Work12_Show},
        {13, u"ORBELホーム 面積ファイル (*.Q4)|*.Q4|", u"ORBELホーム 面積ファイルを開く", Routine_Names::Work13_Show},
    };
    for (const Kind& k : kinds) {
        if (k.kind != Declare1::Read_Kind)
            continue;
        if (Choose(QString::fromUtf16(k.filter), QString::fromUtf16(k.title), Declare1::Read_File, Declare1::Read_Dir))
            Show_Reader(k.reader, Declare1::Read_File);
        return;
    }
}

void Read_CSV_RTN() { Read_CSV_By_Mode(Declare1::Sekisan_Mode, Routine_Names::GetCSV_Show, Routine_Names::GetCSV2_Show); }

void Read_Mast_CSV_RTN()
{
    Read_CSV_By_Mode(Declare1::Mast_Mode, Routine_Names::GetCSV3_Show, Routine_Names::GetCSV4_Show);
}

} // namespace WorkTool1
