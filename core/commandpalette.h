// Command palette lists: the commands of the method language in groups, as the method editor
// offers them and as the method line reader checks them against what the running edition allows.
//
// Both lists come from one resource of the program ("PLIST" 1, resource type RESBplist of the text
// module's bundle): an array of signed 16-bit values, little-endian, holding two lists one after
// the other. A list is groups of: a heading text number, -1, the group's command numbers, -2; a
// 0 ends the list. The full list starts with a 0 at its first position; the short list follows
// the full list's ending 0; the last -42 ends the resource (values after it are ignored).
//
// The full list's last group receives the commands of the external code libraries, numbered
// from 2001 up (each number is recorded with the host), and is then closed. A missing or
// unusable resource gives empty lists; so does a block of values that cannot be made, whose
// list then reports size 0 so that no caller reads values that are not there.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/memory.h"

inline constexpr int16_t CMDLgroupHeadingEnd = -1;
inline constexpr int16_t CMDLgroupEnd = -2;
inline constexpr int16_t CMDLlistEnd = 0;
inline constexpr int16_t CMDLresourceEnd = -42;
inline constexpr int16_t CMDLfirstExternal = 2000;  // external commands are numbered from 2001
inline constexpr uint32_t CMDLresourceId = 1;

// The kinds of external code entries that the full list counts.
inline constexpr const char* CMDLkindCommand = "7CMD";
inline constexpr const char* CMDLkindEventHandler = "7EVH";

// The loaded external code entries of a kind (none without an external code host), and the
// number given to the index-th entry of a kind, recorded with the host.
int EXTCODEcountEntries(const char* kind);
void EXTCODEassignNumber(const char* kind, int index, int16_t number);

class commandlist {
public:
    // Builds the full list (shortList false) or the short list from the program's resource.
    explicit commandlist(bool shortList);
    // The same from the bytes of a resource (none: the resource is missing).
    commandlist(bool shortList, const std::string_view* resource);
    // An empty list of count 16-bit values, zero-filled; a block that cannot be made is fatal.
    explicit commandlist(int32_t count);
    commandlist(const commandlist&) = delete;
    commandlist& operator=(const commandlist&) = delete;

    int32_t size() const { return total_; }
    // The value at index (no bound check: callers stay below size).
    int16_t* at(int32_t index) { return reinterpret_cast<int16_t*>(values_.data()) + index; }
    int16_t value(int32_t index) const { return reinterpret_cast<const int16_t*>(values_.data())[index]; }
    // Gives the values' block up: the list holds no values afterwards.
    void release();

    int32_t externalCommands() const { return externalCommands_; }
    int32_t externalHandlers() const { return externalHandlers_; }
    int16_t fromResource() const { return fromResource_; }

private:
    void build(bool shortList, const std::string_view* resource);

    handle values_;
    int32_t total_ = 0;
    int32_t externalCommands_ = 0;
    int16_t fromResource_ = 0;
    int32_t externalHandlers_ = 0;
    bool loaded_ = false;
    int16_t firstExternal_ = CMDLfirstExternal;
    int16_t nextExternal_ = CMDLfirstExternal + 1;
};
