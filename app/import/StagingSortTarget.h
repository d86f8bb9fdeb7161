// What a staging grid offers its six-key sort dialog: the copy of the
// chosen columns into its six hidden sort columns and the sort by them.
#pragma once

#include <QString>

#include <array>

class Staging_Sort_Target {
public:
    virtual ~Staging_Sort_Target() = default;

    // For every record row and each key k not 0, the text of column keys[k]
    // into the k-th hidden sort column; a 0 leaves that column as it was.
    virtual void Set_Sort_Key(const std::array<int, 6>& keys) = 0;
    // "aa" / "dd": by the first Sort_Key hidden sort columns.
    virtual void Sort_RTN(const QString& Shori_flg, int Sort_Key) = 0;
};
