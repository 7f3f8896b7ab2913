// Error numbers of rows, record buffers and lists that more than one file reports or tests for.
// Each is also the number of its message text; a number that one file alone uses stays a named
// constant in that file. Out of memory is ERRnoMemory (core/errnums.h), reported through
// ERRoutOfMemory with the file's module tag.
#pragma once

// The list already holds its maximum number of rows.
inline constexpr int LSTerrFull = 8187;
// The list's storage would grow too large for that many rows.
inline constexpr int LSTerrTooLarge = 8132;
// A smart list lost the status of a row.
inline constexpr int LSTerrLostStatus = 8151;
// The reference does not name a list.
inline constexpr int LSTerrNotAList = 25216;
// A list is not read back from stored data here.
inline constexpr int LSTerrReadRefused = 25228;
// A record buffer asked to pack a row of its own holds none.
inline constexpr int CRBerrNoOwnRow = 1268;
