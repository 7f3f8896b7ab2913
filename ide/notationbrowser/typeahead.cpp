// The type-ahead entry's timer, narrowing, placement and insertion rules.
#include "ide/notationbrowser/typeahead.h"

#include <algorithm>
#include <cctype>

#include "ide/notationbrowser/notationcandidates.h"

namespace {

// Decides how the type-ahead entry reacts, working from the arguments alone and keeping no state
// between calls. After a key, NHstartTimer says whether the pause runs, and NHtypingDelay gives
// its length. NHtimerExpired then picks the action, NHpopupPlace positions the list, and
// NHinsertWord puts the chosen name in. Narrowing and insertion both rely on NHsplitPath to part
// the path from the word.
constexpr int openPopupDelay = 100;

std::string upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

int NHtypingDelay(int configuredDelay, bool popupOpen) { return popupOpen ? openPopupDelay : configuredDelay; }

bool NHstartTimer(const std::string& text, int caret, int selectionLength, int mode, int delay)
{
    if (mode == NHmodeNone || delay < 1 || selectionLength != 0 || caret <= 0)
        return false;
    int length = int(text.size());
    if (caret >= length)
        return true;
    // Inside a word the developer is editing, not typing ahead.
    bool leftEndsName = NHisSeparator(static_cast<unsigned char>(text[size_t(caret - 1)]));
    bool rightEndsName = NHisSeparator(static_cast<unsigned char>(text[size_t(caret)]));
    return !leftEndsName && rightEndsName;
}

NHtimerResult NHtimerExpired(const std::string& text, int mode, const std::string* popupText, const nhpopuplist* list)
{
    NHtimerResult r;
    // The result still holds its default action here, so the popup closes.
    if (mode == NHmodeBrackets && NHopenBracket(text) < 0)
        return r;
    // Narrowing needs text that extends what the popup was built for; deleting back past that
    // point rebuilds the list.
    if (popupText && list && text.size() >= popupText->size() && text.compare(0, popupText->size(), *popupText) == 0) {
        std::string oldPath, oldWord, newPath, newWord;
        if (NHsplitPath(*popupText, oldPath, oldWord, mode, true) && NHsplitPath(text, newPath, newWord, mode, true) &&
            upper(oldPath) == upper(newPath) && !newWord.empty()) {
            if (int line = list->findPrefix(newWord)) {
                // The name already matched as a prefix, so equal lengths mean the whole name has
                // been typed.
                r.action = list->line(line).name.size() == newWord.size() ? NHtimerAction::closeExact
                                                                          : NHtimerAction::narrow;
                r.line = line;
                r.prefix = upper(newWord);
                return r;
            }
        }
    }
    r.action = NHtimerAction::rebuild;
    return r;
}

NHpopupGeometry NHpopupPlace(int candidates, int lineHeight, int border, int textLeft, int width, const int entry[4],
                             const int work[4])
{
    NHpopupGeometry g;
    int evenHeight = lineHeight + (lineHeight & 1);
    g.visibleLines = std::min(candidates, NHmaxVisibleLines);
    g.scrollBar = candidates > NHmaxVisibleLines;
    g.height = evenHeight * g.visibleLines + border;
    g.width = width;
    int below = entry[3] + 2;
    // Room is tested for the full ten lines, whatever the count, so narrowing never flips the
    // side. With line height 15 (rounded to 16), border 2 and entry bottom 900, 902 + 160 + 2 =
    // 1064 exceeds a work bottom of 1040, so even three candidates go above.
    g.above = below + evenHeight * NHmaxVisibleLines + border > work[3];
    g.top = g.above ? entry[1] - 1 - g.height : below;
    g.left = textLeft;
    if (g.left + g.width > work[2])
        g.left = work[2] - g.width;
    // Checked last, so a popup wider than the work area keeps its left edge visible.
    if (g.left < work[0])
        g.left = work[0];
    return g;
}

std::string NHinsertWord(const std::string& text, int& caret, const std::string& name, int mode)
{
    int at = std::clamp(caret, 0, int(text.size()));
    std::string before = text.substr(0, size_t(at));
    std::string path, word;
    // When the split fails, both text and caret stay as they were.
    if (!NHsplitPath(before, path, word, mode, false))
        return text;
    std::string result = path + name;
    caret = int(result.size());
    return result + text.substr(size_t(at));
}
