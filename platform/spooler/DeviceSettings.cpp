/*
 * Converts printer settings between a flat byte block and a struct, and fits them to what one
 * device offers. A block is a fixed part followed by the extra bytes it declares; bytes() writes
 * it and ParseDeviceSettings reads it back. Parsing checks sizes alone, so field values read from
 * a block match a device only after ValidateSettings, which falls back on the same device lists
 * that DefaultSettings starts from. LayoutOf then derives the page from paper and orientation.
 */
#include "DeviceSettings.h"

#include "Papers.h"
#include "PrintJob.h"

#include <algorithm>
#include <cstring>

namespace ob::spooler {

std::vector<std::uint8_t> DeviceSettings::bytes() const
{
    std::vector<std::uint8_t> out(byteSize());
    // The sizes are set in a copy, so stale values in fixed never reach the block.
    DeviceSettingsFixed f = fixed;
    f.dmSize = kSettingsFixedSize;
    f.dmDriverExtra = std::uint16_t(extra.size());
    std::memcpy(out.data(), &f, kSettingsFixedSize);
    if (!extra.empty())
        std::memcpy(out.data() + kSettingsFixedSize, extra.data(), extra.size());
    return out;
}

// Reads the first four bytes unchecked, so the caller must have them; 0 means the block is not
// usable. With 100 extra bytes the result is kSettingsFixedSize + 100.
std::size_t DeclaredSettingsSize(const std::uint8_t* data)
{
    if (!data)
        return 0;
    std::uint16_t size = 0, extra = 0;
    std::memcpy(&size, data, 2);
    std::memcpy(&extra, data + 2, 2);
    if (size != kSettingsFixedSize || extra > kSettingsMaxExtra)
        return 0;
    return std::size_t(size) + extra;
}

std::optional<DeviceSettings> ParseDeviceSettings(const std::uint8_t* data, std::size_t size)
{
    // This must precede DeclaredSettingsSize, which cannot tell how long the data is.
    if (!data || size < kSettingsFixedSize)
        return std::nullopt;
    const std::size_t declared = DeclaredSettingsSize(data);
    // A block cut short is refused; bytes beyond the declared size are ignored.
    if (declared == 0 || declared > size)
        return std::nullopt;
    DeviceSettings s;
    std::memcpy(&s.fixed, data, kSettingsFixedSize);
    s.extra.assign(data + kSettingsFixedSize, data + declared);
    return s;
}

std::uint32_t SupportMask(const Device& device)
{
    std::uint32_t mask = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLOR;
    if (!device.bins.isEmpty())
        mask |= DM_DEFAULTSOURCE;
    if (!device.maxCustomTenthsMm.isEmpty() || device.isPdf)
        mask |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    return mask;
}

DeviceSettings DefaultSettings(const Device& device)
{
    DeviceSettings s;
    s.fixed.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLOR;
    if (!device.papers.isEmpty()) {
        // An index out of range takes the nearest entry: -1 gives the first paper. The clamp needs
        // a list that is not empty.
        const PaperEntry& p = device.papers[std::clamp(device.defaultPaper, 0, int(device.papers.size()) - 1)];
        s.fixed.dmPaperSize = std::int16_t(p.code);
        s.fixed.dmPaperWidth = std::int16_t(p.tenthsMm.width());
        s.fixed.dmPaperLength = std::int16_t(p.tenthsMm.height());
    }
    if (!device.bins.isEmpty()) {
        s.fixed.dmFields |= DM_DEFAULTSOURCE;
        s.fixed.dmDefaultSource = std::int16_t(device.bins.front().code);
    }
    s.fixed.dmPrintQuality = std::int16_t(device.resolutions.isEmpty() ? 600 : device.resolutions.front().width());
    s.fixed.dmColor = device.colour ? 2 : 1;
    return s;
}

namespace {

const PaperEntry* paperOf(const Device& device, int code)
{
    for (const PaperEntry& p : device.papers)
        if (p.code == code)
            return &p;
    return nullptr;
}

} // namespace

bool TakesUserSize(const Device& device, int width, int length)
{
    if (device.isPdf)
        return width > 0 && length > 0;
    const QSize lo = device.minCustomTenthsMm, hi = device.maxCustomTenthsMm;
    if (hi.isEmpty())
        return false;
    // Limits are compared short side to short side, so 2100 × 1500 is tested as 1500 × 2100 and
    // either way round fits.
    const int w = std::min(width, length), l = std::max(width, length);
    return w >= lo.width() && w <= hi.width() && l >= lo.height() && l <= hi.height();
}

void ValidateSettings(const Device& device, DeviceSettings& s)
{
    DeviceSettingsFixed& f = s.fixed;
    f.dmSize = kSettingsFixedSize;
    f.dmDriverExtra = std::uint16_t(std::min<std::size_t>(s.extra.size(), kSettingsMaxExtra));
    s.extra.resize(f.dmDriverExtra);
    if (f.dmOrientation != 1 && f.dmOrientation != 2)
        f.dmOrientation = 1;
    if (f.dmPaperSize == kUserDefinedPaper && TakesUserSize(device, f.dmPaperWidth, f.dmPaperLength)) {
        f.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
    } else {
        // A known code overwrites width and length with its own, keeping the three consistent; an
        // unknown one becomes the default paper. Without papers, all three stay as they were.
        const PaperEntry* p = paperOf(device, f.dmPaperSize);
        if (!p && !device.papers.isEmpty())
            p = &device.papers[std::clamp(device.defaultPaper, 0, int(device.papers.size()) - 1)];
        if (p) {
            f.dmPaperSize = std::int16_t(p->code);
            f.dmPaperWidth = std::int16_t(p->tenthsMm.width());
            f.dmPaperLength = std::int16_t(p->tenthsMm.height());
        }
    }
    f.dmFields |= DM_ORIENTATION | DM_PAPERSIZE;
    // The inner max keeps the bounds in order when maxCopies is 0: 5 copies then become 1.
    f.dmCopies = std::int16_t(std::clamp<int>(f.dmCopies, 1, std::max(1, device.maxCopies)));
    if (f.dmColor != 1 && f.dmColor != 2)
        f.dmColor = device.colour ? 2 : 1;
    if (!device.colour)
        f.dmColor = 1;
    bool knownBin = false;
    for (const BinEntry& b : device.bins)
        knownBin = knownBin || b.code == f.dmDefaultSource;
    if (!knownBin)
        f.dmDefaultSource = device.bins.isEmpty() ? 0 : std::int16_t(device.bins.front().code);
    // Values from -4 to -1 and positive ones pass unchanged, without a look at the device's
    // resolutions.
    if (f.dmPrintQuality == 0 || f.dmPrintQuality < -4)
        f.dmPrintQuality = std::int16_t(device.resolutions.isEmpty() ? 600 : device.resolutions.front().width());
}

QPageLayout LayoutOf(const DeviceSettings& s)
{
    bool landscape = s.fixed.dmOrientation == 2;
    QPageSize size = PageSizeOfCode(s.fixed.dmPaperSize);
    if (!size.isValid()) {
        // A user size keeps its sides: a sheet wider than long (a continuous
        // form of 15 × 11 in) is the landscape of its portrait size.
        const int w = std::max<int>(1, s.fixed.dmPaperWidth), l = std::max<int>(1, s.fixed.dmPaperLength);
        // 3810 × 2794 becomes a 2794 × 3810 sheet with the orientation flipped, so settings that
        // already say landscape end up portrait.
        size = PageSizeOfTenthsMm(std::min(w, l), std::max(w, l));
        if (w > l)
            landscape = !landscape;
    }
    return FullPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

} // namespace ob::spooler
