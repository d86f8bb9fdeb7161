// Colour themes: three sets of two colours and the system colours. Colour 1
// goes to buttons, frames and panels, colour 2 to labels and the fixed cells
// of grids. Every themed window offers its colour operation Set_Color_RTN
// under its window name; the theme routines call it for the open windows.
#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <functional>

namespace Modu1 {

struct Color_Theme {
    short R1, G1, B1, R2, G2, B2, SysColor;
};

// Themes 1 to 4 (index 0 to 3); theme 4 is the system's standard colouring.
inline constexpr std::array<Color_Theme, 4> Color_Themes{{
    {0, 206, 206, 156, 206, 255, 0},
    {156, 206, 206, 206, 206, 255, 0},
    {148, 206, 99, 206, 206, 255, 0},
    {0, 0, 0, 0, 0, 0, 1},
}};

// A window's colour operation (R1_i, G1_i, B1_i, R2_i, G2_i, B2_i, Sys_Color_i).
using Set_Color_Fn = std::function<void(short, short, short, short, short, short, short)>;

// Windows give their colour operation by window name when they are created
// and take it back when they are destroyed. "MDIForm1" is the main window.
void Register_Set_Color_RTN(const QString& formName, Set_Color_Fn fn);
void Unregister_Set_Color_RTN(const QString& formName);

// Colour 1 and colour 2 of a theme: the RGB values, or the system's
// button-face colour when Sys_Color_i is not 0.
QColor Theme_Color1(short R1_i, short G1_i, short B1_i, short Sys_Color_i);
QColor Theme_Color2(short R2_i, short G2_i, short B2_i, short Sys_Color_i);

// Applies the theme Color_No ("1" to "4"; anything else applies nothing)
// for the window FormName.
void Set_Color_Theme_RTN(const QString& FormName);
void Color_Theme1_RTN(const QString& FormName);
void Color_Theme2_RTN(const QString& FormName);
void Color_Theme3_RTN(const QString& FormName);
void Color_Theme4_RTN(const QString& FormName);
// Colours the main window, then the windows that FormName selects: that
// window when it is one of the themed windows (or the worksheet "Main003")
// and open; for any other name ("" included) every open themed window in turn.
void Set_Color_All_RTN(const QString& FormName, short R1, short G1, short B1, short R2, short G2, short B2,
                       short SysColor);

} // namespace Modu1
