// What every web client component library answers alike, through the program's loader: its names,
// its one component, check-host, the questions it answers 0, its string table and its export.
#include "webcomponents/tests/hostfixture.h"

#include <cstddef>

#include "platform/gdifonts.h"
#include "platform/wnd.h"
#include "webcomponents/frame/framenums.h"
#include "webcomponents/frame/klpwgui.h"


namespace {

using webtest::WebHost;

// One row per library. The loops below run over all rows, so a new library is covered by adding a
// row. The file value is both the name handed to install or load and the label in failure
// messages.
struct libraryFacts {
    const char* file;
    const char* internalName;  // string 1001
    const char* componentName;
    int32_t componentId;
    // Compared as a whole byte, so one extra or missing bit fails the test. The calendar's 0xC1 is
    // the others' 0x81 plus 0x40.
    uint8_t flags;
    const char* group;
    const char* procedure;
    const char* version;
};

// The initialisers are positional and must keep the order of the struct's fields. The version
// strings are compared literally, percent signs included.
const libraryFacts libraries[] = {
    {"wash", "FORMWASH", "Wash", 2001, 0x81, "WEB Background Objects", "GenericWndProc", "VER 6 0 %%KLPW_VER%%"},
    {"tile", "FORMTILE", "Tile", 2001, 0x81, "WEB Background Objects", "GenericWndProc", "VER 6 2 %%KLPW_VER%%"},
    {"progress", "FORMPROG", "Progress", 2001, 0x81, "WEB Components", "GenericWndProc", "VER 6 1 %%KLPW_VER%%"},
    {"slider", "FORMSLID", "Slider", 2001, 0x81, "WEB Components", "GenericWndProc", "VER 6 2 %%KLPW_VER%%"},
    {"gif", "FORMGIF", "GIF", 2001, 0x81, "WEB Components", "GenericWndProc", "VER 6 2 %%KLPW_VER%%"},
    {"marquee", "FORMMARQ", "Marquee", 2001, 0x81, "WEB Components", "GenericWndProc", "VER 6 1 %%KLPW_VER%%"},
    {"calendar", "FORMCAL", "Calendar", 2001, 0xC1, "WEB Components", "GenericWndProc", "VER 6 1 %%KLPW_VER%%"},
    {"clickmap", "FORMCMAP", "CLICKMAP Control", 2000, 0x81, "WEB Components", "CLICKMAPWndProc",
     "VER 6 3 %%KLPW_VER%%"},
    {"sidebar", "FORMSBAR", "Sidebar", 2001, 0x81, "WEB Components", "GenericWndProc", "VER 6 5 %%KLPW_VER%%"},
    {"crossdissolve", "FORMXDSV", "Crossdissolve", 2001, 0x81, "WEB Components", "CROSSDISSOLVEWndProc",
     "VER 6 3 %%KLPW_VER%%"},
};

// The records a component hands the host's slots are its own declarations of the host's types.
#define SAME_FIELD(type, field) static_assert(offsetof(klpw::type, field) == offsetof(::type, field), #type "." #field)
// These checks run at compile time: a field added or widened on one side only stops the build.
// Offsets are compared just for the fields listed.
static_assert(sizeof(klpw::qrect) == sizeof(::qrect));
SAME_FIELD(qrect, left);
SAME_FIELD(qrect, bottom);
static_assert(sizeof(klpw::qpoint) == sizeof(::qpoint));
SAME_FIELD(qpoint, y);
static_assert(sizeof(klpw::qfnt) == sizeof(::qfnt));
SAME_FIELD(qfnt, number);
SAME_FIELD(qfnt, size);
SAME_FIELD(qfnt, pitchAndFamily);
SAME_FIELD(qfnt, style);
static_assert(sizeof(klpw::WNDborderStruct) == sizeof(::WNDborderStruct));
SAME_FIELD(WNDborderStruct, kind);
SAME_FIELD(WNDborderStruct, pen);
SAME_FIELD(WNDborderStruct, inner);
SAME_FIELD(WNDborderStruct, fill);
static_assert(sizeof(klpw::WNDpaintStruct) == sizeof(::WNDpaintStruct));
SAME_FIELD(WNDpaintStruct, dc);
SAME_FIELD(WNDpaintStruct, rect);
SAME_FIELD(WNDpaintStruct, incUpdate);
// The record is packed: a pointer, one byte, then left with no padding. With 8-byte pointers left
// stands at 9, where natural alignment of a four-byte field would put it at 12.
static_assert(offsetof(klpw::ECOdrawRecord, left) == sizeof(void*) + 1);
#undef SAME_FIELD

TEST_F(WebHost, TheProgramsLoaderSendsCheckHostAndIsRefused)
{
    // The library object is built by hand here, because this test calls the program's own loader
    // instead of the fixture's load.
    for (const libraryFacts& l : libraries) {
        auto* lib = new extcomplib;
        std::string file = install(l.file);
        lib->fileName.set(file.c_str(), STRtagOs);
        lib->items = EXTCOMPnewItemList();
        libs.push_back(lib);
        EXPECT_FALSE(EXTCOMPloadLibrary(*lib)) << l.file;
        // A refused load must leave no trace: neither the loaded flag nor a use count.
        EXPECT_EQ(lib->flags & ECOflagLoaded, 0) << l.file;
        EXPECT_EQ(lib->useCount, 0) << l.file;
    }
}

TEST_F(WebHost, EveryLibraryDescribesItsOneComponent)
{
    for (const libraryFacts& l : libraries) {
        extcomplib* lib = load(l.file);
        // ASSERT ends the whole test, so later rows go unchecked; it is needed because lib is
        // dereferenced next.
        ASSERT_TRUE(lib) << l.file;
        EXPECT_EQ(EXTTtextOf(lib->name), l.internalName);
        ASSERT_TRUE(lib->firstEntry) << l.file;
        EXPECT_EQ(lib->firstEntry->next, nullptr) << l.file;
        EXPECT_EQ(EXTTtextOf(lib->firstEntry->name), l.componentName);
        EXPECT_EQ(lib->firstEntry->id, l.componentId) << l.file;
        EXPECT_EQ(lib->firstEntry->flags, l.flags) << l.file;
        ASSERT_TRUE(lib->groupName) << l.file;
        EXPECT_EQ(EXTTtextOf(*lib->groupName), l.group);
        // modules.back() has to be the library loaded in this round, so load nothing else between
        // load and these two lines.
        EXPECT_EQ(bundleText(modules.back(), 31000), l.procedure);
        EXPECT_EQ(bundleText(modules.back(), 31020), l.version);

        std::string text;
        EXPECT_EQ(ask(lib, eECOmessGetCompId, 0, 2, &text), 0) << l.file;
        // The id plus 7 gives 2008 or 2007, which no row uses, so there is no icon to answer with.
        EXPECT_EQ(ask(lib, eECOmessGetIcon, l.componentId + 7, 1), 0) << l.file;
    }
}

TEST_F(WebHost, PropertyMessagesForAWindowWithoutInstanceAnswerZero)
{
    for (const libraryFacts& l : libraries) {
        extcomplib* lib = load(l.file);
        ASSERT_TRUE(lib) << l.file;
        EXTCompInfo info;
        // The info is complete except for an instance: no field was placed for window 4242, so the
        // lookup by window must fail cleanly.
        ECIinit(info, lib, nullptr, nullptr, l.componentId);
        EXTParamInfo* p = ECIaddParam(info, nullptr, 1, new fldval, nullptr, nullptr);
        p->memberId = 1;
        for (uint32_t message : {eECOmessSetProperty, eECOmessGetProperty, eECOmessCanAssign})
            EXPECT_EQ(EXTCOMPsendMessage(*lib, 4242, message, 0, 0, info), 0) << l.file << std::hex << message;
        // The three messages share one info, so it is freed only after the last. The check between
        // them is an EXPECT, which does not leave the loop early.
        ECIfree(info);
    }
}

// Messages a host may send in any state, with nothing in them: each library answers without
// touching memory it was not given (the address checker watches). The erase message is left out:
// its wParam is always the host's device context.
TEST_F(WebHost, EveryComponentTakesEmptyMessagesInItsStride)
{
    // One field takes all 25 messages with 8 wParams each, 200 in a row, so state left by one
    // meets the next. The pair 275 and 100 is the gif's frame timer, here arriving with no picture
    // set.
    const uint32_t messages[] = {eECOmessDrawToDC, eECOmessSetData, eECOmessGetData, eECOmessCompareData,
                                 eECOmessGetDataSize, eECOmessMethodCall, eECOmessLoadingProperties,
                                 eECOmessSetProperty, eECOmessGetProperty, eECOmessCanAssign, 15, 71,
                                 275, 512, 513, 514, 515, 517, 1028, 1029, 1036, 1037, 1051, 9217, 9218};
    for (const libraryFacts& l : libraries) {
        extcomplib* lib = load(l.file);
        ASSERT_TRUE(lib) << l.file;
        extcompfld* f = place(lib, qrect{0, 0, 59, 39});
        ASSERT_TRUE(f->instance) << l.file;
        for (uint32_t m : messages)
            for (intptr_t wParam : {0, 1, 9, 24, 30, 32, 100, 101}) {
                // A fresh info for each message keeps whatever a component put into it from
                // reaching the next one.
                EXTCompInfo info;
                ECIinit(info, lib, nullptr, nullptr, l.componentId);
                // The answer is ignored, since it differs by component and message; the test is
                // that the call returns.
                EXTCOMPsendMessage(*lib, intptr_t(f->fieldWindow), m, wParam, 0, info);
                ECIfree(info);
            }
        pixel(f->fieldWindow, 1, 1);
        // Destroying and constructing again on the same field runs both paths from the state the
        // messages left, and ends with a constructed component, as place gave it.
        send(f, eECOmessDestruct);
        f->instance->send(eECOmessConstruct, 0, 0);
    }
}

}  // namespace
