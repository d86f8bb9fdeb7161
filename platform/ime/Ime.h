// The Japanese input method of a window, opened or closed for the field the
// user is about to type into. Linux input methods cannot be put into a given
// state from the program, so "closed" turns input methods off for the widget
// and the editors inside it, and "open" allows them again.
//
// Qt asks the focused widget whether it takes an input method (its query for
// Qt::ImEnabled), and text boxes and drop-down lists answer that themselves:
// a widget switched here answers as it was switched, whatever it would say,
// carries input-method hints to match, and the input method is told of every
// change. Nothing being composed is dropped: when the focus leaves a widget,
// or its input method is closed, what is composed is committed to it first.
#pragma once

#include <QString>

class QWidget;

namespace ob::ime {

// Opens (true) or closes (false) the input method of the widget and of every
// widget inside it; editors created inside it later follow with ImeInherit.
// Closing commits any text still being composed in the focused widget.
void ImeOpen(QWidget* w, bool open);
// Whether the input method of the widget is open.
bool ImeIsOpen(const QWidget* w);
// Gives a newly created editor the input-method state of the widget it
// edits for, a box for readings included (ImeHalfKatakana); an owner never
// switched leaves it as it is, but what is composed in it is kept
// (ImeKeepComposition).
void ImeInherit(QWidget* editor, const QWidget* owner);
// Keeps track of what is composed in the widget and the widgets inside it,
// without switching their input method: ImeCommitComposition can then
// commit it, and a list view that hands the composition of its first key on
// to the editor it opens for it is known to do so.
void ImeKeepComposition(QWidget* w);
// A box for readings: what the input method commits into it is turned into
// half-width katakana (ImeHalfWidthKatakana), as the conversion mode cannot
// be set from here. Off gives the text as it is committed.
void ImeHalfKatakana(QWidget* w, bool on);
bool ImeIsHalfKatakana(const QWidget* w);
// Commits into the widget whatever is still being composed in it, when the
// input method has not done so itself; nothing when nothing is composed.
// An editor of a list view that still has the focus and hands the
// composition on to it is committed to through the view, as the input
// method would.
void ImeCommitComposition(QWidget* w);
// Whether something is composed in the widget and not yet committed.
bool ImeIsComposing(const QWidget* w);

// The text with its hiragana and full-width katakana, the long-vowel mark,
// the voiced marks and the Japanese punctuation as half-width katakana
// (が gives ｶﾞ); every other character stays as it is.
QString ImeHalfWidthKatakana(const QString& text);

} // namespace ob::ime
