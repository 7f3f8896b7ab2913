// Registration of external code libraries at start-up.
//
// Every shared library of the external folder that carries the description Q7INF (a kind tag and
// the number of the first string of its routine list) has its routines entered in the routine
// table, one entry per string of its string table from that number up to the first missing one:
//   "*NAME"            the export every routine of the library calls (else the first string's name)
//   "Name(params):N"   a routine with declared number N (text from "(" or ":" on is not the name)
//   "=Name..."         in a library of objects, a function rather than a command
//   "Group~Name..."    in the strings of the external function list, "Group~" groups the name
//   "~Name..."         there too: this and the library's later strings are left out of the list
// The library is loaded only to read this and freed again; the external commands are then
// numbered from 2001 and the external functions from 256, newest first.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <fstream>

#include "core/resbundle.h"
#include "external/bytewords.h"
#include "external/compapi.h"
#include "external/extcode.h"
#include "external/extnums.h"
#include "os/dynlib.h"

namespace {

struct kindRow {
    const char* tag;
    int16_t form;  // for the library's routines (objects: the first; the others get 0)
};
// In kind order: J2ER, Z7ER, J4MP, 7FNC, 7CMD, 7EXT, 7EVH, 7FLD, 7OBJ, 7SQL.
constexpr kindRow kinds[] = {{"J2ER", EXTformUndecided}, {"Z7ER", EXTformUndecided}, {"J4MP", EXTformUndecided},
                             {"7FNC", EXTformPlain},     {"7CMD", EXTformPlain},     {"7EXT", EXTformResult},
                             {"7EVH", EXTformUndecided}, {"7FLD", EXTformField},     {"7OBJ", EXTformObject},
                             {"7SQL", EXTformUndecided}};
constexpr int kindSingle = 1, kindSkipped = 2, kindFunctions = 3, kindHandlers = 6, kindObjects = 8;
constexpr int kindRefused = -2, kindOther = -1;

int kindOf(const std::string& tag)
{
    for (int k = 0; k < int(std::size(kinds)); ++k)
        if (tag == kinds[k].tag)
            return k;
    for (const kindRow& r : kinds)
        if (tag.size() == 4 && tag[0] == 'U' && tag.compare(1, 3, r.tag + 1) == 0)
            return kindRefused;
    return kindOther;
}

std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return std::string();
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// The library's string table: the texts of its resource bundle.
class stringTable {
public:
    explicit stringTable(os::Library* module)
    {
        auto* data = static_cast<const unsigned char*>(os::findSymbol(module, ECO_BUNDLE_SYMBOL));
        auto* size = static_cast<const unsigned long*>(os::findSymbol(module, ECO_BUNDLE_SIZE_SYMBOL));
        if (data && size)
            reader_.open(data, *size);
    }
    bool get(uint32_t number, std::string& out) const
    {
        std::string_view bytes;
        if (!reader_.isOpen() || !reader_.find(RESBtext, number, bytes))
            return false;
        out.assign(bytes.substr(0, 255));
        return true;
    }

private:
    RESbundleReader reader_;
};

// Adds a string to the external function list and takes its grouping out of it.
void addToFunctionList(std::string& s, bool first)
{
    extcodehost& host = EXTCODEhost();
    s = trim(s);
    if (first)
        host.hiddenFunctions = false;
    if (!s.empty() && s[0] == '~') {
        s.erase(0, 1);
        host.hiddenFunctions = true;
    }
    if (host.hiddenFunctions)
        return;
    size_t colon = s.find(':');
    if (colon != std::string::npos) {
        size_t paren = s.find('(');
        std::string part = s.substr(0, paren != std::string::npos && paren < colon ? paren : colon);
        if (first && part.find('~') == std::string::npos)
            part = "~" + part;
        host.functionList.push_back(part.substr(0, 255));
    }
    size_t tilde = s.find('~');
    if (tilde != std::string::npos)
        s.erase(0, tilde + 1);
}

// The declared number after the first ":", and the name without its parameters and number.
int32_t splitNumber(std::string& s)
{
    size_t colon = s.find(':');
    if (colon == std::string::npos)
        return 0;
    int32_t n = 0;
    for (size_t i = colon + 1; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && n < 100000000; ++i)
        n = n * 10 + (s[i] - '0');
    s.erase(std::min(colon, s.find('(')));
    return n;
}

struct libraryInfo {
    std::string tag;
    uint16_t firstString = 0;
};

bool readInfo(os::Library* module, libraryInfo& out)
{
    size_t size = 0;
    auto* bytes = static_cast<const uint8_t*>(os::findData(module, EXTCODE_INFO_SYMBOL, size));
    if (!bytes || size < 6)
        return false;
    out.tag.assign(reinterpret_cast<const char*>(bytes), 4);
    out.firstString = BYTEgetShort(bytes + 4, 1);
    return true;
}

void registerStrings(const stringTable& strings, const libraryInfo& info, int kind, const std::string& file,
                     int16_t flags)
{
    const bool single = kind == kindSingle || kind == kindHandlers;
    std::string starExport, s;
    int16_t firstRoutine = 0;  // the position of the first string that is not "*"
    if (!single)
        for (uint32_t n = info.firstString; strings.get(n, s); ++n)
            if (!s.empty() && s[0] == '*') {
                starExport = s.substr(1);
                break;
            }
    const int16_t form = kind >= 0 ? kinds[kind].form : EXTformUndecided;
    std::string exportName = starExport;
    extroutine* head = nullptr;
    int functionsCounted = 0;
    int16_t position = 0;
    for (uint32_t n = info.firstString; strings.get(n, s); ++n) {
        ++position;
        if (!s.empty() && s[0] == '*')
            continue;
        if (!firstRoutine)
            firstRoutine = position;
        // The first routine counts as the library's first, also after a "*" string, so that a
        // library's list never depends on which library the scan met before it.
        if (kind == kindFunctions)
            addToFunctionList(s, position == firstRoutine);
        else if (kind == kindObjects && ((!s.empty() && s[0] == '=') || s.find("~=") != std::string::npos))
            addToFunctionList(s, functionsCounted++ == 0);
        int32_t declared = 0;
        bool equals = false;
        if (s.find(':') != std::string::npos) {
            declared = splitNumber(s);
            equals = !s.empty() && s[0] == '=';
            if (equals)
                s.erase(0, 1);
        }
        if (single) {
            EXTCODEaddEntry(s, file, std::string(), uint16_t(position), EXTcodeKindSingle, flags);
            continue;
        }
        if (exportName.empty())
            exportName = s;
        std::string tag = info.tag;
        if (kind == kindObjects && head)
            tag = equals ? EXTcodeKindFunctions : EXTcodeKindCommands;
        extroutine* e = EXTCODEaddEntry(exportName, file, s, 0, tag, flags);
        if (!e)
            continue;
        if (!head)
            head = e;
        EXTCODEcompleteEntry(*e, kind == kindObjects && e != head ? EXTformPlain : form, position, declared, head);
    }
}

}  // namespace

bool EXTCODEheaderCheck(const std::string& path, int16_t& flags)
{
    flags = 0;
    std::ifstream f(path, std::ios::binary);
    uint8_t h[64] = {};
    if (!f.read(reinterpret_cast<char*>(h), sizeof h))
        return false;
    if (std::memcmp(h, "\x7f" "ELF", 4) == 0)
        return true;
    if (h[0] != 'M' || h[1] != 'Z' || BYTEgetShort(h + 24, 1) < 64)
        return false;
    uint32_t at = BYTEgetShort(h + 60, 1);
    uint8_t next[48] = {};
    if (!f.seekg(at) || !f.read(reinterpret_cast<char*>(next), sizeof next))
        return false;
    if (next[0] == 'N' && next[1] == 'E')
        flags = 1;
    return (next[0] == 'P' && next[1] == 'E') || flags == 1;
}

bool EXTCODEregisterLibrary(const std::string& folder, const std::string& fileName, bool load, int16_t flags)
{
    const std::string file = (folder.empty() || folder.back() == '/' ? folder : folder + "/") + fileName;
    if (flags != -1 && (flags & 1) && !EXTCODEhost().bridge) {
        EXTCODEreportError(file, std::string(), std::string(), 1);
        return false;
    }
    if (!load)
        return true;
    int error = 0;
    os::Library* module = os::loadLibrary(file, error);
    if (!module) {
        EXTCODEreportError(file, std::string(), error == 2 || error == 3 ? "no such file" : os::libraryError(), 0);
        return false;
    }
    libraryInfo info;
    bool ok = true;
    if (readInfo(module, info)) {
        const int kind = kindOf(info.tag);
        if (kind == kindRefused) {
            EXTCODEreportError(file, std::string(), std::string(), 3);
            ok = false;
        } else if (kind != kindSkipped) {
            registerStrings(stringTable(module), info, kind, file, flags == -1 ? 0 : flags);
        }
    }
    os::freeLibrary(module);
    return ok;
}

void EXTCODEnumberRoutines()
{
    int16_t command = EXTfirstExternalCommand;
    while (EXTCODEassignFirstOfKind(EXTcodeKindCommands, EXTclassCommand, command))
        ++command;
    const int32_t functions = EXTCODEcountKind(EXTcodeKindFunctions);
    int16_t number = EXTfirstExternalFunction;
    for (int32_t k = 0; k < functions; ++k)
        if (EXTCODEassignFirstOfKind(EXTcodeKindFunctions, EXTclassFunction, number))
            ++number;
}

void EXTCODEloadAll()
{
    const std::string folder = EXTCODEfolder();
    if (DIR* d = folder.empty() ? nullptr : ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            std::string end = name.size() > 3 ? name.substr(name.size() - 3) : std::string();
            std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            if (end != ".so")
                continue;
            int16_t flags = 0;
            EXTCODEheaderCheck(folder + name, flags);
            EXTCODEregisterLibrary(folder, name, true, flags);
        }
        ::closedir(d);
    }
    EXTCODEnumberRoutines();
}
