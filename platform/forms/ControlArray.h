// Control arrays: controls of one kind sharing a name and told apart by an
// index (Text1(0) ... Text1(10)). The array does not own its controls; their
// parent widget does.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <stdexcept>

namespace ob::forms {

template <class T>
class ControlArray {
public:
    explicit ControlArray(QString name = {}) : m_name(std::move(name)) {}

    // Registers a control under an index; the control's object name becomes
    // "Name(i)".
    T* Add(int index, T* control)
    {
        m_items[index] = control;
        if (!m_name.isEmpty())
            control->setObjectName(QStringLiteral("%1(%2)").arg(m_name).arg(index));
        return control;
    }

    T& operator()(int index) const
    {
        auto it = m_items.find(index);
        if (it == m_items.end() || !it->second)
            throw std::out_of_range("control array index");
        return *it->second;
    }
    bool Exists(int index) const
    {
        auto it = m_items.find(index);
        return it != m_items.end() && it->second;
    }
    int LBound() const { return m_items.empty() ? 0 : m_items.begin()->first; }
    int UBound() const { return m_items.empty() ? -1 : m_items.rbegin()->first; }
    int Count() const { return int(m_items.size()); }
    // The index of a control of the array, -1 when it is not one.
    int IndexOf(const QObject* control) const
    {
        for (const auto& [i, c] : m_items)
            if (c == control)
                return i;
        return -1;
    }
    void ForEach(const std::function<void(int, T&)>& f) const
    {
        for (const auto& [i, c] : m_items)
            if (c)
                f(i, *c);
    }
    const QString& Name() const { return m_name; }

private:
    QString m_name;
    std::map<int, QPointer<T>> m_items;
};

} // namespace ob::forms
