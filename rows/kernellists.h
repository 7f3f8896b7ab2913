// The lists the kernel keeps (the configuration list), as lists of this layer: the members of
// SVClists (core/services.h) that rows/provides.cpp fills. Lists are opaque pointers to qlist,
// checked with the registry; rows and columns count from 1, and a cell that is not there reads
// as 0, an empty text or no bytes, and refuses a store with 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class strxxx;
struct SVCcolumn;

void* LSTkernelCreate(const std::vector<SVCcolumn>& columns);
void LSTkernelDestroy(void* list);
std::int32_t LSTkernelRowCount(void* list);
int LSTkernelAddRow(void* list, std::int32_t& row);
std::int32_t LSTkernelGetLong(void* list, std::int32_t row, int column);
void LSTkernelGetText(void* list, std::int32_t row, int column, strxxx& out);
bool LSTkernelGetBytes(void* list, std::int32_t row, int column, std::string& out);
int LSTkernelPutLong(void* list, std::int32_t row, int column, std::int32_t value);
int LSTkernelPutText(void* list, std::int32_t row, int column, const strxxx& text);
int LSTkernelPutBytes(void* list, std::int32_t row, int column, const std::string& bytes);
std::int32_t LSTkernelPackedSize(void* list);
void LSTkernelPack(void* list, unsigned char* out);
// A new list from packed bytes: null with status 1 when they are no packed list of two or more
// columns whose first can hold a number and whose second is binary (a row is no list),
// ERRnoMemory when memory ran out. The
// list takes rows without limit, whatever limit the bytes gave it.
void* LSTkernelFromPacked(const unsigned char* bytes, std::int32_t length, int& status);
