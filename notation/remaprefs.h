// Rewriting the references inside stored calculations and stored notation through a link table
// (library/linktable.h).
//
// A calculation names variables and file columns by (kind, number) reference tokens, and notation
// paths inside it are token groups that read back as chains of items. When variables are
// renumbered, moved between groups or copied with their methods to another class, every such
// reference is rewritten; a reference that grows or shrinks moves the bytes after it, so the
// length fields that govern the bytes around it must follow.
//
// The token map of a parameter marks, one byte per token byte, where each reference begins (2, or
// 12 for a notation path, whose inner bytes are plain), where a one-byte (10) or two-byte (11)
// length field stands, where a two-byte jump distance (9) stands and where a length-governed run
// ends (13). The rewrite walks the bytes from last to first: a changed reference adds its size
// difference to the nearest length field before it (unless a jump distance, a run end or another
// reference lies between) and, summed, to the next jump distance before it. Nothing read from the
// bytes is trusted: a map or stream that does not walk is an error, never a crash, and leaves the
// bytes as they were.
#pragma once

#include <cstdint>
#include <string>

class klinktab;
class notationitem;
class recdef;
struct FVALREF;
struct RECREF;

// Token map codes.
enum : uint8_t {
    TMAPplain = 0,
    TMAPreference = 2,
    TMAPjump = 9,
    TMAPlength1 = 10,
    TMAPlength2 = 11,
    TMAPpath = 12,
    TMAPrunEnd = 13,
};

// The stream could not be walked (a length or token running past its end).
inline constexpr int CLIPerrDamaged = 25264;
// The prefix that names the converted form of a class of an older library.
inline constexpr int NOTtextConvertedPrefix = 19247;
// The longest reference a rewrite writes.
inline constexpr int CLIPmaxReference = 512;

// Whether a parameter kind stores a counted list of calculations (a packed item list).
bool CLIPisListKind(int kind);
// The token map of one calculation, text or item of a kind (not of a list kind: its items are
// mapped one by one). False when the bytes do not walk.
bool TOKbuildTokenMap(const RECREF& ctx, int kind, const uint8_t* tokens, int32_t length, std::string& map);

// The rewrite of one mapped run of bytes (map holds one code per byte). With inList the length
// fields are not adjusted (the list step rewrites each entry's own length). out gets the new bytes
// when anything changed (empty otherwise); 0 or CLIPerrDamaged.
int CLIPremapMapped(const RECREF& ctx, const uint8_t* tokens, int32_t length, const uint8_t* map, bool inList,
                    klinktab& table, bool& changed, std::string& out);
// Rewrites the references of one tokenised parameter of a kind; out gets the new bytes when
// anything changed (the bytes as they are when a task variable was found), else stays empty. 0 or
// CLIPerrDamaged (then nothing changed).
int CLIPremapReferences(const RECREF& ctx, int kind, const uint8_t* tokens, int32_t length, klinktab& table,
                        bool& changed, std::string& out);
// A reference read from tokens: its chain when it is bound to one, else its kind and number.
void CLIPremapTokenRef(const RECREF& ctx, FVALREF& ref, klinktab& table, bool& changed);
// A reference held as a value (a line's reference parameter): the same, and in mode 3 a class,
// task or instance variable of another library, class or instance is not counted.
void CLIPremapStoredRef(const RECREF& ctx, FVALREF& ref, klinktab& table, bool& changed);
// The stored calculation of every column of a definition.
void CLIPremapVariableDefs(const RECREF& ctx, recdef& def, klinktab& table, bool& changed);

// ---- stored notation ----
// Rewrites a chain (given by its last item); when anything changed the caller's chain is deleted
// and replaced by a new one, and changed is set. A chain with nothing to rewrite keeps its
// identity.
void NOTremapChain(notationitem*& chain, const RECREF& ctx, klinktab& table, bool& changed);
// The (kind, number) pair an item of a chain stands for, with the kind given by the step above;
// false when the item names none. fileClass tells that the number is a file class number.
bool NOTreadChainRef(const RECREF& ctx, notationitem* item, notationitem* above, int32_t& kind, int32_t& number,
                     bool& fileClass);
// Writes a pair back: the item (which may be replaced, hence the reference) and, for a variable,
// the group step above it. With keepContext a class, task or instance variable takes the
// context's flags.
void NOTwriteChainRef(const RECREF& ctx, notationitem*& item, int32_t kind, int32_t number, bool keepContext);
// The id translation of stored notation of older libraries; changed is set when it applied.
void NOTconvertOldIds(notationitem*& chain, const RECREF& ctx, bool& changed);
