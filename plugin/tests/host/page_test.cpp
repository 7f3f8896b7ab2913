// The host's reading of a page: the plug-in object an embed tag names, and the URLs it reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "plugin/host/browser.h"

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

TEST(WebHostPage, TheEmbedTagNamesTypeSizeAndParameters)
{
    struct Case {
        const char* page;
        bool found;
        const char* type;
        int width, height;
        Params params;
    };
    const Case cases[] = {
        // Names and the tag in any case, values quoted either way or bare, order kept.
        {"<p>x</p><EMBED TYPE=\"application/Zarvo-KPC-plugin\" WIDTH=300 height='200' ZarvoClass=Order>", true,
         "application/Zarvo-KPC-plugin", 300, 200,
         {{"TYPE", "application/Zarvo-KPC-plugin"}, {"WIDTH", "300"}, {"height", "200"}, {"ZarvoClass", "Order"}}},
        // A tag whose name only begins with "embed" is not one; the next one is.
        {"<embedded type=a><embed type=b hidden>", true, "b", 0, 0, {{"type", "b"}, {"hidden", ""}}},
        // A value with blanks and ">" inside quotes stays whole; a self-closing tag ends there.
        {"<embed ZarvoLibrary=\"my lib>2\" />", true, "", 0, 0, {{"ZarvoLibrary", "my lib>2"}}},
        // An unterminated quote ends the parameters before it.
        {"<embed type=x name=\"open", true, "x", 0, 0, {{"type", "x"}}},
        {"<object data=x></object>", false, "", 0, 0, {}},
        {"", false, "", 0, 0, {}},
    };
    for (const Case& c : cases) {
        webhost::pageObject o;
        ASSERT_EQ(webhost::HOSTfindObject(c.page, o), c.found) << c.page;
        if (!c.found)
            continue;
        EXPECT_EQ(o.type, c.type) << c.page;
        EXPECT_EQ(o.width, c.width) << c.page;
        EXPECT_EQ(o.height, c.height) << c.page;
        EXPECT_EQ(o.params, c.params) << c.page;
    }
}

TEST(WebHostPage, FilesAndUrlsThatCannotBeRead)
{
    const char* tmp = std::getenv("ZV_TEST_TMP");
    std::string path = std::string(tmp ? tmp : "/tmp") + "/page.html";
    std::ofstream(path) << "<embed type=t>";
    std::string text, why;
    ASSERT_TRUE(webhost::HOSTreadUrl(path, text, why)) << why;
    EXPECT_EQ(text, "<embed type=t>");
    text.clear();
    ASSERT_TRUE(webhost::HOSTreadUrl("file://" + path, text, why)) << why;
    EXPECT_EQ(text, "<embed type=t>");
    EXPECT_FALSE(webhost::HOSTreadUrl(path + ".missing", text, why));
    EXPECT_NE(why.find("cannot be read"), std::string::npos) << why;
    // Names are not looked up: a page of another computer is refused before any connection.
    EXPECT_FALSE(webhost::HOSTreadUrl("http://example.invalid/page.html", text, why));
    EXPECT_NE(why.find("127.0.0.1"), std::string::npos) << why;
}

}  // namespace
