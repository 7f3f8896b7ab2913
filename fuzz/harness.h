// What every fuzz target shares: the process set up as the program sets itself up (the text
// module, every layer registered), and a reader that splits the input into the parts a target
// needs.
//
// A fatal error counts as a crash: bytes from outside must never end the process. Non-fatal
// reports are kept quiet, since damaged input raises them all the time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Sets the process up on the first call; later calls do nothing.
void FUZZsetUp();

// FUZZsetUp and the drawing layer (no display: pictures and pixmaps only), once per process.
void FUZZsetUpDrawing();

// A promise of the code under test that the input broke: reported and the process aborted, so
// that the fuzzer keeps the input.
[[noreturn]] void FUZZfail(const char* what, const char* file, int line);
#define FUZZcheck(condition)                                                                                           \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            FUZZfail(#condition, __FILE__, __LINE__);                                                                  \
    } while (0)

// A folder of this process's own for targets that need files; made on first use.
const std::string& FUZZfolder();

class fldval;
class FUZZinput;
class recdef;
class tqappfile;
struct CLASSREF;

// Registers a stand-in for the variables calculations read and assign (the layer that holds them
// is not part of these targets): every reference reads as a value chosen by its kind and number.
void FUZZinstallVariables();

// The program started as far as method texts need it (the locale characters, the main context,
// the data manager); once per process. FUZZcodeClass starts it too.
void FUZZstartRuntime();

// A library of the process's own, made on first use, whose classes method texts can name: an
// object class "Obj" (class variables cTotal integer, cName character; instance variables iList
// list, iCount integer) whose task class is the task class "Main" (task variable tPath character),
// a code class "Code" without variables, and a file class "Things" (columns Name character, Qty
// integer). The answer is "Obj".
const CLASSREF& FUZZcodeClass();
// The variables of a method of "Obj": parameter pName (character) and local lCount (integer). The
// caller owns the definition.
recdef* FUZZmethodVariables();
// Another class of that library by its name (number 0 when there is none).
int32_t FUZZclassNumber(const char* name);
// Builds the class sources of folder/src into folder/file and opens that library for the process;
// a source that does not build fails the run.
tqappfile* FUZZbuildAndOpenLibrary(const std::string& folder, const char* file);
// Closes every task but the default one, so that one input's tasks do not meet the next.
void FUZZcloseTasks();
// Durability is not what the targets try: the data files' syncs are left out.
void FUZZskipSyncs();
// A call of a method of "Obj", not run, that gives method texts their context; withVariables
// gives the method the variables of FUZZmethodVariables. The caller deletes it.
class methodcall;
methodcall* FUZZmethodCall(bool withVariables);

// A value made from the input: its kind from one byte (integer, number, boolean, a date stamp of
// any 12 bytes, text, binary, NULL, empty, constant), then its content.
void FUZZvalue(FUZZinput& in, fldval& v);

// Reads an input from the front: single bytes and numbers, then slices. Past the end it gives
// zeros and empty slices, so a target never has to check.
class FUZZinput {
public:
    FUZZinput(const std::uint8_t* data, std::size_t size) : p_(data), n_(size) {}

    std::uint8_t byte()
    {
        if (n_ == 0)
            return 0;
        --n_;
        return *p_++;
    }
    std::uint16_t u16() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(u16() | static_cast<std::uint32_t>(u16()) << 16); }
    double number()
    {
        std::uint64_t bits = u32() | static_cast<std::uint64_t>(u32()) << 32;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    // The next n bytes (fewer at the end).
    std::string_view take(std::size_t n)
    {
        if (n > n_)
            n = n_;
        std::string_view s(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        n_ -= n;
        return s;
    }
    // The bytes up to the next byte `stop` (which is passed over), or the rest.
    std::string_view until(char stop)
    {
        const void* at = n_ ? std::memchr(p_, stop, n_) : nullptr;
        if (!at)
            return rest();
        std::string_view s = take(static_cast<std::size_t>(static_cast<const std::uint8_t*>(at) - p_));
        byte();
        return s;
    }
    std::string_view rest() { return take(n_); }
    std::size_t left() const { return n_; }

private:
    const std::uint8_t* p_;
    std::size_t n_;
};
