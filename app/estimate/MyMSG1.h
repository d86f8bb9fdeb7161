// The copy-as-new dialog: asks for confirmation, shows that the copy runs,
// reports its end. Cannot be closed while the copy runs.
#pragma once

#include "forms/ControlArray.h"
#include "forms/Form.h"

#include <QLabel>
#include <QPushButton>

class MyMSG1 : public ob::forms::Form {
    Q_OBJECT
public:
    // Copies the estimate Mitumori_No when confirmed.
    explicit MyMSG1(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    ob::forms::ControlArray<QPushButton> Command1{QStringLiteral("Command1")};
    int Copy_FLG = 0;   // 1 while the copy runs

    void Command1_Click(int Index);

protected:
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
};
