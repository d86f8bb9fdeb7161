#include "ime/Ime.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <array>

namespace ob::ime {

namespace {
constexpr const char* StateProperty = "obImeOpen";
constexpr const char* KanaProperty = "obImeHalfKatakana";
constexpr const char* ComposingProperty = "obImeComposing";
constexpr const char* CommittedProperty = "obImeCommitted";
constexpr const char* GateProperty = "obImeGate";
// An item view that hands what is being composed on to the editor it
// opened for the first key (it keeps the focus until the word is committed).
constexpr const char* HandsOnProperty = "obImeHandsOn";

// A closed field takes letters and digits as typed.
constexpr Qt::InputMethodHints ClosedHints = Qt::ImhLatinOnly | Qt::ImhNoPredictiveText;

bool closed(const QObject* o)
{
    const QVariant v = o->property(StateProperty);
    return v.isValid() && !v.toBool();
}

// Watches the widgets switched here: answers the input method's questions
// by the switch, keeps what is being composed, commits it before the focus
// leaves, and gives a box for readings its kana as half-width katakana.
class Gate : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            return false;
        switch (e->type()) {
        case QEvent::InputMethodQuery:
            if (closed(w)) {
                answerClosed(w, static_cast<QInputMethodQueryEvent*>(e));
                return true;
            }
            break;
        case QEvent::InputMethod:
            return composition(w, static_cast<QInputMethodEvent*>(e));
        case QEvent::FocusAboutToChange:
        case QEvent::FocusOut:
            ImeCommitComposition(w);
            break;
        default:
            break;
        }
        return false;
    }

private:
    static void answerClosed(QWidget* w, QInputMethodQueryEvent* q)
    {
        const Qt::InputMethodQueries queries = q->queries();
        for (int bit = 0; bit < 32; ++bit) {
            const auto one = Qt::InputMethodQuery(queries.toInt() & (1u << bit));
            if (one)
                q->setValue(one, one == Qt::ImEnabled ? QVariant(false) : w->inputMethodQuery(one));
        }
        q->accept();
    }

    static bool composition(QWidget* w, QInputMethodEvent* e)
    {
        // A list hands what is typed on to the editor it opens: the
        // editor composes, not the list, while something is composed.
        if (qobject_cast<QAbstractItemView*>(w)) {
            w->setProperty(HandsOnProperty, !e->preeditString().isEmpty());
        } else {
            w->setProperty(ComposingProperty, e->preeditString());
            if (!e->commitString().isEmpty())
                w->setProperty(CommittedProperty, true);
        }
        if (e->commitString().isEmpty() || !ImeIsHalfKatakana(w))
            return false;
        const QString half = ImeHalfWidthKatakana(e->commitString());
        if (half == e->commitString())
            return false;
        // The same event with the reading as half-width katakana; it comes
        // back through here unchanged and goes on.
        QInputMethodEvent narrowed(e->preeditString(), e->attributes());
        narrowed.setCommitString(half, e->replacementStart(), e->replacementLength());
        QCoreApplication::sendEvent(w, &narrowed);
        return true;
    }
};

Gate* gate()
{
    static QPointer<Gate> g;
    if (!g)
        g = new Gate(QCoreApplication::instance());
    return g;
}

void watch(QWidget* w)
{
    if (w->property(GateProperty).toBool())
        return;
    w->setProperty(GateProperty, true);
    w->installEventFilter(gate());
}

void apply(QWidget* w, bool open)
{
    watch(w);
    w->setProperty(StateProperty, open);
    w->setAttribute(Qt::WA_InputMethodEnabled, open);
    w->setInputMethodHints(open ? w->inputMethodHints() & ~ClosedHints : w->inputMethodHints() | ClosedHints);
}

void applyAll(QWidget* w, bool open)
{
    apply(w, open);
    for (QWidget* child : w->findChildren<QWidget*>())
        apply(child, open);
}

// The item view that hands the input method's events on to the editor w
// inside it (it has the focus meanwhile), while it does; else null.
QAbstractItemView* viewHandingOnTo(const QWidget* w)
{
    auto* view = qobject_cast<QAbstractItemView*>(QApplication::focusWidget());
    return view && view->property(HandsOnProperty).toBool() && view->isAncestorOf(w) ? view : nullptr;
}

bool focusWithin(const QWidget* w)
{
    QWidget* f = QApplication::focusWidget();
    return f && (f == w || w->isAncestorOf(f));
}

void tellInputMethod() { QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints); }
} // namespace

void ImeOpen(QWidget* w, bool open)
{
    if (!w)
        return;
    const bool hadFocus = focusWithin(w);
    if (hadFocus && !open) {
        // What is composed goes into the field it was typed into.
        ImeCommitComposition(QApplication::focusWidget());
        QGuiApplication::inputMethod()->reset();
    }
    applyAll(w, open);
    if (hadFocus)
        tellInputMethod();
}

bool ImeIsOpen(const QWidget* w)
{
    if (!w)
        return false;
    const QVariant v = w->property(StateProperty);
    return v.isValid() ? v.toBool() : w->testAttribute(Qt::WA_InputMethodEnabled);
}

void ImeInherit(QWidget* editor, const QWidget* owner)
{
    if (!editor || !owner)
        return;
    const QVariant v = owner->property(StateProperty);
    if (v.isValid())
        applyAll(editor, v.toBool());
    else
        ImeKeepComposition(editor);
    if (ImeIsHalfKatakana(owner))
        ImeHalfKatakana(editor, true);
}

void ImeKeepComposition(QWidget* w)
{
    if (!w)
        return;
    watch(w);
    for (QWidget* child : w->findChildren<QWidget*>())
        watch(child);
}

void ImeHalfKatakana(QWidget* w, bool on)
{
    if (!w)
        return;
    QList<QWidget*> all = w->findChildren<QWidget*>();
    all << w;
    for (QWidget* x : all) {
        watch(x);
        x->setProperty(KanaProperty, on);
    }
}

bool ImeIsHalfKatakana(const QWidget* w) { return w && w->property(KanaProperty).toBool(); }

void ImeCommitComposition(QWidget* w)
{
    const QString composed = w ? w->property(ComposingProperty).toString() : QString();
    if (composed.isEmpty())
        return;
    // A view that hands the composition on to its editor is where the input
    // method sends it, and it hands the commit on too.
    QAbstractItemView* view = viewHandingOnTo(w);
    QWidget* to = view ? static_cast<QWidget*>(view) : w;
    // The input method commits it when it can, asked to commit or, failing
    // that, reset (it tells the widget at once)...
    w->setProperty(CommittedProperty, false);
    auto committed = [w] { return w->property(CommittedProperty).toBool(); };
    if (to == QApplication::focusWidget()) {
        QGuiApplication::inputMethod()->commit();
        if (committed())
            return;
        QGuiApplication::inputMethod()->reset();
        if (committed())
            return;
    }
    // ...else it has dropped it, or there is none: the widget is given what
    // it showed as composed.
    QInputMethodEvent commit;
    commit.setCommitString(composed);
    QCoreApplication::sendEvent(to, &commit);
    w->setProperty(ComposingProperty, QString());
    if (view)
        view->setProperty(HandsOnProperty, false);
}

bool ImeIsComposing(const QWidget* w) { return w && !w->property(ComposingProperty).toString().isEmpty(); }

QString ImeHalfWidthKatakana(const QString& text)
{
    // ァ (U+30A1) to ヶ (U+30F6), in code order.
    static const std::array<const char*, 86> katakana{
        "ｧ", "ｱ", "ｨ", "ｲ", "ｩ", "ｳ", "ｪ", "ｴ", "ｫ", "ｵ",                                  //
        "ｶ", "ｶﾞ", "ｷ", "ｷﾞ", "ｸ", "ｸﾞ", "ｹ", "ｹﾞ", "ｺ", "ｺﾞ",                            //
        "ｻ", "ｻﾞ", "ｼ", "ｼﾞ", "ｽ", "ｽﾞ", "ｾ", "ｾﾞ", "ｿ", "ｿﾞ",                            //
        "ﾀ", "ﾀﾞ", "ﾁ", "ﾁﾞ", "ｯ", "ﾂ", "ﾂﾞ", "ﾃ", "ﾃﾞ", "ﾄ", "ﾄﾞ",                       //
        "ﾅ", "ﾆ", "ﾇ", "ﾈ", "ﾉ",                                                          //
        "ﾊ", "ﾊﾞ", "ﾊﾟ", "ﾋ", "ﾋﾞ", "ﾋﾟ", "ﾌ", "ﾌﾞ", "ﾌﾟ", "ﾍ", "ﾍﾞ", "ﾍﾟ", "ﾎ", "ﾎﾞ", "ﾎﾟ", //
        "ﾏ", "ﾐ", "ﾑ", "ﾒ", "ﾓ", "ｬ", "ﾔ", "ｭ", "ﾕ", "ｮ", "ﾖ",                            //
        "ﾗ", "ﾘ", "ﾙ", "ﾚ", "ﾛ", "ﾜ", "ﾜ", "ｲ", "ｴ", "ｦ", "ﾝ", "ｳﾞ", "ｶ", "ｹ"};
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        char16_t c = ch.unicode();
        if (c >= 0x3041 && c <= 0x3096)   // hiragana: the katakana of the same sound
            c = char16_t(c + 0x60);
        if (c >= 0x30A1 && c <= 0x30F6) {
            out += QString::fromUtf8(katakana[size_t(c - 0x30A1)]);
            continue;
        }
        switch (c) {
        case 0x30FC: out += QChar(0xFF70); break;   // ー
        case 0x30FB: out += QChar(0xFF65); break;   // ・
        case 0x3002: out += QChar(0xFF61); break;   // 。
        case 0x300C: out += QChar(0xFF62); break;   // 「
        case 0x300D: out += QChar(0xFF63); break;   // 」
        case 0x3001: out += QChar(0xFF64); break;   // 、
        case 0x309B:
        case 0x3099: out += QChar(0xFF9E); break;   // voiced mark
        case 0x309C:
        case 0x309A: out += QChar(0xFF9F); break;   // semi-voiced mark
        case 0x3000: out += QChar(u' '); break;     // full-width blank
        default: out += QChar(c); break;
        }
    }
    return out;
}

} // namespace ob::ime
