// Methods beside Lua: stored methods of a library built from class sources run through the
// executor as a program runs them, and the same work runs as Lua 5.4 functions in the same
// process. Three loops are timed: assignments (a loop of Calculate lines), calls (a one-line
// method called with one parameter, its value returned) and a list sum (a list of 100,000 rows
// summed in a method loop). Each is measured in turns that alternate with Lua, so that a busy
// machine slows both alike, and keeps its best turn. Prints nanoseconds per round and
//     ratio lines VALUE, ratio calls VALUE, ratio listsum VALUE   (zarvo / Lua)
//     calls_memory_growth_kb VALUE   (resident memory after 1,000,000 calls minus after 1,000)
//
// The Lua peer is the program a Lua user writes for the same job: a table of functions for the
// class, with the method's variables as the function's locals. The figures against a top-level
// Lua script whose variables are globals (how a one-off timing of a script is often written) are
// printed too, as "script" rows, for comparison with such measurements.
//
// Three shapes of the general road follow, printed the same way as "ratio while", "ratio
// threelines" and "ratio cinst": a While loop of calculations other than sums, a method of three
// lines called in a loop, and a call of the running instance inside a calculation of a Repeat
// loop.
//
// ZV_BENCH_CASE=lines|calls|listsum|while|threelines|cinst runs one case; ZV_BENCH_FORM=zarvo|lua one contender (for
// profiling); ZV_BENCH_ROUNDS scales the rounds (1 by default); ZV_BENCH_TURNS prints every turn
// of zarvo's.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <lua.hpp>

#include "app/startup.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/strings.h"
#include "core/textmodule.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "exec/methodcall.h"
#include "libbuild/libsource.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "core/file.h"
#include "values/fldval.h"

namespace {

const char* classSource = R"(class Bench
kind code
classvar cList list
classvar cValue integer
method lines
parameter pCount integer
local lI integer
local lX integer
  For lI from 1 to pCount step 1
    Calculate lX as lX + 1
  End For
  Quit method lX
method calls
parameter pCount integer
local lI integer
local lX integer
  For lI from 1 to pCount step 1
    Do method addOne (lI) Returns lX
  End For
  Quit method lX
method addOne
parameter pN integer
  Quit method pN + 1
method makeList
parameter pCount integer
local lI integer
  Do cList.$definewith(cValue)
  For lI from 1 to pCount step 1
    Do cList.$add(lI)
  End For
  Quit method cList.$linecount
method listsum
local lI integer
local lSum number
  For lI from 1 to cList.$linecount step 1
    Calculate cList.$currentline as lI
    Calculate lSum as lSum + cList.cValue
  End For
  Quit method lSum
method whileLoop
parameter pCount integer
local lI integer
local lX integer
  While lI < pCount
    Calculate lI as lI + 1
    Calculate lX as lI * 2 - lX
  End While
  Quit method lX
method threeLines
parameter pCount integer
local lI integer
local lX integer
  For lI from 1 to pCount step 1
    Do method addThree (lI, lX) Returns lX
  End For
  Quit method lX
method addThree
parameter pN integer
parameter pX integer
local lY integer
  Calculate lY as pN * 2
  Calculate lY as lY - pX
  Quit method lY
method cinstCalls
parameter pCount integer
local lCounter object
local lX integer
  Do $clib.$classes.Counter.$new() Returns lCounter
  Do lCounter.$loop(pCount) Returns lX
  Quit method lX
)";

// An object whose method calls a method of its own instance inside a calculation.
const char* counterSource = R"(class Counter
kind object
method $loop
parameter pCount integer
local lI integer
local lX integer
  Repeat
    Calculate lI as lI + 1
    Calculate lX as $cinst.$addOne(lI) * 2
  Until lI >= pCount
  Quit method lX
method $addOne
parameter pN integer
  Quit method pN + 1
)";

// The same class for Lua: a table of functions, the methods' variables their locals.
const char* luaClass = R"(
local Bench = {}
function Bench.lines(count)
  local x = 0
  for i = 1, count do x = x + 1 end
  return x
end
function Bench.addOne(n) return n + 1 end
function Bench.calls(count)
  local x = 0
  for i = 1, count do x = Bench.addOne(i) end
  return x
end
function Bench.whileLoop(count)
  local i, x = 0, 0
  while i < count do
    i = i + 1
    x = i * 2 - x
  end
  return x
end
function Bench.addThree(n, x)
  local y = n * 2
  y = y - x
  return y
end
function Bench.threeLines(count)
  local x = 0
  for i = 1, count do x = Bench.addThree(i, x) end
  return x
end
function Bench.cinstCalls(count)
  local i, x = 0, 0
  repeat
    i = i + 1
    x = Bench.addOne(i) * 2
  until i >= count
  return x
end
function Bench.makeList(count)
  Bench.list = {}
  for i = 1, count do Bench.list[i] = {value = i} end
  return #Bench.list
end
function Bench.listsum()
  local list, sum = Bench.list, 0
  for i = 1, #list do sum = sum + list[i].value end
  return sum
end
return Bench
)";

// The script form: top-level code whose variables are globals.
const char* luaScript = R"(
function scriptLines(count)
  x = 0
  for i = 1, count do x = x + 1 end
  return x
end
function addOne(n) return n + 1 end
function scriptCalls(count)
  x = 0
  for i = 1, count do x = addOne(i) end
  return x
end
function scriptWhile(count)
  i, x = 0, 0
  while i < count do
    i = i + 1
    x = i * 2 - x
  end
  return x
end
function addThree(n, x)
  y = n * 2
  y = y - x
  return y
end
function scriptThreeLines(count)
  x = 0
  for i = 1, count do x = addThree(i, x) end
  return x
end
function scriptCinstCalls(count)
  i, x = 0, 0
  repeat
    i = i + 1
    x = addOne(i) * 2
  until i >= count
  return x
end
function scriptListsum()
  sum = 0
  for i = 1, #rows do sum = sum + rows[i].value end
  return sum
end
)";

constexpr int listRows = 100000;

double rounds()
{
    const char* s = std::getenv("ZV_BENCH_ROUNDS");
    double r = s ? std::atof(s) : 1;
    return r > 0 ? r : 1;
}

bool chosen(const char* variable, const char* name)
{
    const char* v = std::getenv(variable);
    return !v || std::strcmp(v, name) == 0;
}

long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

double secondsOf(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The library built from the class source, open, and its methods.
struct Library {
    tqappfile lib;
    int32_t classNumber = 0;
    std::string file;

    bool build(std::string& failure)
    {
        char folder[] = "/tmp/zv-bench-methods-XXXXXX";
        if (!::mkdtemp(folder)) {
            failure = "no temporary folder";
            return false;
        }
        file = std::string(folder) + "/bench.lib";
        LSclass cls, counter;
        LSerror error;
        if (!LSparseClass("Bench.cls", classSource, cls, error) ||
            !LSparseClass("Counter.cls", counterSource, counter, error) || LSbuildLibrary({cls, counter}, file, error)) {
            failure = error.text();
            return false;
        }
        LIBopenArgs args;
        bool converted = false;
        if (int e = lib.open(str255(file.c_str(), STRtagOs), FILEfolder(), args, converted)) {
            failure = "the library does not open: error " + std::to_string(e);
            return false;
        }
        LIBappendOpenLibrary(&lib);
        int kind = 0;
        if (!lib.findClassByName(str255("Bench", STRtagInternal), classNumber, kind, true, true)) {
            failure = "no class Bench";
            return false;
        }
        return true;
    }

    void close()
    {
        LIBremoveOpenLibrary(&lib);
        lib.close();
        ::unlink(file.c_str());
        ::rmdir(file.substr(0, file.rfind('/')).c_str());
    }

    // Runs a class method as the program runs a queued call: at the head of the main context,
    // dispatched until it has left. The value it returns, as text.
    std::string run(const char* method, int count = -1)
    {
        int error = 0;
        INSTFMT format(&lib, classNumber, error);
        bool parens = false;
        if (error || !format.selectMethodByNameValue(0, str255(method, STRtagInternal), 0, &parens)) {
            std::fprintf(stderr, "no method %s\n", method);
            std::exit(1);
        }
        methodcall* call = methodcall::initForClass(&lib, classNumber, 0, int16_t(format.method()));
        fldval parameter;
        if (count >= 0) {
            parameter.setLong(count);
            fldval* values[1] = {&parameter};
            call->assignParameters(1, values);
        }
        qcontext* main = CTXmain();
        main->pushHead(call);
        fldval value;
        str255 text;
        main->dispatchEvents(call, &value, error, text);
        if (error) {
            std::fprintf(stderr, "%s: error %d\n", method, error);
            std::exit(1);
        }
        str255 shown;
        value.getChar(shown);
        return std::string(reinterpret_cast<const char*>(shown.chars()), size_t(shown.length()));
    }
};

// Calls a global Lua function with an optional count; its result as text.
std::string luaRun(lua_State* L, const char* table, const char* function, int count = -1)
{
    if (table) {
        lua_getglobal(L, table);
        lua_getfield(L, -1, function);
        lua_remove(L, -2);
    } else {
        lua_getglobal(L, function);
    }
    int args = 0;
    if (count >= 0) {
        lua_pushinteger(L, count);
        args = 1;
    }
    if (lua_pcall(L, args, 1, 0) != LUA_OK) {
        std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
        std::exit(1);
    }
    const char* s = lua_tostring(L, -1);
    std::string out = s ? s : "?";
    lua_pop(L, 1);
    return out;
}

struct Timing {
    double zarvo = 1e300, lua = 1e300, script = 1e300;  // seconds per round, best turn
};

// Runs the three contenders in turns, each turn a share of the rounds; keeps the best turn.
template <class Z, class L, class S>
Timing interleaved(int turns, double perTurn, Z&& z, L&& l, S&& s)
{
    Timing t;
    for (int turn = 0; turn < turns; ++turn) {
        if (chosen("ZV_BENCH_FORM", "zarvo")) {
            auto start = std::chrono::steady_clock::now();
            z();
            t.zarvo = std::min(t.zarvo, secondsOf(start) / perTurn);
            if (std::getenv("ZV_BENCH_TURNS"))
                std::printf("turn %d: %.1f ns\n", turn, secondsOf(start) / perTurn * 1e9);
        }
        if (chosen("ZV_BENCH_FORM", "lua")) {
            auto start = std::chrono::steady_clock::now();
            l();
            t.lua = std::min(t.lua, secondsOf(start) / perTurn);
            start = std::chrono::steady_clock::now();
            s();
            t.script = std::min(t.script, secondsOf(start) / perTurn);
        }
    }
    return t;
}

void report(const char* name, const Timing& t)
{
    std::printf("%-8s zarvo %10.1f ns   Lua %8.1f ns   Lua script %8.1f ns\n", name, t.zarvo * 1e9, t.lua * 1e9,
                t.script * 1e9);
}

}  // namespace

int main()
{
    int error = 0;
    REStextModule* module = RESopenModule(ZV_TEXT_MODULE, error);
    if (!module) {
        std::fprintf(stderr, "the text module %s cannot be opened (error %d)\n", ZV_TEXT_MODULE, error);
        return 2;
    }
    RESsetTextModule(module);
    LOCloadChars();
    ERRsetFatalHandler([](int number) {
        std::fprintf(stderr, "fatal error %d\n", number);
        std::_Exit(2);
    });
    APPregisterLayers();
    CTXcreateMain();
    if (DMstart() != 0) {
        std::fprintf(stderr, "the data manager cannot start\n");
        return 2;
    }
    Library bench;
    std::string failure;
    if (!bench.build(failure)) {
        std::fprintf(stderr, "the benchmark library: %s\n", failure.c_str());
        return 2;
    }
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, luaClass) != LUA_OK) {
        std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
        return 2;
    }
    lua_setglobal(L, "Bench");
    if (luaL_dostring(L, luaScript) != LUA_OK) {
        std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
        return 2;
    }
    const double scale = rounds();
    const int turns = 10;

    if (chosen("ZV_BENCH_CASE", "lines")) {
        const int perTurn = int(100000 * scale);
        std::string z, l, s;
        Timing t = interleaved(
            turns, perTurn, [&] { z = bench.run("lines", perTurn); }, [&] { l = luaRun(L, "Bench", "lines", perTurn); },
            [&] { s = luaRun(L, nullptr, "scriptLines", perTurn); });
        report("lines", t);
        std::printf("         (results %s / %s / %s)\n", z.c_str(), l.c_str(), s.c_str());
        std::printf("ratio lines %.2f\n", t.zarvo / t.lua);
        std::printf("ratio lines_script %.2f\n", t.zarvo / t.script);
    }

    if (chosen("ZV_BENCH_CASE", "calls")) {
        // A thousand calls first: what stays after them is the start-up's, not the calls'.
        bench.run("calls", 1000);
        long before = residentKb();
        const int perTurn = int(100000 * scale);
        std::string z, l, s;
        Timing t = interleaved(
            turns, perTurn, [&] { z = bench.run("calls", perTurn); }, [&] { l = luaRun(L, "Bench", "calls", perTurn); },
            [&] { s = luaRun(L, nullptr, "scriptCalls", perTurn); });
        long after = residentKb();
        report("calls", t);
        std::printf("         (results %s / %s / %s)\n", z.c_str(), l.c_str(), s.c_str());
        std::printf("ratio calls %.2f\n", t.zarvo / t.lua);
        std::printf("ratio calls_script %.2f\n", t.zarvo / t.script);
        if (chosen("ZV_BENCH_FORM", "zarvo"))
            std::printf("calls_memory_growth_kb %ld\n", after - before);
    }

    if (chosen("ZV_BENCH_CASE", "listsum")) {
        std::string rows = bench.run("makeList", listRows);
        luaRun(L, "Bench", "makeList", listRows);
        lua_getglobal(L, "Bench");
        lua_getfield(L, -1, "list");
        lua_setglobal(L, "rows");
        lua_pop(L, 1);
        std::string z, l, s;
        const int listTurns = std::max(1, int(turns * scale));
        Timing t = interleaved(
            listTurns, listRows, [&] { z = bench.run("listsum"); }, [&] { l = luaRun(L, "Bench", "listsum"); },
            [&] { s = luaRun(L, nullptr, "scriptListsum"); });
        report("listsum", t);
        std::printf("         (%s rows; results %s / %s / %s)\n", rows.c_str(), z.c_str(), l.c_str(), s.c_str());
        std::printf("ratio listsum %.2f\n", t.zarvo / t.lua);
        std::printf("ratio listsum_script %.2f\n", t.zarvo / t.script);
    }

    // The general road: a While loop of calculations other than sums, a method of three lines
    // called in a loop, and a call of the running instance inside a calculation in a Repeat loop.
    struct generalCase {
        const char* name;
        const char* method;
        const char* script;
        int rounds;
    };
    for (const generalCase& g : {generalCase{"while", "whileLoop", "scriptWhile", 100000},
                                 generalCase{"threelines", "threeLines", "scriptThreeLines", 20000},
                                 generalCase{"cinst", "cinstCalls", "scriptCinstCalls", 20000}}) {
        if (!chosen("ZV_BENCH_CASE", g.name))
            continue;
        const int perTurn = int(g.rounds * scale);
        std::string z, l, s;
        Timing t = interleaved(
            turns, perTurn, [&] { z = bench.run(g.method, perTurn); },
            [&] { l = luaRun(L, "Bench", g.method, perTurn); }, [&] { s = luaRun(L, nullptr, g.script, perTurn); });
        report(g.name, t);
        std::printf("         (results %s / %s / %s)\n", z.c_str(), l.c_str(), s.c_str());
        std::printf("ratio %s %.2f\n", g.name, t.zarvo / t.lua);
    }

    lua_close(L);
    bench.close();
    DMstop();
    CTXdeleteMain();
    RESsetTextModule(nullptr);
    RESclose(module);
    return 0;
}
