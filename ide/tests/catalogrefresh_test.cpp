// An open catalog follows the library's classes: a schema made or deleted elsewhere shows in, or
// leaves, its schemas tab at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ide/classbrowser/cbrnotify.h"
#include "ide/notationbrowser/catalog.h"
#include "ide/tests/idefixture.h"
#include "library/libfile.h"
#include "platform/xwnd.h"

namespace {

class CatalogRefresh : public idetest::IdeFixture {
protected:
    CatalogRefresh() : IdeFixture("ide-catalogrefresh", {.display = true, .classBrowser = true, .config = true}) {}

    void setUpTest() override
    {
        library = openLibrary("books", {{"Book.cls", "class Book\nkind schema\nservertable BOOKS\ncolumn ISBN character 13\n"}});
    }

    void closeWindows() override
    {
        // A test can stop at a failed ASSERT before the catalog opens, so the window is looked up
        // by its id and closed only when it is there.
        if (xwnd* o = XWNDfindById(CATwindowId))
            XWNDclose(o, 1, 0);
    }

    bool shows(const std::string& name)
    {
        const std::vector<std::string> groups = CATshownGroups();
        return std::find(groups.begin(), groups.end(), name) != groups.end();
    }

    CLASSREF make(const std::string& name, int kind)
    {
        CLASSREF cls;
        cls.library = library;
        // createClass writes the new class's number into cls. A failure is recorded without
        // stopping the test.
        EXPECT_EQ(library->createClass(str255(name.c_str(), STRtagInternal), kind, cls.number), 0) << name;
        return cls;
    }

    tqappfile* library = nullptr;
};

TEST_F(CatalogRefresh, ASchemaMadeOrDeletedShowsInTheOpenCatalogAtOnce)
{
    ASSERT_TRUE(CATopenWindow(true));
    // CATshownGroups takes no tab, so the schemas tab must be in front before a missing name can
    // mean an unlisted schema.
    ASSERT_EQ(CATcurrentTab(), CATtabSchemas);
    ASSERT_TRUE(shows("Book"));
    const CLASSREF author = make("Author", LIBkindSchema);
    EXPECT_FALSE(shows("Author")) << "listed before it was announced";
    // createClass alone leaves the open list as it was; this announcement is what brings the new
    // schema in.
    CBRclassCreated(author, 0);
    EXPECT_TRUE(shows("Author")) << "the new schema is not listed";

    // The deletion is announced while the number still names a class. The refresh comes after
    // deleteClass, when the library no longer holds the schema, and is given only the kind.
    CBRclassDeleted(author, LIBkindSchema);
    library->deleteClass(author.number);
    CBRrefreshCatalog(LIBkindSchema);
    EXPECT_FALSE(shows("Author")) << "the deleted schema is still listed";
    EXPECT_TRUE(shows("Book"));
}

}  // namespace
