// The sort keys of the CSV staging grid of timber lines for the estimate; the log mark (4) is no key.
#include "StagingSortKey.h"

namespace {
const Staging_Sort_Keys::Key_List Keys = {
    {u"材種", 2}, {u"等級", 3}, {u"厚", 5}, {u"幅", 6}, {u"長", 7}, {u"数量", 8}, {u"原価", 9, u"定価"}, {u"単価", 10},
    {u"仕入原価", 11}, {u"備考", 12}};
}

W3_SKey::W3_SKey(QWidget* parent)
    : Staging_Sort_Key(QStringLiteral("W3_SKey"), QStringLiteral("Work3"), Keys, parent)
{
}
