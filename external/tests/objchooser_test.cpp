// The object class chooser: the tree it builds from the open libraries' object classes and the
// component libraries' objects, the names its nodes answer and finding them again, and the window
// telling the asking field what was chosen.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "datafile/threadctx.h"
#include "external/compapi.h"
#include "external/compstore.h"
#include "external/objchooser.h"
#include "external/tests/compfixture.h"
#include "fields/tests/fixture.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"
#include "values/fldval.h"

namespace {

// Real class libraries and fake component libraries feed an object tree, which the tests read back
// as text, as node names and through the chooser window. The fixture opens the libraries shop and
// other, creates classes in them and puts a tree field into a window; components adds component
// libraries with rows of objects. A test adds its components first and then calls fill, which
// builds the tree from what is open at that moment. The shape functions turn the result into one
// string, and nameOf and EXTCOMPselectObjectName go from node to name and back. The last test goes
// through the shared chooser, which builds its own tree and reports to a field by message.
std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

class ObjectChooser : public ComponentTest, public fldtest::FieldHelpers {
protected:
    void SetUp() override
    {
        ComponentTest::SetUp();
        fldtest::startDisplay();
        ASSERT_EQ(DMstart(), 0);
        shop = open("shop");
        other = open("other");
        ASSERT_TRUE(shop && other);
        // The number is kept because a later test reaches Invoice as person + 1, so Invoice has to
        // be created directly after Person.
        person = makeClass(shop, "Person");
        makeClass(shop, "Invoice");
        // Kind 1 is not an object class, unlike the default 11, and must not show up in the tree.
        makeClass(shop, "NotAnObject", 1);
        makeClass(other, "Thing");
        window = openWindow(qrect{10, 10, 409, 309});
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = qrect{4, 4, 303, 303};
        tree = new extobjtreefield(&rec);
        tree->setDefaults();
        tree->createWindow(rec);
    }
    void TearDown() override
    {
        if (extobjchooser* c = EXTCOMPsharedChooser(); c && c->windowObject)
            XWNDclose(c->windowObject, 1, 0);
        windows.clear();
        fldtest::stopDisplay();
        APPcloseAllLibraries(true, true);
        DMstop();
        ComponentTest::TearDown();
    }
    // Creates a new library file in the test folder and opens it. A failure answers null, which
    // the assertion in SetUp catches.
    tqappfile* open(const std::string& name)
    {
        const std::string p = dir + "/" + name + ".lbs";
        str255 file;
        file.set(p.data(), int(p.size()), STRtagOs);
        LIBopenOptions o;
        o.create = true;
        tqappfile* lib = nullptr;
        return APPopenLibrary(lib, file, FILEfolder(), o) == 0 ? lib : nullptr;
    }
    static int32_t makeClass(tqappfile* lib, const std::string& name, int kind = 11)
    {
        str255 n;
        n.set(name.data(), int(name.size()), STRtagInternal);
        int32_t number = 0;
        EXPECT_EQ(lib->createClass(n, kind, number), 0);
        return number;
    }
    // A component library with objects: {text, class path, flags}.
    struct objectRow {
        const char* text;
        const char* path;
        int32_t flags;
    };
    // Gives the objects the ids 100, 101 and so on, and appends the library to the global list,
    // where the tree fill finds it. An empty path is passed as null, meaning an object without a
    // class path.
    extcomplib* components(const char* name, uint16_t flags, std::initializer_list<objectRow> rows)
    {
        extcomplib* lib = EXTTfakeLibrary((std::string(name) + ".so").c_str());
        lib->name.set(name, STRtagOs);
        lib->flags |= flags;
        int32_t id = 100;
        for (const objectRow& r : rows) {
            fldval v;
            v.setLong(id++);
            str255 text;
            text.set(r.text, int(std::strlen(r.text)), STRtagOs);
            const std::string path = r.path;
            const int32_t row = EXTCOMPappendItem(*lib, v, r.flags, path.empty() ? nullptr : &path, &text);
            // A zero objFirst stands for no object yet, so only the first row sets it, while
            // objLast moves along with every row.
            if (!lib->objFirst)
                lib->objFirst = row;
            lib->objLast = row;
        }
        EXTCOMPappendLibrary(lib);
        return lib;
    }
    // The whole tree, collapsed nodes too: text{children}, siblings by ",".
    static std::string shape(const TREEnode* n)
    {
        std::string s = n->text;
        if (!n->children.empty()) {
            s += "{";
            for (size_t i = 0; i < n->children.size(); ++i)
                s += (i ? "," : "") + shape(n->children[i]);
            s += "}";
        }
        return s;
    }
    std::string shape() const
    {
        std::string s;
        // Rows count from 1 and include the children of expanded nodes. Only nodes without a
        // parent are taken here, since the recursion already adds the children and they would
        // otherwise appear twice.
        for (int32_t r = 1; r <= tree->getLineCount(); ++r)
            if (const TREEnode* n = tree->nodeOfRow(r); !n->parent)
                s += (s.empty() ? "" : " | ") + shape(n);
        return s;
    }
    // A missing node is recorded as a failure together with its text, and null is returned.
    TREEnode* find(const std::string& text) const
    {
        TREEnode* n = tree->findNodeByText(nullptr, text, true, false);
        EXPECT_NE(n, nullptr) << text;
        return n;
    }
    // The name is always asked from the viewpoint of shop. That is why Person can come back bare
    // while Thing needs its library, as in "other.Thing".
    std::string nameOf(const TREEnode* n, bool qualify = false, bool separate = false)
    {
        str255 out;
        EXTCOMPobjectNodeName(*tree, n, shop, qualify, separate, out);
        return plain(out);
    }
    // The options come by value, so a test names only the ones it cares about and the library is
    // filled in here.
    int32_t fill(EXTobjectTreeFill f)
    {
        f.library = shop;
        return EXTCOMPfillObjectTree(*tree, f);
    }
    std::string current() const
    {
        const TREEnode* n = tree->nodeOfRow(tree->listCurrentLine());
        return n ? n->text : "";
    }

    tqappfile* shop = nullptr;
    tqappfile* other = nullptr;
    int32_t person = 0;
    fldtest::RecWindow* window = nullptr;
    extobjtreefield* tree = nullptr;
};

TEST_F(ObjectChooser, TheTreeHoldsTheObjectClassesOfEachLibraryAndTheComponentObjects)
{
    // The text before the colon becomes the node name, and each part of the path becomes a level,
    // so Reader sits under Data and then Access. The row with flag 0x2000 and the row with empty
    // text do not appear.
    components("lib", 0, {{"session:Talks to the server", "", 0}, {"Reader", "Data\\Access", 0},
                          {"Writer", "Data\\Access", 0}, {"Secret", "", 0x2000}, {"", "", 0}});
    // With the top-level flag the group Tools stands beside "Component objects" and not below it.
    components("flat", ECOflagObjectsTopLevel, {{"Gauge", "Tools", 0}});
    // The result counts the top nodes that come before the component ones: the none line and two
    // libraries make 3, without the none line it is 2, and with only component objects left it is
    // 0.
    EXPECT_EQ(fill({.noneNode = true}), 3);
    EXPECT_EQ(shape(), "(None) | Classes of shop{Invoice,Person} | Classes of other{Thing} | "
                       "Component objects{session,Data{Access{Reader,Writer}}} | Tools{Gauge}");

    // Classes come in the library's name order. A class pair left out, and a filter that keeps one component library's objects only.
    const CLASSREF invoice{shop, person + 1};
    EXPECT_EQ(fill({.leaveOut = &invoice}), 2);
    EXPECT_EQ(shape(), "Classes of shop{Person} | Classes of other{Thing} | "
                       "Component objects{session,Data{Access{Reader,Writer}}} | Tools{Gauge}");
    // The filter is handed over as a pointer, so the string needs a variable that lives through
    // the call.
    const std::string only = "flat";
    EXPECT_EQ(fill({.libraryFilter = &only}), 0);
    EXPECT_EQ(shape(), "Tools{Gauge}");
}

TEST_F(ObjectChooser, SessionObjectsOfAnSqlLibraryGetASubObjectNode)
{
    components("sql", ECOflagSqlObjects, {{"PGSESS", "", 0}, {"PGSTMT", "", 0}});
    fill({.withSubObjects = true});
    EXPECT_EQ(shape(), "Classes of shop{Invoice,Person} | Classes of other{Thing} | "
                       "Component objects{PGSESS{(component)},PGSTMT}");
    // The literal stands for two backslashes between the object and its sub-object, where a path
    // such as Data\Access uses one.
    EXPECT_EQ(nameOf(find("(component)")), ".sql.PGSESS\\\\(component)");
    // A new fill replaces the old tree, so without the option the sub-object node is gone.
    fill({});
    EXPECT_EQ(tree->findNodeByText(nullptr, "(component)", true, false), nullptr);
}

TEST_F(ObjectChooser, EachNodeAnswersItsNameAndTheNameFindsTheNodeAgain)
{
    components("lib", 0, {{"session", "", 0}, {"Reader", "Data\\Access", 0}, {"v1.2", "Old", 0}});
    fill({.noneNode = true});
    struct {
        const char* node;
        bool qualify;
        const char* name;
    } cases[] = {
        {"session", false, ".lib.session"},
        {"Reader", false, ".lib.Data\\Access\\Reader"},
        {"Person", false, "Person"},
        {"Person", true, "shop.Person"},
        {"Thing", false, "other.Thing"},
        {"(None)", false, ""},
        {"Component objects", false, ""},
        {"Access", false, ""},
    };
    for (const auto& c : cases) {
        TREEnode* n = find(c.node);
        EXPECT_EQ(nameOf(n, c.qualify), c.name) << c.node;
        // Group nodes answer an empty name and cannot be found again by it. The none line is also
        // empty but stays in the test, because an empty name is exactly what selects it.
        if (!*c.name && std::string(c.node) != "(None)")
            continue;
        // A bare class name is qualified before it is looked for (the chooser does so).
        tree->setCurrentLine(1, true);
        const std::string full = nameOf(n, true);
        str255 name;
        name.set(full.data(), int(full.size()), STRtagInternal);
        EXPECT_TRUE(EXTCOMPselectObjectName(*tree, name, nullptr)) << c.name;
        EXPECT_EQ(current(), c.node) << c.name;
    }
    // The separate form answers the path alone, quoted when it holds the separator.
    EXPECT_EQ(nameOf(find("Reader"), false, true), "Data\\Access\\Reader");
    // The object name v1.2 holds a dot, so the whole path is put in backquotes; Data\Access\Reader
    // has none and stays plain.
    EXPECT_EQ(nameOf(find("v1.2"), false, true), "`Old\\v1.2`");
    // The library exists and only the class is unknown, and the search still answers false.
    str255 unknown("shop.Nobody", STRtagInternal);
    EXPECT_FALSE(EXTCOMPselectObjectName(*tree, unknown, nullptr));
}

TEST_F(ObjectChooser, TheWindowTellsTheAskingFieldWhatWasChosenOrThatNothingWas)
{
    components("lib", 0, {{"session", "", 0}});
    fldtest::RecField* asker = addField(window, 7, qrect{10, 10, 60, 30});
    // An answer has two levels: no value means the chooser was abandoned, while an empty string
    // means the none line was chosen.
    std::vector<std::optional<std::string>> answers;
    asker->hook = [&](uint32_t message, uintptr_t wp, intptr_t lp) -> std::optional<intptr_t> {
        // Only the chooser's own answer is handled; for other messages the hook returns no value.
        if (message != EXTmChooserAnswer || wp != EXTchooserAnswerCode)
            return std::nullopt;
        // The text is copied out of the message at once, so the checks do not depend on how long
        // the sender keeps it.
        answers.push_back(lp ? std::optional<std::string>(plain(*reinterpret_cast<const strxxx*>(lp))) : std::nullopt);
        return 1;
    };
    str255 given("Person", STRtagInternal);
    ASSERT_EQ(EXTCOMPchooseObjectClass(shop, asker, given, 0, 0, nullptr, false, false), 0);
    extobjchooser* c = EXTCOMPsharedChooser();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->tree, nullptr);
    EXPECT_EQ(c->tree->nodeOfRow(c->tree->listCurrentLine())->text, "Person");
    // The name was given bare, so the box starts clear: the bare name comes back.
    EXPECT_FALSE(c->qualifyChecked);
    EXPECT_TRUE(EXTCOMPanswerChooser(*c));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], "Person");
    // Answering hides the window but keeps the chooser, so the next request gets the same object
    // back.
    EXPECT_FALSE(WNDisWindowVisible(c->windowObject->window));

    // Reused for a component object; then abandoned.
    str255 object(".lib.session", STRtagInternal);
    EXTCOMPchooseObjectClass(shop, asker, object, -1, -1, nullptr, false, false);
    EXPECT_EQ(EXTCOMPsharedChooser(), c);
    EXPECT_EQ(c->tree->nodeOfRow(c->tree->listCurrentLine())->text, "session");
    EXTCOMPabandonChooser(*c);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], std::nullopt);

    // A qualified name starts with the box set; the empty name chooses the none line.
    str255 qualified("shop.Person", STRtagInternal);
    EXTCOMPchooseObjectClass(shop, asker, qualified, -1, -1, nullptr, false, false);
    EXPECT_TRUE(c->qualifyChecked);
    EXPECT_TRUE(EXTCOMPanswerChooser(*c));
    str255 empty;
    EXTCOMPchooseObjectClass(shop, asker, empty, -1, -1, nullptr, false, false);
    EXPECT_EQ(c->tree->nodeOfRow(c->tree->listCurrentLine())->text, "(None)");
    EXPECT_TRUE(EXTCOMPanswerChooser(*c));
    // Four requests give four answers in order: the bare name, the abandoned one, the qualified
    // name and the empty one.
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[2], "shop.Person");
    EXPECT_EQ(answers[3], "");

    // Asked without a library: a fatal error.
    EXPECT_THROW(
        {
            try {
                EXTCOMPchooseObjectClass(nullptr, asker, given, 0, 0, nullptr, false, false);
            } catch (const compFatal& f) {
                EXPECT_EQ(f.number, 1109);
                // The number is checked in the inner handler and the error is thrown on, because
                // EXPECT_THROW sees only the type and has to receive it.
                throw;
            }
        },
        compFatal);
}

}  // namespace
