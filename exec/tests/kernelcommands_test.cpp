// The kernel's method commands run through the command table: what they read of their lines.
#include "exec/tests/support.h"

#include "core/services.h"
#include "datafile/dmforwards.h"
#include "exec/errnums.h"
#include "values/fldval.h"

namespace {

class KernelCommands : public ExecTest {
protected:
    int run(const std::vector<L>& lines)
    {
        // The call from callOf belongs to this helper, so it is deleted once run has handed back
        // its result.
        methodcall* c = callOf(lines);
        int r = c->run(*main, nullptr);
        delete c;
        return r;
    }
};

TEST_F(KernelCommands, TheInterruptionFlagAndTheThirdOption)
{
    // 295 and 99 set the first and third option, 294 and 98 clear them. The record belongs to main
    // and outlives a run, so the second run starts from 1 and its zeros come from the clearing.
    EXPECT_EQ(run({{.command = 295}, {.command = 99}}), EXECended);
    EXPECT_EQ(main->record.options[0], 1);
    EXPECT_EQ(main->record.options[2], 1);
    EXPECT_EQ(run({{.command = 294}, {.command = 98}}), EXECended);
    EXPECT_EQ(main->record.options[0], 0);
    EXPECT_EQ(main->record.options[2], 0);
}

TEST_F(KernelCommands, TheTextBlockTakesTextAndLineEndsFromOptions)
{
    main->record.text.set("", STRtagInternal);
    // The options word holds option n in bit n - 1: 1 is option 1 and ends 'ab' with a carriage
    // return, 4 is option 3 and ends 'c' with a carriage return and a line feed.
    EXPECT_EQ(run({{.command = 488, .calc = "'ab'", .options = 1}, {.command = 488, .calc = "'c'", .options = 4}}),
              EXECended);
    EXPECT_EQ(textOf(main->record.text), "ab\rc\r\n");
    str255 kept = main->record.text;
    main->record.text.set("12", STRtagInternal);
    EXPECT_EQ(run({{.command = 489, .refKind = 100, .refNumber = 33}}), EXECended);
    EXPECT_EQ(hashValue(33), 12) << "the text block assigned to the line's reference";
    main->record.text = kept;
    EXPECT_EQ(run({{.command = 229, .options = 1}}), EXECended);
    EXPECT_EQ(textOf(main->record.text), "ab\rc\r\n") << "kept with the option";
    EXPECT_EQ(run({{.command = 229}}), EXECended);
    EXPECT_EQ(textOf(main->record.text), "");
}

TEST_F(KernelCommands, AnOptionStandsForAValueTheLineDoesNotHold)
{
    SVCservices core = SVCserviceTable(), saved = core;
    std::vector<int32_t> options;
    // The lambda refers to the local vector, so the saved table goes back before the test ends.
    core.root.setLibraryOption = [&](int32_t o) { options.push_back(o); };
    SVCsetServices(core);
    EXPECT_EQ(run({{.command = 39, .options = 1}, {.command = 39}}), EXECended);
    EXPECT_EQ(options, (std::vector<int32_t>{1, 0}));
    SVCsetServices(saved);
}

}  // namespace
