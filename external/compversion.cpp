// Reading a component library's resource bundle from its file: see compversion.h.
#include "external/compversion.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>
#include <filesystem>

#include "core/resbundle.h"
#include "core/strings.h"
#include "external/compapi.h"
#include "external/compstore.h"

namespace {

// A component library is far smaller; a bigger file is not read.
constexpr std::uintmax_t largestLibraryFile = 64u << 20;

// The 64-bit little-endian ELF layout: header, section header and symbol offsets and sizes.
constexpr size_t headerSize = 64;
// Offsets of single bytes within the ELF header's identification; the multi-byte fields below are
// read with word().
constexpr size_t classAt = 4, dataAt = 5;
constexpr uint8_t class64 = 2, littleEndian = 1;
constexpr size_t sectionTableAt = 40, sectionEntrySizeAt = 58, sectionCountAt = 60;
constexpr size_t sectionSize = 64;
constexpr size_t secTypeAt = 4, secAddressAt = 16, secOffsetAt = 24, secSizeAt = 32, secLinkAt = 40,
                 secEntrySizeAt = 56;
constexpr uint32_t typeSymbols = 2, typeDynamicSymbols = 11, typeNoBits = 8;
constexpr size_t symbolSize = 24;
constexpr size_t symNameAt = 0, symSectionAt = 6, symValueAt = 8;
// Section indexes from here up are reserved markers (absolute, common), not entries of the section
// table.
constexpr uint16_t firstReservedSection = 0xff00;
constexpr uint32_t versionString = 31020;

// Owns the whole file image and answers lookups by bounds-checked offsets. Call sound() before
// symbolAt(), which takes the 64-bit little-endian layout for granted.
class elffile {
public:
    explicit elffile(std::string bytes) : bytes_(std::move(bytes)) {}

    bool sound() const
    {
        // The size test comes first, so the byte reads after it stay in range. The literal is
        // split because E is a hex digit and would otherwise join the \x7f escape.
        return bytes_.size() >= headerSize && std::memcmp(bytes_.data(), "\x7f" "ELF", 4) == 0 &&
               uint8_t(bytes_[classAt]) == class64 && uint8_t(bytes_[dataAt]) == littleEndian &&
               word(sectionEntrySizeAt, 2) == sectionSize;
    }

    // The file offset of a defined symbol's bytes, with room for length bytes; false when none.
    bool symbolAt(std::string_view name, uint64_t length, uint64_t& at) const
    {
        const uint64_t table = word(sectionTableAt, 8), count = word(sectionCountAt, 2);
        // Both kinds of symbol table are searched in section order, and the first symbol of the
        // name decides the result, even when place() refuses it.
        for (uint64_t s = 0; s < count; ++s) {
            uint64_t sec = 0;
            if (!section(table, s, sec))
                return false;
            const uint32_t type = uint32_t(word(sec + secTypeAt, 4));
            if ((type != typeSymbols && type != typeDynamicSymbols) || word(sec + secEntrySizeAt, 8) != symbolSize)
                continue;
            uint64_t names = 0;
            // A symbol table's link field is the index of the section holding its names.
            if (!section(table, word(sec + secLinkAt, 4), names))
                continue;
            const uint64_t first = word(sec + secOffsetAt, 8), size = word(sec + secSizeAt, 8);
            if (!fits(first, size))
                continue;
            // An incomplete last entry is ignored: with size 50, entries at 0 and 24 are visited,
            // but 48 + 24 exceeds 50.
            for (uint64_t sym = first; sym + symbolSize <= first + size; sym += symbolSize)
                if (nameIs(names, word(sym + symNameAt, 4), name))
                    return place(table, count, word(sym + symSectionAt, 2), word(sym + symValueAt, 8), length, at);
        }
        return false;
    }

    // Reads a little-endian number from its highest byte down: bytes 2C 01 give 0x01, then 0x012C,
    // which is 300. A read reaching outside the file gives 0.
    uint64_t word(uint64_t at, int size) const
    {
        if (!fits(at, uint64_t(size)))
            return 0;
        uint64_t v = 0;
        for (int i = size - 1; i >= 0; --i)
            v = v << 8 | uint8_t(bytes_[size_t(at) + size_t(i)]);
        return v;
    }

    const std::string& bytes() const { return bytes_; }

private:
    // Compares by subtraction, since at + length could wrap. In a 100-byte file, 20 bytes at 90
    // fail because only 10 remain.
    bool fits(uint64_t at, uint64_t length) const { return at <= bytes_.size() && length <= bytes_.size() - at; }

    bool section(uint64_t table, uint64_t n, uint64_t& at) const
    {
        // Bounds n before the multiplication so that it cannot overflow; the comparison with table
        // below catches a wrapped addition.
        if (n > (bytes_.size() / sectionSize))
            return false;
        at = table + n * sectionSize;
        return at >= table && fits(at, sectionSize);
    }

    bool nameIs(uint64_t names, uint64_t offset, std::string_view name) const
    {
        const uint64_t first = word(names + secOffsetAt, 8), size = word(names + secSizeAt, 8);
        // Testing offset against size first keeps the subtraction from wrapping. The extra byte is
        // the terminator, without which a longer name with this prefix would match.
        if (!fits(first, size) || offset >= size || size - offset < name.size() + 1)
            return false;
        const char* p = bytes_.data() + first + offset;
        return std::memcmp(p, name.data(), name.size()) == 0 && p[name.size()] == '\0';
    }

    // Turns a symbol's address into a file offset through its section: value 0x4010 in a section
    // at address 0x4000 and file offset 0x3000 gives 0x3010. Index 0 means an undefined symbol.
    bool place(uint64_t table, uint64_t count, uint64_t index, uint64_t value, uint64_t length, uint64_t& at) const
    {
        uint64_t sec = 0;
        if (index == 0 || index >= firstReservedSection || index >= count || !section(table, index, sec))
            return false;
        // Such a section occupies memory only, so its symbols have no bytes in the file.
        if (uint32_t(word(sec + secTypeAt, 4)) == typeNoBits)
            return false;
        const uint64_t address = word(sec + secAddressAt, 8), size = word(sec + secSizeAt, 8);
        if (value < address || value - address > size || length > size - (value - address))
            return false;
        at = word(sec + secOffsetAt, 8) + (value - address);
        return fits(at, length);
    }

    std::string bytes_;
};

bool readFile(const std::string& path, std::string& out)
{
    std::error_code e;
    const std::uintmax_t size = std::filesystem::file_size(path, e);
    if (e || size > largestLibraryFile || !std::filesystem::is_regular_file(path, e))
        return false;
    std::ifstream f(path, std::ios::binary);
    out.assign(size_t(size), '\0');
    // A read that comes up short, as when the file shrank after it was measured, counts as
    // failure.
    return bool(f.read(out.data(), std::streamsize(size)));
}

}  // namespace

bool EXTCOMPreadBundleText(const std::string& path, uint32_t id, std::string& out)
{
    std::string bytes;
    if (!readFile(path, bytes))
        return false;
    const elffile file(std::move(bytes));
    uint64_t sizeAt = 0, dataAt = 0;
    // The size symbol is resolved first because its 8-byte value is the length that the bundle
    // symbol must have room for.
    if (!file.sound() || !file.symbolAt(ECO_BUNDLE_SIZE_SYMBOL, 8, sizeAt))
        return false;
    const uint64_t size = file.word(sizeAt, 8);
    if (!file.symbolAt(ECO_BUNDLE_SYMBOL, size, dataAt))
        return false;
    RESbundleReader bundle;
    std::string_view text;
    if (!bundle.open(reinterpret_cast<const uint8_t*>(file.bytes().data()) + dataAt, size_t(size)) ||
        !bundle.find(RESBtext, id, text))
        return false;
    // Copied while file, whose bytes the bundle was opened on, is still alive.
    out.assign(text);
    return true;
}

bool EXTCOMPversionText(const strxxx& file, strxxx& out)
{
    str255 name(file);
    name.convertCharset(STRtagOs);
    const std::string given(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
    if (given.empty())
        return false;
    std::string text;
    // The name is tried as given first. Folder 0 and then folder 1 follow only for a name without
    // a slash, stopping at the first hit; no separator is inserted between folder and name.
    bool found = EXTCOMPreadBundleText(given, versionString, text);
    // A plain file name is looked for in the component folders.
    for (int folder = 0; !found && folder <= 1 && given.find('/') == std::string::npos; ++folder)
        if (const std::string in = EXTCOMPcomponentFolder(folder); !in.empty())
            found = EXTCOMPreadBundleText(in + given, versionString, text);
    // Without a hit out keeps its old value; a text of 300 bytes is cut to 255.
    if (found)
        out.set(text.data(), int(std::min<size_t>(text.size(), 255)), STRtagOs);
    return found;
}
