// The record a view fills before it hands a drawing to its class: both
// device contexts with their resolutions, the object's rectangle (moved by
// the drawing offset) in the pixels of each, the update rectangle, and the
// class's attribute block.
#pragma once

#include "kt/KTInterfaces.h"

#include <cstdint>

namespace wr {

struct WRDrawContext {
    KTDC dc = 0;                       // target
    std::int32_t dpiX = 0, dpiY = 0;
    KTDC referenceDc = 0;              // the one passed to Draw, else the target
    std::int32_t refDpiX = 0, refDpiY = 0;
    KTRect rect{};                     // target pixels
    KTRect refRect{};                  // reference pixels
    KTRect update{};                   // as passed to Draw, or zeros
    std::int32_t width = 0, height = 0; // absolute sides of refRect
    KTRect units{};                    // report units, as stored (not normalised)
    const void* block = nullptr;       // the class's attribute block
};

} // namespace wr
