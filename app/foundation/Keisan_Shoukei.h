// The figures of a line that heads a lower level: a subtotal line takes its
// level's sums, a composite item (grouped level) takes them as its unit
// values and its amounts from them by its own quantity. One rule for the
// level save, for carrying a change up to level 1 and for mending every
// such line of an estimate from its lines.
#pragma once

#include "runtime/money.h"

#include <QString>

#include <array>
#include <optional>

namespace ob::dao {
class Recordset;
}

namespace Keisan {

// The five sums of a level, in this order: 原価金額, 金額, 利益,
// 仕入原価金額, 最終利益.
using Level_Sums = std::array<ob::rt::Money, 5>;

// What the rule writes into a parent line.
struct Parent_Figures {
    int ko = 1;                        // 子: 1 subtotal, 2 composite item
    std::optional<QString> spec;       // 規格・仕様, written by a subtotal only
    std::optional<double> quantity;    // 数量, written when the rule sets it
    ob::rt::Money genka, tanka, uriTanka, shiire;          // 原価, 単価, 売単価, 仕入原価
    std::array<ob::rt::Money, 5> amounts{};                // as Level_Sums
    double rate = 0, finalRate = 0;                        // 利益率, 最終利益率
    bool clearClasses = false;         // 分類_1 to 分類_3 set to 0
    int zaiseki = 0;                   // 材積_FLG
};

// The parent's figures for level sums S. grouped: the level is grouped (the
// parent becomes or stays a composite item); timber: the level is a timber
// list; quantity: the parent's stored 数量 (Null as 0); wasComposite: its
// 子 was 2 before. A parent that was no composite item and has no quantity
// stands once for its level.
Parent_Figures Rolled_Up(const Level_Sums& S, bool grouped, bool timber, double quantity, bool wasComposite);

// Whether the current line of rs already holds f, field by field.
bool Holds(ob::dao::Recordset& rs, const Parent_Figures& f);
// Writes f into the line rs is editing or adding.
void Write(ob::dao::Recordset& rs, const Parent_Figures& f);

// After the line `id` of the open estimate (in the level of `path` and
// `level`) was written, inside the caller's transaction: every line above it,
// up to level 1, is rewritten from its level by the rule of its kind, where
// its figures change. Only the levels on the way up are read. Gives the
// number of lines rewritten.
int Carry_Up(int id, const QString& path, int level);

// Every subtotal line and composite item of the open estimate rewritten
// from its level, the deepest first, where its figures differ, in one
// transaction; the lines of the estimate are read again afterwards when
// anything was written. Gives the number of lines corrected.
int Mend_Subtotals();

// Mend_Subtotals before a table, the worksheet or a document reads the
// estimate: nothing is said when it works; a failure is told under `title`
// and the reading goes on with what is stored.
void Mend_Before_Reading(const QString& title);

} // namespace Keisan
