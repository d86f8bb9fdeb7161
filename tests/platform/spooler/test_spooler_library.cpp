// The spooler's library comes with the layer's first use, not with the
// process: a program linked to the layer starts without it and without the
// libraries it brings, and its functions are the library's own.
#include "spooler/CupsLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

namespace {

bool Loaded()
{
    void* library = ::dlopen(OB_CUPS_SONAME, RTLD_NOW | RTLD_NOLOAD);
    if (library)
        ::dlclose(library);
    return library != nullptr;
}

TEST(Spooler_Library, IsLoadedAtTheFirstUseAndItsFunctionsAreItsOwn)
{
    using ob::spooler::Cups;
    EXPECT_FALSE(Loaded()) << "the process started with " OB_CUPS_SONAME;
    ASSERT_TRUE(ob::spooler::Cups_Available());
    EXPECT_TRUE(Loaded());
    // An option list made, read and freed through the loaded functions.
    cups_option_t* options = nullptr;
    int count = Cups().cupsAddOption("copies", "3", 0, &options);
    count = Cups().cupsAddOption("print-color-mode", "monochrome", count, &options);
    EXPECT_EQ(count, 2);
    const char* copies = Cups().cupsGetOption("copies", count, options);
    ASSERT_NE(copies, nullptr);
    EXPECT_STREQ(copies, "3");
    EXPECT_EQ(Cups().cupsGetOption("media", count, options), nullptr);
    Cups().cupsFreeOptions(count, options);
    // A paper named by its size comes back by that name.
    pwg_media_t* a4 = Cups().pwgMediaForPWG("iso_a4_210x297mm");
    ASSERT_NE(a4, nullptr);
    EXPECT_EQ(a4->width, 21000);
    EXPECT_EQ(a4->length, 29700);
}

} // namespace
