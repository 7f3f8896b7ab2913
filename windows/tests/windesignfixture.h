// The design window tests' fixture: a library built from class sources on the headless display,
// the field layer's design services set, and helpers that read a class's records.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/keys.h"
#include "core/locale.h"
#include "core/queue.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/attributes.h"
#include "fields/fieldevent.h"
#include "fields/names.h"
#include "fields/services.h"
#include "fields/tests/fixture.h"
#include "fields/tree.h"
#include "libbuild/libsource.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "notation/services.h"
#include "os/input.h"
#include "os/message.h"
#include "platform/wnd.h"
#include "platform/gdicolours.h"
#include "platform/wndcomponents.h"
#include "platform/wndpaint.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/enterdata.h"
#include "windows/messageboxes.h"
#include "windows/services.h"
#include "windows/windesign.h"
#include "windows/windesigngrid.h"
#include "windows/windesignhandles.h"
#include "windows/windesignmove.h"
#include "windows/windesignsel.h"
#include "windows/winst.h"
#include "windows/wrfmt.h"

namespace {

namespace fs = std::filesystem;

// The length is passed explicitly, so the result does not rely on a terminating zero.
std::string plain(strxxx& s) { return std::string(s.cstring(STRtagInternal), size_t(s.length())); }

// Holds two fields of type 0 with a button between them, and a method under the first, so one
// class offers different field types as well as code to carry along.
const char* const ordersSource = R"(class wOrders
kind window
title Orders
property 401 20
property 402 30
property 403 200
property 404 300
field 0 eCustomer 10 20 24 200
text Customer
method $construct
  Calculate #10 as 1
field button bSave 40 20 24 80
text Save
field 0 eNote 70 20 24 120
)";

// A group box holding a field with a method, and a field beside it.
const char* const boxesSource = R"(class wBoxes
kind window
field groupbox gBox 10 10 100 150
text Box
field 0 eInside 30 20 20 80
in gBox
method $event
  Calculate #10 as 2
field 0 eOuter 130 10 20 100
)";

// Two classes whose variables are numbered differently: a field copied from one into the other
// must still name its own variables.
const char* const peopleSource = R"(class wPeople
kind window
instancevar iAge integer
instancevar iName character
instancevar iUnused integer
field 0 eName 10 10 20 100
data iName
method $event
  Calculate iName as 'x'
)";
// A subwindow whose class a variable names.
const char* const panelsSource = R"(class wPanels
kind window
instancevar iFirst integer
instancevar iPanel character
field subwindow sPanel 10 10 100 200
property $fieldclass [iPanel]
)";
// iTown is the first variable declared here, while eName of wPeople takes its data from iName, the
// second one declared there. A copied field that kept the bare position would therefore name the
// wrong variable.
const char* const placesSource = R"(class wPlaces
kind window
instancevar iTown character
field 0 eTown 10 10 20 100
data iTown
)";

// The values of a field record's number columns and of the main record's, to compare a class
// before and after a write-back.
struct classImage {
    // One row for each field, in field number order. Columns count from 1 and the vector from 0,
    // so column 5 sits at index 4.
    std::vector<std::vector<int32_t>> fields;
    // Main record columns 1 to 60, with the same shift of one between column and index.
    std::vector<int32_t> main;
    // Runs parallel to fields: names[i] belongs to fields[i].
    std::vector<std::string> names;
    int32_t count = 0;
};

// Every test starts from a fresh display and a library built from the sources that SetUp writes to
// its own folder. A test finds a class with classOf, opens its design window with design, and
// changes it through assign or the field layer. It can then compare two results of image, which
// reads the class's format and not the window's fields, so a change shows there once it has
// reached the class.
class DesignWindows : public ::testing::Test, public fldtest::FieldHelpers {
protected:
    void SetUp() override
    {
        LOCloadChars();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        frame = fldtest::startDisplay();
        // Works on a copy of the current table and sets it back whole, so the services not named
        // here stay as they were.
        FLDservices fieldServices = FLDserviceTable();
        fieldServices.windowEntryState = WINSTentryStateOf;
        fieldServices.finishEnterData = WINSTfinishEnterData;
        fieldServices.designCommand = FLDMODapplyOperation;
        fieldServices.designFieldChanged = WINSTdesignFieldChanged;
        fieldServices.designMouseDown = FLDMODdesignMouse;
        fieldServices.designPaint = FLDMODpaintMarks;
        FLDsetServices(fieldServices);
        // Kept before the table is changed, so that TearDown can put back what was there.
        savedWindows = WINserviceTable();
        WINservices watched = savedWindows;
        // Replaces the inspector with a recorder. The lambda holds this fixture's address, so it
        // must be out of the table before the fixture is destroyed.
        watched.inspectDesign = [this](void* object, bool alone) { inspected.push_back({object, alone}); };
        WINsetServices(watched);
        const char* t = std::getenv("ZV_TEST_TMP");
        // The process number keeps test programs running side by side apart. Tests of one process
        // share the name, which is why the folder is emptied before use.
        root = fs::path(t ? t : "/tmp") / ("windesign-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "src");
        write("wOrders.cls", ordersSource);
        // wBase and wDerived go together: the derived class has one field of its own and one that
        // comes from its superclass.
        write("wBase.cls", "class wBase\nkind window\nfield 0 eInherited 10 10 20 100\n");
        write("wDerived.cls", "class wDerived\nkind window\nsuperclass wBase\nfield 0 eOwn 40 10 20 100\n");
        write("wHidden.cls", "class wHidden\nkind window\nhidden\n");
        write("wTool.cls", "class wTool\nkind window\nproperty 405 kWindowType1\n");
        write("wBoxes.cls", boxesSource);
        // This class gives its kind as a number, so the library also holds a class that is not
        // declared as a window.
        write("fForm.cls", "class fForm\nkind 33\nfield button bOk 10 10 24 80\ntext OK\n");
        write("wPeople.cls", peopleSource);
        write("wPanels.cls", panelsSource);
        write("wPlaces.cls", placesSource);
        // Comes after the last write, because the whole source folder is read in one go.
        openLibrary();
    }
    void TearDown() override
    {
        // Goes from the inside out: design handles, windows, instances, libraries, and then the
        // display and the data layer they rest on. Closing windows and freeing them are two steps,
        // so the pending ones are freed before their instances and libraries go.
        FLDMODdestroyHandles();
        XWNDcloseAll();
        XWNDfreePending();
        INSTcloseAll();
        APPcloseAllLibraries(true, true);
        WINsetServices(savedWindows);
        fldtest::stopDisplay();
        DMstop();
        CTXdeleteMain();
        fs::remove_all(root);
    }
    // The ASSERTs return from this function alone. Called from SetUp, a failure still keeps the
    // test body from running, but a test that calls it again has to check for itself.
    void openLibrary()
    {
        std::vector<LSclass> classes;
        LSerror error;
        ASSERT_TRUE(LSreadFolder((root / "src").string(), classes, error)) << error.text();
        // Builds the library the first time and leaves an existing file alone. A test that closes
        // the library and calls this again thus gets back what was saved in w.lbs, not a new build
        // of the sources.
        if (!fs::exists(root / "w.lbs")) {
            ASSERT_EQ(LSbuildLibrary(classes, (root / "w.lbs").string(), error), 0) << error.text();
        }
        LIBopenOptions options;
        ASSERT_EQ(APPopenLibrary(library, str255((root / "w.lbs").c_str(), STRtagOs), FILEfolder(), options), 0);
    }
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before anything reads it.
    void write(const std::string& name, const std::string& text)
    {
        std::ofstream(root / "src" / name, std::ios::binary) << text;
    }
    // A missing class is reported without stopping the test, and cls is then returned as the
    // search left it.
    CLASSREF classOf(const char* name)
    {
        CLASSREF cls;
        int kind = 0;
        EXPECT_TRUE(CLASSREF::findByName(cls, str255(name, STRtagInternal), library, false, &kind)) << name;
        return cls;
    }
    // The window is looked up by its class after the open, and the lookup runs even when the open
    // has failed.
    fldwindesign* design(const char* name)
    {
        CLASSREF cls = classOf(name);
        EXPECT_EQ(WINSTopenDesign(cls, 0), 0);
        return WINSTfindDesignWindow(cls);
    }
    classImage image(const char* name)
    {
        classImage out;
        CLASSREF cls = classOf(name);
        wrfmt format(cls.library, cls.number, false);
        out.count = WRFMTfieldCount(format);
        for (int n = 1; n <= out.count; ++n) {
            // fieldLong takes just a column, so the field must be made current before its row is
            // read.
            WRFMTsetCurrentField(format, n);
            std::vector<int32_t> row;
            for (int column = 1; column <= 48; ++column)
                row.push_back(format.fieldLong(column));
            out.fields.push_back(row);
            str255 line;
            format.getLineName(n, line);
            out.names.push_back(plain(line));
        }
        for (int column = 1; column <= 60; ++column)
            out.main.push_back(format.mainLong(column));
        return out;
    }
    // Counts from 1: n = 3 takes two steps along the siblings. Past the last child the answer is
    // null, and n below 1 gives the first child.
    static fldbasic* child(fldbasic* w, int n)
    {
        fldbasic* f = w->firstChild;
        while (f && --n > 0)
            f = f->nextSibling;
        return f;
    }
    static qrect rectOf(fldbasic* f)
    {
        qrect r;
        FLDgetRectInParent(f, r);
        return r;
    }
    // Two answers are kept apart: the EXPECT demands that the attribute is handled at all, and the
    // return value tells whether the assignment was accepted. 9 is the request to assign.
    bool assign(fldwindesign* w, int id, int32_t v)
    {
        fldval value, result;
        value.setLong(v);
        EXPECT_TRUE(w->attribute(id, 9, &value, result, nullptr)) << id;
        return result.getBool() == fvbYes;
    }
    // Works like assign, but builds the value with setConstOrLong instead of as a plain number.
    bool assignType(fldwindesign* w, int32_t type)
    {
        fldval value, result;
        value.setConstOrLong(130, 139, type);
        EXPECT_TRUE(w->attribute(WRpropStyle, 9, &value, result, nullptr));
        return result.getBool() == fvbYes;
    }
    // Request 0 is a plain read. Whether the conversion to a number worked is not reported, so use
    // it for attributes that hold numbers.
    int32_t read(fldwindesign* w, int id)
    {
        fldval result;
        EXPECT_TRUE(w->attribute(id, 0, nullptr, result, nullptr)) << id;
        bool ok = false;
        return result.getLongConv(ok);
    }
    // Starts the walk from null and skips windows already marked closed, which can still be in the
    // list until they are freed.
    int designWindowCount()
    {
        int n = 0;
        for (xwnd* o = nullptr; XWNDnextWindow(o);)
            if (WINSTdesignOf(o->rootField) && !o->closed)
                ++n;
        return n;
    }

    os::Win frame = 0;
    fs::path root;
    // Set by the open and released when TearDown closes the libraries, not deleted here.
    tqappfile* library = nullptr;
    WINservices savedWindows;
    // Calls to the inspector in the order they came, repeats included.
    std::vector<std::pair<void*, bool>> inspected;
};

}  // namespace
