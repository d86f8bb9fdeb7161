/*
 * Opens, closes and searches the two stored timber-line recordsets and deletes single timber
 * lines. The second query selects from the first, so qdZaiseki1_1 has to be stored before
 * qdZaiseki1_2 is opened. A deletion also reaches into the estimate's detail lines, where the
 * parent's flags are reset once its last timber line has gone.
 */
#include "File2.h"

#include "Declare1.h"
#include "File1.h"
#include "File1_Query.h"

#include "forms/Runtime.h"
#include "runtime/text.h"

using namespace Declare1;

namespace File2 {

namespace {
int Timber_Mitumori_No = 0;   // the estimate whose timber lines qdZaiseki1_1 was opened on
}

void Open_qdZaiseki1_1()
{
    File1::Open_Para_Query(File1::Estimate_Lines_Query(QStringLiteral("qdZaiseki1_1"), QStringLiteral("材積1")),
                           RS_qdZaiseki1_1, RS_qdZaiseki1_1_FLG);
    // Remembered so that a later reopening can tell whether the rows held still belong to the open
    // estimate.
    Timber_Mitumori_No = Mitumori_No;
}

void Reopen_qdZaiseki1_1()
{
    if (!File1::Keep_Lines_Query(RS_qdZaiseki1_1, RS_qdZaiseki1_1_FLG, Timber_Mitumori_No))
        Open_qdZaiseki1_1();
}

void Open_qdZaiseki1_2()
{
    File1::Open_Para_Query(File1::Level_Lines_Query(QStringLiteral("qdZaiseki1_2"), QStringLiteral("qdZaiseki1_1")),
                           RS_qdZaiseki1_2, RS_qdZaiseki1_2_FLG);
}

void Close_qdZaiseki1_2()
{
    File1::Close_Query(RS_qdZaiseki1_2, RS_qdZaiseki1_2_FLG);
}

void Close_qdZaiseki1_1()
{
    // The dependent query goes first because its rows come from qdZaiseki1_1.
    Close_qdZaiseki1_2();
    File1::Close_Query(RS_qdZaiseki1_1, RS_qdZaiseki1_1_FLG);
}

namespace {

// The ID of the detail line that a timber line of this path and level
// hangs under: the number after the (level - 1)-th "_".
int Parent_ID(const QString& path, int level)
{
    // For a path "_12_34" at level 3, the second "_" is at index 3 and the text after it gives 34.
    // A path with too few separators gives 0, which the deletion takes as no parent.
    int count = 0;
    for (int i = 0; i < path.size(); ++i) {
        if (path[i] == u'_')
            ++count;
        if (count == level - 1)
            return int(ob::rt::Val(path.mid(i + 1)));
    }
    return 0;
}

}  // namespace

void Find_Zaiseki1_ID(int ID, int& Found) { File1::Find_Field(RS_qdZaiseki1_1, QStringLiteral("ID"), ID, Found); }
void Find_Zaiseki1_2_ID(int ID, int& Found) { File1::Find_Field(RS_qdZaiseki1_2, QStringLiteral("ID"), ID, Found); }

void Delete_Zaiseki1_Line(int ID, int& Deleted)
{
    if (!File1::Find_For_Delete(RS_qdZaiseki1_1, QStringLiteral("ID"), ID, Deleted))
        return;
    // Path and level are read while the record is still current; after deleteRecord they could no
    // longer be taken from it.
    const QString path = RS_qdZaiseki1_1[QStringLiteral("階層パス")].toText();
    const int level = RS_qdZaiseki1_1[QStringLiteral("階層")].toLong();
    const int parent = Parent_ID(path, level);
    File1::In_Transaction(DB_Sekisan, [&] {
        RS_qdZaiseki1_1.deleteRecord();
        Deleted = 1;
        // The parent keeps its flags while other timber lines of its list remain.
        bool others = false;
        for (RS_qdZaiseki1_1.findFirst(QStringLiteral("階層パス"), path); !RS_qdZaiseki1_1.noMatch();
             RS_qdZaiseki1_1.findNext(QStringLiteral("階層パス"), path)) {
            if (RS_qdZaiseki1_1[QStringLiteral("階層")].toLong() == level) {
                others = true;
                break;
            }
        }
        // Leaves only the lambda, so the deletion itself still stands.
        if (others || parent == 0)
            return;
        int ParentFound = 0;
        File1::Find_Mitumori2_ID(parent, ParentFound);
        if (ParentFound == 1) {
            RS_qdMitumori2_1.edit();
            RS_qdMitumori2_1[QStringLiteral("子")].setValue(0);
            RS_qdMitumori2_1[QStringLiteral("材積_FLG")].setValue(0);
            RS_qdMitumori2_1.update();
        }
    });
}

void Delete_Zaiseki1_RTN(int ID, int& Deleted)
{
    if (RS_qdZaiseki1_1.recordCount() == 0)
        return;
    Deleted = 0;
    // Events are processed before and after the deletion, never inside its transaction.
    ob::forms::DoEvents();
    Delete_Zaiseki1_Line(ID, Deleted);
    ob::forms::DoEvents();
}

} // namespace File2
