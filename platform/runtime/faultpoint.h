// Points where a test may stop the program dead (SIGKILL) to show that a
// file operation or a commit interrupted at that moment loses nothing.
//
// Inert unless the environment asks for it:
//  - OB_FAULT_AT="<step>:<n>" kills the process the n-th time (from 1) the
//    step is reached;
//  - OB_FAULT_LOG=<file> appends "<step>:<n>" for every point reached, so
//    a test learns which points an operation passes.
// The environment is read once, at the first point reached.
#pragma once

namespace ob::rt {

// The steps the program marks.
namespace fault {
inline constexpr const char* Copy = "copy";           // before a file copy starts writing
inline constexpr const char* Write = "write";         // before a block of a copy is written
inline constexpr const char* Rename = "rename";       // before a file is renamed over another
inline constexpr const char* Remove = "remove";       // before a file is removed
inline constexpr const char* Compact = "compact";     // before a database is compacted into a file
inline constexpr const char* Commit = "commit";       // before a transaction commits
inline constexpr const char* Committed = "committed"; // after a transaction has committed
} // namespace fault

void faultPoint(const char* step);

} // namespace ob::rt
