#pragma once
// The help page of each window: the page F1 opens when the window is in
// front (the detail entry at the detail page, a print dialog at its
// document's section, …).
#include <QString>
#include <utility>
#include <vector>

class QWidget;

namespace Help_Topics {

// The page of the window named `formName` ("Main002" → "detail.html"); empty
// for a window the help has no page for.
QString Topic_Of(const QString& formName);

// The page for a key that went to `receiver`: that of the nearest window
// around it that has one (a window by its name, a common dialog by its
// title); in the main window outside its child windows, or in a dialog the
// main window owns that has no page, that of the active child window
// `activeChild`; empty when none fits.
QString Topic_For(const QWidget* receiver, const QString& activeChild);

// Every window name and its page.
const std::vector<std::pair<QString, QString>>& Table();
// The common dialogs (file and printer dialogs) by their titles, and their pages.
const std::vector<std::pair<QString, QString>>& Dialog_Table();

} // namespace Help_Topics
