/*
 * Passes a colour theme to the windows that registered a colour operation under their name.
 * Set_Color_Theme_RTN picks a theme by Declare1::Color_No, theme() takes its colours from the
 * table, and Set_Color_All_RTN decides which windows receive them. Registration must come first,
 * as a name without an operation is skipped silently.
 */
#include "Modu1Color.h"

#include "Declare1.h"
#include "MainWindowServices.h"
#include "forms/Controls.h"

#include <QHash>

namespace Modu1 {

namespace {
// The map is created on first use, so a registration works however early it comes.
QHash<QString, Set_Color_Fn>& registry()
{
    static QHash<QString, Set_Color_Fn> r;
    return r;
}

// The windows that take the theme, in the order they are coloured.
const char* const Themed_Windows[] = {"SeleM1",    "Main001", "Main002", "Mitumori1", "SeleMast1",
                                      "EditMast1", "Jikkou1", "KKyaku1", "Work1"};

bool isShown(const QString& window) { return Main_Window::Current().Is_Window_Shown(window); }

void call(const QString& name, const Color_Theme& t)
{
    auto it = registry().find(name);
    if (it != registry().end() && *it)
        (*it)(t.R1, t.G1, t.B1, t.R2, t.G2, t.B2, t.SysColor);
}

void theme(int n, const QString& FormName)
{
    // n must be 1 to 4; it is not checked here.
    const Color_Theme& t = Color_Themes[size_t(n - 1)];
    Set_Color_All_RTN(FormName, t.R1, t.G1, t.B1, t.R2, t.G2, t.B2, t.SysColor);
}
} // namespace

// Registering a name again replaces its earlier operation.
void Register_Set_Color_RTN(const QString& formName, Set_Color_Fn fn) { registry().insert(formName, std::move(fn)); }
void Unregister_Set_Color_RTN(const QString& formName) { registry().remove(formName); }

QColor Theme_Color1(short R1_i, short G1_i, short B1_i, short Sys_Color_i)
{
    // The mask keeps each part within 0 to 255, the range QColor accepts: 256 becomes 0 and -1
    // becomes 255.
    return Sys_Color_i != 0 ? ob::forms::buttonFaceColor() : QColor(R1_i & 0xFF, G1_i & 0xFF, B1_i & 0xFF);
}

QColor Theme_Color2(short R2_i, short G2_i, short B2_i, short Sys_Color_i)
{
    return Theme_Color1(R2_i, G2_i, B2_i, Sys_Color_i);
}

void Set_Color_Theme_RTN(const QString& FormName)
{
    const QString& no = Declare1::Color_No;
    if (no == u"1")
        Color_Theme1_RTN(FormName);
    else if (no == u"2")
        Color_Theme2_RTN(FormName);
    else if (no == u"3")
        Color_Theme3_RTN(FormName);
    else if (no == u"4")
        Color_Theme4_RTN(FormName);
}

void Color_Theme1_RTN(const QString& FormName) { theme(1, FormName); }
void Color_Theme2_RTN(const QString& FormName) { theme(2, FormName); }
void Color_Theme3_RTN(const QString& FormName) { theme(3, FormName); }
void Color_Theme4_RTN(const QString& FormName) { theme(4, FormName); }

void Set_Color_All_RTN(const QString& FormName, short R1, short G1, short B1, short R2, short G2, short B2,
                       short SysColor)
{
    const Color_Theme t{R1, G1, B1, R2, G2, B2, SysColor};
    // The main window is coloured on every call, whatever FormName is and without asking whether
    // it is shown.
    call(QStringLiteral("MDIForm1"), t);
    // "Main003" is not in Themed_Windows, so it is coloured only when named, never in the round
    // over all windows.
    if (FormName == u"Main003") {
        if (isShown(FormName))
            call(FormName, t);
        return;
    }
    for (const char* w : Themed_Windows) {
        if (FormName == QLatin1String(w)) {
            if (isShown(FormName))
                call(FormName, t);
            // A themed window that is named but not shown ends the call here; otherwise it would
            // fall through and recolour all the others.
            return;
        }
    }
    for (const char* w : Themed_Windows) {
        const QString name = QString::fromLatin1(w);
        if (isShown(name))
            call(name, t);
    }
}

} // namespace Modu1
