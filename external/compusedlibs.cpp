// The component libraries used by a library: see compusedlibs.h.
#include "external/compusedlibs.h"

#include <map>

#include <algorithm>

#include "core/byteorder.h"
#include "external/bytewords.h"
#include "external/compdescribe.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "fields/tree.h"
#include "library/libfile.h"
#include "library/systables.h"

namespace {

const char tableName[] = "#EXTCOMPLIBS";
constexpr uint8_t writtenFlags = 3;
constexpr uint8_t otherOrder = 0x40;
constexpr size_t maxName = 80;

// The lists of the open libraries. A list is read afresh whenever its library opens, so a list
// left by a library that closed is never read before it is filled again.
std::map<const tqappfile*, extcompliblist>& lists()
{
    static std::map<const tqappfile*, extcompliblist> all;
    return all;
}

// The data of a table block: false when its header does not hold together.
bool dataOf(const std::string& block, const uint8_t*& data, uint32_t& length)
{
    const auto* p = reinterpret_cast<const uint8_t*>(block.data());
    const size_t size = block.size();
    data = nullptr;
    length = 0;
    if (size < size_t(LIBtableHeader))
        return true;  // a fresh header: no data
    const bool swapped = (p[0] & otherOrder) != 0;
    const uint32_t offset = BYTEgetShort(p + 6, swapped);
    const uint32_t n = BYTEgetLong(p + 8, swapped);
    if (offset < uint32_t(LIBtableHeader) || offset > size || n > size - offset)
        return false;
    data = p + offset;
    length = n;
    return true;
}

}  // namespace

void extcompliblist::add(const strxxx& name)
{
    entry e;
    e.name = name;
    entries.push_back(e);
    if (activateOnAdd)
        EXTCOMPactivateUsed(*this, name);
}

void extcompliblist::remove(const strxxx& name)
{
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->name.compare(name) == 0) {
            entries.erase(it);
            return;
        }
}

const extcompliblist::entry* extcompliblist::find(const strxxx& name) const
{
    for (const entry& e : entries)
        if (e.name.compare(name) == 0)
            return &e;
    return nullptr;
}

void EXTCOMPactivateUsed(extcompliblist& list, const strxxx& name)
{
    extcomplib* lib = EXTCOMPfindLibrary(name, true, false, false);
    if (!lib || (lib->flags & ECOflagActive))
        return;
    // The tables are read from the file, whose load is given back once they are in.
    if (!EXTCOMPloadLibrary(*lib))
        return;
    EXTCOMPreadTables(*lib, true);
    EXTCOMPfreeLibrary(*lib, false);
    EXTCOMPregisterConstants(EXTCOMPstore(), lib);
    EXTCOMPregisterEventParams(EXTCOMPstore(), lib);
    list.changed = true;
}

std::string EXTCOMPpackUsedList(const extcompliblist& list)
{
    std::string out(4, '\0');
    BYTEputLongBE(uint32_t(list.entries.size()), reinterpret_cast<uint8_t*>(out.data()));
    for (const auto& e : list.entries) {
        str80 name(e.name);
        name.convertCharset(STRtagInternal);
        out.push_back(char(uint8_t(name.length())));
        out.append(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
    }
    return out;
}

bool EXTCOMPunpackUsedList(extcompliblist& list, tqappfile* library, const uint8_t* data, int32_t length)
{
    list.clear();
    list.changed = false;
    if (!data || length < 4)
        return false;
    if (library)
        list.library = library;
    const uint32_t count = BYTEgetLongBE(data);
    int32_t at = 4;
    for (uint32_t i = 0; i < count && at < length; ++i) {
        const int32_t n = data[at++];
        if (n > length - at)
            break;
        const size_t kept = std::min<size_t>(size_t(n), maxName);
        str80 name(int(kept), reinterpret_cast<const char*>(data + at), STRtagInternal);
        at += n;
        list.add(name);
    }
    // Every field of every open window is told that component libraries changed.
    FLDbroadcast(EXTnotifyComponents, EXTnotifyComponentsCode, 0);
    return true;
}

bool EXTCOMPreadUsedList(extcompliblist& list, tqappfile& library)
{
    list.clear();
    std::string block;
    if (LIBreadTableBlock(library, tableName, block) != 0)
        return false;
    list.library = &library;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    if (!dataOf(block, data, length))
        return false;
    return EXTCOMPunpackUsedList(list, &library, data, int32_t(length));
}

int EXTCOMPwriteUsedList(extcompliblist& list, tqappfile& library)
{
    const std::string data = EXTCOMPpackUsedList(list);
    std::string block(size_t(LIBtableHeader), '\0');
    auto* p = reinterpret_cast<uint8_t*>(block.data());
    p[0] = writtenFlags;
    BYTEputShortBE(uint16_t(LIBtableHeader), p + 6);
    BYTEputLongBE(uint32_t(data.size()), p + 8);
    block += data;
    list.library = &library;
    return LIBwriteTableBlock(library, tableName, block);
}

extcompliblist& EXTCOMPusedList(tqappfile& library) { return lists()[&library]; }

// A library that has no table is left as it is: the library builder makes libraries without
// one, and opening a library to run it does not write into it. The list is then empty.
int EXTCOMPloadUsedLibraries(tqappfile& library)
{
    extcompliblist& list = EXTCOMPusedList(library);
    list.activateOnAdd = true;
    if (!EXTCOMPreadUsedList(list, library))
        list.clear();
    return 0;
}

int EXTCOMPsaveUsedLibraries(tqappfile& library) { return EXTCOMPwriteUsedList(EXTCOMPusedList(library), library); }

int16_t EXTCOMPlibraryMode(const extcomplib& lib, const extcompliblist& used, const extcompliblist* pending)
{
    if (lib.flags & ECOflagAlwaysActive)
        return EXTmodeNone;
    if (pending)
        if (const extcompliblist::entry* e = pending->find(lib.name))
            return e->mode;
    if (EXTCOMPisActive(lib))
        return EXTmodeEveryLibrary;
    return used.find(lib.name) ? EXTmodeThisLibrary : EXTmodeNotUsed;
}

void EXTCOMPrecordChoice(extcompliblist& pending, const strxxx& name, int16_t mode)
{
    for (extcompliblist::entry& e : pending.entries)
        if (e.name.compare(name) == 0) {
            e.mode = mode;
            return;
        }
    const bool activate = pending.activateOnAdd;
    pending.activateOnAdd = false;
    pending.add(name);
    pending.activateOnAdd = activate;
    pending.entries.back().mode = mode;
}

int EXTCOMPapplyChoices(tqappfile& library, const extcompliblist& pending)
{
    extcompliblist& used = EXTCOMPusedList(library);
    const bool activate = used.activateOnAdd;
    used.activateOnAdd = false;
    for (const extcompliblist::entry& e : pending.entries) {
        extcomplib* lib = EXTCOMPfindLibrary(e.name, true, false, false);
        // Only a library that is loaded has a setting written.
        const bool wanted = e.mode == EXTmodeThisLibrary || e.mode == EXTmodeEveryLibrary;
        if (wanted)
            EXTCOMPactivateUsed(used, e.name);
        // A name is stored once, in the place it had.
        if (e.mode == EXTmodeThisLibrary) {
            if (!used.find(e.name))
                used.add(e.name);
        } else {
            while (used.find(e.name))
                used.remove(e.name);
        }
        if (lib)
            EXTCOMPsetActive(*lib, e.mode == EXTmodeEveryLibrary);
    }
    used.activateOnAdd = activate;
    const int error = EXTCOMPsaveUsedLibraries(library);
    FLDbroadcast(EXTnotifyComponents, EXTnotifyComponentsCode, 0);
    return error;
}

void EXTCOMPreloadUsedLibraries(libfile& library)
{
    if (auto* app = dynamic_cast<tqappfile*>(&library))
        EXTCOMPloadUsedLibraries(*app);
}
