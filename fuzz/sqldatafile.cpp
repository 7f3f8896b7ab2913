// Data files from elsewhere queried through SQL: the bytes of a file of the tables emp and dept
// (as the built-in SQL engine made it) attached as the built-in module attaches a file, and
// queried the way programs query it: ordered by each index both ways, ranges and keys looked up
// through the indexes, joined, grouped and counted, one record changed, one deleted and one
// added, and the catalog listed. The engine reads index leaves and packed records directly on
// those paths; whatever the blocks hold, the answers are rows or error numbers, every cursor is
// freed, and a file that does not attach is simply refused.
//
// Input: a 16-bit little-endian count of 512-byte blocks of the first segment (0: the whole rest
// is the first segment, and there is no second), its bytes, then the bytes of the second segment.
// The segment table of the first segment's header and the chains across segments are reached so.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/harness.h"
#include "fuzz/sqltables.h"
#include "sql/callback.h"
#include "sql/engine.h"

namespace {

constexpr int maxRows = 300;  // fetched of one cursor: a looping index must not make a run slow

const char* const statements[] = {
    "SELECT id, name, salary FROM emp ORDER BY id",
    "SELECT id, name FROM emp ORDER BY id DESC",
    "SELECT name, dept FROM emp ORDER BY dept, id",
    "SELECT id, name FROM emp WHERE dept = 'dev' ORDER BY dept",
    "SELECT id FROM emp WHERE id > 2 AND id < 40 ORDER BY id",
    "SELECT * FROM emp WHERE id = 3",
    "SELECT e.name, d.title FROM emp e, dept d WHERE e.dept = d.code ORDER BY e.id",
    "SELECT d.title, COUNT(*) FROM emp e, dept d WHERE e.dept = d.code GROUP BY d.title ORDER BY d.title",
    "SELECT dept, COUNT(*), SUM(salary), MAX(name) FROM emp GROUP BY dept ORDER BY dept",
    "SELECT DISTINCT dept FROM emp ORDER BY dept DESC",
    "SELECT COUNT(*) FROM emp",
    "SELECT code, title FROM dept ORDER BY code",
    "UPDATE emp SET salary = salary + 1, name = 'Changed' WHERE id = 3",
    "DELETE FROM emp WHERE id = 4",
    "INSERT INTO emp VALUES (1000, 'New', 'dev', 1)",
    "SELECT id, dept FROM emp WHERE dept >= 'dev' ORDER BY dept DESC, id DESC",
    "SELECT id, salary * 2 FROM emp WHERE salary > 120 ORDER BY salary * 2 DESC",
    "SELECT upper(name), COUNT(*) FROM emp GROUP BY upper(name)",
    "SELECT id, name FROM emp WHERE salary > 120",
    "SELECT id FROM emp WHERE dept = 'ops' FOR UPDATE",
    "SELECT a.id, b.name FROM emp a, emp b WHERE b.id = a.id ORDER BY a.id",
    "SELECT a.id, b.id FROM emp a, emp b WHERE a.salary = b.salary AND a.id < 20",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZstartSqlSession();
    const std::string work = FUZZfolder() + "/QUERIED.DF1";
    const std::string second = FUZZfolder() + "/QUERIED.DF2";
    std::error_code ignored;
    std::filesystem::remove(work, ignored);
    std::filesystem::remove(second, ignored);
    FUZZinput in(data, size);
    const std::size_t blocks = in.u16();
    const std::string_view first = blocks ? in.take(blocks * 512) : in.rest();
    std::ofstream(work, std::ios::binary).write(first.data(), static_cast<std::streamsize>(first.size()));
    if (in.left()) {
        const std::string_view rest = in.rest();
        std::ofstream(second, std::ios::binary).write(rest.data(), static_cast<std::streamsize>(rest.size()));
    }
    if (!FUZZsqlAttach(work)) {
        FUZZcheck(SQLENGcursorCount() == 0);
        SQLclearError();
        return 0;
    }
    for (const char* statement : statements) {
        if (void* cursor = FUZZsqlExecute(statement, nullptr))
            FUZZsqlDrain(cursor, maxRows);
        FUZZcheck(SQLENGcursorCount() == 0);
        SQLclearError();
    }
    FUZZsqlListCatalog();
    FUZZsqlDetach();
    return 0;
}
