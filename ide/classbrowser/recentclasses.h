// ide/classbrowser/recentclasses: the recently edited classes, shown as lines at the end of built-in menu 106
// (below a separator line of command 5900; entry n's line has command 5900 + n). At most nine
// entries, most recent first; each opens its class's design or its methods again.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class libfile;
class tqappfile;

struct RCLentry {
    int32_t command = 0;  // 5901 to 5909
    int kind = 0;
    tqappfile* library = nullptr;
    int32_t number = 0;
    bool methods = false;  // the entry opens the method editor
};

inline constexpr int32_t RCLseparatorCommand = 5900;
inline constexpr int RCLmaxEntries = 9;

// The list's operations (LIBclassMenu* of library/errnums.h): 0 empties it, 1 and 2 enter a
// class for its design or its methods, 3 drops a class's entries, 4 renames them, 5 drops a
// library's. The menu's lines follow.
void RCLupdate(int operation, libfile* library, int32_t number);
// Opens the entry of a command (5901 to 5909): its design or its methods, or with run (Shift held)
// runs its class (EDITREQrunClass); 1 when no entry has it, else 0 or the editor's error.
int RCLopenEntry(int32_t command, bool run = false);
// The entries, most recent first.
const std::vector<RCLentry>& RCLentries();
// The classes of the entries that open a design (library, class number), most recent first.
std::vector<std::pair<tqappfile*, int32_t>> RCLdesignClasses();
