// The printer settings record the report kit keeps per printer: paper,
// orientation, copies, paper source, quality and colour, with a mask of the
// members that are set. It has a fixed part and a tail of device-private
// bytes; the record crosses the kit's interface as bytes (little-endian).
#pragma once

#include "Devices.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <QPageLayout>

namespace ob::spooler {

// Member bits of `dmFields` (and of a device's support mask).
enum : std::uint32_t {
    DM_ORIENTATION = 0x00000001,
    DM_PAPERSIZE = 0x00000002,
    DM_PAPERLENGTH = 0x00000004,
    DM_PAPERWIDTH = 0x00000008,
    DM_COPIES = 0x00000100,
    DM_DEFAULTSOURCE = 0x00000200,
    DM_PRINTQUALITY = 0x00000400,
    DM_COLOR = 0x00000800,
};

#pragma pack(push, 1)
struct DeviceSettingsFixed {
    std::uint16_t dmSize;          // size of this fixed part
    std::uint16_t dmDriverExtra;   // device-private bytes after it
    std::uint32_t dmFields;
    std::int16_t dmOrientation;    // 1 portrait, 2 landscape
    std::int16_t dmPaperSize;      // paper code, 256 user-defined
    std::int16_t dmPaperLength;    // 0.1 mm
    std::int16_t dmPaperWidth;     // 0.1 mm
    std::int16_t dmCopies;
    std::int16_t dmDefaultSource;  // paper source code
    std::int16_t dmPrintQuality;   // dpi across, or -1..-4
    std::int16_t dmColor;          // 1 monochrome, 2 colour
};
#pragma pack(pop)
static_assert(sizeof(DeviceSettingsFixed) == 24);

inline constexpr std::uint16_t kSettingsFixedSize = sizeof(DeviceSettingsFixed);
// The longest device-private tail a record may declare.
inline constexpr std::uint16_t kSettingsMaxExtra = 4096;

struct DeviceSettings {
    DeviceSettingsFixed fixed{kSettingsFixedSize, 0, 0, 1, 9, 2970, 2100, 1, 0, 0, 2};
    std::vector<std::uint8_t> extra;  // dmDriverExtra bytes

    std::size_t byteSize() const { return kSettingsFixedSize + extra.size(); }
    std::vector<std::uint8_t> bytes() const;
};

// Reads a record from outside bytes: a fixed part of the right size, a
// declared tail that fits in `size` and is no longer than the limit. No
// value for anything else. `size` is the number of bytes that may be read.
std::optional<DeviceSettings> ParseDeviceSettings(const std::uint8_t* data, std::size_t size);
// The size a record at `data` declares (fixed part plus tail), or 0 when
// its fixed part is not ours. Reads 4 bytes.
std::size_t DeclaredSettingsSize(const std::uint8_t* data);

// Whether the device takes a user-defined paper of these sides (0.1 mm,
// either way round): the PDF device any positive size, a queue the sizes
// within the custom range it reports.
bool TakesUserSize(const Device& device, int width, int length);
// The members a device lets a caller set.
std::uint32_t SupportMask(const Device& device);
// The device's default settings.
DeviceSettings DefaultSettings(const Device& device);
// Completes and corrects a record for the device, as a driver does: a paper
// the device lacks (other than a user size it can take) becomes its default
// paper, orientation, copies, colour and source are brought into range.
// The paper width and length are those of the paper code, in portrait terms
// (unchanged for a user size).
void ValidateSettings(const Device& device, DeviceSettings& settings);

// The page layout a record asks for: full page, no margins.
QPageLayout LayoutOf(const DeviceSettings& settings);

} // namespace ob::spooler
