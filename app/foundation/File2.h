// The stored queries of the timber-volume lines, their look-ups and the
// deletion of one timber-volume line.
#pragma once

namespace File2 {

void Open_qdZaiseki1_1();
// Opens qdZaiseki1_1 again unless it already holds the open estimate's
// timber lines as they are stored (nothing written since they were read);
// either way it then stands on its first line.
void Reopen_qdZaiseki1_1();
void Open_qdZaiseki1_2();
void Close_qdZaiseki1_1();
void Close_qdZaiseki1_2();

void Find_Zaiseki1_ID(int ID, int& Found);
void Find_Zaiseki1_2_ID(int ID, int& Found);

void Delete_Zaiseki1_RTN(int ID, int& Deleted);
// The deletion alone, with no yield: for a caller inside its own transaction.
void Delete_Zaiseki1_Line(int ID, int& Deleted);

} // namespace File2
