// Error numbers of rows, record buffers and lists that more than one file reports or tests for.
// Each is also the number of its message text; a number that one file alone uses stays a named
// constant in that file. Out of memory is ERRnoMemory (core/errnums.h), reported through
// ERRoutOfMemory with the file's module tag.
#pragma once

// The list already holds its maximum number of rows.
inline constexpr int LSTerrFull = 8187;
