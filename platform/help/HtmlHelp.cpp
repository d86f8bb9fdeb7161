#include "help/HtmlHelp.h"

#include "help/HelpFile.h"
#include "help/HelpWindow.h"

#include <QFileInfo>
#include <QPointer>
#include <vector>

namespace ob::help {

namespace {
std::vector<QPointer<HelpWindow>>& windows()
{
    static std::vector<QPointer<HelpWindow>> list;
    std::erase_if(list, [](const QPointer<HelpWindow>& w) { return w.isNull(); });
    return list;
}
} // namespace

bool DisplayTopic(QWidget* owner, const QString& path, QString* error)
{
    return DisplayTopic(owner, path, QString(), error);
}

namespace {
QString topicIn(const HelpFile& file, const QString& topic)
{
    return !topic.isEmpty() && file.read(topic.section(u'#', 0, 0)) ? topic : file.defaultTopic();
}
} // namespace

bool DisplayTopic(QWidget* owner, const QString& path, const QString& topic, QString* error)
{
    const QString canonical = QFileInfo(path).absoluteFilePath();
    for (const auto& w : windows()) {
        if (QFileInfo(w->file().path()).absoluteFilePath() == canonical) {
            w->showTopic(topicIn(w->file(), topic));
            w->show();
            w->raise();
            w->activateWindow();
            return true;
        }
    }
    std::shared_ptr<HelpFile> file = HelpFile::open(path, error);
    if (!file)
        return false;
    auto* w = new HelpWindow(file, owner);
    w->showTopic(topicIn(*file, topic));
    w->show();
    windows().emplace_back(w);
    return true;
}

void CloseAll()
{
    for (const auto& w : windows())
        if (w)
            w->close();
    windows().clear();
}

int OpenWindowCount()
{
    return static_cast<int>(windows().size());
}

HelpWindow* OpenWindow(int index)
{
    auto& list = windows();
    return index >= 0 && index < static_cast<int>(list.size()) ? list[index].data() : nullptr;
}

} // namespace ob::help
