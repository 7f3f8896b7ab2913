// SQL statements from outside run by the built-in SQL engine over a small catalog data file (the
// tables emp and dept with a few rows and indexes, made afresh for every input): each statement
// the built-in module's parser takes is executed, a SELECT's columns described and its rows
// fetched, and its cursor freed. Whatever a statement asks, the answers are error numbers, every
// cursor handed out is freed again, and a freed cursor is not read. The catalog is listed last.
//
// Input: statements, one a line (at most eight). A line that begins with "!" runs without bind
// values; every other line gets three (the number 7, the text 'x' and a NULL).
#include <filesystem>
#include <string>

#include "fuzz/harness.h"
#include "fuzz/sqltables.h"
#include "sql/callback.h"
#include "sql/damproto.h"
#include "sql/engine.h"
#include "sql/session.h"
#include "values/fldval.h"

namespace {

constexpr int maxStatements = 8;
constexpr int maxRows = 300;  // fetched of one cursor: a fuzzed cross join must not make a run slow

// The three bind values every statement may use.
struct binds {
    fldvalbuf number, text, null;
    DAMcolumn columns[3]{};
    int32_t lengths[3]{};
    int16_t indicators[3]{};
    const fldval* data[3]{};
    DAMrowSet set{};

    DAMrowSet* rowSet()
    {
        number.setNum(7, 0);
        text.setCharData(1, "x", 1, 0);
        null.setNull(fftChar, 0);
        const fldval* values[] = {&number, &text, &null};
        for (int i = 0; i < 3; ++i) {
            DAMcolumn& c = columns[i];
            c = DAMcolumn{};
            data[i] = values[i];
            lengths[i] = int32_t(sizeof(void*));
            indicators[i] = int16_t(i == 2 ? DAMindicatorNull : 0);
            c.hostType = int16_t(values[i]->type());
            c.transferType = DAMxferHostValue;
            c.elementSize = int32_t(sizeof(void*));
            c.lengths = &lengths[i];
            c.indicators = &indicators[i];
            c.data = &data[i];
            c.bindNumber = int16_t(i + 1);
        }
        set = DAMrowSet{};
        set.columnCount = 3;
        set.rowsPerBatch = 1;
        set.rowsHeld = 1;
        set.columns = columns;
        return &set;
    }
};

// The session and a data file holding the tables, made once; every input gets a copy.
const std::string& templateFile()
{
    static const std::string* path = [] {
        auto* p = new std::string(FUZZfolder() + "/TABLES.DF1");  // kept for the life of the process
        FUZZcheck(FUZZmakeSqlTables(*p, 0));
        return p;
    }();
    return *path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    const std::string& tablesFile = templateFile();
    const std::string work = FUZZfolder() + "/WORK.DF1";
    std::error_code failed;
    std::filesystem::copy_file(tablesFile, work, std::filesystem::copy_options::overwrite_existing, failed);
    FUZZcheck(!failed);
    FUZZcheck(FUZZsqlAttach(work));
    FUZZinput in(data, size);
    binds values;
    for (int i = 0; i < maxStatements && in.left(); ++i) {
        std::string line(in.until('\n'));
        const bool bare = !line.empty() && line[0] == '!';
        if (bare)
            line.erase(0, 1);
        if (void* cursor = FUZZsqlExecute(line, bare ? nullptr : values.rowSet()))
            FUZZsqlDrain(cursor, maxRows);
        FUZZcheck(SQLENGcursorCount() == 0);
        SQLclearError();
    }
    FUZZsqlListCatalog();
    FUZZsqlDetach();
    return 0;
}
