#include "FrameBindings.h"

#include "DBSchema.h"
#include "Declare1.h"
#include "File1.h"
#include "FrameDb.h"
#include "RoutineNames.h"
#include "PrintRun.h"
#include "PrinterChoice.h"
#include "Routines.h"

#include "forms/Prompter.h"
#include "spooler/PrintJob.h"

#include <QFileInfo>

namespace Frame {

// Where no printer is installed the pseudo printer "PDF" writes each job to
// a file the user names: offered under the document and its estimate, in
// the folder saved to last (the documents folder the first time). The job's
// title stays the spooler's.
QString Ask_Pdf_File(const QString& title)
{
    ob::forms::FileRequest request;
    request.title = QStringLiteral("PDF ファイルの保存");
    request.filter = QStringLiteral("PDF ファイル (*.pdf)|*.pdf");
    request.folder = Printer_Choice::Pdf_Folder();
    request.fileName = Print_Run::Pdf_File_Name();
    if (request.fileName.isEmpty())
        request.fileName = (title.isEmpty() ? QStringLiteral("印刷") : title) + QStringLiteral(".pdf");
    const std::optional<QString> chosen = ob::forms::prompter().saveFile(request);
    if (!chosen || chosen->isEmpty())
        return QString();
    Printer_Choice::Set_Pdf_Folder(QFileInfo(*chosen).absolutePath());
    return chosen->endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? *chosen : *chosen + QStringLiteral(".pdf");
}

void Bind_Program_Modules()
{
    ob::spooler::SetPdfFileChooser(Ask_Pdf_File);
    auto& b = FrameDb::binding();
    b.DB_Open_RTN = File1::DB_Open_RTN;
    b.DB_Close_RTN = File1::DB_Close_RTN;
    b.Close_Tables = [] {
        File1::Close_Sekisan2_TBL();
        File1::Close_Zaiseki1_TBL();
        File1::Close_Sekisan1_TBL();
    };
    // In use: the list query made and every table of the estimate present.
    // A file another program holds for now has its tables all the same:
    // what is asked of it next tells that cause.
    b.Sekisan_Ready = [] {
        if (!File1::Main001_Ready())
            return false;
        try {
            for (const DBSchema::Table& t : DBSchema::Sekisan_Tables())
                if (!Declare1::DB_Sekisan.hasTable(t.Name))
                    return false;
        } catch (const ob::dao::DaoError& e) {
            return e.number() == ob::dao::err::Locked;
        }
        return true;
    };
    b.Tanka_Ready = [] { return Declare1::RS_Index.isOpen(); };
    b.Index_Names = [] {
        QStringList names;
        ob::dao::Recordset& rs = Declare1::RS_Index;
        if (!rs.isOpen())
            return names;   // the index never opened: no masters
        try {
            if (rs.recordCount() == 0)
                return names;
            for (rs.moveFirst(); !rs.eof(); rs.moveNext())
                names << rs[QStringLiteral("TBL名称")].toText();
        } catch (const ob::dao::DaoError&) {
            names.clear();   // an unreadable index counts as empty
        }
        return names;
    };
}

void Database_Failure_RTN(const QString& told)
{
    using namespace Declare1;
    const QString title = QStringLiteral("注　意");
    // Both files opened: the damage lies inside the estimate data, which the
    // repair can mend.
    if (DB_Sekisan_FLG == 1 && DB_Tanka_FLG == 1) {
        ob::forms::MsgBox(told, ob::forms::Buttons::OK, title);
        Routines::Call(Routine_Names::DBTool1_DB_Shuufuku_RTN);
        return;
    }
    // A file that does not open cannot be repaired; its exit copy can take its place.
    const bool sekisan = DB_Sekisan_FLG != 1;
    const QString copy = sekisan ? BK_Sekisan_Path : BK_Tanka_Path;
    if (!QFileInfo::exists(copy)) {
        const QString command = sekisan ? QStringLiteral("見積データバックアップよりコピー")
                                        : QStringLiteral("マスターデータバックアップよりコピー");
        ob::forms::MsgBox(told + QStringLiteral("\r\n終了時のコピーはありません。\r\n「") + command + QStringLiteral("」で元に戻してください。"),
                          ob::forms::Buttons::OK, title);
        return;
    }
    const QString restore = sekisan ? Routine_Names::DBTool1_Restore_BK_Sekisan : Routine_Names::DBTool1_Restore_BK_Tanka;
    const QString text = told + QStringLiteral("\r\n終了時のコピーがあります：\r\n") + copy;
    if (!Routines::Has(restore)) {
        ob::forms::MsgBox(text, ob::forms::Buttons::OK, title);
        return;
    }
    if (ob::forms::MsgBox(text + QStringLiteral("\r\nこのコピーから元に戻しますか？"), ob::forms::Buttons::OKCancel, title)
        == ob::forms::Answer::OK)
        Routines::Call(restore);
}

} // namespace Frame
