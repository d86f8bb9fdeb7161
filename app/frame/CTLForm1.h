// Layout of the estimate list, the master picker and the master editor in
// the main window's client area. Sizes are twips. The windows are found by
// name among the main window's children; their controls by the names they
// carry ("Command1(0)", "vsFlexGrid1").
#pragma once

#include <QRectF>

#include <map>

class QWidget;

namespace CTLForm1 {

// The list's five buttons along its bottom (keyed by control index) and its
// grid above them, for a list of inner width W and height H.
struct ButtonsAndGrid {
    std::map<int, QRectF> buttons;
    QRectF grid;
};
ButtonsAndGrid SeleM1_Layout(double W, double H, double buttonHeight);
ButtonsAndGrid SeleMast1_Layout(double W, double H, double buttonHeight);

// The master editor above a master CSV staging sheet in a client area of
// inner height mainH: the editor's height and the sheet's top and height.
struct EditorSplit {
    double editorHeight;
    double sheetTop;
    double sheetHeight;
};
EditorSplit EditMast1_Split(double mainH, double editorOuterHeight);

void SeleM1_Size_RTN();
void SeleM1_Hide_RTN();
void SeleMast1_Size_RTN();
void EditMast1_Size_RTN();

} // namespace CTLForm1
