// The structure sheet: the records of a ".Q2" file, moved as detail lines
// ("移　　動") or as timber-volume lines ("移　　動　（材　積）").
#pragma once

#include "ExchangeSheet.h"

class Work1 : public Exchange_Sheet {
    Q_OBJECT
public:
    Work1(Exchange_File::Contents contents, QWidget* parent = nullptr);
    static Work1* Instance();
    static void Register_Routines();
    void Command1_Click(int Index) override;

protected:
    std::vector<Column> Layout() const override;
};
