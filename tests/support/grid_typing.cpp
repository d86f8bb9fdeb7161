#include "grid_typing.h"

#include "grid/FlexGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace ob::testsupport {

void typeInto(ob::grid::FlexGrid& g, int r, int c, const QString& text)
{
    g.Select(r, c);
    QTest::keyClick(&g, text[0].toLatin1());
    if (QWidget* e = g.Editor()) {
        QWidget* target = e;
        if (auto* cb = qobject_cast<QComboBox*>(e); cb && cb->isEditable())
            target = cb->lineEdit();
        if (text.size() > 1)
            QTest::keyClicks(target, text.mid(1));
        QTest::keyClick(e, Qt::Key_Return);
    }
    QApplication::processEvents();
}

void typeKeys(ob::grid::FlexGrid& g, int r, int c, const QString& text)
{
    g.activateWindow();
    g.setFocus();
    g.Select(r, c);
    QTest::keyClicks(&g, text.left(1));
    for (QChar ch : text.mid(1))
        QTest::keyClicks(QApplication::focusWidget(), QString(ch));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
}

} // namespace ob::testsupport
