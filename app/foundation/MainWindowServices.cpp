#include "MainWindowServices.h"

namespace Main_Window {

namespace {
Services g_none;
Services* g_installed = nullptr;
} // namespace

Services& Current() { return g_installed ? *g_installed : g_none; }

Services* Install(Services* services)
{
    Services* before = g_installed;
    g_installed = services;
    return before;
}

Installed::~Installed()
{
    if (g_installed == m_services)
        g_installed = m_before;
}

} // namespace Main_Window
