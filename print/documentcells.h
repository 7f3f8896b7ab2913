// print/documentcells: the cell helpers of the document's lists (page list, font map, area list,
// object lists): whole integers, texts and nested lists by row and column, and new lists of a
// given column shape.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class qlist;
struct PRIposition;

std::int32_t PRIcellLong(qlist& list, std::int32_t row, int col);
void PRIcellSetLong(qlist& list, std::int32_t row, int col, std::int32_t value);
std::string PRIcellText(qlist& list, std::int32_t row, int col);
void PRIcellSetText(qlist& list, std::int32_t row, int col, const std::string& text);
// A copy of the list a cell holds, or null when it holds none.
std::unique_ptr<qlist> PRIcellList(qlist& list, std::int32_t row, int col);
// The list a cell holds, read in place (no copy): null when it holds none; valid while the row
// stays loaded and unchanged.
qlist* PRIcellListIn(qlist& list, std::int32_t row, int col);
void PRIcellSetList(qlist& list, std::int32_t row, int col, std::unique_ptr<qlist> value);

// A position in eight columns from the first: mode, area id, part, page, left, top, right, bottom.
void PRIcellReadPosition(qlist& list, std::int32_t row, int first, PRIposition& out);
void PRIcellWritePosition(qlist& list, std::int32_t row, int first, const PRIposition& p);

// A list of integer columns; the column codes give the shape (i integer, t text, l list, b binary).
std::unique_ptr<qlist> PRInewShapedList(const char* shape);
// The packed form of a list and back (null, error set, for bytes that are not one).
std::string PRIpackList(qlist& list);
std::unique_ptr<qlist> PRIunpackList(const unsigned char* bytes, std::int32_t length, int& error);
