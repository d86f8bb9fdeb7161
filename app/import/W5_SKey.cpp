// The sort keys of the CSV staging grid of timber lines for a master; the log mark (4) is no key.
#include "StagingSortKey.h"

namespace {
const Staging_Sort_Keys::Key_List Keys = {
    {u"材種", 2}, {u"等級", 3}, {u"厚", 5}, {u"幅", 6}, {u"長", 7}, {u"仕入原価", 8}, {u"原価１", 9}, {u"原価２", 10},
    {u"原価３", 11}, {u"備考", 12}};
}

W5_SKey::W5_SKey(QWidget* parent)
    : Staging_Sort_Key(QStringLiteral("W5_SKey"), QStringLiteral("Work5"), Keys, parent)
{
}
