#include "Windows.h"

#include "Declare1.h"
#include "RoutineNames.h"
#include "Routines.h"

namespace Windows {

const std::vector<Window>& All()
{
    using namespace Routine_Names;
    using namespace Declare1;
    static const std::vector<Window> all{
        {QStringLiteral("SeleM1"), &SeleM1_FLG, &SeleM1_Show, &SeleM1_Unload},
        {QStringLiteral("Main001"), &Main001_FLG, &Main001_Show, &Main001_Unload},
        {QStringLiteral("Main002"), &Main002_FLG, &Main002_Show, &Main002_Unload},
        {QStringLiteral("Main003"), &Main003_FLG, &Main003_Show, &Main003_Unload},
        {QStringLiteral("KKyaku1"), &KKyaku1_FLG, &KKyaku1_Show, &KKyaku1_Unload},
        {QStringLiteral("SeleMast1"), &SeleMast1_FLG, &SeleMast1_Show, &SeleMast1_Unload},
        {QStringLiteral("EditMast1"), &EditMast1_FLG, &EditMast1_Show, &EditMast1_Unload},
        {QStringLiteral("Mitumori1"), &Mitumori1_FLG, &Mitumori1_Show, &Mitumori1_Unload},
        {QStringLiteral("Jikkou1"), &Jikkou1_Open_flg, &Jikkou1_Show, &Jikkou1_Unload},
        {QStringLiteral("PFont1"), &PFont1_Open_flg, &PFont1_Show, &PFont1_Unload},
        {QStringLiteral("Work1"), &Work1_FLG, &Work1_Show, &Work1_Unload},
        {QStringLiteral("Work2"), &Work2_FLG, nullptr, &Work2_Unload},
        {QStringLiteral("Work3"), &Work3_FLG, nullptr, &Work3_Unload},
        {QStringLiteral("Work4"), &Work4_FLG, nullptr, nullptr},
        {QStringLiteral("Work5"), &Work5_FLG, nullptr, nullptr},
        {QStringLiteral("Work12"), &Work12_FLG, &Work12_Show, &Work12_Unload},
        {QStringLiteral("Work13"), &Work13_FLG, &Work13_Show, &Work13_Unload},
        {QStringLiteral("User1"), &User1_FLG, nullptr, nullptr},
        {QStringLiteral("MOption1"), &MOption1_FLG, nullptr, nullptr},
        {QStringLiteral("SOption1"), &SOption1_FLG, nullptr, nullptr},
        {QStringLiteral("EditTanni"), &EditTanni_FLG, nullptr, nullptr},
        {QStringLiteral("NewMast1"), &NewMast1_FLG, nullptr, nullptr},
        {QStringLiteral("DelMast1"), &DelMast1_FLG, nullptr, nullptr},
        {QStringLiteral("ChaMast1"), &ChaMast1_FLG, nullptr, nullptr},
        {QStringLiteral("Dentaku"), &Dentaku_Open_flg, nullptr, nullptr},
        {QStringLiteral("PProgress"), &PProgress_Open_flg, nullptr, nullptr},
        {QStringLiteral("PrevWindow"), &PrevWindow_Open_flg, nullptr, &PrevWindow_Unload},
        {QStringLiteral("Print01"), &Print01_Open_flg, nullptr, nullptr},
        {QStringLiteral("Print02"), &Print02_Open_flg, nullptr, nullptr},
        {QStringLiteral("Print03"), &Print03_Open_flg, nullptr, nullptr},
        {QStringLiteral("Print04"), &Print04_Open_flg, nullptr, nullptr},
    };
    return all;
}

const Window* Find(const QString& name)
{
    for (const Window& w : All())
        if (w.name == name)
            return &w;
    return nullptr;
}

bool Is_Open(const QString& name)
{
    const Window* w = Find(name);
    return w && *w->open_flag != 0;
}

bool Show(const QString& name)
{
    const Window* w = Find(name);
    return w && w->show && Routines::Call(*w->show);
}

bool Unload(const QString& name)
{
    const Window* w = Find(name);
    return w && w->unload && Routines::Call(*w->unload);
}

void Unload_If_Open(const QString& name)
{
    if (Is_Open(name))
        Unload(name);
}

} // namespace Windows
