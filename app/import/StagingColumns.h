// The columns of a staging sheet's grid as the sheet declares them.
#pragma once

#include <QString>

// How a staging column holds its cells.
enum class Staging_Cell {
    Text,
    Centred_Text,   // the cells centred
    Double,
    Currency,       // format "#,###"
    Check,          // an empty check box in every data row, centred
};

struct Staging_Column {
    QString header;
    int width = 0;   // twips; 0 hides it
    Staging_Cell kind = Staging_Cell::Text;
};
