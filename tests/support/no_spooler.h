// Included by a test binary whose jobs must find no printer: its spooler
// client is pointed at a socket where no spooler listens before any test
// runs, so the PDF printer stands in, as where none is installed.
#pragma once

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <cstdlib>

namespace ob::testing {

struct No_Spooler : ::testing::Environment {
    void SetUp() override
    {
        ::setenv("CUPS_SERVER", "/nonexistent/ob-no-cups.sock", 1);
        cupsSetServer("/nonexistent/ob-no-cups.sock");
    }
};

inline const auto* const No_Spooler_Registered = ::testing::AddGlobalTestEnvironment(new No_Spooler);

} // namespace ob::testing
