// The room-area sheet: the records of a ".Q4" file, moved as detail lines
// named by storey and room, with the area as quantity.
#pragma once

#include "ExchangeSheet.h"

class Work13 : public Exchange_Sheet {
    Q_OBJECT
public:
    Work13(Exchange_File::Contents contents, QWidget* parent = nullptr);
    static Work13* Instance();
    static void Register_Routines();
    void Command1_Click(int Index) override;

protected:
    std::vector<Column> Layout() const override;
};
