// Text files read and written as lists of lines, the product name and version texts, and the
// reader of a platform-tagged header file.
//
// A text-line file reads its whole file into a list of one character column, one row per line:
// a line ends at a CR LF pair, a lone CR or a lone LF, and the pair wins wherever it stands, so a
// line before the first pair may hold a lone LF ("p LF q CR LF r" is two lines). Written files end
// every line with CR LF. A subclass may refuse lines (acceptLine): reading stops at the first one
// refused, whose row stays empty.
#pragma once

#include <cstdint>

#include "core/file.h"
#include "core/strings.h"

class qlist;
class fldval;

class textlinefile : public qfile {
public:
    textlinefile();
    ~textlinefile() override;

    // The list of lines, made when missing (owned by the file object).
    qlist* lines();
    // Takes over a list of lines (one character column); the old one is freed.
    void setLines(qlist* list);

    // Opens the file by its name, reads every line, closes it: 0, or the error of the open.
    int readAll();
    // Opens the file for writing (creating it when asked and missing), writes every line and
    // closes it: 0 or a file error.
    int writeAll(bool create);
    // The reading step of an open file: 1202 when it is not open.
    int readOpen();
    // The writing step of an open file.
    int writeOpen();

    // Asked for each line before it is stored; false stops the reading.
    virtual bool acceptLine(int32_t row, fldval& line);

    str255 fileName;
    bool wasEmpty = false;

private:
    qlist* lines_ = nullptr;
};

// The version file of the program (text 58 in the program folder): a version line beginning with
// a digit, then a product name line.
class versionfile : public textlinefile {
public:
    versionfile();
    bool acceptLine(int32_t row, fldval& line) override;

    str255 versionLine;
    str255 nameLine;
};

// The product name (text 4, or text 22553 under option A or B) and the version (text 2 from its
// first digit on), each replaced by what the version file gives; loaded on first use.
void PRODgetName(strxxx& out);
void PRODgetVersion(strxxx& out);
// The version as shown: text 22552 reduced to its version part under option A or B.
void PRODgetDisplayVersion(strxxx& out);
// Forgets the loaded texts, so that the next use reads them again.
void PRODreset();

// The header of a platform-tagged file: the 28-byte block of the platform. 0 (or the read's file
// error) for a readable header, -15 for another platform or product, 1 when the tagged record
// cannot be read.
int16_t PLATreadHeader(qfile& file, unsigned char block[28]);
