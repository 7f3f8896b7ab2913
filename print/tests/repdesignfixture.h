// Test support for the report design window: a library made for the test, report classes of
// markers, text objects and picture objects built in it, and the design window opened on one.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/file.h"
#include "datafile/threadctx.h"
#include "fields/tests/fixture.h"
#include "library/classformat.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/qspec.h"
#include "os/bitmap.h"
#include "os/color.h"
#include "os/dc.h"
#include "os/objects.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"
#include "print/prinums.h"
#include "print/repdesign.h"
#include "print/repdesignorder.h"
#include "print/repdesignwin.h"
#include "print/repinherit.h"
#include "print/reportfield.h"
#include "print/services.h"
#include "print/tests/document_support.h"
#include "rows/crb.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace repdesigntest {

// Tags the bytes as internal charset without converting them, so callers pass text that is already
// in it.
inline str255 internal(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(s.size()), STRtagInternal);
    return t;
}

// A field of a test class: a marker of a section type ("m13"), a text object ("t"), a picture
// object ("p", a floating kind), at a line, with a left edge and an offset.
struct fieldSpec {
    std::string what;
    int line = 0;
    int left = 100;
    int offset = 0;
};
using lines = std::vector<std::string>;

// Base fixture for tests on report classes. make() builds a class from short specs and stored()
// reads it back in a similar notation, so a test can compare field lists as text; layoutOf() gives
// a line table without opening a window, and heights(), hidden() and identOn() read from such a
// table.
class ReportDesign : public ::testing::Test {
public:
    void SetUp() override
    {
        // Taken before anything else so that TearDown can put the same table back, whatever
        // services a test installed meanwhile.
        services = PRIserviceTable();
        APPregisterLayers();
        ASSERT_EQ(DMstart(), 0);
        frame = fldtest::startDisplay();
        ASSERT_EQ(PRTcreateLibrary("repdesign-XXXXXX", "design.lbs", dir, lib), 0);
    }
    void TearDown() override
    {
        // Searches from the start on every pass, because closing a window changes the list being
        // walked. The loop ends only once no design window is left, and it must run while the
        // display and libraries are still up.
        while (repdesignwin* w = anyWindow())
            REPcloseDesignWindow(w);
        fldtest::stopDisplay();
        APPcloseAllLibraries(true, true);
        DMstop();
        PRIsetServices(services);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // XWNDnextWindow moves o along from null; windows whose root field is of another type are
    // passed over, and null means that no design window is open.
    static repdesignwin* anyWindow()
    {
        xwnd* o = nullptr;
        while (XWNDnextWindow(o))
            if (auto* w = dynamic_cast<repdesignwin*>(o->rootField))
                return w;
        return nullptr;
    }
    static int openWindows()
    {
        int n = 0;
        xwnd* o = nullptr;
        while (XWNDnextWindow(o))
            n += dynamic_cast<repdesignwin*>(o->rootField) != nullptr;
        return n;
    }
    CLASSREF make(const std::string& name, const std::vector<fieldSpec>& fields)
    {
        CLASSREF ref;
        ref.library = lib;
        EXPECT_EQ(lib->createClass(internal(name), 3, ref.number), 0);
        int error = 0;
        wrfmt f(lib, ref.number, true, &error);
        EXPECT_EQ(error, 0);
        for (const fieldSpec& s : fields) {
            // Only the first letter decides: "m" is a marker, "p" a picture, and anything else,
            // even an empty string, becomes a text object.
            const int kind = s.what[0] == 'm' ? REPkindMarker : s.what[0] == 'p' ? REPkindPictureObject
                                                                                  : REPkindTextObject;
            EXPECT_EQ(WRFMTaddField(f, kind, true, s.line, s.left, 12, 1000, 0), 0);
            // The digits after the letter are the section type: "m13" stores 13. Digits are
            // required, since std::stoi throws without them. The setFieldLong calls name no field,
            // so they rely on the one just added being current.
            if (kind == REPkindMarker)
                f.setFieldLong(WRfldSection, std::stoi(s.what.substr(1)));
            f.setFieldLong(WRfldOffset, s.offset);
        }
        f.saveClass(true);
        return ref;
    }
    // The fields in list order: "m13@2" a marker on line 2, "t@3" a text object, "p@3" a picture.
    static lines stored(const CLASSREF& cls)
    {
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        lines out;
        for (WRFMTsetCurrentField(f, 0); WRFMTnextField(f);) {
            crb* r = WRFMTcurrentFieldRecord(f);
            const int kind = f.fieldKind(r);
            // A kind that is neither marker nor picture is written as "t", so this text cannot
            // tell other kinds apart.
            std::string s = kind == REPkindMarker ? "m" + std::to_string(r->getLong(WRfldSection))
                            : kind == REPkindPictureObject ? "p"
                                                           : "t";
            out.push_back(s + "@" + std::to_string(r->getLong(WRfldTop)));
        }
        return out;
    }
    // A layout on the class, its table built.
    std::unique_ptr<REPlayout> layoutOf(const CLASSREF& cls)
    {
        auto l = std::make_unique<REPlayout>();
        // Both references must be set before the table is built from the layout; here the class
        // edited is the real one itself.
        l->real = l->edited = cls;
        REPbuildLineTable(*l, true);
        return l;
    }
    static std::vector<int> heights(const REPlayout& l)
    {
        std::vector<int> out;
        for (const qrepline& e : l.lines)
            out.push_back(e.height);
        return out;
    }
    // Gives positions in the line table, not identifiers: with the flag on the second and fifth
    // entries the result is {1, 4}.
    static std::vector<int> hidden(const REPlayout& l)
    {
        std::vector<int> out;
        for (std::size_t i = 0; i < l.lines.size(); ++i)
            if (l.lines[i].flags & REPlineHidden)
                out.push_back(int(i));
        return out;
    }
    // The line must be an index into the table, from 0 to one less than its size.
    static std::int32_t identOn(const REPlayout& l, int line) { return l.lines[std::size_t(line)].marker; }

    PRIservices services;
    os::Win frame = 0;
    std::string dir;
    tqappfile* lib = nullptr;
};

// Adds an open design window to the base fixture. open() keeps the class in cls, so a test can
// reach the same class through its own wrfmt while the window shows it.
class ReportDesignMarkers : public ReportDesign {
public:
    repdesignwin* open(const std::vector<fieldSpec>& fields)
    {
        cls = make("rMarkers", fields);
        EXPECT_EQ(REPopenDesignWindow(cls), 0);
        return REPfindDesignWindow(cls);
    }
    // Goes from the line to the marker identifier in the layout and from there to the object in
    // the body; the cast gives null if that object is not a section marker.
    repsectionmarker* markerOn(repdesignwin* w, int line)
    {
        return dynamic_cast<repsectionmarker*>(w->body->objectOf(identOn(w->body->layout, line)));
    }
    // Calls the marker's eventProc directly, with the command and the address of a local point as
    // the message parameters. The point lives only for this call, so a handler must not keep the
    // address.
    static void press(repsectionmarker* m, int command, int x, int y = 5)
    {
        qpoint p{x, y};
        m->eventProc(FLDgetHwnd(m), FLDmDesign, uintptr_t(command), reinterpret_cast<intptr_t>(&p), 0);
    }
    static std::string summaryOf(const repsectionmarker& m)
    {
        str255 s;
        REPmarkerSummary(m, s);
        // The text stays in the internal charset, unlike values read with a conversion to the OS
        // charset.
        return std::string(s.cstring(STRtagInternal));
    }
    CLASSREF cls;
};

}  // namespace repdesigntest
