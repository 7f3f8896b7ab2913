// The set-up every fuzz target shares: see harness.h.
#include "fuzz/harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "app/startup.h"
#include "calc/services.h"
#include "calc/valueref.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/services.h"
#include "core/textmodule.h"
#include "datafile/io.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "exec/methodcall.h"
#include "exec/tasks.h"
#include "libbuild/libsource.h"
#include "library/classformat.h"
#include "library/classref.h"
#include "library/instancevars.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "platform/gdi.h"
#include "rows/recdef.h"
#include "values/fldval.h"

// Targets call this for each input, so the once flag makes later calls cheap; a second thread
// arriving during the first call waits until the set-up is complete.
void FUZZsetUp()
{
    static std::once_flag once;
    std::call_once(once, [] {
        int error = 0;
        REStextModule* module = RESopenModule(ZV_TEXT_MODULE, error);
        if (!module) {
            std::fprintf(stderr, "fuzz: the text module %s cannot be opened (error %d)\n", ZV_TEXT_MODULE, error);
            std::abort();
        }
        RESsetTextModule(module);  // kept for the life of the process
        ERRsetFatalHandler([](int number) {
            std::fprintf(stderr, "fuzz: fatal error %d\n", number);
            std::abort();
        });
        // The table is changed in a local object and then set as a whole, so the entries other
        // than showMessage go back as they were read.
        SVCservices kernel = SVCserviceTable();
        kernel.windows.showMessage = [](const strxxx&) {};
        SVCsetServices(std::move(kernel));
        APPregisterLayers();
    });
}

// Needs no once flag: a second call puts the same two functions in place again.
void FUZZinstallVariables()
{
    CALCservices calc = CALCserviceTable();
    calc.data.read = [](dmtrans*, const FVALREF& ref, fldval& out) {
        // The pick depends on nothing but the reference, so an input replays alike. Kind 2, number
        // 5 gives 2 * 31 + 5 = 67, and 67 % 6 = 1 picks the text; number 6 gives 68 and picks 2.5.
        // Unsigned arithmetic wraps on large values, where signed overflow would be undefined.
        const std::uint32_t pick =
            static_cast<std::uint32_t>(ref.getKind()) * 31u + static_cast<std::uint32_t>(ref.getNumber());
        switch (pick % 6) {
        case 0: out.setLong(static_cast<std::int32_t>(pick)); break;
        case 1: out.setCharData(1, "some text", 9, 0); break;
        case 2: out.setNum(2.5, 1); break;
        case 3: {
            datestamptype d{};
            // A leap day that exists: 2000 is divisible by 400, so it has a 29 February although
            // it is a century year.
            d.year = 2000;
            d.month = 2;
            d.day = 29;
            d.hasDate = 1;
            out.setDate(d, 4);
            break;
        }
        case 4: out.setNull(fftInteger, 0); break;
        default: out.setBool(2, 0); break;
        }
    };
    // The value is dropped: a later read of the same reference still gives the one picked above,
    // not the one assigned.
    calc.data.assign = [](dmtrans*, const FVALREF&, fldval&, int) { return 0; };
    CALCsetServices(std::move(calc));
}

// An exhausted input reads as zeros, so it ends up in case 0 and gives the integer 0.
void FUZZvalue(FUZZinput& in, fldval& v)
{
    switch (in.byte() % 10) {
    case 0: v.setLong(static_cast<std::int32_t>(in.u32())); break;
    case 1: {
        // Read in a statement of its own: C++ does not fix the order in which arguments are
        // evaluated, so two reads inside one call could split the same input differently under
        // another compiler.
        const int subtype = in.byte();
        v.setNum(in.number(), subtype);
        break;
    }
    case 2: v.setBool(static_cast<std::int16_t>(in.byte() % 4), 0); break;
    case 3: {
        const int subtype = in.byte();
        datestamptype stamp;
        std::string_view raw = in.take(sizeof stamp);
        // Near the end of the input take returns fewer bytes than the stamp holds; zeroing first
        // keeps the remainder from being indeterminate. The fields are not range-checked here, so
        // impossible months and days get through.
        std::memset(&stamp, 0, sizeof stamp);
        std::memcpy(&stamp, raw.data(), raw.size());
        v.setDate(stamp, subtype);
        break;
    }
    case 4: {
        // Asks for 0 to 1023 bytes, for example 2000 % 1024 = 976. The slice may be shorter, so
        // the length passed on is the slice's own size.
        std::string_view text = in.take(in.u16() % 1024);
        v.setCharData(1 + in.byte() % 3, text.data(), static_cast<std::int32_t>(text.size()), 0);
        break;
    }
    case 5: {
        std::string_view bytes = in.take(in.u16() % 1024);
        v.setData(fftBinary, bytes.data(), static_cast<std::int32_t>(bytes.size()), 0);
        break;
    }
    // Types 20 to 38: the remainder runs from 0 to 18, so a byte of 19 gives 20 again.
    case 6: v.setNull(20 + in.byte() % 19, 0); break;
    case 7: v.setEmpty(20 + in.byte() % 19, 0); break;
    case 8: v.setConst(static_cast<std::int16_t>(in.u16())); break;
    default: v.setLong(in.byte()); break;
    }
}

// abort does not run atexit handlers, so after a failed check the folder made by FUZZfolder stays
// on disk.
void FUZZfail(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "fuzz: %s:%d: %s does not hold\n", file, line, what);
    std::abort();
}

const std::string& FUZZfolder()
{
    // Never destroyed, so that the clean-up at exit can still read it.
    static const std::string* folder = [] {
        const char* base = std::getenv("ZV_TEST_TMP");
        // mkdtemp overwrites the six X characters in place, so they must end the string and the
        // string must be writable; templ then holds the real name. An empty ZV_TEST_TMP counts as
        // unset.
        std::string templ = std::string(base && *base ? base : "/tmp") + "/zvfuzz-XXXXXX";
        if (!::mkdtemp(templ.data())) {
            std::perror("fuzz: mkdtemp");
            std::abort();
        }
        // The error_code overload does not throw when the removal fails; an exception leaving an
        // atexit handler would terminate the process.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(FUZZfolder(), ignored);
        });
        return new std::string(templ);
    }();
    return *folder;
}

void FUZZstartRuntime()
{
    static std::once_flag once;
    std::call_once(once, [] {
        FUZZsetUp();
        LOCloadChars();
        CTXcreateMain();  // kept for the life of the process, as the data manager
        // Unlike assert, FUZZcheck evaluates its condition in every build, so the start itself can
        // stand inside it.
        FUZZcheck(DMstart() == 0);
    });
}

namespace {

// A definition of variables or columns, each (name, type, length).
struct column {
    const char* name;
    std::int32_t type;
    std::int32_t length;
};
// Numbers the columns from 1 in list order, and the caller takes over the definition.
recdef* definitionOf(std::initializer_list<column> columns)
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    FUZZcheck(def != nullptr);
    int n = 0;
    for (const column& c : columns) {
        ++n;
        RECDEFsetColumnName(*def, n, str255(c.name, STRtagInternal));
        fftdesc type;
        type.type = c.type;
        type.length = c.length;
        RECDEFsetColumnType(*def, n, type);
    }
    return def;
}

int32_t makeClass(tqappfile& lib, const char* name, int kind)
{
    int32_t number = 0;
    FUZZcheck(lib.createClass(str255(name, STRtagInternal), kind, number) == 0);
    return number;
}

void storeVariables(tqappfile& lib, int32_t number, std::int32_t kind, std::initializer_list<column> columns)
{
    recdef* def = definitionOf(columns);
    FUZZcheck(INSTstoreClassVariableDef(&lib, number, kind, *def) == 0);
    RECDEFdelete(def);
}

// Code inside the initialiser must not call FUZZcodeClass or FUZZclassNumber: both come back here,
// and re-entering the initialisation of a static while it runs is undefined.
tqappfile& codeLibrary()
{
    static tqappfile* lib = [] {
        FUZZstartRuntime();
        auto* l = new tqappfile;  // kept open for the life of the process
        const std::string path = FUZZfolder() + "/CODE.LBS";
        std::filesystem::remove(path);
        LIBopenArgs args;
        args.create = true;
        bool converted = false;
        FUZZcheck(l->open(str255(path.c_str(), STRtagOs), FILEfolder(), args, converted) == 0);
        const int32_t things = makeClass(*l, "Things", 1);
        {
            // The braces end the life of format before the next class is made. The definition is
            // handed to the slot and not deleted here, unlike the one in storeVariables.
            int error = 0;
            APPFMT format(l, things, error);
            FUZZcheck(error == 0);
            fldval* slot = format.getSlot(FMTslotFileDefinition, true, error);
            FUZZcheck(slot != nullptr);
            slot->setRowDef(definitionOf({{"Name", fftChar, 30}, {"Qty", fftInteger, 0}}), true);
            format.markSlotChanged(FMTslotFileDefinition);
        }
        const int32_t task = makeClass(*l, "Main", 6);
        storeVariables(*l, task, REFkindTaskVar, {{"tPath", fftChar, 255}});
        const int32_t obj = makeClass(*l, "Obj", 11);
        storeVariables(*l, obj, REFkindClassVar, {{"cTotal", fftInteger, 0}, {"cName", fftChar, 40}});
        storeVariables(*l, obj, REFkindInstanceVar, {{"iList", fftList, 0}, {"iCount", fftInteger, 0}});
        // Obj refers to its task class by name, not by number, so this text must match the name
        // given to makeClass above.
        fldval main;
        main.setChar(str255("Main", STRtagInternal), 0);
        FUZZcheck(l->writeClassColumn(obj, LIBcolTaskClass, main) == 0);
        makeClass(*l, "Code", 7);
        l->saveChangedClasses();
        return l;
    }();
    return *lib;
}

}  // namespace

const CLASSREF& FUZZcodeClass()
{
    static const CLASSREF obj{&codeLibrary(), FUZZclassNumber("Obj")};
    return obj;
}

recdef* FUZZmethodVariables()
{
    recdef* def = definitionOf({{"pName", fftChar, 40}, {"lCount", fftInteger, 0}});
    // The parameter is marked before RECDEFfindLastParamColumn runs, since that call works from
    // the marks. Column 1 is pName; lCount stays unmarked as the local.
    RECDEFsetColumnParam(*def, 1, 1, 0);
    RECDEFfindLastParamColumn(*def);
    return def;
}

int32_t FUZZclassNumber(const char* name)
{
    tqappfile& lib = codeLibrary();
    int32_t number = 0;
    int kind = 0;
    if (!lib.findClassByName(str255(name, STRtagInternal), number, kind, true, true))
        return 0;
    return number;
}

// Builds a new definition for each call, so two calls do not share one; without variables the call
// still gets a definition, with no columns.
methodcall* FUZZmethodCall(bool withVariables)
{
    const CLASSREF& cls = FUZZcodeClass();
    methodcall* call = methodcall::initForClass(cls.library, cls.number, 0, 0);
    int error = 0;
    call->setVariables(withVariables ? FUZZmethodVariables() : RECDEFinit(error));
    return call;
}

// Does not start the runtime itself: the HTTP dispatch target calls FUZZstartRuntime first.
// Building is tried only if reading the folder succeeded, and the failure's text is printed before
// FUZZfail aborts.
tqappfile* FUZZbuildAndOpenLibrary(const std::string& folder, const char* file)
{
    std::vector<LSclass> classes;
    LSerror failure;
    const std::string path = folder + "/" + file;
    if (!LSreadFolder(folder + "/src", classes, failure) || LSbuildLibrary(classes, path, failure) != 0) {
        std::fprintf(stderr, "fuzz: %s\n", failure.text().c_str());
        FUZZfail("the library builds", __FILE__, __LINE__);
    }
    str255 name;
    name.set(path.c_str(), STRtagOs);
    tqappfile* library = nullptr;
    LIBopenOptions options;
    FUZZcheck(APPopenLibrary(library, name, FILEfolder(), options) == 0 && library);
    return library;
}

void FUZZcloseTasks()
{
    for (taskinst* t = nullptr; TASKnextTask(t);)
        if (!t->isDefault()) {
            t->close(false);
            // The closed task may no longer exist, so the walk starts over instead of stepping on
            // from it. With a default task D and then A and B, it passes D, closes A, passes D
            // again, closes B, and ends after a pass that meets only D.
            t = nullptr;
        }
}

void FUZZskipSyncs()
{
    // Other operations get 0 from the hook and go ahead; the hook stays set for later inputs too.
    DMsetIoHook([](const DMioEvent& e) { return e.op == DMioOp::sync ? DMioSkip : 0; });
}

void FUZZsetUpDrawing()
{
    FUZZsetUp();
    static std::once_flag once;
    std::call_once(once, [] { GDI_init(nullptr, nullptr, 0, nullptr); });
}
