// print/exportwriter: what a report run that exports (instead of printing pages) asks of the data
// export writers. Each record of the run becomes one row; the columns are the data names of the
// record section's data and picture fields. The writers themselves belong to the data tools
// above this layer, which hand one out through the print services (createExportWriter).
#pragma once

#include <memory>

class fldval;
class priobj;
class qfile;
class tqappfile;
struct FVALREF;
struct PRIdocument;

inline constexpr int PRImaxExportColumns = 400;

class PRIexportWriter {
public:
    virtual ~PRIexportWriter() = default;
    // The printer the writer works for (its report class's library decides the writer's details).
    virtual int initialise(priobj& printer) = 0;
    // The destination's file the rows go to, by destination number.
    virtual int open(int destination, const qfile& file, PRIdocument* document) = 0;
    // One column more, named by a data name; false once the writer holds its most columns.
    virtual bool addColumn(const FVALREF& ref) = 0;
    virtual int start() = 0;
    // A value of the current row (columns count from 1).
    virtual int writeValue(int column, fldval& value) = 0;
    virtual int endRow() = 0;
    // 0 or a message number.
    virtual int finish() = 0;
};

// The writer of an export format (1 to 5): 0, 10108 for another number, 1109 without memory.
int PRIcreateExportWriter(int format, tqappfile* library, std::unique_ptr<PRIexportWriter>& out);
