// The version dialog "バージョン情報".
#pragma once

#include "forms/Form.h"

#include <QPointF>

class QLabel;
class QPushButton;

class Ver : public ob::forms::Form {
    Q_OBJECT
public:
    explicit Ver(QWidget* parent = nullptr);

    // "ﾊﾞｰｼﾞｮﾝ 3.70"
    static QString Version_Text(int major, int minor);
    // Where the dialog goes for a main window of the given outer size (twips).
    static QPointF Position(double mainWidth, double mainHeight, double width, double height);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* Command1 = nullptr;

protected:
    void Form_Load() override;
};
