/*
 * Completes a chosen file name with an extension and asks before replacing a file that the
 * completed name already names.
 */
#include "SaveTarget.h"

#include "forms/Prompter.h"

#include <QFileInfo>

namespace Save_Target {

std::optional<QString> With_Extension(const QString& chosen, const QString& extension, const QString& title)
{
    using namespace ob::forms;
    const QString name = QFileInfo(chosen).fileName();
    if (name.isEmpty())
        return std::nullopt;
    // Any point counts as an extension: "list.2" comes back unchanged and no question is asked.
    if (name.contains(u'.'))
        return chosen;
    const QString full = chosen + extension;
    if (QFileInfo::exists(full)
        && MsgBox(QFileInfo(full).fileName() + QStringLiteral(" は既に存在します。\r\n上書きしますか？"), Buttons::OKCancel,
                  title, Icon::None, DefaultButton::Second)
               != Answer::OK)
        return std::nullopt;
    return full;
}

} // namespace Save_Target
