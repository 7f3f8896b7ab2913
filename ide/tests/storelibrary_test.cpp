// The component store over a real template library: its classes with their flags and group, the
// new-class line and chooser list they give, and a template copied into another library whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ide/classbrowser/cbrtemplates.h"
#include "ide/compstore/storelibrary.h"
#include "ide/compstore/templates.h"
#include "ide/tests/dfmaintfixture.h"
#include "libbuild/libsource.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "library/openlibs.h"

namespace {

constexpr const char* noteWindow =
    "class wNote\nkind window\ndescription Starters~A window that keeps a note\ninstancevar iNote character\n"
    "method $construct\n  Calculate iNote as 'new'\nfield entry eNote 10 10 20 200\ndata iNote\n";

class StoreLibrary : public DataMaintTest {
protected:
    void TearDown() override
    {
        for (tqappfile* l : opened)
            if (APPlibIsOpen(l))
                APPcloseLibrary(l, false);
        DataMaintTest::TearDown();
    }
    tqappfile* build(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files)
    {
        tqappfile* made = buildAndOpenLibrary(name, files);
        if (made)
            opened.push_back(made);
        return made;
    }
    static int32_t numberOf(tqappfile* library, const char* name)
    {
        int32_t number = 0;
        int kind = 0;
        return library->findClassByName(internalText(name), number, kind, true, true) ? number : 0;
    }
    std::vector<tqappfile*> opened;
};

TEST_F(StoreLibrary, ATemplateOfTheLibraryIsOfferedInItsGroupAndCopiedWhole)
{
    tqappfile* templates = build("templates", {{"wNote", noteWindow}, {"wPlain", "class wPlain\nkind window\n"}});
    tqappfile* app = build("app", {{"Main", "class Main\nkind task\n"}});
    ASSERT_TRUE(templates && app);
    const int32_t note = numberOf(templates, "wNote");
    ASSERT_NE(note, 0);
    templates->setClassFlags(note, templates->getClassFlags(note) | CSTflagTemplateTab2);

    CSTappLibrary lib(templates);
    bool seen = false;
    for (const CSTclassInfo& c : lib.classes())
        if (c.name == "wNote") {
            seen = true;
            EXPECT_EQ(c.kind, 2);
            EXPECT_TRUE(c.flags & CSTflagTemplateTab2);
            EXPECT_EQ(c.description, "Starters~A window that keeps a note");
        }
    EXPECT_TRUE(seen);

    // The flagged class alone is a template: its group's line, and the chooser's first tab.
    tcstore store(CSTenvironment{}, &lib);
    CSTbuildStore(store, true);
    const std::vector<CSTnewClassLine> lines = CSTnewClassLines(store);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].value, CSTcmdNamedBase);
    EXPECT_EQ(lines[0].listText, "Starters...");
    const std::vector<CSTtemplateRow> rows = CSTtemplateList(store, CSTcmdNamedBase, 2);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "wNote");
    EXPECT_EQ(rows[0].description, "A window that keeps a note");

    // Copied under a new name, the class holds the template's field, variable and method (its
    // stored record, adapted to the library it goes into), not an empty window.
    qdragitem item;
    ASSERT_TRUE(CSTfillDragItem(store, *CSTvalueList(store, CSTcmdNamedBase), rows[0].row, item));
    EXPECT_EQ(CSTitemLibrary(item), templates);
    ASSERT_EQ(CBRcopyDragItem(app, item, internalText("wMine")), 0);
    const int32_t mine = numberOf(app, "wMine");
    ASSERT_NE(mine, 0);
    EXPECT_EQ(app->getClassKind(mine), 2);
    std::string from, to;
    ASSERT_EQ(CLASSREF::copyToHandle(CLASSREF{templates, note}, from), 0);
    ASSERT_EQ(CLASSREF::copyToHandle(CLASSREF{app, mine}, to), 0);
    for (const char* part : {"eNote", "iNote", "$construct", "'new'"}) {
        EXPECT_NE(from.find(part), std::string::npos) << part;
        EXPECT_NE(to.find(part), std::string::npos) << part;
    }
    // A name the library holds already, or a class the template library lacks, copies nothing.
    EXPECT_EQ(CBRcopyDragItem(app, item, internalText("Main")), -1);
    item.name = "wGone";
    EXPECT_EQ(CBRcopyDragItem(app, item, internalText("wOther")), -1);
    EXPECT_EQ(numberOf(app, "wOther"), 0);

    // Once the library closes the store reads nothing from it.
    APPcloseLibrary(templates, false);
    EXPECT_TRUE(lib.classes().empty());
    EXPECT_EQ(lib.file(), nullptr);
}

}  // namespace
