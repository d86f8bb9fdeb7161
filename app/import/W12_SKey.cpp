// The fittings sheet's sort keys: its visible columns; No (2) and 内法 (7) are hidden and no keys.
#include "StagingSortKey.h"

namespace {
const Staging_Sort_Keys::Key_List Keys = {
    {u"階", 1}, {u"種類", 3}, {u"分類", 4}, {u"名称", 5}, {u"幅×高", 6}, {u"付属品", 8}};
}

W12_SKey::W12_SKey(QWidget* parent)
    : Staging_Sort_Key(QStringLiteral("W12_SKey"), QStringLiteral("Work12"), Keys, parent)
{
}
