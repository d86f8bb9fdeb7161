// The cover: one page without rows, on A4 or B5 landscape, in a black or a
// blue frame, its data objects all in the frame "L1F01" of layer 1: the
// estimate number and date, the block ("K_1" … "K_8"), the tax figures and
// the own company with its logo.
#pragma once

#include "ReportModule.h"

namespace Reports {

// The configuration of a cover module: `paper` "A4" or "B5", `variant` 1
// (normal) or 2 (general-purpose); its templates "<paper>BHyou<variant>.v30"
// (black), "<paper>CHyou<variant>.v30" (blue) and their "Q" twins.
Module_Config Cover_Config(const QString& name, const QString& paper, int variant);

} // namespace Reports
