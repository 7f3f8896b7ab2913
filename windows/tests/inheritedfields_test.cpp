// The fields of a window on a base window: each field's class word leads to the line of the
// instance that holds its own methods (a base's field to the base's, a subclass's field to the
// subclass's, although both classes number their fields from 1).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/locale.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/field.h"
#include "fields/names.h"
#include "fields/tests/fixture.h"
#include "libbuild/libsource.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "platform/xwnd.h"
#include "windows/subwin.h"
#include "windows/subwinfield.h"
#include "windows/winst.h"

namespace {

namespace fs = std::filesystem;

// Fixture that builds and opens a library of two window classes, wBase and its subclass wSub. Each
// has a button with its own $event method as its first field, so the field number alone can't tell
// which class a method belongs to.
class InheritedFields : public ::testing::Test {
protected:
    void SetUp() override
    {
        LOCloadChars();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        fldtest::startDisplay();
        // The result is null when the variable is not set, and the folder then goes under /tmp.
        const char* t = std::getenv("ZV_TEST_TMP");
        root = fs::path(t ? t : "/tmp") / ("winherit-" + std::to_string(::getpid()));
        // Process ids are used again, so a folder left by an earlier run is cleared before the
        // sources are written.
        fs::remove_all(root);
        fs::create_directories(root / "src");
        std::ofstream(root / "src" / "wBase.cls", std::ios::binary)
            << "class wBase\nkind window\n"
               "field button bBase 10 10 24 80\nmethod $event\n  Quit method\n"
               "field 0 eNote 40 10 20 100\n";
        std::ofstream(root / "src" / "wSub.cls", std::ios::binary)
            << "class wSub\nkind window\nsuperclass wBase\n"
               "field button bSub 70 10 24 80\nmethod $event\n  Quit method\n";
        std::vector<LSclass> classes;
        LSerror error;
        ASSERT_TRUE(LSreadFolder((root / "src").string(), classes, error)) << error.text();
        ASSERT_EQ(LSbuildLibrary(classes, (root / "w.lbs").string(), error), 0) << error.text();
        LIBopenOptions options;
        ASSERT_EQ(APPopenLibrary(library, str255((root / "w.lbs").c_str(), STRtagOs), FILEfolder(), options), 0);
        // Set after the open, because library is null until APPopenLibrary has filled it in.
        ctx.owner = library;
    }
    void TearDown() override
    {
        // Windows go first, then the instances, then the libraries that hold their classes; the
        // context, made near the start, is deleted after all of these.
        XWNDcloseAll();
        XWNDfreePending();
        INSTcloseAll();
        APPcloseAllLibraries(true, true);
        fldtest::stopDisplay();
        DMstop();
        CTXdeleteMain();
        fs::remove_all(root);
    }
    CLASSREF classOf(const char* name)
    {
        CLASSREF cls;
        int kind = 0;
        EXPECT_TRUE(CLASSREF::findByName(cls, str255(name, STRtagInternal), library, false, &kind));
        return cls;
    }
    fldbasic* named(fldwininst* w, const char* name)
    {
        // The cast is not checked at run time; a name that is not found stays null, which the
        // caller tests.
        return static_cast<fldbasic*>(SUBWINfindFieldByName(SUBWINfieldLayer(), w, name, nullptr, 0));
    }

    fs::path root;
    // Filled in by APPopenLibrary and closed by APPcloseAllLibraries, so the fixture does not
    // delete it.
    tqappfile* library = nullptr;
    RECREF ctx;
};

TEST_F(InheritedFields, EachFieldsEventMethodIsFoundInItsOwnClass)
{
    fldwininst* w = nullptr;
    CLASSREF opened = classOf("wSub");
    ASSERT_EQ(WINSTopen(&ctx, WINSTcommandOpen, opened, str255("", STRtagInternal), WINSTposition{}, nullptr,
                        INSTnoParameters, w),
              0);
    ASSERT_NE(w, nullptr);
    wininst* instance = w->windowInstance();
    ASSERT_NE(instance, nullptr);
    // Named objects, because the cases below hold references to them and they must live as long as
    // the loop.
    const CLASSREF base = classOf("wBase"), sub = classOf("wSub");
    struct {
        const char* field;
        const CLASSREF& cls;
    } cases[] = {{"bBase", base}, {"bSub", sub}};
    for (const auto& c : cases) {
        fldbasic* f = named(w, c.field);
        ASSERT_NE(f, nullptr) << c.field;
        // Both buttons are field 1 of their own class.
        EXPECT_EQ(f->classWord & 0x7FFF, 1u) << c.field;
        // The whole class word is turned into a line, and the line into methods. The low 15 bits
        // are 1 for both buttons, so the class number of the hit is what shows that the right
        // $event was found.
        auto hits = instance->findMethod(instance->lineOfClassWord(int32_t(f->classWord)), INSTmethodEvent, false);
        ASSERT_EQ(hits.size(), 1u) << c.field;
        EXPECT_EQ(hits[0].cls.number, c.cls.number) << c.field;
    }
    // A line that no class word names, and a dynamic line, are answered as they are.
    EXPECT_EQ(instance->lineOfClassWord(0), 0);
    EXPECT_EQ(instance->lineOfClassWord(0x6001), 0x6001);
}

}  // namespace
