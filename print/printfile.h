// print/printfile: the print file destination (4), which writes a document to a "PRI2" file that
// can be printed again later, and the print data destination (5), which puts the same bytes into
// a binary value.
//
// A print file: "PRI2" (four zero bytes while it is written), the big-endian offset of its index
// (0 while written), the page blocks from byte 8 (each a page's packed object list, in the order
// the pages came: a page range's pages only), and at the offset the index: a packed list of the
// page list's 27 columns, one row per page (column 3 zero, 4 and 5 the block's offset and
// length) and a last row for the document (the job in columns 1 to 9 and 19, the font map in
// 16, the page setups in 17, the frames flag in 18). A file that could not be finished is
// deleted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "print/destination.h"

class qfile;
class qlist;

class prioutpage : public prioutobj {
public:
    using prioutobj::prioutobj;
    ~prioutpage() override;
    int attachTo(PRIdocument& document, PRIsettings& settings) override;
    int detach() override;
    int printPart(int part, std::int32_t page) override;

protected:
    // The page's objects packed into the page buffer, and the page's index row filled.
    int storePage(std::int32_t page);
    int appendBlock(const std::string& bytes, std::int32_t& offset);
    int finishFile();
    std::unique_ptr<qlist> index_;
    std::string pageBuffer_;
    std::unique_ptr<qfile> file_;
    bool ownsFile_ = false;
    bool failed_ = false;
};

class prioutpagefile : public prioutpage {
public:
    prioutpagefile();
    int attachTo(PRIdocument& document, PRIsettings& settings) override;
    int checkSettings(PRIsettings& settings) override;
    int detach() override;

protected:
    prioutpagefile(int type, std::uint8_t flags, int pane2);
};

class prioutpagedata : public prioutpagefile {
public:
    prioutpagedata();
    int attachTo(PRIdocument& document, PRIsettings& settings) override;
    int checkSettings(PRIsettings& settings) override;
    int detach() override;
};

// Asks the user for the name of a print file to write (the save dialog of a higher layer): false
// when none is given. Without one, a missing name counts as cancelled.
using PRDfileNameAsker = bool (*)(strxxx& name);
void PRDsetFileNameAsker(PRDfileNameAsker asker);
