// ide/documentation/docgen: the HTML reference documentation generator.
//
// One run (DOCgenerate) picks a new numbered output folder below the documentation root folder
// (text 16703, relative to the program's folder), copies the start page, writes the pages of the
// documented notation nodes, then the function reference (one page per function, one per group
// and an index) and the command reference (the same for the method commands). The optional data
// file supplies extra descriptions per page; book mode writes pages for a printed book (table
// cells with paragraph classes, no navigation, no links).
//
// A run is process-wide and runs on the calling thread; a run started while one is active is
// refused, since the run hands events on between pages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class fldval;

// What the command reference reads of the method layer; empty members mean none.
struct DOCcommandSources {
    // The grouped command list: a title command (name ending "..."), -1, the group's commands, -2;
    // ended by 0. Numbers from 2000 are external commands.
    std::function<void(std::vector<int16_t>& out)> commandList;
    // Whether the command is one client methods may use.
    std::function<bool(int command)> clientCommand;
    // An external command's name and its 32-bit code.
    std::function<bool(int number, std::string& name, int32_t& code)> externalCommand;
};
DOCcommandSources& DOCcommandSourceTable();

// One run: false when it did not get as far as the references.
bool DOCgenerate(const std::string& dataFileName, bool bookMode);
// The output folder of the last run (system path), empty before one.
std::string DOClastOutputFolder();

// Numbers from here on in a command list are external commands.
inline constexpr int DOCexternalCommandBase = 2000;

bool DOCwriteFunctionPages(const std::string& folder);
bool DOCwriteCommandPages(const std::string& folder);
// The function and command lists as list values: (group, name, syntax) and (group, command).
void DOCfunctionList(fldval& out);
void DOCcommandList(fldval& out);
// The title of the group of the command list that holds a command; false when none does.
bool DOCcommandGroupTitle(int command, std::string& title);

// Platform letters of a function or command and their texts (w, m, u, c, x).
std::string DOCfunctionPlatforms(const std::string& name);
void DOCplatformText(const std::string& letters, std::string& text, bool& applies);
