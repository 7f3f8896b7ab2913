// The clipboard commands without a reference: the focused field does the work while it is
// enabled (field events 101 to 103), a disabled field lends the reference it shows, and with no
// focused field the flag is cleared.
#include "exec/tests/support.h"

#include "core/clipboard.h"
#include "exec/clipcommands.h"
#include "exec/errnums.h"
#include "os/clipboard.h"

namespace {

int fieldMarker = 0;

class ClipboardCommands : public ExecTest {
protected:
    void SetUp() override
    {
        changeServices = [this](EXECservices& s) {
            s.fields.focusedField = [this]() -> void* { return hasField ? &fieldMarker : nullptr; };
            s.fields.fieldDisabled = [this](void*) { return disabled; };
            s.fields.fieldDataRef = [this](void*, FVALREF& out) {
                if (!shows)
                    return false;
                out = hash(12);
                return true;
            };
            s.fields.sendFieldEvent = [this](void* field, int code) {
                EXPECT_EQ(field, &fieldMarker);
                events.push_back(code);
            };
        };
        ExecTest::SetUp();
        CLIPCMDcontribute();
        CLIPdropPending();
        os::clipboardEmpty();
    }
    uint8_t run(uint16_t command)
    {
        events.clear();
        main->record.flag = 7;
        methodcall* c = callOf({{.command = command}});
        EXPECT_EQ(c->run(*main, nullptr), EXECended);
        delete c;
        return main->record.flag;
    }
    bool hasField = true, disabled = false, shows = true;
    std::vector<int> events;
};

TEST_F(ClipboardCommands, AnEnabledFieldGetsTheWorkAsFieldEvents)
{
    struct Case {
        uint16_t command;
        std::vector<int> events;
    };
    const Case cases[] = {{351, {101, 103}}, {352, {101}}, {353, {102}}, {354, {103}}};
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.command), 1) << c.command;
        EXPECT_EQ(events, c.events) << c.command;
    }
    EXPECT_FALSE(CLIPhasData(CLIPtypeText));  // the field did the work, not the command
}

TEST_F(ClipboardCommands, ADisabledFieldLendsItsReferenceAndNoFieldClearsTheFlag)
{
    disabled = true;
    setHash(12, 42);
    EXPECT_EQ(run(352), 1);
    EXPECT_TRUE(events.empty());
    handle h;
    ASSERT_EQ(CLIPget(CLIPtypeText, h), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.data()), size_t(h.length())), "42");
    EXPECT_EQ(run(355), 1);  // the field's reference can take the text

    shows = false;
    EXPECT_EQ(run(352), 0);
    EXPECT_EQ(run(355), 0);
    hasField = false;
    for (uint16_t command : {351, 352, 353, 354, 355})
        EXPECT_EQ(run(command), 0) << command;
}

}  // namespace
