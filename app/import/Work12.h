// The fittings sheet: the records of a ".Q3" file, moved as detail lines
// whose 名称 and 規格・仕様 the two move templates compose.
#pragma once

#include "ExchangeSheet.h"

class Work12 : public Exchange_Sheet {
    Q_OBJECT
public:
    Work12(Exchange_File::Contents contents, QWidget* parent = nullptr);
    static Work12* Instance();
    static void Register_Routines();
    void Command1_Click(int Index) override;

protected:
    std::vector<Column> Layout() const override;
};
