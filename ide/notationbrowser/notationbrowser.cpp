// The notation browser's numbering, node paths, drag text and option toggles.
#include "ide/notationbrowser/notationbrowser.h"

#include <algorithm>

#include "core/locale.h"
#include "core/strings.h"
#include "core/texts.h"
#include "ide/idenums.h"

// Numbers freed by closed browsers are used again: with 1, 2 and 4 open the result is 3.
int NBchooseNumber(const std::vector<int>& openNumbers)
{
    for (int n = 1; n <= NBmaxNumbered; ++n)
        if (std::find(openNumbers.begin(), openNumbers.end(), n) == openNumbers.end())
            return n;
    return NBmaxNumbered + 1;
}

std::string NBnodePath(const std::vector<std::string>& namesUpward, bool live, bool groupNode)
{
    const char separator = char(LOCchars.nameSeparator);
    std::string path;
    // The names come nearest first, so they are walked from the back: {"c", "b", "a"} gives a, b,
    // c in that order, with separators between them.
    for (auto it = namesUpward.rbegin(); it != namesUpward.rend(); ++it) {
        if (!path.empty())
            path += separator;
        path += *it;
    }
    // The mark goes in front of the finished path, so a dead node's text cannot be read back as a
    // plain path.
    if (!live && !groupNode) {
        str255 dead;
        RESloadStringConv(NBtextDeadPath, dead, STRtagInternal);
        path.insert(0, reinterpret_cast<const char*>(dead.chars()), size_t(dead.length()));
    }
    return path;
}

std::string NBdragText(const std::vector<std::string>& namesUpward, bool live, bool groupNode, bool shift)
{
    if (shift)
        return namesUpward.empty() ? std::string() : namesUpward.front();
    return NBnodePath(namesUpward, live, groupNode);
}

bool NBtoggle(NBoptions& options, int command)
{
    switch (command) {
    case NBcmdToggleField2: options.paneFlags ^= NBpaneField2; return true;
    case NBcmdToggleStatusLine: options.paneFlags ^= NBpaneStatusLine; return true;
    case NBcmdToggleReuse: options.reuse = !options.reuse; return true;
    case NBcmdToggleTooltips: options.tooltips = !options.tooltips; return true;
    default: return false;
    }
}

unsigned NBtreeExtendedStyle(unsigned style, const NBoptions& options)
{
    // The flag is the reverse of the option: it is set while the status line is hidden and removed
    // while it shows. Other style bits pass through unchanged.
    return (options.paneFlags & NBpaneStatusLine) ? style & ~NBtreeStyleNoStatus : style | NBtreeStyleNoStatus;
}

std::string NBparentPath(const std::string& path)
{
    const size_t at = path.rfind(char(LOCchars.nameSeparator));
    // A separator at the very start has no name before it, so such a path has no parent either.
    return at == std::string::npos || at == 0 ? std::string() : path.substr(0, at);
}
