// The host for the web client components in the tests. The program's own loader refuses a web
// component (it answers check-host with 1: it belongs to the web client's host), so the tests
// open the built library themselves and hand its procedure to a library record of the program;
// from there on the program's code does the rest: it describes the library and reads its tables,
// and component host fields on a window of the headless display construct the component, send
// it their messages with call records of the program and paint it. So every test goes through
// the protocol and the callback tables as the program speaks them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/errnums.h"
#include "external/callbacks.h"
#include "external/compdescribe.h"
#include "external/compevents.h"
#include "external/compfield.h"
#include "external/compproto.h"
#include "external/compstore.h"
#include "external/tests/compfixture.h"
#include "fields/tests/fixture.h"
#include "core/resbundle.h"
#include "os/dynlib.h"
#include "os/update.h"
#include "platform/gdibitmaps.h"
#include "platform/gdicolours.h"
#include "platform/wndpaint.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace webtest {

// A memory device context over a bitmap, white at first.
struct memoryCanvas {
    memoryCanvas(int32_t width, int32_t height)
    {
        os::Handle palette = 0;
        GDIcreateScreenDC(dc, palette);
        bitmap = GDIcreateBitmap(width, height, 32, nullptr);
        old = GDIselectBitmap(dc, bitmap);
        qrect all{0, 0, width - 1, height - 1};
        GDIsetTextColor(dc, 0xFFFFFF);
        GDIfillRect(dc, &all, GDIgetStockBrush(4));
    }
    ~memoryCanvas()
    {
        GDIselectBitmap(dc, old);
        GDIdeleteScreenDC(dc, 0);
        GDIdeleteBitmap(bitmap);
    }
    uint32_t at(int32_t x, int32_t y) const { return GDIgetPixel(dc, x, y) & 0xFFFFFF; }
    os::Dc* dc = nullptr;
    os::Handle bitmap = 0, old = 0;
};

// An event of a component that reached the methods: its id and its integer parameters in order.
struct firedEvent {
    int32_t id;
    std::vector<int32_t> ints;
    bool operator==(const firedEvent&) const = default;
};
inline void PrintTo(const firedEvent& e, std::ostream* out)
{
    *out << "event " << e.id << " (";
    for (int32_t n : e.ints)
        *out << " " << n;
    *out << " )";
}

class WebHost : public ComponentTest, public fldtest::FieldHelpers {
protected:
    void SetUp() override
    {
        ComponentTest::SetUp();
        savedCore = SVCserviceTable();
        SVCservices core = SVCserviceTable();
        core.appEvents.fieldEvent = {};
        core.events.fieldHandler = [](evtmessage& m, EVThandler& out, int16_t& stage) {
            if (stage > 0) {
                stage = 6;
                return false;
            }
            stage = 1;
            out.instance = m.liveField();
            return true;
        };
        core.events.makeHandlerCall = [this](const EVThandler&, evtmessage& m) -> qevent* {
            if (m.code != EVcomponent)
                return nullptr;
            extcomplib* l = nullptr;
            extcompentry* e = nullptr;
            firedEvent fired{0, {}};
            EXTCOMPcurrentEvent(l, e, fired.id);
            for (int i = 1; i < m.paramCount; ++i)
                fired.ints.push_back(m.params[i] ? m.params[i]->getLong() : 0);
            events.push_back(fired);
            if (onEvent)
                onEvent(fired);
            return nullptr;
        };
        SVCsetServices(core);
        frame = fldtest::startDisplay();
        CALLBACKsetComponentFieldProc(EXTFLDdefaultProc);
        window = openWindow(qrect{10, 10, 409, 309});
    }
    void TearDown() override
    {
        windows.clear();
        fldtest::stopDisplay();
        CALLBACKsetComponentFieldProc(nullptr);
        for (extcomplib* lib : libs) {
            EXTCOMPunlinkLibrary(lib);
            EXTCOMPdestroyLibrary(lib);
        }
        for (os::Library* module : modules)
            os::freeLibrary(module);
        SVCsetServices(savedCore);
        ComponentTest::TearDown();
    }

    // Text n of a built library's string table.
    static std::string bundleText(os::Library* module, int id)
    {
        auto* data = static_cast<const unsigned char*>(os::findSymbol(module, ECO_BUNDLE_SYMBOL));
        auto* size = static_cast<const unsigned long*>(os::findSymbol(module, ECO_BUNDLE_SIZE_SYMBOL));
        RESbundleReader reader;
        std::string_view bytes;
        if (data && size && reader.open(data, *size) && reader.find(RESBtext, uint32_t(id), bytes))
            return std::string(bytes);
        return std::string();
    }

    // The built component library of that name, opened, its procedure (named by its string 31000)
    // given to a library record, described, its tables read and put in the store (where fields
    // find it by its name).
    extcomplib* load(const std::string& name)
    {
        int error = 0;
        os::Library* module = os::loadLibrary(std::string(ZV_WEB_COMPONENTS) + "/" + name + ".so", error);
        EXPECT_TRUE(module) << name;
        if (!module)
            return nullptr;
        modules.push_back(module);
        auto* lib = new extcomplib;
        lib->fileName.set((name + ".so").c_str(), STRtagOs);
        lib->items = EXTCOMPnewItemList();
        lib->proc = reinterpret_cast<EXTcompProc>(os::findSymbol(module, bundleText(module, 31000).c_str()));
        EXPECT_TRUE(lib->proc) << name;
        lib->flags = ECOflagLoaded;
        lib->useCount = 1;
        libs.push_back(lib);
        EXPECT_EQ(ask(lib, eECOmessCheckHost), 1) << name;
        ask(lib, eECOmessConnect);
        EXPECT_EQ(EXTCOMPdescribeLibrary(*lib, 0), 0) << name;
        EXTCOMPreadTables(*lib, false);
        EXTCOMPappendLibrary(lib);
        return lib;
    }

    // A component field of the library's first component over the window.
    extcompfld* place(extcomplib* lib, qrect r)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.rect = r;
        rec.style |= FLDstyleVisible;
        str80 component;
        if (lib->firstEntry)
            component = lib->firstEntry->name;
        extcompfld* f = EXTFLDmake(rec, lib->name, component, EXTbasePlain);
        EXTFLDopen(*f, rec, nullptr);
        return f;
    }

    // Property messages with one value, as the field sends them.
    static int32_t assign(extcompfld* f, int32_t id, int32_t n)
    {
        auto* v = new fldval;
        v->setLong(n);
        return f->instance->send(eECOmessSetProperty, 0, 0, {{id, v}});
    }
    static int32_t assignText(extcompfld* f, int32_t id, const std::string& text)
    {
        auto* v = new fldval;
        v->setCharData(STRtagOs, text.data(), int32_t(text.size()), FVALdefaultSubtype);
        return f->instance->send(eECOmessSetProperty, 0, 0, {{id, v}});
    }
    static int32_t canAssign(extcompfld* f, int32_t id)
    {
        return f->instance->send(eECOmessCanAssign, 0, 0, {{id, new fldval}});
    }
    // The value get-property hands back, and whether it did: a boolean as 1 (kTrue) or 0 (kFalse).
    static std::pair<bool, int32_t> get(extcompfld* f, int32_t id)
    {
        fldval got;
        bool gotValue = false;
        f->instance->send(eECOmessGetProperty, 0, 0, {{id, new fldval}}, &got, &gotValue);
        bool ok = false;
        const bool present = gotValue && (got.type() == fftBool || !got.isEmpty());
        int32_t n = !present ? 0 : got.type() == fftBool ? (got.getBool() == fvbYes ? 1 : 0) : got.getLongConv(ok);
        return {present, n};
    }
    // The boolean get-property hands back as it is stored (fvbYes, fvbNo or fvbNoValue).
    static int16_t getStoredBool(extcompfld* f, int32_t id)
    {
        fldval got;
        bool gotValue = false;
        f->instance->send(eECOmessGetProperty, 0, 0, {{id, new fldval}}, &got, &gotValue);
        return gotValue && got.type() == fftBool ? got.getBool() : int16_t(-1);
    }
    // A message to the field's component with the field's window, as its event procedure sends it.
    static int32_t send(extcompfld* f, uint32_t message, intptr_t wParam = 0, intptr_t lParam = 0)
    {
        return int32_t(f->eventProc(f->fieldWindow, message, uintptr_t(wParam), lParam, 0));
    }
    // A message with a fresh record and no window, as the describing code sends it.
    static int32_t ask(extcomplib* lib, uint32_t message, int32_t componentId = -1, intptr_t wParam = 0,
                       std::string* text = nullptr)
    {
        EXTCompInfo info;
        ECIinit(info, lib, nullptr, nullptr, componentId);
        int32_t answer = EXTCOMPsendMessage(*lib, 0, message, wParam, 0, info);
        if (text) {
            text->clear();
            if (fldval* v = ECIreturnedValue(info)) {
                const unsigned char* data = nullptr;
                int32_t length = 0;
                v->getCharData(STRtagOs, data, length);
                if (data)
                    text->assign(reinterpret_cast<const char*>(data), size_t(length));
            }
        }
        ECIfree(info);
        return answer;
    }

    // Paints everything waiting, then reads a pixel of a window's client area.
    static uint32_t pixel(os::Win win, int32_t x, int32_t y)
    {
        WNDupdateWindow(win);
        os::Dc* dc = WNDstartDraw(win);
        uint32_t p = GDIgetPixel(dc, x, y) & 0xFFFFFF;
        WNDendDraw(win, dc);
        return p;
    }
    static bool hasUpdate(os::Win win)
    {
        os::Rect r;
        return os::winUpdateRect(win, &r, false);
    }
    static void validate(os::Win win) { os::winValidateRect(win, nullptr); }

    std::string itemText(extcomplib& lib, int32_t row)
    {
        str255 t;
        EXTCOMPgetItemText(lib, row, t, false, false);
        t.convertCharset(STRtagOs);
        return EXTTtextOf(t);
    }

    SVCservices savedCore;
    std::vector<firedEvent> events;
    std::function<void(const firedEvent&)> onEvent;
    os::Win frame = 0;
    fldbasic* window = nullptr;
    std::vector<extcomplib*> libs;
    std::vector<os::Library*> modules;
};

}  // namespace webtest
