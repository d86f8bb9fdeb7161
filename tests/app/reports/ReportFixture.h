// The report tests' estimates: those of the sample printer, with the pages
// a module's gather rule makes of them.
#pragma once

#include "ReportModule.h"
#include "SampleEstimate.h"

#include <vector>

namespace rt_fixture {

using namespace Report_Sample;
using ob::rt::Money;

} // namespace rt_fixture
