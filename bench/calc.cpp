// Calculations beside Lua: each expression is tokenized once and evaluated a million times, in the
// stored token form and in the prepared form, and the same expression runs as a compiled Lua
// function called from C with the same variables. Prints the time per evaluation and the ratio
// zarvo / Lua, and after the table the prepared form's ratio of each row as "ratio NAME VALUE".
// The first rows (one literal, variable reads, literals, parentheses) show where the time goes;
// the rows textfn, datefn and numericfn call one built-in function of each kind;
// ZV_BENCH_CASE=name runs one row only, and ZV_BENCH_FORM=tokens, prepared or lua only that
// contender (for counting instructions under a profiler).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "calc/calctexts.h"
#include "calc/evaluator.h"
#include "calc/services.h"
#include "calc/tokenizer.h"
#include "core/strings.h"

namespace {

constexpr int runs = 1000000;
fldval variables[8];  // as a record buffer holds its columns
const std::map<std::string, int> names = {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"s", 5}, {"t", 6}, {"e", 7}};

void setUp()
{
    variables[1].setLong(12);
    variables[2].setNum(7.5, 24);
    variables[3].setLong(40);
    variables[4].setLong(3);
    variables[5].setCharData(1, "abc", 3, 0);
    variables[6].setCharData(1, "def", 3, 0);
    datestamptype day{};
    day.year = 2024;
    day.month = 3;
    day.day = 15;
    day.hasDate = 1;
    variables[7].setDate(day, 1);
    // The resolver and the data manager are stand-ins: names are the variables above.
    CALCservices services;
    CALCresolver& r = services.resolver;
    r.resolveName = [](const RECREF& ctx, const strxxx& name, FVALREF& ref, bool, bool) {
        auto it = names.find(std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())));
        if (it == names.end())
            return false;
        ref.context = ctx;
        ref.kind = 127;
        ref.number = int16_t(it->second);
        return true;
    };
    services.data.read = [](dmtrans*, const FVALREF& ref, fldval& out) { out.assign(variables[ref.getNumber()]); };
    // Plain variables are read in place, as the data manager offers them.
    services.data.peek = [](dmtrans*, const FVALREF& ref) -> const fldval* { return &variables[ref.getNumber()]; };
    CALCsetServices(std::move(services));
    static const std::map<int, const char*> functions = {{30018, "POS"},       {30021, "CON"},  {30024, "MID"},
                                                         {30026, "UPP"},       {30031, "SQRT"}, {30068, "MOD"},
                                                         {30034, "ADDMONTHS"}, {30073, "YEAR"}};
    CALCsetTextSource([](int id, strxxx& out) {
        auto it = functions.find(id);
        out.set(it == functions.end() ? "" : it->second, STRtagInternal);
        return out.length();
    });
}

// Nanoseconds per run of a batch of runs.
template <class F>
double batch(F&& f, int n)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        f();
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / n;
}

// The three contenders run in turns, a tenth of the runs each turn, so that a busy machine slows
// them alike; each keeps its best turn.
template <class A, class B, class C>
void interleaved(A&& a, B&& b, C&& c, double& na, double& nb, double& nc)
{
    const char* form = std::getenv("ZV_BENCH_FORM");
    auto chosen = [form](const char* name) { return !form || std::strcmp(form, name) == 0; };
    na = nb = nc = 1e300;
    for (int turn = 0; turn < 10; ++turn) {
        if (chosen("tokens"))
            na = std::min(na, batch(a, runs / 10));
        if (chosen("prepared"))
            nb = std::min(nb, batch(b, runs / 10));
        if (chosen("lua"))
            nc = std::min(nc, batch(c, runs / 10));
    }
}

struct Case {
    const char* name;
    const char* zarvo;
    const char* lua;
};

const Case cases[] = {
    {"literal", "1", "return function(a,b,c,d,s,t) return 1 end"},
    {"reads", "a+a+a+a+a", "return function(a,b,c,d,s,t) return a+a+a+a+a end"},
    {"literals", "1+1+1+1+1", "return function(a,b,c,d,s,t) local x=1 return x+x+x+x+x end"},
    {"parens", "((1+1)+(1+1))+1", "return function(a,b,c,d,s,t) local x=1 return ((x+x)+(x+x))+x end"},
    {"arithmetic", "(a+b)*3-(c/8)+2*(d+1.25)-(17-a)*2",
     "return function(a,b,c,d,s,t) return (a+b)*3-(c/8)+2*(d+1.25)-(17-a)*2 end"},
    {"string", "pos('EF',con(s,upp(t)))+(con(s,t)='abcdef')",
     "return function(a,b,c,d,s,t) return string.find(s..string.upper(t),'EF',1,true)+"
     "((s..t=='abcdef') and 1 or 0) end"},
    // One built-in function of each kind: a text, a date and a numeric one (with an argument of the
    // same kind in front), beside the same work in Lua's own libraries.
    {"textfn", "mid(upp(t),2,2)", "return function(a,b,c,d,s,t) return string.sub(string.upper(t),2,3) end"},
    {"datefn", "year(addmonths(e,10))",
     "return function(a,b,c,d,s,t) return os.date('*t',os.time{year=2024,month=3+10,day=15,hour=12}).year end"},
    {"numericfn", "sqrt(c)+mod(a,5)", "return function(a,b,c,d,s,t) return math.sqrt(c)+math.fmod(a,5) end"},
    {"condition", "a>10&b<8|c=40&d<>3|a+b>100",
     "return function(a,b,c,d,s,t) local x=(a>10) and (b<8); x=x or (c==40); x=x and (d~=3); "
     "x=x or (a+b>100); return x and 1 or 0 end"},
};

}  // namespace

int main()
{
    setUp();
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    RECREF ctx;
    std::printf("%-11s %12s %12s %10s %12s %12s\n", "expression", "tokens ns", "prepared ns", "Lua ns", "tokens/Lua",
                "prepared/Lua");
    const char* only = std::getenv("ZV_BENCH_CASE");  // run one expression only (for profiling)
    std::vector<std::pair<const char*, double>> ratios;
    for (const Case& c : cases) {
        if (only && std::strcmp(only, c.name) != 0)
            continue;
        handle h;
        tokbuf tokens{&h, 0};
        int32_t end = int32_t(std::strlen(c.zarvo)), es, ee;
        if (int err = TOKtokenize(ctx, reinterpret_cast<const uint8_t*>(c.zarvo), 0, end, nullptr, es, ee, tokens)) {
            std::printf("%s: tokenizer error %d\n", c.name, err);
            return 1;
        }
        handle* prepared = nullptr;
        int16_t kind = 0;
        CALCprepare(ctx, 1, tokens.data(), tokens.length(), kind, prepared, false);
        fldval result;
        CALCparam plain{&ctx, 1, tokens.data(), tokens.length()};
        CALCparam fast{&ctx, kind, prepared->data(), prepared->length()};
        std::string zt, zp;
        CALCevaluate(nullptr, plain, CALCasProduced, 0, result);
        CALCvalueText(result, zt);
        CALCevaluate(nullptr, fast, CALCasProduced, 0, result);
        CALCvalueText(result, zp);
        if (luaL_dostring(L, c.lua) != LUA_OK) {
            std::printf("%s: %s\n", c.name, lua_tostring(L, -1));
            return 1;
        }
        int function = luaL_ref(L, LUA_REGISTRYINDEX);
        auto call = [&] {
            lua_rawgeti(L, LUA_REGISTRYINDEX, function);
            lua_pushinteger(L, 12);
            lua_pushnumber(L, 7.5);
            lua_pushinteger(L, 40);
            lua_pushinteger(L, 3);
            lua_pushlstring(L, "abc", 3);
            lua_pushlstring(L, "def", 3);
            lua_call(L, 6, 1);
        };
        call();
        std::string lr = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        double tokenNs, preparedNs, luaNs;
        interleaved([&] { CALCevaluate(nullptr, plain, CALCasProduced, 0, result); },
                    [&] { CALCevaluate(nullptr, fast, CALCasProduced, 0, result); },
                    [&] {
                        call();
                        lua_pop(L, 1);
                    },
                    tokenNs, preparedNs, luaNs);
        std::printf("%-11s %12.1f %12.1f %10.1f %12.2f %12.2f   (%s / %s / %s)\n", c.name, tokenNs, preparedNs, luaNs,
                    tokenNs / luaNs, preparedNs / luaNs, zt.c_str(), zp.c_str(), lr.c_str());
        ratios.emplace_back(c.name, preparedNs / luaNs);
        CALCfreePrepared(kind, prepared->data(), prepared->length(), false);
        delete prepared;
    }
    lua_close(L);
    std::printf("\n");
    for (const auto& [name, ratio] : ratios)
        std::printf("ratio %s %.2f\n", name, ratio);
    return 0;
}
