// Selection among the objects of a layer or of a frame, hit testing, moving
// the selected objects and whether an object lies inside its page or frame.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "EngineHelpers.h"
#include "Layers.h"
#include "Objects.h"
#include "Report.h"

namespace kt::engine {

using namespace ob::automation;

namespace {

// Select sends this verb when the object is the single one selected among its siblings;
// kVerbNotOnlySelected goes to the others and to an object that leaves the selection.
constexpr int32_t kVerbOnlySelected = -3;
constexpr int32_t kVerbNotOnlySelected = -4;
constexpr int64_t kLineReach = 200;

KTRect Normalized(KTRect r)
{
    NormalizeRect(&r);
    return r;
}

bool HitsLine(const KTRect& r, int64_t x, int64_t y)
{
    const int64_t x1 = r.left, y1 = r.top, x2 = r.right, y2 = r.bottom;
    if (x < std::min(x1, x2) - 100 || x > std::max(x1, x2) + 100 || y < std::min(y1, y2) - 200 ||
        y > std::max(y1, y2) + 100)
        return false;
    const int64_t dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
    // A line at least as wide as it is high is solved for y, a steeper one for x, so the divisor
    // is the larger span and not zero. For a line from (0,0) to (1000,500) and x = 400, ly is 200:
    // y = 350 is 150 away and hits, while y = 450 is 250 away and misses.
    if (x2 != x1 && dx >= dy) {
        const double ly = double(y1) + double(y2 - y1) * double(x - x1) / double(x2 - x1);
        return std::llabs(std::llround(ly) - y) <= kLineReach;
    }
    if (y2 != y1) {
        const double lx = double(x1) + double(x2 - x1) * double(y - y1) / double(y2 - y1);
        return std::llabs(std::llround(lx) - x) <= kLineReach;
    }
    return x == x1 && y == y1;
}

// The hit test of an object class, by its outline kind.
bool Hits(uint16_t outline, const KTRect& r, int32_t x, int32_t y)
{
    // A box without width or height is tested as a line too, which also keeps a and c below from
    // being zero. The corners go in as they are, since ordering them could turn a rising line into
    // a falling one.
    if (outline == kt::OUTLINE_LINE || r.left == r.right || r.top == r.bottom)
        return HitsLine(r, x, y);
    const KTRect n = Normalized(r);
    if (x < n.left || x > n.right || y < n.top || y > n.bottom)
        return false;
    if (outline != kt::OUTLINE_ELLIPSE)
        return true;
    const double a = (double(n.right) - n.left) / 2, c = (double(n.bottom) - n.top) / 2;
    const double o = x - (double(n.left) + n.right) / 2, q = y - (double(n.top) + n.bottom) / 2;
    // The 1e-9 lets points on the rim survive rounding. In a box from 0 to 200 across and 0 to 100
    // down, a is 100 and c is 50; the point (160,90) gives 0.36 + 0.64 = 1 and hits, (170,90)
    // gives 1.13 and misses.
    return (o * o) / (a * a) + (q * q) / (c * c) <= 1.0 + 1e-9;
}

} // namespace

// ------------------------------------------------------------------ collection

KTResult KTObjects30::AddToSelection(KTObject30* object)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (object->IsSelected())
        return 0;
    // The newest selection stands last; member 18012 and Select rely on that order.
    siblingsOf(object->parent).selected.push_back(object);
    // Selecting an object drops the selection among its children by emptying the list alone: they
    // get no verb and no repaint.
    object->children.selected.clear();
    return 0;
}

KTResult KTObjects30::RemoveFromSelection(KTObject30* object)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto& list = siblingsOf(object->parent).selected;
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
    return 0;
}

KTResult KTObjects30::ClearSelection(KTObject30* parent)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    Siblings& set = siblingsOf(parent);
    // Walks a copy, since the verbs and repaints call into other classes while the loop runs.
    const std::vector<KTObject30*> selected = set.selected;
    KTResult result = 0;
    for (KTObject30* o : selected) {
        WIObject* g = o->geometry();
        // One failure stops the verbs for the remaining objects, but the list is still emptied
        // below and -9 goes back.
        if (!g || g->DoVerb(kVerbNotOnlySelected) != 0) {
            result = -9;
            break;
        }
        o->Repaint();
    }
    set.selected.clear();
    return result;
}

KTResult KTObjects30::ClearAllSelections()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (ClearSelection(nullptr) != 0)
        return 0;
    // Every frame, depth first in name order.
    std::vector<KTObject30*> pending(top_.byName.rbegin(), top_.byName.rend());
    while (!pending.empty()) {
        KTObject30* o = pending.back();
        pending.pop_back();
        if (!o->canHoldChildren())
            continue;
        if (ClearSelection(o) != 0)
            return 0;
        // Entries are taken from the back, so children go in reversed: A and B are pushed as B, A,
        // and A comes off first, its own children before B.
        pending.insert(pending.end(), o->children.byName.rbegin(), o->children.byName.rend());
    }
    return 0;
}

KTResult KTObjects30::SelectAll(KTObject30* parent)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    ClearSelection(parent);
    const std::vector<KTObject30*> all = siblingsOf(parent).byName;
    int added = 0;
    for (KTObject30* o : all) {
        if (KTResult r = AddToSelection(o))
            return r;
        ++added;
    }
    // AddToSelection changes just the lists and sends no verb. A single object therefore goes
    // through Select, which finds it already listed, counts one and sends kVerbOnlySelected.
    if (added == 1)
        return all.front()->Select(true);
    return 0;
}

KTResult KTObjects30::SelectInRect(KTObject30* parent, KTRect rect)
{
    rect = Normalized(rect);
    ClearSelection(parent);
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const std::vector<KTObject30*> all = siblingsOf(parent).byName;
    for (KTObject30* o : all) {
        KTRect r{};
        if (KTResult e = o->GetRect(&r))
            return e;
        r = Normalized(r);
        // The object must lie wholly inside, and shared edges count. With a rect from 0 to 100, an
        // object from 0 to 100 is selected and one from 50 to 101 is not.
        if (r.left >= rect.left && r.top >= rect.top && r.right <= rect.right && r.bottom <= rect.bottom)
            if (KTResult e = o->Select(true))
                return e;
    }
    return 0;
}

KTResult KTObjects30::HitTest(KTObject30* parent, KTObject30* start, int32_t x, int32_t y, KTObject30** out)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    *out = nullptr;
    const std::vector<KTObject30*>& stacking = siblingsOf(parent).stacking;
    KTObject30* top = nullptr;
    KTObject30* belowStart = nullptr;
    bool passed = false;
    // Walks from the end of the stacking list, which counts as the top. The flag passed is set
    // after the test of start itself, so belowStart is the next hit beneath it. If A, B and C all
    // hit, with C last, no start gives C, start C gives B, start B gives A, and start A wraps
    // round to C. A start outside this list also gives C.
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        KTRect r{};
        if (KTResult e = (*it)->GetRect(&r))
            return e;
        const bool hit = Hits((*it)->outlineKind(), r, x, y);
        if (hit && !top)
            top = *it;
        if (hit && passed && !belowStart)
            belowStart = *it;
        if (*it == start)
            passed = true;
    }
    *out = (!start || !passed) ? top : (belowStart ? belowStart : top);
    return 0;
}

KTResult KTObjects30::MoveSelection(KTObject30* parent, int32_t dx, int32_t dy, KTRect* bounds)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    *bounds = KTRect{0, 0, 0, 0};
    bool first = true;
    const std::vector<KTObject30*> selected = siblingsOf(parent).selected;
    for (KTObject30* o : selected) {
        KTRect r{};
        if (KTResult e = o->GetRect(&r))
            return e;
        // Moves the corners as stored, so that a line keeps its direction; n is ordered for the
        // bounds alone.
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
        const KTRect n = Normalized(r);
        // The first rectangle replaces the zero one, which would otherwise stretch the union to
        // the origin. Lefts of 10 and 30 with rights of 20 and 40, moved by dx = 5, give bounds
        // from 15 to 45.
        if (first) {
            *bounds = n;
            first = false;
        } else {
            bounds->left = std::min(bounds->left, n.left);
            bounds->top = std::min(bounds->top, n.top);
            bounds->right = std::max(bounds->right, n.right);
            bounds->bottom = std::max(bounds->bottom, n.bottom);
        }
        if (KTResult e = o->SetRect(r))
            return e;
    }
    return 0;
}

KTResult KTObjects30::SelectionMember(int32_t member, KTArgList* args, KTVariant* result)
{
    KTObject30* parent = nullptr;
    const auto one = [&]() {
        result->vt = VT_I4;
        result->lVal = 1;
    };
    const auto objectResult = [&](KTObject30* o) {
        result->vt = VT_DISPATCH;
        result->pdispVal = o;
    };
    switch (member) {
    case 18006:
    case 18008:
    case 18012:
    case 18013:
    case 18017: {
        if (member == 18012)
            objectResult(nullptr);
        if (!argsMatch(args, {VT_DISPATCH}))
            return -7;
        if (KTResult r = parentArg(args->args[0], &parent))
            return r;
        // Held here because selected refers to the live list; ClearSelection and SelectAll take
        // the recursive lock again.
        std::lock_guard<std::recursive_mutex> guard(lock_);
        const std::vector<KTObject30*>& selected = siblingsOf(parent).selected;
        if (member == 18006) {
            one();
            return ClearSelection(parent);
        }
        if (member == 18013) {
            one();
            return SelectAll(parent);
        }
        if (member == 18008) {
            result->vt = VT_UI2;
            result->uiVal = uint16_t(selected.size());
            return 0;
        }
        if (member == 18012) {
            objectResult(selected.empty() ? nullptr : selected.back());
            return 0;
        }
        result->vt = VT_DISPATCH;
        result->pdispVal = selected.size() == 1 ? selected.front()->libraryObject() : nullptr;
        return 0;
    }
    case 18009: {
        objectResult(nullptr);
        if (!argsMatch(args, {VT_DISPATCH, VT_DISPATCH, VT_I4, VT_I4}))
            return -7;
        if (parentArg(args->args[0], &parent) != 0)
            return -4;
        KTObject30* start = nullptr;
        if (args->args[1].pdispVal) {
            start = FindLive(args->args[1].pdispVal);
            if (!start)
                return -4;
        }
        KTObject30* found = nullptr;
        const KTResult r = HitTest(parent, start, args->args[2].lVal, args->args[3].lVal, &found);
        objectResult(found);
        return r;
    }
    case 18014: {
        if (!argsMatch(args, {VT_DISPATCH, VT_I4, VT_I4, VT_I4, VT_I4}))
            return -7;
        if (KTResult r = parentArg(args->args[0], &parent))
            return r;
        one();
        return SelectInRect(parent, KTRect{args->args[1].lVal, args->args[2].lVal, args->args[3].lVal,
                                           args->args[4].lVal});
    }
    case 18016: {
        if (!argsMatch(args, {VT_DISPATCH, VT_LENGTH, VT_LENGTH, VT_PTR}))
            return -7;
        if (KTResult r = parentArg(args->args[0], &parent))
            return r;
        auto* bounds = static_cast<KTRect*>(args->args[3].byref);
        if (!bounds)
            return -4;
        one();
        return MoveSelection(parent, args->args[1].lVal, args->args[2].lVal, bounds);
    }
    default:
        return -6;
    }
}

// ------------------------------------------------------------------ object

bool KTObject30::IsSelected() const
{
    if (!owner_)
        return false;
    const auto& list = owner_->siblings(parent).selected;
    return std::find(list.begin(), list.end(), this) != list.end();
}

KTResult KTObject30::Select(bool select)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!owner_ || !geometry_)
        return -9;
    // Refers to the live list, so n below is read after AddToSelection and includes this object.
    auto& list = owner_->siblings(parent).selected;
    if (select) {
        owner_->AddToSelection(this);
        const size_t n = list.size();
        const int32_t verb = n == 1 ? kVerbOnlySelected : kVerbNotOnlySelected;
        if (KTResult r = geometry_->DoVerb(verb)) {
            owner_->RemoveFromSelection(this);
            return r;
        }
        if (verb == kVerbNotOnlySelected)
            Repaint();
        if (n > 1) {
            list[n - 2]->Repaint();
            // The index is tested before it is lowered, so with n = 3 it runs through 1 and 0 and
            // skips the last entry.
            for (size_t i = n - 1; i-- > 0;)
                if (WIObject* g = list[i]->geometry())
                    g->DoVerb(kVerbNotOnlySelected);
        }
        return 0;
    }
    // Looked up before the removal, which would invalidate the iterator and close the gap.
    const auto it = std::find(list.begin(), list.end(), this);
    KTObject30* predecessor = (it != list.end() && it != list.begin()) ? *(it - 1) : nullptr;
    const size_t n = list.size();
    owner_->RemoveFromSelection(this);
    if (geometry_->DoVerb(kVerbNotOnlySelected) != 0)
        owner_->AddToSelection(this);
    if (n > 1) {
        Repaint();
        if (predecessor)
            predecessor->Repaint();
    }
    // The count n was taken before the removal, so when one of two objects leaves, the other is
    // told that it is now alone.
    if (n == 2 && !list.empty())
        if (WIObject* g = list.back()->geometry())
            return g->DoVerb(kVerbOnlySelected);
    return 0;
}

KTResult KTObject30::IsInsideBounds(int32_t* inside)
{
    *inside = 0;
    KTRect r{};
    if (KTResult e = GetRect(&r))
        return e;
    // The area begins at 0,0 wherever the frame lies, because object coordinates are compared as
    // relative to it; just the size of the frame matters.
    KTRect bounds{0, 0, 0, 0};
    if (parent) {
        KTRect f{};
        if (KTResult e = parent->GetRect(&f))
            return e;
        f = Normalized(f);
        bounds.right = f.right - f.left;
        bounds.bottom = f.bottom - f.top;
    } else {
        KTLayer30* layer = owner_ ? owner_->owner() : nullptr;
        KTReport30* report = layer && layer->owner() ? layer->owner()->owner() : nullptr;
        if (!report)
            return -9;
        // Orientation 1 takes the paper as it is, any other value swaps the sides: paperWidth 210
        // and paperLength 297 then give w = 297 and l = 210.
        const int32_t w = report->orientation() == 1 ? report->paperWidth() : report->paperLength();
        const int32_t l = report->orientation() == 1 ? report->paperLength() : report->paperWidth();
        ToUserUnits(owner_->unit(), 1, owner_->lpi(), owner_->cpi(), w * 1000, &bounds.right);
        ToUserUnits(owner_->unit(), 0, owner_->lpi(), owner_->cpi(), l * 1000, &bounds.bottom);
    }
    // Edges count as inside. Two opposite corners are enough to test, because the area is a
    // rectangle.
    const auto within = [&](int32_t x, int32_t y) {
        return x >= bounds.left && x <= bounds.right && y >= bounds.top && y <= bounds.bottom;
    };
    if (outlineKind() == kt::OUTLINE_LINE) {
        *inside = within(r.left, r.top) && within(r.right, r.bottom) ? 1 : 0;
    } else {
        const KTRect n = Normalized(r);
        *inside = within(n.left, n.top) && within(n.right, n.bottom) ? 1 : 0;
    }
    return 0;
}

} // namespace kt::engine
