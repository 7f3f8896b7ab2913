// Test support for method execution: see support.h.
#include "exec/tests/support.h"

#include "exec/methodcache.h"

#include "app/startup.h"
#include "app/testenvironment.h"
#include "calc/tokens.h"
#include "core/errors.h"
#include "core/resbundle.h"
#include "core/textmodule.h"
#include "core/threadrec.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/linereader.h"
#include "exec/methodline.h"
#include "values/fldval.h"

namespace {

// Sets up the surroundings of method execution tests and encodes readable line descriptions into
// method line blocks. rowOf packs one description, methodOf joins the rows into a block, and
// callOf puts the block on a call that queue adds to the main context for dispatch to run. SetUp
// makes the context, starts the data manager and installs the services; TearDown clears the queue
// and cached lines before it stops and deletes them.
const auto* registered = ::testing::AddGlobalTestEnvironment(new APPtestEnvironment<fatalError>);

// The command 40 handler captures nothing and reaches the test's recorded list through this
// pointer, which is set only between SetUp and TearDown.
ExecTest* running = nullptr;

// Writes the tag, the length and the data. Up to 253 bytes the length is one byte; from 254 on, a
// byte of 254 announces two length bytes, high byte first, so 300 bytes give 254, 1, 44.
void putCharEntry(std::vector<uint8_t>& row, uint8_t tag, const std::vector<uint8_t>& data)
{
    row.push_back(tag);
    if (data.size() < 254) {
        row.push_back(uint8_t(data.size()));
    } else {
        row.push_back(254);
        row.push_back(uint8_t(data.size() >> 8));
        row.push_back(uint8_t(data.size()));
    }
    row.insert(row.end(), data.begin(), data.end());
}

// Keeps the place of a column the line does not set, since the columns follow each other in a
// fixed order.
void putEmpty(std::vector<uint8_t>& row) { row.insert(row.end(), {0x20, 1}); }

}  // namespace

std::string textOf(const strxxx& s)
{
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

std::vector<uint8_t> calcTokens(const std::string& text)
{
    handle out;
    int32_t es = 0, ee = 0;
    RECREF ctx;
    int e = DMtokenize(ctx, 1, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), 0, out, es, ee);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(e, 0) << "tokenizing " << text;
    return std::vector<uint8_t>(out.data(), out.data() + out.length());
}

// Parameter 0 comes from the first of calc, items and raw that is not empty, so a line should set
// just one of them. All five columns are written even when unset, and the byte 0xE0 closes the
// row.
std::vector<uint8_t> rowOf(const L& line)
{
    std::vector<uint8_t> row{0};
    // Column 1: parameter 0.
    if (!line.calc.empty()) {
        // The kind byte goes ahead of the tokens: 1 for a single calculation, 62 for a list. For
        // raw, the test supplies it.
        std::vector<uint8_t> p{1};
        auto t = calcTokens(line.calc);
        p.insert(p.end(), t.begin(), t.end());
        putCharEntry(row, 0x81, p);
    } else if (!line.items.empty()) {
        handle h;
        tokbuf list;
        list.h = &h;
        for (const std::string& item : line.items) {
            auto t = calcTokens(item);
            TOKappendItem(1, t.data(), int32_t(t.size()), list);
        }
        std::vector<uint8_t> p{62};
        p.insert(p.end(), list.data(), list.data() + list.length());
        putCharEntry(row, 0x81, p);
    } else if (!line.raw.empty()) {
        putCharEntry(row, 0x81, line.raw);
    } else {
        putEmpty(row);
    }
    // Column 2: the options.
    row.insert(row.end(), {0x64, uint8_t(line.options >> 24), uint8_t(line.options >> 16), uint8_t(line.options >> 8),
                           uint8_t(line.options)});
    // Column 3: reference A; column 4: reference B.
    if (line.refKind)
        putCharEntry(row, 0x80 | 19, {uint8_t(line.refKind), uint8_t(line.refNumber)});
    else
        putEmpty(row);
    // The short form keeps one byte for the kind and one for the number, so a number must be at
    // most 255.
    if (line.refKindB)
        putCharEntry(row, 0x80 | 19, {uint8_t(line.refKindB), uint8_t(line.refNumberB)});
    else
        putEmpty(row);
    // Column 5: number A.
    uint32_t n = uint32_t(line.number);
    // A field reference takes the place of the literal number. Otherwise the four bytes go high
    // byte first, and -1 becomes four bytes of 0xFF.
    if (line.numberRefKind)
        putCharEntry(row, 0x80 | 19, {uint8_t(line.numberRefKind), uint8_t(line.numberRefNumber)});
    else
        row.insert(row.end(), {0x64, uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    row.push_back(0xE0);
    return row;
}

handle methodOf(const std::vector<L>& lines)
{
    // The block opens with one zero byte, ahead of the first line.
    std::vector<uint8_t> bytes{0};
    for (const L& l : lines) {
        auto row = rowOf(l);
        std::vector<uint8_t> line(size_t(SEQencodedSize(l.command, int32_t(row.size()))));
        SEQwriteLine(line.data(), l.command, row.data(), int32_t(row.size()));
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    handle h;
    h.setSize(int32_t(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), h.data());
    return h;
}

void ExecTest::SetUp()
{
    running = this;
    main = CTXcreateMain();
    ASSERT_EQ(DMstart(), 0);
    // A test that changes the services must set changeServices before this SetUp runs, because it
    // is applied once, just before they are installed.
    if (changeServices)
        changeServices(services);
    EXECsetServices(services);
}

void ExecTest::TearDown()
{
    // The handler works through running, so it is removed before that pointer is cleared.
    CMDsetHandler(40, nullptr);
    main->clear();
    // The methods a test's fakes give are gone with it: no later test may run their cached lines.
    MCACHEfreeAll();
    DMstop();
    CTXdeleteMain();
    EXECsetServices({});
    running = nullptr;
}

methodcall* ExecTest::callOf(const std::vector<L>& lines)
{
    // No library stands behind this call; its lines are set directly from the block.
    auto* c = methodcall::initForClass(nullptr, 0, 1, 0);
    c->setLines(methodOf(lines));
    return c;
}

methodcall* ExecTest::queue(const std::vector<L>& lines)
{
    methodcall* c = callOf(lines);
    // With no call to follow, the new one goes to the end of the queue.
    main->insertAfter(c, nullptr);
    return c;
}

int ExecTest::dispatch(std::string* text)
{
    int error = 0;
    str255 t;
    main->dispatchEvents(nullptr, nullptr, error, t);
    if (text)
        *text = textOf(t);
    return error;
}

FVALREF ExecTest::hash(int n) { return FVALREF(REFkindHash, int16_t(n)); }

double ExecTest::hashValue(int n)
{
    fldval v;
    DMgetFieldVal(hash(n), 0, 0, v);
    return v.getNum();
}

void ExecTest::setHash(int n, double value)
{
    fldval v;
    v.setNum(value, 0);
    DMputFieldVal(hash(n), v);
}

void ExecTest::recordWith40()
{
    CMDsetHandler(40, [](seqnrec& line, RECREF& ctx, qcontext&) {
        running->recorded.push_back(line.getParamLong(ctx));
        return 0;
    });
}
