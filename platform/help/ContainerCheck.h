#pragma once
// The checks a help container (.chm) must pass before the container library
// is asked anything about it. The library takes the directory and the
// compressed section's tables as they are written: a chunk size of
// gigabytes is allocated, a chain of directory chunks in a ring is walked
// for good, a reset-table entry out of place reads a compressed block past
// its buffer. These checks hold every length and offset it relies on
// against the file's size and against each other. Plain C++ (the reader
// process links no Qt).
#include <cstddef>
#include <cstdint>
#include <string>

namespace ob::help::reader {

// Empty when the bytes of a container may be given to the library; else
// what is wrong, for the log ("directory chunk 3 chains to itself").
std::string CheckContainer(const unsigned char* bytes, std::size_t size);

} // namespace ob::help::reader
