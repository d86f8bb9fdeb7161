#include "MainWindowServices.h"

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

Installed::Installed(Services& services) : m_services(&services) { installed().push_back(m_services); }

Installed::~Installed()
{
    std::vector<Services*>& all = installed();
    const auto it = std::find(all.rbegin(), all.rend(), m_services);
    if (it != all.rend())
        all.erase(std::next(it).base());
}

} // namespace Main_Window
