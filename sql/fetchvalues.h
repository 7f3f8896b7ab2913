// Fetched column values: one column of one fetched row becomes a host value, long values arrive
// in pieces, and a connection's type map reaches its module.
//
// A module leaves each result column in a DAMcolumn: a data buffer of one element per row in the
// column's transfer type, and per row a length, an indicator and a long length. Short data is
// read straight from the buffer. A row whose long length is above 0 is fetched in pieces: pulled
// with message 29 (capability 2), or streamed by the module through DAMhostLongDataProc after
// message 32 (capability 1); the pieces are collected in one buffer that grows geometrically.
//
// What a module answers is checked before it is read: a length, a piece or an element size
// beyond the buffer it belongs to, an unknown transfer type or a failed piece request is the
// module's error (8742, or the mapped status of the failed request), the value is left as it was,
// and nothing is read outside the buffers. The conversion answers 0 or that error.
//
// One long-data transfer runs at a time (the execution baton guarantees it).
#pragma once

#include <vector>

#include <cstdint>

#include "sql/damproto.h"

class fldval;
class handle;
class SQLconnection;
class SQLsession;
struct FVALREF;
struct RECREF;

// Capability values of a connection, as the conversion's mode.
inline constexpr int SQLlongUnknown = 0;
inline constexpr int SQLlongStreamed = 1;
inline constexpr int SQLlongPulled = 2;

// Converts row `row` of a column into value. target (optional) gives the value its type and
// subtype, resolved in ctx; session gives the character handling; mode is the connection's
// capability (0 unknown: asked with message 31 and used at once); strip removes trailing blanks of
// transfer type 1; column is the 0-based column number passed to the module; fromHost reads the
// pieces of long data through DAMhostBindDataProc (data handed by the host itself). 0 or an error.
int SQLconvertColumn(DAMcolumn& column, fldval& value, const FVALREF* target, const RECREF& ctx, int32_t row,
                     SQLsession& session, int mode, bool strip, int columnNumber, bool fromHost);

// The kinds of raw data the row output hands over: character data of a length, a 12-byte date and
// time record, a host value (the address is the value's), an 8- or 10-byte floating-point number,
// an empty character value.
inline constexpr int SQLrawCharacters = 1001;
inline constexpr int SQLrawDateStamp = 1002;
inline constexpr int SQLrawHostValue = 1003;
inline constexpr int SQLrawFloat = 1004;
inline constexpr int SQLrawEmpty = 1005;
inline constexpr int32_t SQLrawExtendedBytes = 10;  // the longer floating-point form
// Turns raw data of a kind into value, then its characters from the server's. type decides what
// character data becomes (27 a picture, 28 binary, else character in the connection's character
// kind, or the internal kind while the session's statement word is set); scale is a number's
// places. Any other kind is character data; data that is missing or too short for its kind gives
// the kind's empty value.
void SQLconvertColumnValue(SQLsession& s, int32_t type, int scale, int kind, const void* address, int32_t length,
                           fldval& value);

// The procedure handed with message 32: appends a piece to the value being received; with final
// set the value is built. 0, or -1 when no transfer is running or the piece is unusable.
int16_t DAMhostLongDataProc(const void* piece, int32_t length, int32_t final) noexcept;
// The value of a long column collected from the pieces of the fetch's long-data procedure: binary
// data takes the target's type when that is a picture, a list, a row or an object; a column whose
// host type is not binary data is character, in the session's characters as they come in.
void SQLpiecesValue(const DAMcolumn& column, const std::vector<unsigned char>& bytes, const FVALREF* target,
                    SQLsession& session, fldval& value);
// The procedure of a parameter row set: the next piece of the bound variable's value. 0 or an
// error number.
int16_t DAMhostBindDataProc(int32_t column, int32_t row, void* buffer, int32_t* length, DAMcolumn* record) noexcept;

// Sends every entry of the connection's type map with message 28: 0, or the first error.
int SQLsendTypeMap(SQLconnection& c, int16_t flag);

// Appends bytes to a block whose length is its used part, growing it geometrically; false when
// memory runs out (nothing appended).
bool SQLappendBytes(const void* data, int32_t length, handle& block);
