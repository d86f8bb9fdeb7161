// The names of the estimates the list window shows, top to bottom.
#pragma once

#include "SeleM1.h"
#include "SeleM1Columns.h"

#include "grid/FlexGrid.h"

#include <QStringList>

namespace listtest {

inline QStringList Listed_Names()
{
    QStringList names;
    const ob::grid::FlexGrid& g = *SeleM1::Instance()->vsFlexGrid1;
    for (int r = 1; r < g.Rows(); ++r)
        if (!g.TextMatrix(r, SeleM1Columns::Col_Kouji_Meishou).isEmpty())
            names << g.TextMatrix(r, SeleM1Columns::Col_Kouji_Meishou);
    return names;
}

} // namespace listtest
