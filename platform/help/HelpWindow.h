#pragma once
// A window that shows the pages of one help file, with the file's contents,
// its index and a search of its pages beside them.
#include <QTextBrowser>
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTreeWidget;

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
    // Shows a page of the file ("/start.html", "start.html#folder").
    void showTopic(const QString& objectPath);
    HelpBrowser* browser() const { return browser_; }
    const HelpFile& file() const { return *file_; }

    // The three panes: "目次", "キーワード", "検索".
    QTabWidget* panes() const { return panes_; }
    QTreeWidget* contentsTree() const { return contents_; }
    QLineEdit* keywordBox() const { return keyword_; }
    QListWidget* keywordList() const { return keywords_; }
    // The line under the keyword box that says no keyword begins with what is typed.
    QLabel* keywordNotFound() const { return keywordNotFound_; }
    QLineEdit* searchBox() const { return searchBox_; }
    QListWidget* searchResults() const { return results_; }
    // Runs the search of the words in the search box into the results list.
    void runSearch();

private:
    void buildContents();
    // The page's title, else the file's.
    void showTitle();
    void buildIndex();
    // Moves to the first keyword that begins with `text`, or whose reading
    // does ("かいしゃ"); with none, no keyword is marked and the index says so.
    void findKeyword(const QString& text);

    std::shared_ptr<HelpFile> file_;
    HelpBrowser* browser_;
    QTabWidget* panes_ = nullptr;
    QTreeWidget* contents_ = nullptr;
    QLineEdit* keyword_ = nullptr;
    QListWidget* keywords_ = nullptr;
    QLabel* keywordNotFound_ = nullptr;
    QLineEdit* searchBox_ = nullptr;
    QListWidget* results_ = nullptr;
};

} // namespace ob::help
