// One report: the page description and its five layers of objects.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "Layers.h"
#include "kt/KTInterfaces.h"

namespace kt::engine {

class KTEngine30;
class KTFileStrg;

class KTReport30 final : public KIDispatch {
public:
    KTReport30();
    ~KTReport30();

    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult GetTypeInfo(KIUnknown** out) override;
    KTResult GetMemberId(const char16_t* name, int32_t* out) override;
    KTResult Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result) override;

    // Binds the report to its engine and takes the default printer's paper.
    KTResult SetDefaultPrinterPaper(KTEngine30* engine);
    KTEngine30* engine() const { return engine_; }
    KTLayers30& layers() { return layers_; }

    int32_t BeginUse();
    int32_t EndUse();
    // Checked handle: a live report of this process.
    static KTReport30* FindLive(const void* handle);
    // 1 while the class signature is intact: the report has not been deleted.
    int IsReportObject() const;
    // Destroys what a deleted report held (its objects, its texts); the
    // shell stays with the engine and answers -10.
    void DestroyContent();

    void ResetReport();
    KTResult LoadFromFile(const char16_t* path, int mode);
    KTResult SaveToFile(const char16_t* path, bool overwrite, int mode);
    KTResult WriteReportStream(KTFileStrg* storage, int mode);
    KTResult ReadReportStream(KTFileStrg* storage, int mode);

    // Paper accessors for printer, preview and objects.
    uint16_t paperWidth() const { return paperWidth_; }
    uint16_t paperLength() const { return paperLength_; }
    int16_t paperSize() const { return paperSize_; }
    int16_t orientation() const { return orientation_; }
    uint32_t windowHandle() const { return hWnd_; }
    uint16_t unit() const { return unit_; }
    const std::optional<std::u16string>& fileName() const { return fileName_; }
    const std::optional<std::u16string>& title() const { return title_; }

    KTResult SetPaperSize(int16_t code);

    // Draws the page: its background and its layers, as the flags ask.
    KTResult DrawReport(KIDispatch* object, KTDC dc, KTDC attributeDc, const KTRect* rect, uint32_t flags);
    KTResult DrawPageBackground(KTDC dc, KTDC attributeDc, const KTRect* rect, uint32_t flags);

private:
    KTResult get(int32_t member, KTVariant* result);
    KTResult put(int32_t member, const KTVariant& value);
    KTResult method(int32_t member, KTArgList* args, KTVariant* result);
    int32_t ToDisplayUnits(uint16_t v) const;
    int32_t FromDisplayUnits(int32_t v) const;
    void passUnitToLayers();
    KTResult Delete();

    char signature_[10] = {'K', 'T', 'R', 'e', 'p', 'o', 'r', 't', '3', '0'};
    bool closing_ = false; // Delete has begun (its event is being delivered)
    mutable std::recursive_mutex lock_;
    KTEngine30* engine_ = nullptr;
    KTLayers30 layers_;
    int32_t useCount_ = 0;

    std::optional<std::u16string> fileName_;
    std::optional<std::u16string> title_;
    uint16_t unit_ = 1;
    int32_t onGrid_ = 0;
    int32_t gridView_ = 1;
    uint32_t gridInterval_ = 0x00010001;
    uint32_t gridPitch_ = 0x000A000A;
    uint16_t cpi_ = 1;
    uint16_t lpi_ = 1;
    uint16_t printerSelectMode_ = 1;
    int16_t paperSize_ = 9;
    uint16_t paperLength_ = 2970;
    uint16_t paperWidth_ = 2100;
    int16_t orientation_ = 1;
    std::optional<std::u16string> memo_;
    uint32_t hWnd_ = 0;
    std::u16string shortText_;
    int32_t designFlag1_ = 0;
    std::optional<std::u16string> author_;
    uint32_t version_ = 0;
    double lastUpdate_ = 0.0;
    std::optional<std::u16string> printerName_;
    uint16_t designValue1_ = 0;
    uint16_t designValue2_ = 0;
    uint16_t designValue3_ = 100;
    int32_t designFlag2_ = 0;
};

// Joins a relative report path to a folder.
std::u16string ResolveReportPath(const std::optional<std::u16string>& folder,
                                 const std::u16string& name);

} // namespace kt::engine
