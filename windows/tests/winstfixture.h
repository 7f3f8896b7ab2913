// The window instance tests' fixture: a library built from class sources on the headless display,
// the method runner watched so that a test sees which methods ran, in which order, and helpers that
// open windows and reach their fields and attributes.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include "core/dde.h"
#include "core/eventmessage.h"
#include "core/locale.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "datafile/threadctx.h"
#include "fields/bobj.h"
#include "fields/buttons.h"
#include "fields/checkbox.h"
#include "fields/combo.h"
#include "fields/droplist.h"
#include "fields/entry.h"
#include "fields/names.h"
#include "fields/tree.h"
#include "fields/masked.h"
#include "fields/picture.h"
#include "fields/popuplist.h"
#include "fields/palette.h"
#include "fields/popupmenu.h"
#include "fields/richtext.h"
#include "fields/scrollbox.h"
#include "fields/attributes.h"
#include "fields/smallfields.h"
#include "fields/styletable.h"
#include "fields/tabstrip.h"
#include "fields/scrollbox.h"
#include "libbuild/libsource.h"
#include "windows/winfields.h"
#include "windows/testpage.h"
#include "windows/services.h"
#include "fields/tests/fixture.h"
#include "library/classrecords.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/systables.h"
#include "library/services.h"
#include "notation/errnums.h"
#include "notation/params.h"
#include "os/display.h"
#include "platform/wndborder.h"
#include "os/input.h"
#include "os/window.h"
#include "platform/gdifonts.h"
#include "platform/gdiscreen.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/enterdata.h"
#include "windows/fieldmove.h"
#include "windows/fieldmake.h"
#include "windows/winattrs.h"
#include "windows/wincommands.h"
#include "windows/winst.h"
#include "windows/winstatusbar.h"
#include "windows/wrfmt.h"
#include "fields/statusbar.h"
#include "platform/wndcomponents.h"

// A named namespace: every test file of the suite must see one fixture class, not one of its own.
namespace winsttest {

namespace fs = std::filesystem;

// Builds the result from the stored length instead of scanning for a terminator, so a zero byte
// inside the text does not cut it short.
inline std::string textOf(strxxx& s) { return std::string(s.cstring(STRtagInternal), size_t(s.length())); }

// One method run: the class's name, the line (0: the class's own) and the method number.
struct ran {
    std::string cls;
    int line;
    int number;
    // Compares memberwise, so a test can match a whole vector of runs against an expected list;
    // class name, line and method number must then agree, and so must the order.
    bool operator==(const ran&) const = default;
};

// Each method leaves its own value in #10: 7 and 8 for the class's construct and destruct, 1 and 2
// for eCustomer's. After an action #10 therefore tells which of them ran last. The title reads the
// same variable, while bSave and pLogo have no methods at all.
const char* const ordersSource = R"(class wOrders
kind window
title Orders of [#10]
property 401 20
property 402 30
property 403 200
property 404 300
method $construct
  Calculate #10 as 7
method $destruct
  Calculate #10 as 8
field 0 eCustomer 10 20 24 200
text Customer
method $construct
  Calculate #10 as 1
method $destruct
  Calculate #10 as 2
field button bSave 40 20 24 80
text Save
property 456 1
field 6 pLogo 70 20 40 40
)";

// The method that closes its own window while it is constructed.
const char* const selfCloseSource = R"(class wShort
kind window
method $construct
  Close window wShort
)";

class WindowInstances : public ::testing::Test, public fldtest::FieldHelpers {
protected:
    // Start-up goes from the bottom layer upwards: characters, thread context, data files, watched
    // services, display, and only then the library. A failed ASSERT leaves this method at once;
    // GoogleTest then skips the test body but still calls TearDown.
    void SetUp() override
    {
        LOCloadChars();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        // Kept for two uses: the watcher forwards to this table, and TearDown puts it back.
        saved = LIBserviceTable();
        // Working on a copy changes one entry and leaves the other services as they were.
        LIBservices watched = saved;
        // The closure holds this fixture's pointer, so it must be out of the service table before
        // the fixture is destroyed.
        watched.runInstanceMethod = [this](instlevel& level, INSTcall& call) {
            // The class name is taken before the method runs, because a method may close its own
            // instance, as wShort's $construct does, and the level should not be relied on for it
            // afterwards.
            str255 name;
            if (CLASSREF::exists(level.cls))
                level.cls.library->getClassName(level.cls.number, name);
            // With no runner installed the call counts as unanswered, as it does when the runner
            // returns false.
            bool answered = saved.runInstanceMethod && saved.runInstanceMethod(level, call);
            // Only answered calls are recorded, and only after they return. If method A causes
            // method B to run through this same service, B is pushed first, so the list is in
            // order of completion, not of start.
            if (answered)
                runs.push_back({textOf(name), call.line, call.number});
            return answered;
        };
        LIBsetServices(watched);
        frame = fldtest::startDisplay();
        // The display's test support empties the field layer's services: the fields' data-entry
        // states come from the window layer again, and OK and cancel end its data-entry waits.
        FLDservices fieldServices = FLDserviceTable();
        // Must follow startDisplay, which would otherwise clear these entries again. The table is
        // read, changed and written back so that whatever the display support did set stays in
        // place.
        fieldServices.windowEntryState = WINSTentryStateOf;
        fieldServices.finishEnterData = WINSTfinishEnterData;
        FLDsetServices(fieldServices);
        const char* t = std::getenv("ZV_TEST_TMP");
        // The process number keeps test programs running at the same time out of each other's
        // folders; for process 4711 without the variable it is /tmp/winst-4711.
        root = fs::path(t ? t : "/tmp") / ("winst-" + std::to_string(::getpid()));
        // A folder left by an earlier process with the same number would add its old class files
        // to the library.
        fs::remove_all(root);
        fs::create_directories(root / "src");
        write("wOrders.cls", ordersSource);
        write("wShort.cls", selfCloseSource);
        write("wEmpty.cls", "class wEmpty\nkind window\nproperty 403 0\n");
        // Each method increments a variable of its own, so #11, #12 and #13 count separately how
        // often the window's $event, its $control and the field's $event ran.
        write("wRoad.cls", "class wRoad\nkind window\nmethod $event\n  Calculate #11 as #11+1\n"
                           "method $control\n  Calculate #12 as #12+1\n"
                           "field 0 eOne 10 10 20 100\nmethod $event\n  Calculate #13 as #13+1\n");
        write("wPalette.cls", "class wPalette\nkind window\n");
        write("wPick.cls", "class wPick\nkind window\ninstancevar iColours list\ninstancevar iSizes list\n"
                           "instancevar iName character 20\nfield popuplist plColour 10 10 22 120\ndata iColours\n"
                           "text iColours.iName\n");
        write("wGift.cls", "class wGift\nkind window\ninstancevar iWrap integer\ninstancevar iCard integer\n"
                           "field checkbox cbWrap 10 10 20 120\ndata iWrap\ntext Wrap ([iWrap])\nproperty 461 1\n");
        write("wChoose.cls", "class wChoose\nkind window\nfield 8 dlSize 10 10 22 120\nproperty 511 7\n");
        // The list and the chosen value are separate variables: iShade is the field's data,
        // property 435 names iShades, and the text is an expression over the list's column instead
        // of the plain column.
        write("wShade.cls", "class wShade\nkind window\ninstancevar iShades list\ninstancevar iName character 20\n"
                            "instancevar iShade character 20\nfield 11 cbShade 10 10 22 120\ndata iShade\n"
                            "text upper(iShades.iName)\nproperty 435 iShades\nproperty 511 8\nproperty 453 1\n");
        write("wMenuPick.cls", "class wMenuPick\nkind window\nfield popupmenu pmPlain 10 10 22 120\n");
        write("wPhoto.cls", "class wPhoto\nkind window\ninstancevar iPhoto picture\n"
                            "field 6 pPhoto 10 10 60 60\ndata iPhoto\n");
        // The button's text holds a bracketed expression, Go [1+1], so evaluated text can be told
        // from the literal source.
        write("wButtons.cls", "class wButtons\nkind window\ninstancevar iSize integer\n"
                              "field button bGo 10 10 24 80\ntext Go [1+1]\n"
                              "field radio rOne 40 10 20 80\ndata iSize\ntext One\n"
                              "field tabstrip tPages 70 10 24 300\ntext A,B,C\n"
                              "field scrollbox sBox 100 10 80 200\n");
        write("wLabels.cls", "class wLabels\nkind window\ninstancevar iNote character 100\n"
                             "field ruler rDown 10 10 200 20\nfield statictext sTitle 10 40 20 120\ntext Title\n"
                             "property $textalign kRightJst\nfield icon iLogo 40 40 32 32\nproperty $iconid 1710\n"
                             "field richtext rNote 80 40 60 200\ndata iNote\ninstancevar iColour integer\n"
                             "field colourpalette pColour 150 40 150 150\ndata iColour\n");
        write("wStatus.cls", "class wStatus\nkind window\nproperty 804 1\nfield 0 eOne 10 10 20 100\n");
        // The constructs store 1 to 4 in source order, for the window, the box, eInside and
        // eAfter. The source has no nesting: eInside starts at 20,20 within the box's area, while
        // eAfter starts at 200, beyond the box's end at 10 + 150 = 160.
        write("wBoxed.cls", "class wBoxed\nkind window\nmethod $construct\n  Calculate #10 as 1\n"
                            "field scrollbox sBox 10 10 150 250\nmethod $construct\n  Calculate #10 as 2\n"
                            "field 0 eInside 20 20 20 100\nmethod $construct\n  Calculate #10 as 3\n"
                            "field 0 eAfter 200 20 20 100\nmethod $construct\n  Calculate #10 as 4\n");
        // A class that makes no data-entry request: entry fields, one inside a scroll box, and a
        // button area that is gated and active only while entering; field 2 is entered first.
        write("wEnter.cls", "class wEnter\nkind window\nproperty 425 0\nproperty 430 2\nfield 0 eFirst 10 10 20 100\n"
                            "field 0 eSecond 40 10 20 100\nfield 4 aGated 70 10 30 60\nproperty 456 1\n"
                            "property 457 0\nproperty 458 1\nfield scrollbox sBox 110 10 80 200\nfield 0 eInside 120 20 20 100\n");
        // Answers kTrue from $canclose, and its two destructs leave 1 (window) or 2 (field) in
        // #10, which shows which came last. wAsk is the counterpart that answers kFalse.
        write("wOrdered.cls", "class wOrdered\nkind window\nmethod $canclose\n  Quit method kTrue\n"
                              "method $destruct\n  Calculate #10 as 1\nfield 0 eOne 10 10 20 100\n"
                              "method $destruct\n  Calculate #10 as 2\n");
        write("wAsk.cls", "class wAsk\nkind window\nmethod $canclose\n  Quit method kFalse\n");
        write("fRemote.cls", "class fRemote\nkind 33\nmethod $construct\n  Calculate #10 as 9\n"
                             "field button bOk 10 10 24 80\ntext OK\n");
        write("tRemote.cls", "class tRemote\nkind 32\n");
        // Names tRemote as its task class, which fRemote does not, so the library holds a class of
        // kind 33 with the link and one without.
        write("fTested.cls", "class fTested\nkind 33\ntaskclass tRemote\nproperty 401 10\nproperty 402 20\n"
                             "property 403 150\nproperty 404 250\n");
        std::vector<LSclass> classes;
        LSerror error;
        // Reads the whole src folder, so a class file has to be written before this point to reach
        // the library. The library itself is built one level up, outside the folder that is read.
        ASSERT_TRUE(LSreadFolder((root / "src").string(), classes, error)) << error.text();
        ASSERT_EQ(LSbuildLibrary(classes, (root / "w.lbs").string(), error), 0) << error.text();
        LIBopenOptions options;
        ASSERT_EQ(APPopenLibrary(library, str255((root / "w.lbs").c_str(), STRtagOs), FILEfolder(), options), 0);
        // Commands and notation calls made by the helpers pass this context, so its owner has to
        // be set before a test opens anything.
        ctx.owner = library;
    }
    // Takes things down from the top: windows, pending window memory and instances go before the
    // libraries holding their classes, and the display stops after that. The watcher stays
    // installed meanwhile, so destructs run by the closing still reach a live fixture.
    void TearDown() override
    {
        XWNDcloseAll();
        XWNDfreePending();
        INSTcloseAll();
        APPcloseAllLibraries(true, true);
        fldtest::stopDisplay();
        // Drops the closure over this fixture; it has to happen here, while the fixture still
        // exists.
        LIBsetServices(saved);
        DMstop();
        CTXdeleteMain();
        fs::remove_all(root);
    }
    void write(const std::string& name, const std::string& text)
    {
        // The temporary stream is closed at the end of the statement, so the text is on disk when
        // the folder is read. Binary mode keeps line ends as written.
        std::ofstream(root / "src" / name, std::ios::binary) << text;
    }
    // A name that is not found fails the test but does not stop it, since a method returning a
    // value cannot use ASSERT; the message gives the name.
    CLASSREF classOf(const char* name)
    {
        CLASSREF cls;
        int kind = 0;
        EXPECT_TRUE(CLASSREF::findByName(cls, str255(name, STRtagInternal), library, false, &kind)) << name;
        return cls;
    }
    // Returns WINSTopen's error number, 0 on success, and leaves checking it to the caller, so
    // tests can also expect a refusal.
    int open(const char* cls, const char* instance, fldwininst*& out, const WINSTposition& p = WINSTposition{},
             int command = WINSTcommandOpen)
    {
        CLASSREF ref = classOf(cls);
        return WINSTopen(&ctx, command, ref, str255(instance, STRtagInternal), p, nullptr, INSTnoParameters, out);
    }
    // wOrders opened with its first two fields naming styles (0: none).
    fldwininst* openStyled(int32_t first, int32_t second)
    {
        {
            // The style numbers are written into the class's format, not into a window, so they
            // must be in place before the open below. The inner block ends the format's life
            // first.
            CLASSREF cls = classOf("wOrders");
            wrfmt format(cls.library, cls.number, false);
            const int32_t numbers[] = {first, second};
            for (int n : {1, 2}) {
                WRFMTsetCurrentField(format, n);
                // Field numbers start at 1 and the array at 0: field 2 takes numbers[1], which is
                // second.
                format.setFieldLong(WRfldStyleNumber, numbers[n - 1]);
            }
        }
        fldwininst* w = nullptr;
        EXPECT_EQ(open("wOrders", "", w), 0);
        return w;
    }
    static fldbasic* fieldOf(fldwininst* w, int n)
    {
        // The cast is unchecked, so the number must belong to a window-level field, counted from 1
        // as in the format.
        return static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), w, n, nullptr, 0));
    }
    // The live field of field n of a format, made as window-level field number place.
    static int32_t heightOf(fldbasic* f)
    {
        qrect r;
        FLDgetRectInParent(f, r);
        // Both edges belong to the rectangle, hence the + 1: top 10 and bottom 29 give a height of
        // 20.
        return r.bottom - r.top + 1;
    }
    // The two numbers are independent: n selects the description in the format, place is the
    // number the new field gets in its container. The format's current field stays at n
    // afterwards, and a failed build is reported by the EXPECT.
    static fldbasic* makeField(wrfmt& format, int n, fldbasic* window, int32_t place)
    {
        WRFMTbuild build;
        build.container = window;
        build.number = place;
        WRFMTsetCurrentField(format, n);
        fldbasic* made = nullptr;
        EXPECT_TRUE(WRFMTmakeField(format, made, build));
        return made;
    }
    // Filters by method number alone and keeps the order, so the construct runs of a window and of
    // its fields come back as one sequence, told apart by class and line.
    std::vector<ran> runsOf(int number)
    {
        std::vector<ran> out;
        for (const ran& r : runs)
            if (r.number == number)
                out.push_back(r);
        return out;
    }
    // A window instance attribute through the notation's instance handler.
    void attribute(fldwininst* w, int id, int op, fldval* value, fldval& result)
    {
        // A null value means a read: the handler then gets no parameter list and NOTnoParams as
        // the count. Otherwise the one-element array carries the value to assign.
        fldval* values[1] = {value};
        notationparams params(nullptr, &ctx, value ? values : nullptr, value ? -1 : NOTnoParams);
        EXPECT_TRUE(WINSTattribute(w->windowInstance(), nullptr, id, op, 0, params, result)) << id;
    }
    // Operation 0 reads the attribute, and a result of another type is converted to a long.
    int32_t number(fldwininst* w, int id)
    {
        fldval result;
        attribute(w, id, 0, nullptr, result);
        bool ok = false;
        return result.getLongConv(ok);
    }
    // Operation 9 assigns. The handler accepting the call is not enough for true: the result must
    // also be fvbYes, so a refused assignment gives false.
    bool assign(fldwininst* w, int id, int32_t v)
    {
        fldval value, result;
        value.setLong(v);
        attribute(w, id, 9, &value, result);
        return result.getBool() == fvbYes;
    }

    LIBservices saved;
    // Starts empty for each test, as GoogleTest makes a new fixture object each time. Opening a
    // window already adds its construct runs, so a test interested in later methods should clear
    // the list or filter it with runsOf.
    std::vector<ran> runs;
    os::Win frame = 0;
    fs::path root;
    // Set by APPopenLibrary and closed with the other libraries in TearDown, so it is not deleted
    // here.
    tqappfile* library = nullptr;
    RECREF ctx;
};

}  // namespace winsttest

using namespace winsttest;
