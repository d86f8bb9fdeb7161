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
    // An empty text, or a first character no key of its own types (full-width digits, as an
    // input method gives them) goes in with the rest once the editor is open.
    const bool wide = text.isEmpty() || text[0].unicode() > 0x7E;
    if (wide)
        g.EditCell();
    else
        QTest::keyClick(&g, text[0].toLatin1());
    if (QWidget* e = g.Editor()) {
        QWidget* target = e;
        if (auto* cb = qobject_cast<QComboBox*>(e); cb && cb->isEditable())
            target = cb->lineEdit();
        if (wide) {
            // As an input method commits it: the whole text at once.
            if (auto* line = qobject_cast<QLineEdit*>(target)) {
                line->clear();
                line->insert(text);
            }
        } else if (text.size() > 1) {
            QTest::keyClicks(target, text.mid(1));
        }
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
