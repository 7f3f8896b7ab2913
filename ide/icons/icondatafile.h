// The icon data file store: LOOKUP and PAGES of a native data file (iconfile.h), each operation in
// a transaction of its own on a data manager attached for the file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/strings.h"
#include "ide/icons/iconfile.h"

// Column numbers of the two file classes.
enum : int {
    ICFlookupId = 1,
    ICFlookupPage = 2,
    ICFlookupPosition = 3,
    ICFlookupDefSize = 4,
    ICFlookupWidth = 5,
    ICFlookupHeight = 6,
    ICFlookupFlags = 7,
    ICFlookupHotspots = 8,
    ICFpagesId = 1,
    ICFpagesFlags = 2,
    ICFpagesName = 3,
    ICFpagesNormal = 4,
    ICFpagesAlpha = 5,
};

// Opens the file: null with the data manager's error, or 1 when LOOKUP or PAGES is missing.
std::unique_ptr<ICFstore> ICFopenDataFile(const strxxx& path, bool readOnly, int& error);
// Creates a new data file with both file classes (an existing file is not replaced): 0 or the
// error.
int ICFcreateDataFile(const strxxx& path);

// The picture catalogue's files (native data files naming icons and their sizes), read only:
// opened by path (mode 1, the fallback, shares the file with other processes from the start), the rows of one file class
// (by name, without regard to case) with every column as text (false when the file has no such
// class), and closed.
void* ICFcatalogueOpen(const strxxx& path, int mode);
void ICFcatalogueClose(void* file);
bool ICFcatalogueRows(void* file, const strxxx& fileClass, std::vector<std::vector<std::string>>& rows);
