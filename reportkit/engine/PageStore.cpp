/*
 * Stores report pages as files in a temporary folder and keeps a record of each in memory, with
 * its label, paper settings, title and file path. Adding a page creates the folder if there is
 * none, saves the report to a new file there and appends the record. Page numbers follow the order
 * of adding, and clearing drops files, records and folder together. One lock guards this state;
 * ensureFolder does not take it and relies on AddPage holding it.
 */
#include "PageStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include "Report.h"

namespace kt::engine {

namespace {
QString ToQString(const std::u16string& s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }
} // namespace

KTResult PageStore::Init(const std::optional<std::u16string>& folder)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    parentFolder_ = folder && !folder->empty() ? *folder : u".";
    records_.clear();
    records_.reserve(0x40000 / 20);
    return 0;
}

int32_t PageStore::count() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return int32_t(records_.size());
}

QString PageStore::folder() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return private_ ? private_->path() : QString();
}

KTResult PageStore::ensureFolder()
{
    if (private_ && private_->isValid())
        return 0;
    // QTemporaryDir makes the folder with a unique name and mode 0700, so no
    // other user can see, plant or replace the page files.
    auto dir = std::make_unique<QTemporaryDir>(QDir(ToQString(parentFolder_)).filePath(QStringLiteral("KTPreview-XXXXXX")));
    if (!dir->isValid())
        return -14009;
    dir->setAutoRemove(true);
    private_ = std::move(dir);
    return 0;
}

KTResult PageStore::AddPage(KTReport30* report, int32_t labelValue, const std::optional<std::u16string>& labelText,
                            PageRecord* record, int32_t* newCount)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    *newCount = 0;
    if (!KTReport30::FindLive(report))
        return -7;
    // The guard below pairs this with EndUse on every return path, failed saves included.
    report->BeginUse();
    struct EndUse {
        KTReport30* r;
        ~EndUse() { r->EndUse(); }
    } endUse{report};

    PageRecord page;
    page.labelValue = labelValue;
    page.orientation = uint16_t(report->orientation());
    page.paperSize = uint16_t(report->paperSize());
    page.paperWidth = report->paperWidth();
    page.paperLength = report->paperLength();
    page.title = report->title().value_or(std::u16string());
    // Without a given text the label is the coming page number: with two records stored, the next
    // page gets "3ページ".
    page.labelText = labelText ? *labelText
                               : (QString::number(records_.size() + 1) + QStringLiteral("ページ")).toStdU16String();

    if (KTResult r = ensureFolder())
        return r;
    QTemporaryFile file(QDir(private_->path()).filePath(QStringLiteral("KTXXXXXX")));
    // The file must outlive this local object, whose destructor would otherwise delete the page.
    file.setAutoRemove(false);
    if (!file.open())
        return -14009;
    const QString name = file.fileName();
    file.close();
    page.file = name.toStdU16String();
    const KTResult saved = report->SaveToFile(page.file.c_str(), true, 1);
    if (saved != 0) {
        QFile::remove(name);
        return saved;
    }
    // Appended only after a successful save, so a failure leaves the records unchanged and
    // *newCount at 0.
    records_.push_back(page);
    *record = page;
    *newCount = int32_t(records_.size());
    return 0;
}

KTResult PageStore::GetPageRecord(int32_t page, PageRecord* out) const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Pages count from 1: with three records, 3 reads index 2, while 0 and 4 give -14015.
    if (page <= 0 || size_t(page) > records_.size())
        return -14015;
    *out = records_[size_t(page - 1)];
    return 0;
}

KTResult PageStore::Clear()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    KTResult result = 0;
    for (const PageRecord& page : records_) {
        const QString name = ToQString(page.file);
        // A file already gone is no error; a failed removal is reported at the end, but the loop
        // goes on.
        if (QFile::exists(name) && !QFile::remove(name))
            result = -10005;
    }
    records_.clear();
    private_.reset(); // removes the private folder
    return result;
}

} // namespace kt::engine
