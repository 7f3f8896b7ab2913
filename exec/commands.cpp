// The command table: see commands.h.
#include "exec/commands.h"

#include <array>

#include "core/bitset.h"
#include "exec/assigncommands.h"
#include "exec/context.h"
#include "exec/datacommands.h"
#include "exec/errnums.h"
#include "exec/flow.h"
#include "exec/listcommands.h"
#include "exec/clipcommands.h"
#include "exec/ddecommands.h"
#include "exec/eventcommands.h"
#include "exec/handlercommands.h"
#include "exec/kernelcommands.h"
#include "exec/listcommands.h"
#include "exec/usercommands.h"

namespace {

constexpr int setBias = 10;        // the sets hold command numbers minus 10

// contributed is indexed by command number and outlives CMDfreeTable; slots and sets are derived
// from it or refilled at each build, so a handler put straight into slots would be lost at the
// next one.
struct Table {
    std::array<CMDhandler, 2000> contributed{};
    std::array<CMDhandler, CMDslotCount> slots{};
    bool built = false;
    bitset sets[10] = {bitset::bitset256(), bitset::bitset256(), bitset::bitset256(), bitset::bitset256(),
                       bitset::bitset256(), bitset::bitset256(), bitset::bitset256(), bitset::bitset256(),
                       bitset::bitset256(), bitset::bitset256()};
};

// Constructed at the first call, so a handler can be contributed before anything has been built.
Table& table()
{
    static Table t;
    return t;
}

void fillSet(bitset& set, std::initializer_list<int> commands)
{
    set.clearAll();
    for (int c : commands)
        set.set(c - setBias);
}

void buildSets(Table& t)
{
    fillSet(t.sets[int(CMDset::openers)],
            {MCMDifFlagTrue, MCMDifFlagFalse, MCMDifCalculation, MCMDrepeat, MCMDwhileFlagTrue, MCMDwhileFlagFalse,
             MCMDwhileCalculation, MCMDifCanceled, MCMDfor, MCMDforEachLine, MCMDswitch});
    fillSet(t.sets[int(CMDset::closers)], {MCMDuntilBreak, MCMDendIf, MCMDuntilFlagTrue, MCMDuntilFlagFalse,
                                           MCMDuntilCalculation, MCMDendWhile, MCMDendFor, MCMDendSwitch});
    // MCMDendIf is a closer as well as a continuation, because a search for the next branch must
    // also stop where the block has none left.
    fillSet(t.sets[int(CMDset::continuations)],
            {MCMDelseIfFlagTrue, MCMDelseIfFlagFalse, MCMDelseIfCalculation, MCMDelse, MCMDendIf});
    fillSet(t.sets[int(CMDset::conditionalEnd)], {MCMDendIf});
    fillSet(t.sets[int(CMDset::loopEnds)],
            {MCMDuntilBreak, MCMDuntilFlagTrue, MCMDuntilFlagFalse, MCMDuntilCalculation});
    fillSet(t.sets[int(CMDset::whileEnd)], {MCMDendWhile});
    fillSet(t.sets[int(CMDset::countedEnd)], {MCMDendFor});
    fillSet(t.sets[int(CMDset::caseNext)], {MCMDcase, MCMDendSwitch});
    fillSet(t.sets[int(CMDset::caseEnd)], {MCMDendSwitch});
    fillSet(t.sets[int(CMDset::caseDefault)], {MCMDdefault});
}

}  // namespace

int CMDgetTableSlot(uint16_t command)
{
    if (command < 500)
        return command;
    // Tested before the range below, which would otherwise refuse 510; slot 510 is also where
    // command 1811 lands (1811 - 1301).
    if (command == MCMDexternalLine)
        return MCMDexternalLine;
    if (command < 1801)
        return CMDslotInvalid;
    if (command < 2000)
        return command - 1301;
    return CMDslotInvalid;
}

void CMDbuildTable()
{
    Table& t = table();
    if (t.built)
        return;
    static bool flowIn = false;
    if (!flowIn) {
        // Set before the calls, so the subsystems contribute once per process; a later rebuild
        // works from the handlers kept in contributed.
        flowIn = true;
        FLOWcontribute();
        KERNELcontribute();
        ASSIGNcontribute();
        USERcontribute();
        DATAcontribute();
        HANDLERcontribute();
        CLIPCMDcontribute();
        LISTCMDcontribute();
        DDECMDcontribute();
        EVENTCMDcontribute();
    }
    for (int i = 0; i < CMDslotCount; ++i) {
        // The inverse of CMDgetTableSlot: slot 500 is command 1801 and slot 698 is 1999. Slot 699
        // would be 2000, past the end of contributed, hence the test on the next line.
        int command = i <= 499 ? i : i + 1301;
        CMDhandler h = command < 2000 ? t.contributed[size_t(command)] : nullptr;
        // An empty slot gets CMDunknown rather than null: slots can be called unchecked, and the
        // compiled loops compare with this address to pass over lines that do nothing.
        t.slots[size_t(i)] = h ? h : CMDunknown;
    }
    // Must follow the loop, which has just given slot 329 CMDunknown.
    t.slots[CMDslotInvalid] = CMDinvalid;
    buildSets(t);
    // Comes last because each CMDsetHandler call made while contributing clears the flag.
    t.built = true;
}

void CMDfreeTable() { table().built = false; }
bool CMDtableBuilt() { return table().built; }

CMDhandler CMDslotHandler(int slot)
{
    CMDbuildTable();
    if (slot < 0 || slot >= CMDslotCount)
        return CMDinvalid;
    return table().slots[size_t(slot)];
}

bool CMDsetHandler(int command, CMDhandler handler)
{
    // 1800 is refused and 1801 accepted, matching CMDgetTableSlot; 329 is refused because its slot
    // is reserved for CMDinvalid.
    if (command < 0 || command >= 2000 || (command >= 500 && command <= 1800) || command == CMDslotInvalid)
        return false;
    table().contributed[size_t(command)] = handler;
    table().built = false;
    return true;
}

int CMDunknown(seqnrec&, RECREF&, qcontext& context)
{
    // Offsets the count made for this line, so linesRun ends up unchanged by it.
    --context.linesRun;
    return EXECgoOn;
}

int CMDinvalid(seqnrec&, RECREF&, qcontext& context)
{
    --context.linesRun;
    return EXECerrInvalidCommand;
}

bool CMDinSet(CMDset set, int command)
{
    // The sets are empty until the first build, and every test would fail.
    if (!table().built)
        CMDbuildTable();
    return table().sets[int(set)].test(command - setBias);
}
