/*
 * Keeps a two-way table between widgets and 32-bit numbers, guarded by one mutex. HandleOf enters
 * a widget on its first request and hooks its destroyed signal, which removes both entries again.
 * FromHandle and IsWindow only look the number up.
 */
#include "WindowHandles.h"

#include <QPointer>
#include <QWidget>

#include <mutex>
#include <unordered_map>

namespace ob::window {

namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<HWND, QPointer<QWidget>> widgets;
    std::unordered_map<const QWidget*, HWND> handles;
    HWND next = 1;

    void forget(const QWidget* w)
    {
        std::lock_guard g(lock);
        // The widget is being destroyed by now, so its address serves only as a key and is not
        // dereferenced.
        const auto it = handles.find(w);
        if (it == handles.end())
            return;
        widgets.erase(it->second);
        handles.erase(it);
    }
};

HandleTable& table()
{
    static HandleTable* t = new HandleTable; // outlives static destructors
    return *t;
}

} // namespace

HWND HandleOf(QWidget* widget)
{
    if (!widget)
        return 0;
    HandleTable& t = table();
    HWND h;
    {
        std::lock_guard g(t.lock);
        const auto it = t.handles.find(widget);
        if (it != t.handles.end())
            return it->second;
        // Numbers are given out from 1 upwards; 0 and numbers still in the table are stepped over,
        // which matters once the counter wraps.
        while (t.next == 0 || t.widgets.count(t.next))
            ++t.next;
        h = t.next++;
        t.widgets.emplace(h, QPointer<QWidget>(widget));
        t.handles.emplace(widget, h);
    }
    // The entry goes with the widget, so a new widget at the same address
    // gets a handle of its own.
    QObject::connect(widget, &QObject::destroyed, [widget] { table().forget(widget); });
    return h;
}

QWidget* FromHandle(HWND handle)
{
    if (!handle)
        return nullptr;
    HandleTable& t = table();
    std::lock_guard g(t.lock);
    const auto it = t.widgets.find(handle);
    return it == t.widgets.end() ? nullptr : it->second.data();
}

bool IsWindow(HWND handle)
{
    return FromHandle(handle) != nullptr;
}

} // namespace ob::window
