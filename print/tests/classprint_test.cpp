// Printing class definitions: the title names the kind and the class, the property table holds the
// properties the inspector shows, sorted by name in two halves side by side, with their values.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/startup.h"
#include "calc/services.h"
#include "core/services.h"
#include "datafile/services.h"
#include "library/services.h"
#include "notation/services.h"
#include "platform/gdicolours.h"
#include "platform/services.h"
#include "rows/services.h"
#include "values/services.h"
#include "core/file.h"
#include "datafile/threadctx.h"
#include "exec/errnums.h"
#include "exec/lineedit.h"
#include "exec/methodblock.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "notation/classitem.h"
#include "notation/designsvc.h"
#include "notation/errnums.h"
#include "notation/item.h"
#include "print/chardest.h"
#include "print/classprint.h"
#include "print/destination.h"
#include "print/printapi.h"
#include "print/prinums.h"
#include "print/units.h"
#include "print/printobjects.h"
#include "os/bitmap.h"
#include "os/color.h"
#include "os/dc.h"
#include "os/objects.h"
#include "print/services.h"
#include "print/tests/document_support.h"
#include "values/fldval.h"

namespace {

// Class names, titles and property values are passed with the internal tag, unlike the file names
// in the settings, which take STRtagOs.
str255 internal(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(s.size()), STRtagInternal);
    return t;
}

// Takes the bytes as they stand, by length and without conversion, so results can be compared with
// ordinary strings.
std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), std::size_t(s.length())); }

// The real layers serve these tests; the tables they replace are put back afterwards, so that the
// other print tests keep their stand-ins.
struct layerSnapshot {
    // The member initialisers copy the service tables at the moment the object is made. It must
    // therefore be made before anything registers other services, or restore would put the wrong
    // ones back.
    FVALservices values = FVALserviceTable();
    ROWservices rows = ROWserviceTable();
    CALCservices calc = CALCserviceTable();
    SVCservices core = SVCserviceTable();
    PLATservices platform = PLATserviceTable();
    LIBservices library = LIBserviceTable();
    NOTservices notation = NOTserviceTable();
    DMservices data = DMserviceTable();
    PRIservices print = PRIserviceTable();
    void restore()
    {
        FVALsetServices(values);
        ROWsetServices(rows);
        CALCsetServices(calc);
        SVCsetServices(core);
        PLATsetServices(platform);
        LIBsetServices(library);
        NOTsetServices(notation);
        DMsetServices(data);
        PRIsetServices(print);
    }
};

// Prints classes of a library made for each test, with the real layers registered. What the
// recording destination receives is read from the inherited log, so most tests check texts and
// calls and need no output file.
class ClassPrint : public DocumentTest {
public:
    void SetUp() override
    {
        // Taken before APPregisterLayers replaces the tables. The data layer is started next,
        // because the library created further down needs it.
        snapshot = std::make_unique<layerSnapshot>();
        APPregisterLayers();
        ASSERT_EQ(DMstart(), 0);
        PRDinstall();
        DocumentTest::SetUp();
        PRIinitDestinations();
        // The thread's print settings outlive a test, so they are kept here and put back in
        // TearDown. The tests print with paged character settings.
        saved = PRIthreadSettings();
        PRIthreadSettings() = characterSettings();
        PRIthreadSettings().flags1 |= PRIflagPaged;
        ASSERT_EQ(PRTcreateLibrary("classprint-XXXXXX", "shop.lbs", dir, lib), 0);
        ctx.init(lib);
    }
    // The order matters: libraries are closed while the data layer still runs and the real
    // services are still in place, the tables go back after that, and the directory is removed
    // once its files are closed. The error code keeps a failed removal from throwing.
    void TearDown() override
    {
        PRIthreadSettings() = saved;
        DocumentTest::TearDown();
        APPcloseAllLibraries(true, true);
        DMstop();
        snapshot->restore();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    CLASSREF makeClass(const std::string& name, int kind)
    {
        CLASSREF ref;
        ref.library = lib;
        // EXPECT and not ASSERT, since a failed ASSERT returns without a value and cannot be used
        // in a function that returns one.
        EXPECT_EQ(lib->createClass(internal(name), kind, ref.number), 0);
        return ref;
    }
    // Sets a property by its id through the class item, with the text as the one parameter. The
    // outcome is not checked here; a test sees it in the printed value.
    void assign(const CLASSREF& c, int kind, int id, const std::string& text)
    {
        APPFMTclassItem item(c.library, c.number, kind, nullptr, 0);
        fldvalbuf v, result;
        v.setChar(internal(text), 0);
        fldval* one[1] = {&v};
        item.invoke(id, 9, 0, ctx, 127, 255, one, -1, result, false);
    }
    // Joins the texts of all pages into one list. The tests rely on its order: page label, title,
    // four column headings, then the cells of the table row by row.
    std::vector<std::string> allTexts() const
    {
        std::vector<std::string> out;
        for (const auto& [page, texts] : log.textsSeen)
            out.insert(out.end(), texts.begin(), texts.end());
        return out;
    }
    // The result can be empty: some property ids have no name, and the tests leave these out of
    // what they expect in the table.
    static std::string nameOf(int id)
    {
        str255 t;
        NOTgetItemName(id, t);
        return plain(t);
    }

    std::unique_ptr<layerSnapshot> snapshot;
    PRIsettings saved;
    std::string dir;
    tqappfile* lib = nullptr;
    RECREF ctx;
};

TEST_F(ClassPrint, AWindowClassPrintsItsTitleAndItsPropertiesInTwoSortedHalves)
{
    CLASSREF w = makeClass("wCustomer", 2);
    assign(w, 2, 2, "Customer details");
    assign(w, 2, 400, "Customers");
    ASSERT_TRUE(FMTprintClass(w, nullptr, false));
    const std::vector<std::string> texts = allTexts();
    // Guards the fixed positions used below: 0 is the page label, 1 the title, 2 to 5 the
    // headings, and the cells start at 6.
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(texts[0], "Page 1");
    str255 full;
    CLASSREF::fullName(w, full);
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // title begins with the text. More may follow the class name.
    EXPECT_EQ(texts[1].rfind("Window class " + plain(full), 0), 0u) << texts[1];
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 2, texts.begin() + 6),
              (std::vector<std::string>{"Property", "Value", "Property", "Value"}));

    // Then one line per pair of properties: name and value of the left half, name and value of
    // the right half; the left half holds the first (n + 1) / 2 names in order.
    std::vector<std::string> names;
    // The expected names come from the same service that lists the properties of the kind, so the
    // test keeps up when a property is added.
    for (int id : PRIserviceTable().classKindProperties(2))
        if (!nameOf(id).empty())
            names.push_back(nameOf(id));
    std::sort(names.begin(), names.end());
    // Rounded up, so with an odd number the left half has one more: 7 names give 4 on the left and
    // 3 on the right.
    const std::size_t half = (names.size() + 1) / 2;
    const std::vector<std::string> cells(texts.begin() + 6, texts.end());
    // Each name takes two cells, its own and its value's. Once this holds, the indices in the loop
    // stay inside the list.
    ASSERT_EQ(cells.size(), 2 * names.size());
    std::map<std::string, std::string> values;
    for (std::size_t k = 0; k < half; ++k) {
        // A full line has four cells, and just the last can be short, when the number of names is
        // odd. Line k therefore always starts at 4 * k.
        const std::size_t at = 4 * k;
        EXPECT_EQ(cells[at], names[k]) << k;
        values[cells[at]] = cells[at + 1];
        // False on the last line of an odd number of names, which has no right half.
        if (k + half < names.size()) {
            EXPECT_EQ(cells[at + 2], names[k + half]) << k;
            values[cells[at + 2]] = cells[at + 3];
        }
    }
    // Two values were assigned above, and the third is the name the class was created with.
    // Looking them up by property name keeps the checks free of where the sorting puts them.
    EXPECT_EQ(values[nameOf(2)], "Customer details");
    EXPECT_EQ(values[nameOf(400)], "Customers");
    EXPECT_EQ(values[nameOf(1)], "wCustomer");
    // Booleans print as the names of the constants.
    EXPECT_EQ(values[nameOf(406)], "kTrue");
    EXPECT_EQ(values[nameOf(424)], "kFalse");
}

TEST_F(ClassPrint, SevenPropertiesPrintOnFourLines)
{
    CLASSREF c = makeClass("cSeven", 7);
    int error = -1;
    // Made with new and never deleted in the test: the state flag set before close leaves that to
    // close. An object on the stack must not be given that flag.
    auto* printer = new fmtprintobj(c, internal("Seven"), error);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(printer->openText(nullptr), 0);
    // Properties with names, read by a stand-in that answers each id as its number.
    const std::vector<int16_t> ids = {1, 2, 25, 102, 140, 142, 143};
    // Stands in for reading a real class, so the number of lines depends on the ids alone.
    auto read = [](int id, int, fldval& out) { out.setLong(id); };
    ASSERT_EQ(FMTprintPropertiesWith(*printer, read, ids, false), 0);
    printer->state |= PRIobjDeleteWhenClosed;
    ASSERT_EQ(printer->close(false), 0);
    std::vector<std::string> names;
    for (int id : ids)
        names.push_back(nameOf(id));
    std::sort(names.begin(), names.end());
    const std::vector<std::string> texts = allTexts();
    // Page label, title, four headings, then 4 lines: 3 of four cells and 1 of two.
    ASSERT_EQ(texts.size(), 2u + 4u + 14u);
    const std::vector<std::string> cells(texts.begin() + 6, texts.end());
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(cells[4 * k], names[k]) << k;
        if (k < 3)
            EXPECT_EQ(cells[4 * k + 2], names[k + 4]) << k;
    }
}

TEST_F(ClassPrint, LinesInErrorAreNamedAndCounted)
{
    CLASSREF c = makeClass("cBroken", 7);
    {
        // The block ends the life of the class editor before the class is printed; the printer
        // gets the class by its reference and sees what was saved.
        int error = 0;
        INSTFMT f(lib, c.number, error);
        ASSERT_EQ(error, 0);
        const int m = f.allocateMethod(0);
        ASSERT_GE(m, 0);
        // Chooses the method that the name and the lines below are stored in.
        f.setPosition(0, m);
        ASSERT_EQ(f.setMethodName(internal("$broken")), 0);
        // Two loop ends that close nothing.
        seqnrecbuf lines;
        const uint16_t commands[] = {MCMDendIf, MCMDcomment, MCMDendIf};
        for (int n = 1; n <= 3; ++n) {
            // Method lines are numbered from 1, the array from 0.
            seqnrec2 line(commands[n - 1]);
            lines.putLine(n, line);
        }
        INSTcode code;
        // The lines are handed over as a copy of the block's raw bytes, with the length given
        // because the bytes may include zeros.
        code.bytes.assign(reinterpret_cast<const char*>(lines.block.data()), std::size_t(lines.block.size()));
        ASSERT_EQ(f.setLineData(code, false), 0);
        ASSERT_EQ(f.saveClass(true), 0);
    }
    ASSERT_TRUE(FMTprintClass(c, nullptr, true));
    const std::vector<std::string> texts = allTexts();
    // The errors are checked in two ways, by counting the error texts among the lines and by
    // reading the total in the summary. The two must agree.
    int errorLines = 0;
    std::string summary;
    for (const std::string& t : texts) {
        if (t.rfind("Error:   ", 0) == 0)
            ++errorLines;
        if (t.rfind("Method lines with an error", 0) == 0)
            summary = t;
    }
    EXPECT_EQ(errorLines, 2);
    EXPECT_EQ(summary, "Method lines with an error: 2");
}

TEST_F(ClassPrint, ChosenMethodsPrintAloneAndInTheirOrder)
{
    CLASSREF c = makeClass("cThree", 7);
    // Method numbers are given out by the class, so they are kept as they come and used below to
    // choose methods.
    std::vector<int> numbers;
    {
        int error = 0;
        INSTFMT f(lib, c.number, error);
        ASSERT_EQ(error, 0);
        for (const char* name : {"$one", "$two", "$three"}) {
            const int m = f.allocateMethod(0);
            ASSERT_GE(m, 0);
            numbers.push_back(m);
            f.setPosition(0, m);
            ASSERT_EQ(f.setMethodName(internal(name)), 0);
            seqnrecbuf lines;
            seqnrec2 line(MCMDcomment);
            lines.putLine(1, line);
            INSTcode code;
            code.bytes.assign(reinterpret_cast<const char*>(lines.block.data()), std::size_t(lines.block.size()));
            ASSERT_EQ(f.setLineData(code, false), 0);
        }
        ASSERT_EQ(f.saveClass(true), 0);
    }
    // The third, then the first; the second is left out.
    ASSERT_TRUE(FMTprintMethods(c, nullptr, 0, {numbers[2], numbers[0]}, false));
    // A name is noted each time a text contains it. The comparison therefore fails if $two is
    // printed, if the order is wrong, or if a chosen method's name turns up twice.
    std::vector<std::string> titles;
    for (const std::string& t : allTexts())
        for (const char* name : {"$one", "$two", "$three"})
            if (t.find(name) != std::string::npos)
                titles.push_back(name);
    EXPECT_EQ(titles, (std::vector<std::string>{"$three", "$one"}));
    // A class that cannot be printed prints no methods either.
    CLASSREF hidden = makeClass("cClosed", 7);
    // The flag is added to those the class already has, so nothing else about it changes.
    lib->setClassFlags(hidden.number, lib->getClassFlags(hidden.number) | LIBflagHidden);
    EXPECT_FALSE(FMTprintMethods(hidden, nullptr, 0, {}, true));
}

TEST_F(ClassPrint, WhichClassesCanBePrinted)
{
    // For kinds 1 and 7 these cases are printable. Kind 13 shows that the name can decide too:
    // "#STYLES" is printable and "#OTHER" is not, though both are of one kind.
    struct {
        const char* name;
        int kind;
        bool printable;
    } cases[] = {
        {"fAccount", 1, true}, {"cTools", 7, true}, {"#STYLES", 13, true}, {"#OTHER", 13, false},
    };
    for (const auto& c : cases) {
        CLASSREF ref = makeClass(c.name, c.kind);
        EXPECT_EQ(FMTisPrintable(ref), c.printable) << c.name;
    }
    // A hidden class (closed to the editors) is not printed.
    CLASSREF hidden = makeClass("wHidden", 2);
    {
        APPFMTclassItem item(lib, hidden.number, 2, nullptr, 0);
        fldvalbuf on, result;
        on.setLong(1);
        fldval* one[1] = {&on};
        item.invoke(NOTidHidden, 9, 0, ctx, 127, 255, one, -1, result, false);
    }
    // Makes sure that setting the property reached the class flags; otherwise the refusals below
    // could have some other cause.
    ASSERT_NE(lib->getClassFlags(hidden.number) & 1, 0);
    EXPECT_FALSE(FMTisPrintable(hidden));
    EXPECT_FALSE(FMTprintClass(hidden, nullptr, false));
    // A class that is gone cannot be printed, and printing it fails.
    CLASSREF gone = makeClass("wGone", 2);
    ASSERT_EQ(lib->deleteClass(gone.number), 0);
    EXPECT_FALSE(FMTisPrintable(gone));
    EXPECT_FALSE(FMTprintClass(gone, nullptr, false));
}

TEST_F(ClassPrint, SeveralClassesGoIntoOneDocumentEachWithItsTitle)
{
    const CLASSREF classes[] = {makeClass("wOne", 2), makeClass("cTwo", 7), makeClass("fThree", 1)};
    // Starts null, is passed by reference and carries the open document from one call to the next.
    // The last call, marked by its final argument, finishes the document and leaves the pointer
    // null again.
    FMTsharedPrint* shared = nullptr;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(FMTprintClassInto(classes[i], nullptr, false, shared, i == 2), 0) << i;
    EXPECT_EQ(shared, nullptr);
    // One attach and one finish for three classes show that they went into a single document.
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "attach"), 1);
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "finish"), 1);
    std::vector<std::string> titles;
    for (const std::string& t : allTexts())
        for (const char* kind : {"Window class ", "Code class ", "File class "})
            if (t.rfind(kind, 0) == 0)
                titles.push_back(t.substr(0, t.find(' ', std::string(kind).size())));
    std::vector<std::string> expected;
    for (const CLASSREF& c : classes) {
        str255 full;
        CLASSREF::fullName(c, full);
        expected.push_back(plain(full));
    }
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[0], "Window class " + expected[0]);
    EXPECT_EQ(titles[1], "Code class " + expected[1]);
    EXPECT_EQ(titles[2], "File class " + expected[2]);
}

// Several classes into one text file, each under its own title: paged output starts each class
// on a page of its own headed by its title; output that is not paged has one page header only,
// so each further class follows in the text under its title line, with its column headings and
// without a page's worth of empty lines before it.
TEST_F(ClassPrint, SeveralClassesIntoATextFileEachUnderItsTitle)
{
    // Puts the real destinations in place of the recording one, so the output is read from the
    // file here and not from the log.
    PRDinstall();
    PRIinstallCharacterDestinations();
    PRIinitDestinations();
    const char* kinds[] = {"Window class ", "Code class ", "File class "};
    const CLASSREF classes[] = {makeClass("wOne", 2), makeClass("cTwo", 7), makeClass("fThree", 1)};
    std::vector<std::string> titles;
    for (int i = 0; i < 3; ++i) {
        str255 full;
        CLASSREF::fullName(classes[i], full);
        titles.push_back(kinds[i] + plain(full));
    }
    // Both passes start from this copy, so the flags and path set for paged output do not carry
    // over to the other pass.
    const PRIsettings before = PRIthreadSettings();
    for (const bool paged : {true, false}) {
        SCOPED_TRACE(paged ? "paged" : "not paged");
        const std::string path = dir + (paged ? "/paged.txt" : "/flow.txt");
        // A reference to the thread's own settings: the printer is given none by the test and
        // works with these.
        PRIsettings& s = PRIthreadSettings();
        s = before;
        s.destination = PRDtextFile;
        s.textFile.set(path.c_str(), STRtagOs);
        s.pageLength = 60;
        s.pageWidth = 120;
        // The paged flag has to be cleared as well as set, because SetUp turned it on.
        if (paged)
            s.flags1 |= PRIflagPaged | PRIflagFormFeed;
        else
            s.flags1 &= std::uint8_t(~(PRIflagPaged | PRIflagFormFeed));
        FMTsharedPrint* shared = nullptr;
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(FMTprintClassInto(classes[i], nullptr, false, shared, i == 2), 0) << i;
        // Makes sure the file is closed before it is read. The result is ignored, since the run
        // may have ended the destination already.
        PRDunprepare(PRDtextFile);
        std::string file = PRTfileBytes(path);
        // Without the carriage returns each line end is a single character, which the splitting
        // below relies on.
        std::erase(file, '\r');
        ASSERT_FALSE(file.empty());
        // Lines (form feeds kept as lines of their own) without their trailing blanks.
        std::vector<std::string> lines;
        // Splits at line feeds and form feeds, keeping the form feeds: "a\n\fb" gives "a", an
        // empty line, the form feed and "b".
        for (std::size_t from = 0; from < file.size();) {
            const std::size_t end = std::min(file.find_first_of("\n\f", from), file.size());
            std::string line = file.substr(from, end - from);
            // On a blank line nothing is found and npos + 1 wraps to 0, so the whole line is
            // erased.
            line.erase(line.find_last_not_of(' ') + 1);
            lines.push_back(line);
            if (end < file.size() && file[end] == '\f')
                lines.push_back("\f");
            from = end + 1;
        }
        // A line of blanks has no first character to find; the smaller of npos and the size then
        // gives an empty result and not an exception.
        auto trimmed = [](const std::string& l) { return l.substr(std::min(l.find_first_not_of(' '), l.size())); };
        // The search for each title starts at the headings of the class before, so the titles must
        // also come in the order of printing.
        std::size_t at = 0;
        for (int i = 0; i < 3; ++i) {
            std::size_t found = at;
            while (found < lines.size() && trimmed(lines[found]).rfind(titles[i], 0) != 0)
                ++found;
            ASSERT_LT(found, lines.size()) << titles[i] << "\n" << file;
            // There is always a line before this one: the search began at the previous class's
            // headings, which come after its title.
            if (paged && i > 0)
                EXPECT_EQ(lines[found - 1], "\f") << "a new page starts with the title";
            // The class's column headings come before the next title.
            std::size_t headings = found;
            while (headings < lines.size() && trimmed(lines[headings]).rfind("Property", 0) != 0)
                ++headings;
            ASSERT_LT(headings, lines.size()) << titles[i];
            // The last class has no next title to look for, and kinds has no entry for one.
            if (i < 2)
                for (std::size_t k = found + 1; k <= headings; ++k)
                    EXPECT_EQ(trimmed(lines[k]).rfind(kinds[i + 1], 0), std::string::npos) << file;
            at = headings;
        }
        if (!paged) {
            // No run of empty lines longer than the gap before a title and its headings.
            int run = 0, longest = 0;
            for (const std::string& l : lines) {
                // Any line with content, a form feed included, starts the count again. Filling up
                // a page of 60 lines between classes would show as a much longer run.
                run = l.empty() ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            EXPECT_LE(longest, 3) << file;
        }
    }
}

// Colours, patterns and lines print as the inspector's swatch of the value,
// drawn on white by the class printer when the destination asks, with the value's text after it.
TEST_F(ClassPrint, ValuesWithASamplePrintItDrawnBesideTheirText)
{
    CLASSREF w = makeClass("wPainted", 2);
    ASSERT_TRUE(FMTprintClass(w, nullptr, false));
    std::vector<std::string> samples;
    for (const auto& [page, drawn] : log.ownerDrawnSeen)
        samples.insert(samples.end(), drawn.begin(), drawn.end());
    // One sample for each property of a sample kind the table prints.
    std::size_t expected = 0;
    // Counts what the table should draw: properties whose kind has a sample and which have a name,
    // since the nameless ones are not printed.
    for (int id : PRIserviceTable().classKindProperties(2)) {
        int kind = 0, attributes = 0;
        PRIserviceTable().propertyKind(id, kind, attributes);
        if (FMTisSampleKind(kind) && !nameOf(id).empty())
            ++expected;
    }
    // Without this, a printer that draws nothing would pass whenever nothing was expected.
    ASSERT_GT(expected, 0u);
    EXPECT_EQ(samples.size(), expected);
    for (const std::string& sample : samples) {
        // A recorded sample starts with its owner tag, a number before the first colon. The tag
        // has to be one of the kinds that have a sample.
        const int tag = std::stoi(sample.substr(0, sample.find(':')));
        EXPECT_TRUE(FMTisSampleKind(tag)) << sample;
    }

    // Drawing one: a white box, and the swatch of its kind for its value inside it.
    struct asked {
        // The starting values mean that the service has not been called.
        int kind = 0;
        std::int32_t value = -1;
        os::Rect r;
    } seen;
    // Notes what it is asked to draw and paints just a red corner of 4 by 4 pixels. The rest of
    // the box then shows what FMTdrawSample painted itself.
    PRItestService(&PRIservices::drawPropertySample, [&seen](int kind, os::Dc& dc, const os::Rect& r, std::int32_t value) {
        seen = asked{kind, value, r};
        GDIfillColour(dc, os::Rect{r.left, r.top, r.left + 4, r.top + 4}, os::rgb(255, 0, 0));
        return true;
    });
    std::unique_ptr<os::Dc> dc = os::Dc::memory();
    const os::Handle bitmap = os::createBitmap(200, 100, 32);
    dc->selectObject(bitmap);
    // A black ground makes the white box visible and shows whether anything was painted outside
    // it.
    dc->fillRect(os::Rect{0, 0, 200, 100}, os::stockObject(os::StockBlackBrush));
    fldvalbuf colour;
    colour.setLong(0x0000FF);
    PRIobject o;
    o.kind = PRIkindOwnerDrawn;
    // The tag must reach the service as the kind, and the object's value as the number to draw.
    o.ownerTag = 6;
    o.value = &colour;
    o.position = PRIposition{0, 0, 20000, 10000, 0, 1, 1, 3};
    EXPECT_EQ(FMTdrawSample(dc.get(), o), 0);
    EXPECT_EQ(seen.kind, 6);
    EXPECT_EQ(seen.value, 0x0000FF);
    PRIrect px;
    // The object's rectangle is converted the same way for the test, so the checks do not depend
    // on the resolution of the device.
    PRIdeviceRectToPixels(dc.get(), PRIrect{0, 0, 20000, 10000}, px);
    // The swatch must lie inside the box on both sides, yet take more than half of its width.
    EXPECT_GT(seen.r.left, px.left);
    EXPECT_LT(seen.r.right, px.right);
    EXPECT_GT(seen.r.right - seen.r.left, (px.right - px.left) / 2) << "the swatch fills its box";
    EXPECT_EQ(dc->getPixel(seen.r.left + 1, seen.r.top + 1), os::rgb(255, 0, 0)) << "the swatch";
    EXPECT_EQ(dc->getPixel(px.right - 1, px.bottom - 1), os::rgb(255, 255, 255)) << "its white box";
    EXPECT_EQ(dc->getPixel(px.right + 5, px.bottom + 5), os::rgb(0, 0, 0)) << "nothing beyond it";
    // Another kind of object is not the class printer's to draw.
    seen = asked{};
    // With seen cleared first, a kind still 0 after the call proves that the service was not asked
    // to draw a text object.
    o.kind = PRIkindText;
    FMTdrawSample(dc.get(), o);
    EXPECT_EQ(seen.kind, 0);
    // The bitmap is still selected into the device context, so the context has to go before the
    // bitmap is deleted.
    dc.reset();
    os::deleteObject(bitmap);
}

TEST_F(ClassPrint, AKindWithoutANameGivesNoTitle)
{
    CLASSREF gone = makeClass("wGone", 2);
    ASSERT_EQ(lib->deleteClass(gone.number), 0);
    // Starting from -1 shows that the constructor sets the error to 0 even though the class is
    // gone. The missing kind is noticed later, when the title is made.
    int error = -1;
    fmtprintobj printer(gone, internal("x"), error);
    ASSERT_EQ(error, 0);
    // With no title given it has to be made from the class, which fails with 7. A given title does
    // not need the class, so the same printer then accepts it.
    EXPECT_EQ(printer.setClassTitle(nullptr), 7);
    const str255 given = internal("Given");
    EXPECT_EQ(printer.setClassTitle(&given), 0);
}

TEST(ClassPrintTexts, PasswordsInMethodLinesPrintMasked)
{
    // Command 234 has its whole parameter masked, command 46 just the third item, whether commas
    // or slashes separate the items. Five stars replace a seven-character text, so its length does
    // not show. Lines without a password, or without braces, stay as they are.
    struct {
        int command;
        const char* text;
        const char* printed;
    } cases[] = {
        {234, "Set SQL password {hunter2}", "Set SQL password {*****}"},
        {46, "Open library {shop.lbs,shop,hunter2}", "Open library {shop.lbs,shop,*****}"},
        {46, "Open library {shop.lbs/shop/hunter2} (Option 1)", "Open library {shop.lbs/shop/*****} (Option 1)"},
        {46, "Open library {shop.lbs,shop}", "Open library {shop.lbs,shop}"},  // no password given
        {233, "Set SQL user {admin}", "Set SQL user {admin}"},
        {234, "Set SQL password", "Set SQL password"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FMTmaskedLineText(c.command, c.text), c.printed) << c.text;
}

TEST(ClassPrintTexts, MasksAndYesNo)
{
    // Bit 0 stands for 1, and neighbouring bits join into a range. 0b1110110 has bits 1, 2, 4, 5
    // and 6 set, which gives 2-3 and 5-7; 0xc0000001 has bits 0, 30 and 31, which gives 1 and
    // 31-32. An empty mask gives an empty text.
    struct {
        uint32_t mask;
        const char* text;
    } cases[] = {{0, ""}, {0b101, "1 3"}, {0xffffffffu, "1-32"}, {0b1110110, "2-3 5-7"}, {0xc0000001u, "1 31-32"}};
    for (const auto& c : cases) {
        str255 out;
        FMTmaskText(c.mask, out);
        EXPECT_EQ(plain(out), c.text) << c.mask;
    }
    // The words themselves are not fixed here; what counts is that the two answers can be told
    // apart in print.
    str255 yes, no;
    FMTyesNoText(true, yes);
    FMTyesNoText(false, no);
    EXPECT_NE(plain(yes), plain(no));
}

}  // namespace
