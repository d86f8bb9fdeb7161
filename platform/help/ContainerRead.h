#pragma once
// The reading of a help container (.chm) through the container library:
// every object its directory lists, in the order listed, with its bytes.
// The help file reader process runs it on a container that passed the
// checks of ContainerCheck.h; the fuzz target runs it in its own process,
// so that a fault of the library is seen where it happens. Plain C++.
#include <functional>
#include <string>
#include <vector>

namespace ob::help::reader {

// `whole` is false for an object whose bytes the library cannot give whole;
// its data is empty then.
using Take_Object =
    std::function<void(const std::string& name, const std::vector<unsigned char>& data, bool whole)>;

// Gives each readable object of the container at `path` to `take`: at most
// Most_Objects of them, none with a name or data beyond Most_Name_Bytes or
// Most_Object_Bytes; one whose bytes the library cannot give whole is given
// as not whole, so that the reader can tell it damaged. False
// when the library cannot open the file (nothing is given then).
bool ReadObjects(const char* path, const Take_Object& take);

} // namespace ob::help::reader
