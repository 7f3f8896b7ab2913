// Method line blocks from outside: damaged or hostile bytes are read and run without reading past
// the block, and end the method instead of crashing.
#include "exec/tests/support.h"

#include <random>

#include "core/services.h"
#include "core/strings.h"
#include "core/ticks.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "exec/methodline.h"
#include "values/fldval.h"

namespace {

class Damaged : public ExecTest {};

// A block of lines whose commands come from the flow commands and a few others, with rows of
// random bytes (sometimes a well-formed start) and, now and then, a header that lies.
handle randomBlock(std::mt19937& rng)
{
    static const uint16_t commands[] = {0,  14, 20, 21, 22,  23,  25,  26,  27,  28,  29,  31,  32,  34,
                                        35, 36, 37, 38, 169, 171, 172, 174, 175, 176, 177, 178, 329, 2500};
    std::vector<uint8_t> bytes{0};
    int lines = int(rng() % 12);
    for (int i = 0; i < lines; ++i) {
        uint16_t command = commands[rng() % std::size(commands)];
        std::vector<uint8_t> row(size_t(rng() % 40));
        for (auto& b : row)
            b = uint8_t(rng());
        if (!row.empty() && rng() % 2)
            row[0] = 0;  // no hidden values: the entries start at once
        std::vector<uint8_t> line(size_t(SEQencodedSize(command, int32_t(row.size()))));
        SEQwriteLine(line.data(), command, row.data(), int32_t(row.size()));
        if (rng() % 8 == 0)
            line[2] = uint8_t(rng());  // a length that lies
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    if (rng() % 4 == 0 && bytes.size() > 1)
        bytes.resize(1 + rng() % (bytes.size() - 1));  // cut anywhere
    handle h;
    h.setSize(int32_t(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), h.data());
    return h;
}

TEST_F(Damaged, ReadingEveryLineOfRandomBlocks)
{
    std::mt19937 rng(20261217);
    RECREF ctx;
    for (int round = 0; round < 2000; ++round) {
        handle block = randomBlock(rng);
        int32_t p = 0, lines = 0;
        while (SEQnextLine(block, p)) {
            ASSERT_LT(p, block.size());
            seqnrec r(block, p);
            ASSERT_LE(int64_t(r.data() - block.data()) + r.dataLength(), block.size());
            for (int n : {1, 2, 32})
                r.hasOption(n);
            int kind;
            const uint8_t* d;
            int32_t length;
            r.readParam(0, kind, d, length);
            r.readParam(3, kind, d, length);
            r.getNumberTokens(kind, d, length);
            FVALREF ref;
            r.readRefA(ctx, ref);
            r.readRefB(ctx, ref);
            r.eventListHas(5, str255("x", STRtagInternal));
            r.getParamTokens(d, length);
            ++lines;
        }
        EXPECT_EQ(p, 0);
        EXPECT_LE(lines, 12);
    }
}

TEST_F(Damaged, RunningRandomBlocksEndsEveryMethod)
{
    // Random lines make endless loops too: a user interruption, seen by the loop lines, ends them.
    SVCservices core = SVCserviceTable(), saved = core;
    int pumps = 0;
    core.shell.modalPump = [&](bool, bool) { return ++pumps % 200 == 0; };
    SVCsetServices(core);
    TIMEsetClock([] {
        static uint64_t ms = 0;
        return ms += 50;  // three ticks pass between two looks at the clock
    });
    main->record.options[0] = 1;
    std::mt19937 rng(17);
    main->record.flag = 1;
    for (int round = 0; round < 2000; ++round) {
        methodcall* c = methodcall::initForClass(nullptr, 0, 1, 0);
        c->setLines(randomBlock(rng));
        int result = c->run(*main, nullptr);
        EXPECT_NE(result, EXECgoOn) << round;
        EXPECT_LE(c->loopDepth, EXECmaxLoopDepth);
        delete c;
    }
    main->record.options[0] = 0;
    TIMEsetClock({});
    SVCsetServices(saved);
    SYSsetBreakSeen(false);
}

}  // namespace
