// Common routines every screen shares: displayed numbers with thousands
// separators and back, today's date as era date parts, the reset of the IME
// options, the name of the active child window and a substring test.
// (The tree-view and colour-theme routines of this module live with the
// windows they work on.)
#pragma once

#include "NumberInput.h"
#include "runtime/money.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace Modu1 {

// Number text -> displayed number ("1234567.891" -> "1,234,567.891",
// ".5" -> "0.5", "-1234.5" -> "-1,234.5"). Neither rounds nor checks.
void Set_Comma_RTN(const QString& Text, QString& Result);
// Displayed number -> number text: blanks trimmed, one leading yen sign
// ("\", or "¥" and "￥" as the screen shows it) dropped, every "," left out.
void Del_Comma_RTN(const QString& Text, QString& Result);
// Money -> displayed number (1234567.5 -> "1,234,567.5", -1234 -> "-1,234").
void Set_Comma_Cy_RTN(ob::rt::Money Value, QString& Result);
// Money -> an amount as the totals boxes show it: "¥1,234,567", "-¥12,000",
// "¥0" (the yen sign U+00A5).
QString Yen_Text(ob::rt::Money Value);
// A displayed or typed amount read back through Number_Input: "¥1,234,567"
// (or "\", "￥"), "-¥12,000", "980000", "１５２００００", "1e3" give 1234567,
// -12000, 980000, 1520000, 1000; the empty text gives 0. No value for a
// text that is no number or an amount beyond the money range ("1e999").
std::optional<ob::rt::Money> Yen_Amount(const QString& Text);
// The same reading with its refusal, for the message (Number_Input::Cell_Message).
Number_Input::Reading Yen_Reading(const QString& Text);
// "平成" for an era year of 21 to 31, "令和" otherwise: the two-digit rule of
// the estimate's dates (Reiwa 21 to 31 also read "平成"), full-width digits
// read as half-width ones and a text that is no number read as 0. The header
// screen's label, the print dialogs' label and the reports' templates and
// printed dates all follow it.
QString Era_Label(const QString& yearText);
// Full-width digits (０ to ９) as half-width ones; other characters stay.
QString Half_Width_Digits(const QString& text);
// Today's date: month and day as two digits; with Mode "和暦" the era year
// (western year - 2018, at least two characters), else the western year.
void Get_Today_RTN(QString& Year, QString& Month, QString& Day, const QString& Mode);
// Clears IME_OFF_FLG1 to IME_OFF_FLG3 and the check marks of their three
// menu items (through Uncheck_IME_Menu, index 0, 1, 2 in that order).
void IME_Flag_Clear_RTN();
// The main window sets this to remove the check mark of mnuOIME_OFF(index).
inline std::function<void(int index)> Uncheck_IME_Menu;
// Active_Form = the window name (objectName) of the main window's active
// MDI child, or "Nothing" when there is none; never fails.
void Get_ActiveForm_Name();
// The window widget behind Active_Form, or nullptr.
QWidget* Get_ActiveForm();
// Found = 1 when Key occurs in Text (exact comparison), else 0; an empty
// Text or Key gives 0.
void InStr_RTN(const QString& Text, const QString& Key, int& Found);

} // namespace Modu1
