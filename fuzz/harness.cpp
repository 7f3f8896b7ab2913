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
#include "core/services.h"
#include "core/textmodule.h"
#include "values/fldval.h"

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
        SVCservices kernel = SVCserviceTable();
        kernel.windows.showMessage = [](const strxxx&) {};
        SVCsetServices(std::move(kernel));
        APPregisterLayers();
    });
}

void FUZZinstallVariables()
{
    CALCservices calc = CALCserviceTable();
    calc.data.read = [](dmtrans*, const FVALREF& ref, fldval& out) {
        const std::uint32_t pick =
            static_cast<std::uint32_t>(ref.getKind()) * 31u + static_cast<std::uint32_t>(ref.getNumber());
        switch (pick % 6) {
        case 0: out.setLong(static_cast<std::int32_t>(pick)); break;
        case 1: out.setCharData(1, "some text", 9, 0); break;
        case 2: out.setNum(2.5, 1); break;
        case 3: {
            datestamptype d{};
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
    calc.data.assign = [](dmtrans*, const FVALREF&, fldval&, int) { return 0; };
    CALCsetServices(std::move(calc));
}

void FUZZvalue(FUZZinput& in, fldval& v)
{
    switch (in.byte() % 10) {
    case 0: v.setLong(static_cast<std::int32_t>(in.u32())); break;
    case 1: {
        const int subtype = in.byte();
        v.setNum(in.number(), subtype);
        break;
    }
    case 2: v.setBool(static_cast<std::int16_t>(in.byte() % 4), 0); break;
    case 3: {
        const int subtype = in.byte();
        datestamptype stamp;
        std::string_view raw = in.take(sizeof stamp);
        std::memset(&stamp, 0, sizeof stamp);
        std::memcpy(&stamp, raw.data(), raw.size());
        v.setDate(stamp, subtype);
        break;
    }
    case 4: {
        std::string_view text = in.take(in.u16() % 1024);
        v.setCharData(1 + in.byte() % 3, text.data(), static_cast<std::int32_t>(text.size()), 0);
        break;
    }
    case 5: {
        std::string_view bytes = in.take(in.u16() % 1024);
        v.setData(fftBinary, bytes.data(), static_cast<std::int32_t>(bytes.size()), 0);
        break;
    }
    case 6: v.setNull(20 + in.byte() % 19, 0); break;
    case 7: v.setEmpty(20 + in.byte() % 19, 0); break;
    case 8: v.setConst(static_cast<std::int16_t>(in.u16())); break;
    default: v.setLong(in.byte()); break;
    }
}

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
        std::string templ = std::string(base && *base ? base : "/tmp") + "/zvfuzz-XXXXXX";
        if (!::mkdtemp(templ.data())) {
            std::perror("fuzz: mkdtemp");
            std::abort();
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(FUZZfolder(), ignored);
        });
        return new std::string(templ);
    }();
    return *folder;
}
