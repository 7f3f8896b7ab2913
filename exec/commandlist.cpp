// The command list of the method editor: see commandlist.h.
#include "exec/commandlist.h"

#include <algorithm>

#include "core/strings.h"
#include "exec/commands.h"
#include "exec/errnums.h"
#include "exec/linetext.h"
#include "exec/services.h"

namespace {

constexpr int kIndentBytes = 6;  // the position escape before a deeper line

std::string upperTrimmed(const std::string& text)
{
    size_t b = text.find_first_not_of(' ');
    size_t e = text.find_last_not_of(' ');
    if (b == std::string::npos)
        return {};
    str255 s(text.substr(b, e - b + 1).c_str());
    s.upper();
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

bool isValidCommand(int number)
{
    return number > 0 && number < CLFexternalBase && CMDgetTableSlot(uint16_t(number)) != CMDslotInvalid;
}

}  // namespace

commandlistfield::commandlistfield(commandlisteditor* editor) : editor_(editor)
{
    CMDbuildTable();
    const auto& source = EXECserviceTable().external.catalogue;
    for (int which = 0; which < 2; ++which) {
        if (source)
            source(which, entries_[which]);
        // Entries up to the first 0 count; a list without one ends where it ends.
        auto end = std::find(entries_[which].begin(), entries_[which].end(), int16_t(0));
        entries_[which].erase(end, entries_[which].end());
        maps_[which].assign(CMDslotCount + 1, 0);
        for (size_t i = 0; i < entries_[which].size(); ++i) {
            int e = entries_[which][i];
            int slot = -1;
            if (e >= CLFexternalBase)
                slot = CMDslotCount + (e - CLFexternalBase);
            else if (isValidCommand(e))
                slot = CMDgetTableSlot(uint16_t(e));
            if (slot < 0)
                continue;
            if (size_t(slot) >= maps_[which].size())
                maps_[which].resize(size_t(slot) + 1, 0);
            // The first place of a command is where it is found.
            if (!maps_[which][size_t(slot)])
                maps_[which][size_t(slot)] = int16_t(i + 1);
        }
    }
    show(-1);
}

int16_t commandlistfield::entry(int position) const
{
    const auto& e = entries_[catalogue_];
    return position >= 1 && size_t(position) <= e.size() ? e[size_t(position) - 1] : 0;
}

bool commandlistfield::isCommand(int position) const
{
    int16_t e = entry(position);
    return e >= CLFexternalBase || isValidCommand(e);
}

int commandlistfield::positionOfSlot(int which, int slot) const
{
    if (which < 0 || which > 1 || slot < 0 || size_t(slot) >= maps_[which].size())
        return 0;
    return maps_[which][size_t(slot)];
}

std::string commandlistfield::nameOf(int position) const
{
    int16_t e = entry(position);
    std::string name;
    if (e >= CLFexternalBase) {
        str255 text;
        const auto& named = EXECserviceTable().external.commandName;
        if (named && named(e, text))
            name.assign(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
    } else if (isValidCommand(e)) {
        // A command is shown by its name text up to its first value mark ("If $" shows "If").
        SEQlayout layout;
        SEQcommandLayout(e, 0, layout);
        SEQcommandName(layout.nameText > 0 ? layout.nameText : e, name, layout.nameText > 0);
        if (const size_t mark = name.find(" $"); mark != std::string::npos)
            name.erase(mark);
    } else if (e > 0) {
        SEQcommandName(e, name);
    }
    return name;
}

void commandlistfield::groupStep(int position, int& next, int& inside, int& enclosing) const
{
    next = inside = enclosing = 0;
    int16_t here = entry(position);
    if (here == 0 || here == CLFgroupBegin || here == CLFgroupEnd)
        return;
    int after = position + 1;
    if (entry(after) == CLFgroupBegin) {
        if (entry(after + 1) != CLFgroupEnd && entry(after + 1) != 0)
            inside = after + 1;
        // Step over the group's whole content to its end.
        int depth = 0;
        int p = after;
        for (; entry(p) != 0; ++p) {
            if (entry(p) == CLFgroupBegin)
                ++depth;
            else if (entry(p) == CLFgroupEnd && --depth == 0)
                break;
        }
        after = entry(p) == 0 ? p : p + 1;
    }
    int16_t n = entry(after);
    next = n != 0 && n != CLFgroupEnd && n != CLFgroupBegin ? after : 0;
    int depth = 0;
    for (int p = position - 1; p >= 1; --p) {
        if (entry(p) == CLFgroupEnd) {
            ++depth;
        } else if (entry(p) == CLFgroupBegin) {
            if (depth == 0) {
                enclosing = p - 1 >= 1 ? p - 1 : 0;
                return;
            }
            --depth;
        }
    }
}

void commandlistfield::addLevel(int first, int level, const std::vector<int>& chain)
{
    for (int p = first; p;) {
        std::string name = nameOf(p);
        if (level > 0) {
            str255 line;
            str255 text(name.c_str());
            line.placeAt(text, level, false, true, false);
            name.assign(reinterpret_cast<const char*>(line.chars()), size_t(line.length()));
        }
        lines_.push_back(name);
        linePositions_.push_back(p);
        int next, inside, enclosing;
        groupStep(p, next, inside, enclosing);
        if (inside && std::find(chain.begin(), chain.end(), p) != chain.end())
            addLevel(inside, level + 1, chain);
        p = next;
    }
}

void commandlistfield::show(int position)
{
    std::vector<int> chain;
    int guard = int(entries_[catalogue_].size());
    for (int p = position; p > 0 && guard-- > 0;) {
        int next, inside, enclosing;
        groupStep(p, next, inside, enclosing);
        if (enclosing)
            chain.push_back(enclosing);
        p = enclosing;
    }
    lines_.clear();
    linePositions_.clear();
    int first = entry(1) != 0 && entry(1) != CLFgroupBegin && entry(1) != CLFgroupEnd ? 1 : 0;
    addLevel(first, 0, chain);
    currentLine_ = 0;
    for (size_t i = 0; i < linePositions_.size(); ++i)
        if (linePositions_[i] == position)
            currentLine_ = int(i) + 1;
    current_ = currentLine_ ? position : -1;
    if (editor_ && editor_->visible())
        editor_->redraw();
}

void commandlistfield::selectPosition(int position)
{
    if (position == current_ && position > 0)
        return;
    show(position);
}

void commandlistfield::setCatalogue(int which)
{
    catalogue_ = which == 1 ? 1 : 0;
    current_ = -1;
    show(-1);
}

uint16_t commandlistfield::selectedCommand(int32_t& externalNumber) const
{
    externalNumber = 0;
    if (current_ <= 0 || !isCommand(current_))
        return 0;
    int16_t e = entry(current_);
    if (e >= CLFexternalBase) {
        externalNumber = e;
        return MCMDexternalLine;
    }
    return uint16_t(e);
}

void commandlistfield::selectCommand(uint16_t command, int32_t externalNumber)
{
    int slot = -1;
    if (command == MCMDexternalLine && externalNumber >= CLFexternalBase)
        slot = CMDslotCount + (externalNumber - CLFexternalBase);
    else if (isValidCommand(command))
        slot = CMDgetTableSlot(command);
    int position = slot >= 0 ? positionOfSlot(catalogue_, slot) : 0;
    if (position)
        selectPosition(position);
    else
        show(-1);
}

bool commandlistfield::find(const std::vector<std::string>& words, bool backwards, bool fromCurrent)
{
    std::vector<std::string> wanted;
    for (const auto& w : words) {
        std::string u = upperTrimmed(w);
        if (!u.empty())
            wanted.push_back(u);
    }
    int count = int(entries_[catalogue_].size());
    if (wanted.empty() || count == 0)
        return false;
    int start = fromCurrent && current_ > 0 ? current_ : (backwards ? count : 1);
    int step = backwards ? -1 : 1;
    for (int p = start; p >= 1 && p <= count; p += step) {
        if (!isCommand(p))
            continue;
        std::string name = upperTrimmed(nameOf(p));
        if (name.compare(0, wanted[0].size(), wanted[0]) != 0)
            continue;
        bool all = std::all_of(wanted.begin() + 1, wanted.end(),
                               [&](const std::string& w) { return name.find(w) != std::string::npos; });
        if (!all)
            continue;
        selectPosition(p);
        return true;
    }
    return false;
}

bool commandlistfield::eventProc(int event, int code, int value, int line)
{
    if ((event == 1038 || event == 1039 || event == 1045) && code == 5) {
        int at = line > 0 ? line : currentLine_;
        if (at < 1 || size_t(at) > lines_.size())
            return true;
        if (linePositions_[size_t(at) - 1] != current_)
            show(linePositions_[size_t(at) - 1]);
        std::string text = lines_[size_t(at) - 1];
        if (!text.empty() && uint8_t(text[0]) == 27)
            text.erase(0, std::min<size_t>(kIndentBytes, text.size()));
        if (!editor_)
            return true;
        if (text.find("...") != std::string::npos && text.find('\'') == std::string::npos) {
            editor_->typedInput(text.substr(0, text.size() - 3));
            return true;
        }
        int32_t external = 0;
        uint16_t command = selectedCommand(external);
        if (command == MCMDcomment && text.size() >= 2)
            text.erase(1, 1);
        editor_->commandChosen(text, command, external);
        return true;
    }
    if (event == 1038 && code == 2) {
        if (editor_)
            editor_->entryChanged();
        return true;
    }
    if (event == 1039 && code == 2 && value == 1) {
        if (editor_)
            editor_->sendToParent(1025);
        return true;
    }
    return false;
}

bool commandlistfield::key(int keyCode)
{
    if (keyCode == keyPassValue) {
        if (editor_ && currentLine_)
            editor_->currentValue(lines_[size_t(currentLine_) - 1]);
        return true;
    }
    if (keyCode != keyOpen && keyCode != keyClose)
        return false;
    if (current_ <= 0)
        return true;
    int next, inside, enclosing;
    groupStep(current_, next, inside, enclosing);
    if (keyCode == keyOpen) {
        // Opening moves into the group.
        if (inside)
            selectPosition(inside);
    } else if (enclosing) {
        selectPosition(enclosing);
    }
    return true;
}
