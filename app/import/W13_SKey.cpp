// The room-area sheet's sort keys: its visible columns; ワーク (4) is hidden and no key.
#include "StagingSortKey.h"

namespace {
const Staging_Sort_Keys::Key_List Keys = {
    {u"分類", 1}, {u"階", 2}, {u"名称", 3}, {u"単位", 5}, {u"面積", 6}};
}

W13_SKey::W13_SKey(QWidget* parent)
    : Staging_Sort_Key(QStringLiteral("W13_SKey"), QStringLiteral("Work13"), Keys, parent)
{
}
