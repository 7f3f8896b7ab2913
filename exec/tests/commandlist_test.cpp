// The command list of the method editor: the tree of groups, the path kept open, the type-ahead
// search, the catalogue switch and what the editor is told.
#include <gtest/gtest.h>

#include "exec/commandlist.h"
#include "exec/tests/support.h"

namespace {

struct Editor : commandlisteditor {
    std::vector<std::string> said;
    void typedInput(const std::string& t) override { said.push_back("typed:" + t); }
    void commandChosen(const std::string& t, uint16_t c, int32_t x) override
    {
        said.push_back("chosen:" + t + ":" + std::to_string(c) + ":" + std::to_string(x));
    }
    void currentValue(const std::string& t) override { said.push_back("value:" + t); }
    void entryChanged() override { said.push_back("changed"); }
    void sendToParent(int m) override { said.push_back("parent:" + std::to_string(m)); }
};

// Entries from position 1: groups named by entries that are no command (642 "Calculate $ as $",
// 643 "If $", 645 "While $"); 2001 and 2002 are external commands.
const std::vector<int16_t> allCommands = {642, -1, 20, 643, -1, 21, 2001, -2, -2, 10, 645, -1, 11, -2, 2002, 24, 0};

class CommandList : public ExecTest {
protected:
    void SetUp() override
    {
        changeServices = [](EXECservices& s) {
            s.external.catalogue = [](int which, std::vector<int16_t>& out) {
                out = which == 0 ? allCommands : std::vector<int16_t>{10, 11, 0};
            };
            s.external.commandName = [](int32_t n, strxxx& out) {
                if (n != 2001 && n != 2002)
                    return false;
                out = str255(n == 2001 ? "If calculation" : "More...");
                return true;
            };
        };
        ExecTest::SetUp();
    }
    static std::string plain(const std::string& line)
    {
        return !line.empty() && line[0] == 27 ? "  " + line.substr(6) : line;
    }
    static std::vector<std::string> shown(const commandlistfield& f)
    {
        std::vector<std::string> out;
        for (const auto& l : f.lines())
            out.push_back(plain(l));
        return out;
    }
    Editor editor;
};

}  // namespace

TEST_F(CommandList, GroupStepsGiveNextInsideAndEnclosing)
{
    commandlistfield f(&editor);
    struct {
        int position, next, inside, enclosing;
    } cases[] = {{1, 10, 3, 0},   {3, 4, 0, 1},   {4, 0, 6, 1},  {6, 7, 0, 4}, {7, 0, 0, 4},
                 {11, 15, 13, 0}, {13, 0, 0, 11}, {16, 0, 0, 0}, {2, 0, 0, 0}, {99, 0, 0, 0}};
    for (auto c : cases) {
        int next, inside, enclosing;
        f.groupStep(c.position, next, inside, enclosing);
        EXPECT_EQ(next, c.next) << c.position;
        EXPECT_EQ(inside, c.inside) << c.position;
        EXPECT_EQ(enclosing, c.enclosing) << c.position;
    }
    // Positions of command table slots; an external command after the slots.
    EXPECT_EQ(f.positionOfSlot(0, 21), 6);
    EXPECT_EQ(f.positionOfSlot(0, CMDslotCount + 1), 7);
    EXPECT_EQ(f.positionOfSlot(1, 21), 0);
}

TEST_F(CommandList, OnlyThePathToTheSelectedCommandIsOpen)
{
    commandlistfield f(&editor);
    EXPECT_EQ(shown(f), (std::vector<std::string>{"Calculate $ as $", "Begin reversible block", "While $", "More...",
                                                  "Else If flag false"}));
    EXPECT_EQ(f.currentPosition(), -1);
    f.selectCommand(21, 0);
    EXPECT_EQ(f.currentPosition(), 6);
    EXPECT_EQ(shown(f), (std::vector<std::string>{"Calculate $ as $", "  If flag true", "  If $", "  If flag false",
                                                  "  If calculation", "Begin reversible block", "While $", "More...",
                                                  "Else If flag false"}));
    // The deeper lines carry the position escape of their level.
    EXPECT_EQ(uint8_t(f.lines()[3][1]), 3);
    EXPECT_EQ(uint8_t(f.lines()[3][2]), 16);
    EXPECT_EQ(uint8_t(f.lines()[1][2]), 8);
    EXPECT_EQ(f.currentLine(), 4);
    int32_t external = -1;
    EXPECT_EQ(f.selectedCommand(external), 21);
    EXPECT_EQ(external, 0);
    // An external command selects as 510 with its number; a command the catalogue lacks, nothing.
    f.selectCommand(510, 2001);
    EXPECT_EQ(f.selectedCommand(external), 510);
    EXPECT_EQ(external, 2001);
    f.selectCommand(60, 0);
    EXPECT_EQ(f.currentPosition(), -1);
    EXPECT_EQ(f.selectedCommand(external), 0);
}

TEST_F(CommandList, TypedWordsFindTheFirstCommandThatBeginsWithTheFirst)
{
    commandlistfield f(&editor);
    int32_t external = 0;
    EXPECT_TRUE(f.find({" if ", "FALSE"}, false, false));
    EXPECT_EQ(f.selectedCommand(external), 21);
    EXPECT_TRUE(f.find({"if", "calc"}, false, false));
    EXPECT_EQ(f.selectedCommand(external), 510);
    EXPECT_EQ(external, 2001);
    // Group names match but are not commands; nothing changes.
    EXPECT_FALSE(f.find({"while"}, false, false));
    EXPECT_FALSE(f.find({"calc"}, false, false));
    EXPECT_EQ(f.currentPosition(), 7);
    // Backwards from the end, and forwards from the current position.
    f.selectCommand(10, 0);
    EXPECT_TRUE(f.find({"if"}, true, false));
    EXPECT_EQ(f.selectedCommand(external), 510);
    EXPECT_EQ(external, 2001);
    f.selectCommand(20, 0);
    EXPECT_TRUE(f.find({"else"}, false, true));
    EXPECT_EQ(f.selectedCommand(external), 24);
    EXPECT_FALSE(f.find({}, false, false));
}

TEST_F(CommandList, SwitchingTheCatalogueShowsItsTopLevelWithNothingSelected)
{
    commandlistfield f(&editor);
    f.selectCommand(21, 0);
    f.setCatalogue(1);
    EXPECT_EQ(f.catalogue(), 1);
    EXPECT_EQ(f.currentPosition(), -1);
    EXPECT_EQ(shown(f), (std::vector<std::string>{"Begin reversible block", "End reversible block"}));
    int32_t external = 0;
    EXPECT_EQ(f.selectedCommand(external), 0);
    f.selectCommand(11, 0);
    EXPECT_EQ(f.currentPosition(), 2);
}

TEST_F(CommandList, ChosenLinesAndKeysReachTheEditor)
{
    commandlistfield f(&editor);
    f.selectCommand(21, 0);
    EXPECT_TRUE(f.eventProc(1038, 5, 0, 0));
    // A line ending in "..." is typed input; a line clicked is chosen with its command (the list
    // shows only the path to it then, so line 2 is a top-level command).
    EXPECT_TRUE(f.eventProc(1045, 5, 0, 8));
    EXPECT_TRUE(f.eventProc(1039, 5, 0, 2));
    EXPECT_TRUE(f.eventProc(1038, 2, 0, 0));
    EXPECT_TRUE(f.eventProc(1039, 2, 1, 0));
    EXPECT_FALSE(f.eventProc(1039, 2, 0, 0));
    EXPECT_FALSE(f.eventProc(1, 5, 0, 0));
    EXPECT_EQ(editor.said, (std::vector<std::string>{"chosen:If flag false:21:0", "typed:More",
                                                     "chosen:Begin reversible block:10:0", "changed", "parent:1025"}));
    // Keys: close moves to the enclosing group, open into a group, 21 passes the value.
    editor.said.clear();
    f.selectCommand(21, 0);
    EXPECT_TRUE(f.key(commandlistfield::keyClose));
    EXPECT_EQ(f.currentPosition(), 4);
    EXPECT_TRUE(f.key(commandlistfield::keyClose));
    EXPECT_EQ(f.currentPosition(), 1);
    EXPECT_TRUE(f.key(commandlistfield::keyOpen));
    EXPECT_EQ(f.currentPosition(), 3);
    EXPECT_TRUE(f.key(commandlistfield::keyPassValue));
    EXPECT_EQ(editor.said.size(), 1u);
    EXPECT_FALSE(f.key(40));
}

TEST_F(CommandList, DamagedCataloguesShowWhatTheyHold)
{
    // Unclosed groups, a lone group end, no end marker: nothing reads past the entries.
    const std::vector<std::vector<int16_t>> damaged = {
        {642, -1, 20}, {-2, 20, -1}, {-1, -1, -1}, {20, 642, -1, -2}, {}};
    for (const auto& entries : damaged) {
        EXECservices s = EXECserviceTable();
        s.external.catalogue = [&](int, std::vector<int16_t>& out) { out = entries; };
        EXECsetServices(s);
        commandlistfield f(&editor);
        f.selectCommand(20, 0);
        f.find({"if"}, false, false);
        for (int p = -1; p < 6; ++p) {
            int n, i, e;
            f.groupStep(p, n, i, e);
            f.selectPosition(p);
        }
    }
}
