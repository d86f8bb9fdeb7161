// The line conditions of the whole-estimate worksheet: the value condition
// (a field, an operator and a key), the classification condition and the
// level condition, each answering through the caller's keep flag for the
// current record of the lines being walked. Plain code: a record is given as
// its fields by name (an invalid QVariant for a field that holds no value).
#pragma once

#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

namespace Main003Jouken {

using Record = std::function<QVariant(const QString& field)>;

// The conditions as the selection dialog leaves them.
struct Conditions {
    QString Jouken_Koumoku, Jouken_Key, Jouken_Enzan;
    std::array<int, 4> Bunrui_FLG{};
    int Kaisou_Sele_FLG = 0;
};
// The conditions in force (the program-wide variables).
Conditions Current();

void Check_Jouken_Sekisan(const Conditions& c, const Record& rec, short& Keep_FLG);
void Check_Jouken_Zaiseki(const Conditions& c, const Record& rec, short& Keep_FLG);
void Check_Bunrui(const Conditions& c, const Record& rec, short& Keep_FLG);
void Check_Kaisou(const Conditions& c, const Record& rec, short& Keep_FLG);

// All the conditions of a detail line, in their order; of a timber line.
bool Keep_Sekisan(const Conditions& c, const Record& rec);
bool Keep_Zaiseki(const Conditions& c, const Record& rec);

// Whether the value condition compares that field as a number, and the
// number of a key for such a field: read as typed numbers are ("１，５００"
// is 1500, an exponent as Val reads it); none for a key that is no number.
bool Is_Number_Field(const QString& field, bool timber);
std::optional<double> Number_Key(const QString& key);

// The fields the dialog offers, in its order.
const QStringList& Sekisan_Fields();
const QStringList& Zaiseki_Fields();

} // namespace Main003Jouken
