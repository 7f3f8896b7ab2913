// Command palette lists: see commandpalette.h.
#include "core/commandpalette.h"

#include <vector>

#include "core/errors.h"
#include "core/resbundle.h"
#include "core/services.h"
#include "core/textmodule.h"

namespace {

constexpr const char* moduleTag = "XKCOMMLI";
// Room the list keeps beyond its values (the group's closing and the list's end among them).
constexpr int32_t spareValues = 8;

// The resource's values, read little-endian.
std::vector<int16_t> valuesOf(std::string_view bytes)
{
    std::vector<int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(uint16_t(uint8_t(bytes[2 * i])) | uint16_t(uint8_t(bytes[2 * i + 1])) << 8);
    return out;
}

}  // namespace

int EXTCODEcountEntries(const char* kind)
{
    const auto& count = SVCserviceTable().runtime.countExternalEntries;
    const int n = count ? count(kind) : 0;
    return n > 0 ? n : 0;
}

void EXTCODEassignNumber(const char* kind, int index, int16_t number)
{
    if (const auto& assign = SVCserviceTable().runtime.assignExternalNumber)
        assign(kind, index, number);
}

commandlist::commandlist(bool shortList)
{
    std::string_view bytes;
    const bool found = RESresourceBytes(RESBplist, CMDLresourceId, bytes);
    build(shortList, found ? &bytes : nullptr);
}

commandlist::commandlist(bool shortList, const std::string_view* resource) { build(shortList, resource); }

commandlist::commandlist(int32_t count)
{
    if (count > 0 && !values_.setSizeZeroed(count * 2))
        ERRoutOfMemory(moduleTag, __LINE__);
    total_ = count > 0 ? count : 0;
}

void commandlist::release()
{
    values_.setSize(0);
    total_ = 0;
}

void commandlist::build(bool shortList, const std::string_view* resource)
{
    if (!shortList) {
        externalCommands_ = EXTCODEcountEntries(CMDLkindCommand);
        externalHandlers_ = EXTCODEcountEntries(CMDLkindEventHandler);
    }
    if (!resource)
        return;
    const std::vector<int16_t> v = valuesOf(*resource);
    // The last -42 at a position above 1 ends the usable values.
    int32_t usable = -1;
    for (int32_t i = int32_t(v.size()) - 1; i > 1; --i)
        if (v[size_t(i)] == CMDLresourceEnd) {
            usable = i;
            break;
        }
    if (usable < 0)
        return;
    // The full list runs from the start to the first 0 after the first position.
    int32_t fullEnd = -1;
    for (int32_t i = 1; i < usable; ++i)
        if (v[size_t(i)] == CMDLlistEnd) {
            fullEnd = i;
            break;
        }
    if (fullEnd < 0)
        return;
    const int32_t from = shortList ? fullEnd + 1 : 0;
    const int32_t to = shortList ? usable : fullEnd + 1;  // one past the last value taken
    const int32_t taken = to - from;
    if (taken > INT16_MAX)
        return;
    fromResource_ = int16_t(taken);
    const int32_t total = taken + externalCommands_ + externalHandlers_ + spareValues;
    if (!values_.setSizeZeroed(total * 2))
        return;  // the values are not there: the list stays at size 0
    int16_t* out = at(0);
    for (int32_t i = 0; i < taken; ++i)
        out[i] = v[size_t(from + i)];
    firstExternal_ = CMDLfirstExternal;
    nextExternal_ = CMDLfirstExternal + 1;
    int32_t p = taken - 1;  // the list's ending 0 (for the short list, after its last value)
    if (!shortList) {
        for (int32_t e = 0; e < externalCommands_ && nextExternal_ < INT16_MAX; ++e) {
            const int16_t number = nextExternal_++;
            EXTCODEassignNumber(CMDLkindCommand, e, number);
            out[p++] = number;
        }
        out[p++] = CMDLgroupEnd;
        out[p] = CMDLlistEnd;
    } else if (taken == 0 || out[taken - 1] != CMDLlistEnd) {
        out[taken] = CMDLlistEnd;
    }
    total_ = total;
    loaded_ = true;
}
