#pragma once
// A window that shows the pages of one help file.
#include <QTextBrowser>
#include <QWidget>
#include <memory>

namespace ob::help {

class HelpFile;

// Resolves "chm:" addresses against the open help file.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(std::shared_ptr<HelpFile> file, QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    std::shared_ptr<HelpFile> file_;
};

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(std::shared_ptr<HelpFile> file, QWidget* owner = nullptr);
    void showTopic(const QString& objectPath);
    HelpBrowser* browser() const { return browser_; }
    const HelpFile& file() const { return *file_; }

private:
    std::shared_ptr<HelpFile> file_;
    HelpBrowser* browser_;
};

} // namespace ob::help
