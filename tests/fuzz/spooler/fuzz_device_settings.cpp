// Settings records from outside bytes: read, corrected for a device, turned
// into a page layout and written back; whatever is read must come back the
// same size it declared.
#include "spooler/DeviceSettings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ob::spooler;
    static const Device pdf = *QueryDevice(kPdfDeviceName);
    auto record = ParseDeviceSettings(data, size);
    if (!record)
        return 0;
    if (record->byteSize() != DeclaredSettingsSize(data) || record->byteSize() > size)
        std::abort();
    const std::vector<uint8_t> again = record->bytes();
    if (!ParseDeviceSettings(again.data(), again.size()))
        std::abort();
    ValidateSettings(pdf, *record);
    if (record->fixed.dmOrientation != 1 && record->fixed.dmOrientation != 2)
        std::abort();
    (void)LayoutOf(*record);
    return 0;
}
