// SQL text from outside through the built-in engine's parser and planner, asked of two tables that
// hold the same rows: emp, with a unique index on id and an index on dept (grown beyond one leaf),
// and plain, a copy without an index. A query the engine answers over one answers the same rows
// over the other, so the plan an index makes possible never changes what is found; a query one of
// them refuses, the other refuses too. Rows are compared as a multiset (an order the query does
// not ask for may differ); a query that would fetch more than a bound of rows is not compared.
//
// Input: one statement. Every word "emp" (in any case) names the indexed table; the same text
// with each such word made "plain" is asked of the copy.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "fuzz/sqltables.h"
#include "sql/callback.h"
#include "sql/damproto.h"
#include "sql/engine.h"
#include "sql/session.h"
#include "values/fldval.h"

namespace {

constexpr int maxRows = 400;
constexpr int morePeople = 120;

// The data file of both tables, made once; every input gets a copy.
const std::string& templateFile()
{
    static const std::string* path = [] {
        auto* p = new std::string(FUZZfolder() + "/SAME.DF1");  // kept for the life of the process
        FUZZcheck(FUZZmakeSqlTables(*p, morePeople));
        FUZZcheck(FUZZsqlAttach(*p));
        FUZZcheck(FUZZsqlExecute("CREATE TABLE plain (id INTEGER, name CHAR(30), dept CHAR(10), salary NUMBER)",
                                 nullptr) == nullptr);
        FUZZcheck(FUZZsqlExecute("INSERT INTO plain SELECT id, name, dept, salary FROM emp", nullptr) == nullptr);
        FUZZsqlDetach();
        return p;
    }();
    return *path;
}

// The text with every whole word "emp" made "plain".
std::string onPlain(const std::string& text)
{
    std::string out;
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (std::size_t i = 0; i < text.size();) {
        const bool starts = i + 3 <= text.size() && (i == 0 || !word(text[i - 1])) &&
                            (i + 3 == text.size() || !word(text[i + 3])) &&
                            std::tolower(static_cast<unsigned char>(text[i])) == 'e' &&
                            std::tolower(static_cast<unsigned char>(text[i + 1])) == 'm' &&
                            std::tolower(static_cast<unsigned char>(text[i + 2])) == 'p';
        if (starts) {
            out += "plain";
            i += 3;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The rows a statement answers, each as its values' texts; false when it is refused or answers no
// cursor, or fetches past the bound (then cut says so).
bool answer(const std::string& text, std::vector<std::string>& rows, bool& cut)
{
    rows.clear();
    cut = false;
    void* cursor = FUZZsqlExecute(text, nullptr);
    if (!cursor) {
        SQLclearError();
        return false;
    }
    const bool fetched = FUZZsqlRows(cursor, maxRows, rows, cut);
    FUZZcheck(SQLENGcursorCount() == 0);
    SQLclearError();
    return fetched;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    const std::string& tablesFile = templateFile();
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Only queries are compared: a change would make the two tables differ.
    std::size_t first = text.find_first_not_of(" \t\r\n(");
    if (first == std::string::npos || text.size() - first < 6)
        return 0;
    std::string verb = text.substr(first, 6);
    for (char& c : verb)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (verb != "SELECT")
        return 0;
    const std::string work = FUZZfolder() + "/SAMEWORK.DF1";
    std::error_code failed;
    std::filesystem::copy_file(tablesFile, work, std::filesystem::copy_options::overwrite_existing, failed);
    FUZZcheck(!failed);
    FUZZcheck(FUZZsqlAttach(work));
    std::vector<std::string> indexed, plain;
    bool cutIndexed = false, cutPlain = false;
    // The two tables hold the same people, more than one index leaf of them.
    static const bool same = [&] {
        FUZZcheck(answer("SELECT id, name, dept, salary FROM emp", indexed, cutIndexed));
        FUZZcheck(answer("SELECT id, name, dept, salary FROM plain", plain, cutPlain));
        std::sort(indexed.begin(), indexed.end());
        std::sort(plain.begin(), plain.end());
        FUZZcheck(indexed.size() == 5 + morePeople && indexed == plain);
        return true;
    }();
    (void)same;
    const bool answeredIndexed = answer(text, indexed, cutIndexed);
    const bool answeredPlain = answer(onPlain(text), plain, cutPlain);
    if (!cutIndexed && !cutPlain) {
        if (answeredIndexed != answeredPlain)
            std::fprintf(stderr, "fuzz: \"%.200s\" is answered over %s only\n", text.c_str(),
                         answeredIndexed ? "the indexed table" : "the plain table");
        FUZZcheck(answeredIndexed == answeredPlain);
        std::sort(indexed.begin(), indexed.end());
        std::sort(plain.begin(), plain.end());
        if (indexed != plain)
            std::fprintf(stderr, "fuzz: \"%.200s\" answers %zu rows over the indexed table, %zu over the plain one\n",
                         text.c_str(), indexed.size(), plain.size());
        FUZZcheck(indexed == plain);
    }
    FUZZsqlDetach();
    return 0;
}
