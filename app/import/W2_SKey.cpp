// The sort keys of the CSV staging grid of standard lines for the estimate.
#include "StagingSortKey.h"

namespace {
const Staging_Sort_Keys::Key_List Keys = {
    {u"名称", 2}, {u"規格", 3}, {u"単位", 4}, {u"数量", 5}, {u"原価", 6, u"定価"}, {u"単価", 7}, {u"仕入原価", 8}, {u"備考", 9}};
}

W2_SKey::W2_SKey(QWidget* parent)
    : Staging_Sort_Key(QStringLiteral("W2_SKey"), QStringLiteral("Work2"), Keys, parent)
{
}
