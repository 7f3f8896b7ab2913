// The tab pane's own lines of the design context menu: a line per tab, the one shown ticked,
// that shows its page in the design window.
#include <string>

#include "core/texts.h"
#include "fields/attributes.h"
#include "listfields/tabpane.h"
#include "windows/windesign.h"

namespace {

// A tab's line id is this and its number.
constexpr int32_t lineTab = 31900;
// A tab with no caption or name is called by this text, "$" its number.
constexpr int textTab = 19499;

}  // namespace

bool fldtpane::designMenuLines(WINfieldMenuLines& out)
{
    if (!inDesign() || tabCount < 2)
        return false;
    const int now = currentAbsolute();
    for (int n = 1; n <= tabCount; ++n) {
        qpanetab* t = findTab(n, false);
        std::string text = !t ? std::string() : paged() ? t->name : tabCaptionText(*t);
        if (text.empty()) {
            text = REStext(textTab);
            if (const size_t at = text.find('$'); at != std::string::npos)
                text.replace(at, 1, std::to_string(n));
        }
        out.lines.push_back(FLDpopupLine{text, n == now, false});
        out.ids.push_back(lineTab + n);
    }
    return true;
}

bool fldtpane::designMenuCommand(int id)
{
    if (!inDesign() || id <= lineTab || id > lineTab + tabCount)
        return false;
    selectTab(id - lineTab, nullptr);
    return true;
}
