// The structure sheet's sort keys: each of its six visible columns.
#include "StagingSortKey.h"

namespace {
const Staging_Sort_Keys::Key_List Keys = {
    {u"分類", 1}, {u"名称", 2}, {u"等級", 3}, {u"規格", 4}, {u"単位", 5}, {u"数量", 6}};
}

W1_SKey::W1_SKey(QWidget* parent)
    : Staging_Sort_Key(QStringLiteral("W1_SKey"), QStringLiteral("Work1"), Keys, parent)
{
}
