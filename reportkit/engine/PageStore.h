// The preview's page store: one snapshot file per stored page, made by
// saving the host's report at the moment it was handed over. The files live
// in a private folder (mode 0700, unique name) inside the engine's temporary
// folder and go with the store's clearing.
#pragma once

#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kt/KTInterfaces.h"

namespace kt::engine {

class KTReport30;

struct PageRecord {
    std::u16string file;       // full name of the page's snapshot
    int32_t labelValue = -1;   // parent entry in the index tree, 0 top level, -1 none
    std::u16string labelText;
    uint16_t orientation = 1;
    uint16_t paperSize = 0;
    uint16_t paperWidth = 0;   // 0.1 mm, as the report holds it
    uint16_t paperLength = 0;
    std::u16string title;      // the report's title, which names a print job of the page
};

class PageStore {
public:
    // Takes the folder in which the private page folder is made (the
    // current folder when none).
    KTResult Init(const std::optional<std::u16string>& folder);
    // Snapshots the report as the next page; the new count through newCount
    // (0 unless the page was stored).
    KTResult AddPage(KTReport30* report, int32_t labelValue, const std::optional<std::u16string>& labelText,
                     PageRecord* record, int32_t* newCount);
    KTResult GetPageRecord(int32_t page, PageRecord* out) const;
    // Deletes every page file and the private folder; the store stays usable.
    KTResult Clear();
    int32_t count() const;
    // The private folder, empty while no page has been stored since the last clear.
    QString folder() const;

private:
    KTResult ensureFolder();

    mutable std::recursive_mutex lock_;
    std::u16string parentFolder_;
    std::unique_ptr<QTemporaryDir> private_;
    std::vector<PageRecord> records_;
};

} // namespace kt::engine
