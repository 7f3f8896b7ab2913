// The notation browser's rules apart from its window: the number a new browser takes, the path
// of a node, the drag text, the pane and option commands and their stored defaults.
#pragma once

#include <string>
#include <vector>

// The lowest number from 1 to 100 that no open browser has; 101 when all are taken.
int NBchooseNumber(const std::vector<int>& openNumbers);

// The path of a node from its own name and those of its ancestors (nearest first), joined with
// the notation separator; a node whose item is no longer live (and is no group node) shows text
// 14300 in front.
std::string NBnodePath(const std::vector<std::string>& namesUpward, bool live, bool groupNode);

// The drag text of the current node: its path, or with Shift only its last name.
std::string NBdragText(const std::vector<std::string>& namesUpward, bool live, bool groupNode, bool shift);

// The browser's options (configuration group 14) and the commands that toggle them.
struct NBoptions {
    int paneFlags = 7;  // bit 0 field 2, bit 1 the status line, bit 2 the check of command 1002
    bool reuse = false;
    bool tooltips = false;
};
inline constexpr int NBpaneField2 = 1;
inline constexpr int NBpaneStatusLine = 2;
inline constexpr int NBpaneCheck1002 = 4;
// The extended style flag the tree's window carries while the status line is hidden.
inline constexpr unsigned NBtreeStyleNoStatus = 0x800000;
// Applies command 1003, 1004, 1005 or 1007; false for another command.
bool NBtoggle(NBoptions& options, int command);
// The tree window's extended style word for the options.
unsigned NBtreeExtendedStyle(unsigned style, const NBoptions& options);

// The path of the item above the one a path names: the path without its last name; empty for a
// path of one name.
std::string NBparentPath(const std::string& path);
