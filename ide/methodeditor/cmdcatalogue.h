// The command catalogues the method editor's command list shows: every command a method line can
// name, in groups of commands that serve one purpose (flow, variables, lists, data files, ...),
// each group's commands in the order of their names. Catalogue 1 (those lines may hold) is the
// same list: every command may be used.
//
// A group is named by an entry that is no command: number CATgroupBase + n, whose name is the
// command name text of that number (texts.txt).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int16_t CATgroupBase = 1500;

// The group (its entry, CATgroupBase + n) a command of that name falls into.
int16_t CATgroupOf(const std::string& commandName);

// The entries of catalogue 0 or 1, ended by 0 (the form of exec/commandlist.h).
void CATcommandCatalogue(int which, std::vector<int16_t>& entries);
