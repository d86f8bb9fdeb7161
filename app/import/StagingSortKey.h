// The six-key sort dialogs of the staging grids, one framework: each dialog
// is the shared sort-key window with a key list (the entries its boxes
// offer and the grid column each stands for) and the staging grid it
// drives. The dialog reads the boxes into six column numbers, has the grid
// copy those columns into its hidden sort columns (every key as text) and
// sort by as many of them as keys were read. It neither tidies nor searches
// the grid: every row of a staging grid is a record.
#pragma once

#include "SortKeyDialog.h"
#include "StagingSortTarget.h"

#include <QStringList>

#include <array>
#include <vector>

namespace Staging_Sort_Keys {

struct Key {
    const char16_t* name;
    int col;                                  // the staging grid's column
    const char16_t* listPriceName = nullptr;  // shown instead in the list-price base
};
using Key_List = std::vector<Key>;

// The entries of the boxes in list order, with the list-price names where
// the list-price base is in use.
QStringList Shown_Names(const Key_List& keys, bool listPriceBase);

struct Chosen {
    std::array<int, 6> cols{};   // key 1 first; 0 for no key
    int Key_Count = 0;
};
// Reads the six box texts up to the first empty box, "Key なし" or text
// that names no key (either name of a key with a list-price name counts).
Chosen Read(const Key_List& keys, const QStringList& boxTexts);

// The list-price base: element 7 of the detail options has a value other than 0.
bool List_Price_Base();

} // namespace Staging_Sort_Keys

class Staging_Sort_Key : public Sort_Key_Dialog {
    Q_OBJECT
public:
    const QString& Sheet() const { return sheet_; }

    // Reads the boxes and hands the six column numbers to the grid (also
    // when no key was read); gives the number of keys.
    int Get_Sort_Key_RTN(Staging_Sort_Target& sheet);

    // Registers the dialogs' "<Dialog>.ShowModal" routines, "W1_SKey.ShowModal"
    // to "W13_SKey.ShowModal".
    static void Register_Routines();

protected:
    Staging_Sort_Key(const QString& name, const QString& sheet, const Staging_Sort_Keys::Key_List& keys,
                     QWidget* parent);

    void Set_Key_List_RTN() override;
    void Sort_RTN(const QString& Shori_flg) override;

private:
    // The staging grid when it is the active window.
    Staging_Sort_Target* Target() const;

    QString sheet_;
    Staging_Sort_Keys::Key_List keys_;
};

// The members, each with its key list and its staging grid.
class W1_SKey : public Staging_Sort_Key {   // structure sheet Work1
    Q_OBJECT
public:
    explicit W1_SKey(QWidget* parent = nullptr);
};
class W12_SKey : public Staging_Sort_Key {   // fittings sheet Work12
    Q_OBJECT
public:
    explicit W12_SKey(QWidget* parent = nullptr);
};
class W13_SKey : public Staging_Sort_Key {   // room-area sheet Work13
    Q_OBJECT
public:
    explicit W13_SKey(QWidget* parent = nullptr);
};
class W2_SKey : public Staging_Sort_Key {   // CSV standard lines into the estimate, Work2
    Q_OBJECT
public:
    explicit W2_SKey(QWidget* parent = nullptr);
};
class W3_SKey : public Staging_Sort_Key {   // CSV timber lines into the estimate, Work3
    Q_OBJECT
public:
    explicit W3_SKey(QWidget* parent = nullptr);
};
class W4_SKey : public Staging_Sort_Key {   // CSV standard lines into a master, Work4
    Q_OBJECT
public:
    explicit W4_SKey(QWidget* parent = nullptr);
};
class W5_SKey : public Staging_Sort_Key {   // CSV timber lines into a master, Work5
    Q_OBJECT
public:
    explicit W5_SKey(QWidget* parent = nullptr);
};
