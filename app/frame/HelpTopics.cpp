/*
 * Finds the help topic for a widget by climbing its parents until one is known by name or, for a
 * window, by title. Both tables pair such a key with a page and, for most entries, an anchor in
 * it. They are constant and built on first use, so the lookups share no changing state. An empty
 * result means that no topic was found.
 */
#include "HelpTopics.h"

#include <QWidget>

namespace Help_Topics {

// The keys are the object names of the forms, so a form renamed in its code has to be renamed here
// too. Several forms may share one topic, as Work1 to Work5 do.
const std::vector<std::pair<QString, QString>>& Table()
{
    static const std::vector<std::pair<QString, QString>> table = {
        {QStringLiteral("SeleM1"), QStringLiteral("estimate.html#list")},
        {QStringLiteral("Main001"), QStringLiteral("estimate.html#header")},
        {QStringLiteral("MyMSG1"), QStringLiteral("estimate.html#list")},
        {QStringLiteral("Main002"), QStringLiteral("detail.html")},
        {QStringLiteral("MOption1"), QStringLiteral("detail.html#options")},
        {QStringLiteral("Sort_Key"), QStringLiteral("detail.html#sort")},
        {QStringLiteral("Dentaku"), QStringLiteral("detail.html#calc")},
        {QStringLiteral("EditTanni"), QStringLiteral("detail.html#units")},
        {QStringLiteral("Main003"), QStringLiteral("worksheet.html")},
        {QStringLiteral("SOption1"), QStringLiteral("worksheet.html#conditions")},
        {QStringLiteral("KKyaku1"), QStringLiteral("customer.html")},
        {QStringLiteral("User1"), QStringLiteral("user.html")},
        {QStringLiteral("EditMast1"), QStringLiteral("master.html#edit")},
        {QStringLiteral("SeleMast1"), QStringLiteral("master.html#pick")},
        {QStringLiteral("NewMast1"), QStringLiteral("master.html#new")},
        {QStringLiteral("ChaMast1"), QStringLiteral("master.html#change")},
        {QStringLiteral("DelMast1"), QStringLiteral("master.html#delete")},
        {QStringLiteral("Mitumori1"), QStringLiteral("tables.html#sheet")},
        {QStringLiteral("Jikkou1"), QStringLiteral("tables.html#budget")},
        {QStringLiteral("PFont1"), QStringLiteral("print.html#start")},
        {QStringLiteral("Print01"), QStringLiteral("print.html#cover")},
        {QStringLiteral("Print02"), QStringLiteral("print.html#estimate")},
        {QStringLiteral("Print03"), QStringLiteral("print.html#budget")},
        {QStringLiteral("Print04"), QStringLiteral("print.html#invoice")},
        {QStringLiteral("PProgress"), QStringLiteral("print.html#common")},
        {QStringLiteral("PrevWindow"), QStringLiteral("print.html#preview")},
        {QStringLiteral("POption1"), QStringLiteral("print.html#offset")},
        {QStringLiteral("DBTool1"), QStringLiteral("maintenance.html")},
        {QStringLiteral("SeleWork1"), QStringLiteral("import.html#sibling")},
        {QStringLiteral("Work1"), QStringLiteral("import.html#staging")},
        {QStringLiteral("Work2"), QStringLiteral("import.html#staging")},
        {QStringLiteral("Work3"), QStringLiteral("import.html#staging")},
        {QStringLiteral("Work4"), QStringLiteral("import.html#staging")},
        {QStringLiteral("Work5"), QStringLiteral("import.html#staging")},
        {QStringLiteral("Work12"), QStringLiteral("import.html#staging")},
        {QStringLiteral("Work13"), QStringLiteral("import.html#staging")},
        {QStringLiteral("W1_SKey"), QStringLiteral("import.html#sort")},
        {QStringLiteral("W12_SKey"), QStringLiteral("import.html#sort")},
        {QStringLiteral("W13_SKey"), QStringLiteral("import.html#sort")},
        {QStringLiteral("W2_SKey"), QStringLiteral("import.html#sort")},
        {QStringLiteral("W3_SKey"), QStringLiteral("import.html#sort")},
        {QStringLiteral("W4_SKey"), QStringLiteral("import.html#sort")},
        {QStringLiteral("W5_SKey"), QStringLiteral("import.html#sort")},
        {QStringLiteral("GetCSV"), QStringLiteral("import.html#csv")},
        {QStringLiteral("GetCSV2"), QStringLiteral("import.html#csv")},
        {QStringLiteral("GetCSV3"), QStringLiteral("import.html#csv")},
        {QStringLiteral("GetCSV4"), QStringLiteral("import.html#csv")},
        {QStringLiteral("Q3Option1"), QStringLiteral("import.html#sibling")},
        {QStringLiteral("Color"), QStringLiteral("settings.html#color")},
        {QStringLiteral("Ver"), QStringLiteral("helpwindow.html#version")},
        {QStringLiteral("HelpWindow"), QStringLiteral("helpwindow.html")},
    };
    return table;
}

// For dialogs found by their title instead of an object name. The key must equal the title text to
// the letter: "PDF ファイルの保存" is the one Ask_Pdf_File gives its file request, and a change on one
// side alone loses the topic.
const std::vector<std::pair<QString, QString>>& Dialog_Table()
{
    static const std::vector<std::pair<QString, QString>> table = {
        {QStringLiteral("プリンターの設定"), QStringLiteral("print.html#printer")},
        {QStringLiteral("PDF ファイルの保存"), QStringLiteral("print.html#printer")},
        {QStringLiteral("バックアップの作成"), QStringLiteral("maintenance.html#backup")},
        {QStringLiteral("バックアップよりコピー"), QStringLiteral("maintenance.html#restore")},
        {QStringLiteral("CSVファイルを開く"), QStringLiteral("import.html#csv")},
        {QStringLiteral("CSVファイルの保存"), QStringLiteral("import.html#csv")},
        // The file dialog's own title, which only the tables' CSV exports leave it.
        {QStringLiteral("名前を付けて保存"), QStringLiteral("tables.html#csv")},
        {QStringLiteral("ORBELホーム 構造ファイルを開く"), QStringLiteral("import.html#sibling")},
        {QStringLiteral("ORBELホーム 建具ファイルを開く"), QStringLiteral("import.html#sibling")},
        {QStringLiteral("ORBELホーム 面積ファイルを開く"), QStringLiteral("import.html#sibling")},
    };
    return table;
}

namespace {
// Exact comparison, case included, from the top; the first match wins, so a key entered twice
// would use its upper row.
QString Topic_In(const std::vector<std::pair<QString, QString>>& table, const QString& key)
{
    for (const auto& [name, topic] : table)
        if (name == key)
            return topic;
    return {};
}
} // namespace

// Looks at the form names only; a dialog title given here finds nothing.
QString Topic_Of(const QString& formName)
{
    return Topic_In(Table(), formName);
}

// The nearest match wins. For a button inside Main002 the button's own name is unknown, the climb
// reaches Main002 and the answer is "detail.html". For an unlisted dialog owned by MDIForm1 with
// Main003 as the active child, it ends at MDIForm1 and gives "worksheet.html". A null receiver
// gives an empty topic.
QString Topic_For(const QWidget* receiver, const QString& activeChild)
{
    // parentWidget also leads from a dialog to the window that owns it, so the climb does not stop
    // at the dialog's edge.
    for (const QWidget* w = receiver; w; w = w->parentWidget()) {
        // The name is tried before the title, so a listed form keeps its topic whatever its
        // caption says.
        if (const QString topic = Topic_Of(w->objectName()); !topic.isEmpty())
            return topic;
        // Titles count for windows only; a widget inside a window goes on to its parent.
        if (w->isWindow())
            if (const QString topic = Topic_In(Dialog_Table(), w->windowTitle()); !topic.isEmpty())
                return topic;
        // The main window itself, or a dialog it owns: the window in front inside it.
        if (w->objectName() == QLatin1String("MDIForm1"))
            return Topic_Of(activeChild);
    }
    // The parents ran out without a match and without meeting MDIForm1, so activeChild was not
    // consulted.
    return {};
}

} // namespace Help_Topics
