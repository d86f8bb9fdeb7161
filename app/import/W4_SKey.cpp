// The sort keys of the CSV staging grid of standard lines for a master.
#include "StagingSortKey.h"

namespace {
const Staging_Sort_Keys::Key_List Keys = {
    {u"名称", 2}, {u"規格", 3}, {u"単位", 4}, {u"仕入原価", 5}, {u"原価１", 6}, {u"原価２", 7}, {u"原価３", 8}, {u"備考", 9}};
}

W4_SKey::W4_SKey(QWidget* parent)
    : Staging_Sort_Key(QStringLiteral("W4_SKey"), QStringLiteral("Work4"), Keys, parent)
{
}
