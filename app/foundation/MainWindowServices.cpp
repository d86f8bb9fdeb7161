#include "MainWindowServices.h"

#include "forms/Form.h"

#include <QPoint>

#include <algorithm>
#include <vector>

namespace Main_Window {

namespace {
Services g_none;
// In the order of installation; the last is current.
std::vector<Services*>& installed()
{
    static std::vector<Services*> all;
    return all;
}
} // namespace

Services& Current() { return installed().empty() ? g_none : *installed().back(); }

void Centre_Over_Main(ob::forms::Form& window)
{
    const auto main = Current().Window_Place();
    if (!main)
        return;
    // Both margins must be positive: a 400 wide window over a 1000 wide area gets 300 on the left,
    // one of equal size stays put.
    const int left = (main->area.width() - window.width()) / 2, top = (main->area.height() - window.height()) / 2;
    if (left > 0 && top > 0)
        window.move(main->area.topLeft() + QPoint(left, top));
}

Installed::Installed(Services& services) : m_services(&services) { installed().push_back(m_services); }

Installed::~Installed()
{
    std::vector<Services*>& all = installed();
    // Searched from the back, so when the same services are installed twice the later entry goes
    // first. The base of the next reverse iterator points at the element found, as erase needs.
    const auto it = std::find(all.rbegin(), all.rend(), m_services);
    if (it != all.rend())
        all.erase(std::next(it).base());
}

} // namespace Main_Window
