// Estimates for the report tests (the sample estimates of the page
// renderer) and the pages a module's gather rule makes of them.
#pragma once

#include "ReportModule.h"
#include "SampleEstimate.h"

#include <vector>

namespace rt_fixture {

using namespace Report_Sample;
using ob::rt::Money;

// Every page a module's gather rule makes for the estimate, as its driver
// asks for them: cleared, gathered, while the rule wants more.
inline std::vector<Reports::Page_Buffer> Gather_All(const Reports::Module_Config& config, const Estimate& e,
                                                    int32_t kaipage = 0, int16_t zeroCode = 0, int32_t firstPage = 1)
{
    Reports::Run_State state;
    state.Last_Row = SheetTable::Search_Last_Row(*e.cells) - 1;
    state.Kaipage_flg = kaipage;
    state.zero = Reports::Zero_Rule::From_Code(zeroCode);
    state.Page_No = firstPage;
    std::vector<Reports::Page_Buffer> pages;
    Reports::Page_Buffer buffer(config.shape);
    while (config.gather->More_Pages(state) && pages.size() < 1000) {
        buffer.Clear();
        config.gather->Page(buffer, state, e.Source());
        pages.push_back(buffer);
        ++state.Page_No;
    }
    return pages;
}

} // namespace rt_fixture
