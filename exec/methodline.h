// Method lines: the stored byte form of one method's lines and the walk from line to line.
//
// A method line block is a leading byte (written 0, never read) followed by the lines back to
// back, with no count or terminator; its used length is kept beside it (a handle's size), and a
// used length of 1 or less is an empty method. One line:
//
//   0  2  command number, big-endian (0: an empty line, which never carries data)
//   2  1  length byte L: 0..253 the data length itself, data from offset 3;
//         254: a 16-bit big-endian length at 3, data from 5; 255: a 32-bit one at 3, data from 7
//
// The data is one packed row (rows/packedrow.h) whose columns are parameter 0, the option word,
// references A and B, numbers A and B and the further parameters (linereader.h). Writers always
// take the shortest form and write no data for a row of 2 bytes or less; readers accept every
// form. The format is stored in libraries: every size and offset here binds.
//
// Blocks come from outside (library files): every reader here checks that a line's header and
// data lie inside the used length, and treats a line that does not as the end of the block.
#pragma once

#include <cstdint>

class handle;

// The header size for a data length as the writer chooses it (3, 5 or 7), and a line's total.
int SEQheaderSizeFor(int32_t dataLength);
int32_t SEQencodedSize(uint16_t command, int32_t dataLength);

// Reads the header at p with available bytes behind it: the command, the data's offset from p
// and length, and the line's total size. False when the header or the data do not fit.
bool SEQreadHeader(const uint8_t* p, int32_t available, uint16_t& command, int32_t& dataOffset, int32_t& dataLength,
                   int32_t& total);
// The command and the total size alone.
bool SEQreadHeader(const uint8_t* p, int32_t available, uint16_t& command, int32_t& total);
// The total size of the line at position, or 0 when it does not fit in the used length.
int32_t SEQlineSize(const handle& block, int32_t position);
int32_t SEQlineSizeRaw(const uint8_t* block, int32_t used, int32_t position);

// Writes a line at p (room for SEQencodedSize bytes) and answers the bytes written.
int32_t SEQwriteLine(uint8_t* p, uint16_t command, const uint8_t* data, int32_t dataLength);

// Steps position through a block: 0 moves to the first line (1), any other position past the
// line there. True while the new position starts a whole line inside the used length; at the
// end (or at a damaged line) position becomes 0 and the answer is false.
bool SEQnextLine(const handle& block, int32_t& position);
bool SEQnextLineRaw(const uint8_t* block, int32_t used, int32_t& position, uint16_t* command = nullptr);
