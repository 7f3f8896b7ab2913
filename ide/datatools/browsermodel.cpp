// The shared pieces of the data file browser. See browsermodel.h.
#include "ide/datatools/browsermodel.h"

#include <string>

#include "core/errors.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "datafile/threadctx.h"
#include "ide/idenums.h"

namespace {

constexpr int cmdReorganise = 1130;
constexpr int cmdCheck = 1171;
constexpr int cmdCheckRepair = 1172;
constexpr int cmdReorganiseFull = 1180;
constexpr int cmdReorganiseForced = 1181;

str255 internal(const std::string& s) { return str255(s.c_str(), STRtagInternal); }

bool sameText(const strxxx& a, const strxxx& b)
{
    str255 x(a), y(b);
    x.convertCharset(STRtagInternal);
    y.convertCharset(STRtagInternal);
    return x.length() == y.length() && std::equal(x.chars(), x.chars() + x.length(), y.chars());
}

}  // namespace

void DXMmaskToText(uint32_t mask, strxxx& out)
{
    std::string text;
    for (int bit = 0; bit < 32;) {
        if (!((mask >> bit) & 1)) {
            ++bit;
            continue;
        }
        int last = bit;
        while (last + 1 < 32 && ((mask >> (last + 1)) & 1))
            ++last;
        if (!text.empty())
            text += ' ';
        text += std::to_string(bit + 1);
        if (last > bit)
            text += "-" + std::to_string(last + 1);
        bit = last + 1;
    }
    out.set(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()), STRtagInternal);
}

int DXMrenameSlotLine(DMfileRef* file, int32_t slot, const strxxx& edited)
{
    str255 name(edited), old;
    name.convertCharset(STRtagInternal);
    name.trim(true, true);
    DMdbSlotName(file, slot, old);
    if (sameText(name, old))
        return 0;
    if (name.isEmpty())
        return DXMerrRenameEmpty;
    int32_t other = 0;
    if (DMdbSlotByName(file, name, other) && other > 0 && other != slot)
        return DXMerrRenameTaken;
    return DMdbRenameSlot(file, slot, name);
}

int DXMdeleteSlots(DMfileRef* file, const std::vector<int32_t>& slots)
{
    if (slots.empty())
        return 0;
    DMexclusiveGuard work;
    if (!DMisOpenFile(file) || work.take(file->file) != 0)
        return DXMerrNotExclusive;
    int32_t blocked = 0, by = 0;
    int e = DMdbCheckSlotsDeletable(file, slots.data(), int(slots.size()), blocked, by);
    if (e == DXMerrBlockedByConnection) {
        str255 text, name;
        RESloadStringConv(DXMtextDeleteBlocked, text, STRtagInternal);
        DMdbSlotName(file, blocked, name);
        text.concat(name);
        text.concat(internal(", "));
        DMdbSlotName(file, by, name);
        text.concat(name);
        ERRsetComposed(text, e);
        return DXMerrComposed;
    }
    if (e)
        return e;
    str255 question;
    RESloadStringConv(DXMtextDeleteCount, question, STRtagInternal);
    question.insertstr(internal(std::to_string(slots.size())));
    if (!MSGnoYesIcon(question, MSGiconQuestion))
        return 0;
    return DMdbDeleteSlots(file, slots.data(), int(slots.size()));
}

bool DXMbrowserLevels::down(DMfileRef* file, int group)
{
    if (level_ == 0) {
        if (!DMisOpenFile(file))
            return false;
        file_ = file;
        level_ = 1;
        return true;
    }
    if (level_ == 1 && (group == 1 || group == 2)) {
        group_ = group;
        level_ = 2;
        return true;
    }
    return false;
}

void DXMbrowserLevels::up()
{
    if (level_ > 0)
        --level_;
    if (level_ == 0)
        file_ = nullptr;
}

void DXMbrowserLevels::fileClosed(DMfileRef* file)
{
    if (level_ > 0 && file == file_) {
        level_ = 0;
        file_ = nullptr;
    }
}

void DXMbrowserLevels::title(strxxx& out) const
{
    if (level_ == 0 || !DMisOpenFile(file_)) {
        RESloadStringConv(DXMtextBrowserTitle, out, STRtagInternal);
        return;
    }
    str255 name, text;
    DMfileText(file_, name, false);
    name.convertCharset(STRtagInternal);
    RESloadStringConv(DXMtextBrowserFileTitle, text, STRtagInternal);
    text.insertstr(name);
    if (DMisFileReadOnly(file_)) {
        str255 readOnly;
        RESloadStringConv(DXMtextReadOnlyTitle, readOnly, STRtagInternal);
        text.concat(readOnly);
    }
    out = text;
}

bool DXMbrowserLevels::slotCommandsEnabled() const
{
    return level_ == 2 && group_ == 1 && DMisOpenFile(file_) && !DMisFileReadOnly(file_);
}

int DXMbrowserLevels::slotCommandStart(int command, int selected, bool& checkStructureOnly) const
{
    checkStructureOnly = false;
    if (selected > 0)
        return 0;
    if (command == cmdCheck) {
        checkStructureOnly = true;
        return 0;
    }
    if (command == cmdReorganise || command == cmdCheckRepair || command == cmdReorganiseFull ||
        command == cmdReorganiseForced)
        return DXMerrNoSlotSelected;
    return 0;
}
