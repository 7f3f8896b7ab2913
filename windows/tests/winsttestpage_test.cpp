// Testing a remote form: its test page written with the title and the parameter block, and
// rewritten in place with the server's address.
#include "windows/tests/winstfixture.h"

#include <chrono>
#include <thread>

#include "core/config.h"
#include "core/file.h"
#include "core/shellopen.h"

TEST(TestPages, TheTitleAndTheParameterBlockAreWrittenAndTheRestStays)
{
    WINtestPageValues v;
    v.titlePrefix = "Test of ";
    v.width = 240;
    v.height = 140;
    v.server = "127.0.0.1:5912";
    v.library = "/apps/w.lbs";
    v.className = "fOrder";
    const std::string block = "// $$Start\r\nzunicodeserver=\"no\"\r\nzwidth=\"240\"\r\nzheight=\"140\"\r\n"
                              "zserver=\"127.0.0.1:5912\"\r\nzlibrary=\"/apps/w.lbs\"\r\nzclass=\"fOrder\"\r\n// $$End";
    struct Case {
        std::string page;
        bool found;
        std::string written;
    } cases[] = {
        {"<html><title>old</title><script>// $$Start\nzwidth=1\n// $$End more</script>", true,
         "<html><title>Test of fOrder</title><script>" + block + " more</script>"},
        // No title: the block is still written.
        {"a // $$Start x // $$End b", true, "a " + block + " b"},
        // Only the first delimiters count.
        {"// $$Start// $$End// $$End", true, block + "// $$End"},
        // Without both delimiters the result is false; the title is replaced all the same.
        {"<title></title> // $$Start only", false, "<title>Test of fOrder</title> // $$Start only"},
        {"// $$End // $$Start", false, "// $$End // $$Start"},
    };
    for (Case& c : cases) {
        std::string page = c.page;
        EXPECT_EQ(WINSTwriteTestPage(v, page), c.found) << c.page;
        EXPECT_EQ(page, c.written) << c.page;
    }
    EXPECT_EQ(WINSTtestPageName("My form: a/b\\c"), "My_form__a_b_c.htm");
}

TEST_F(WindowInstances, AFormTestRewritesItsPageInPlaceWithTheServersAddress)
{
    const WINservices savedWindows = WINserviceTable();
    WINservices s = savedWindows;
    int starts = 0;
    s.startTestServer = [&](int slots) {
        ++starts;
        EXPECT_EQ(slots, 20);
        return 0;
    };
    std::string address;
    s.serverAddress = [&] { return address; };
    WINsetServices(s);
    // The page opens with the program of the settings: here one that notes what it was given.
    FILEsetProgramFolder(root.string());
    ASSERT_EQ(CFGload(), 0);
    const fs::path opener = root / "opener.sh", opened = root / "opened.txt";
    std::ofstream(opener, std::ios::binary) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << opened.string() << ".part\"\n"
                                            << "mv \"" << opened.string() << ".part\" \"" << opened.string() << "\"\n";
    fs::permissions(opener, fs::perms::owner_all);
    CFGsetText(506, 1, str255(opener.c_str(), STRtagOs));
    const fs::path page = root / "form page.htm";
    std::ofstream(page, std::ios::binary) << "<title>x</title>\n// $$Start\n// $$End\n";

    // The form's design task must be a remote task class.
    EXPECT_EQ(WINSTtestRemoteForm(classOf("fRemote"), page.string(), false, 0), 0);
    EXPECT_EQ(starts, 0);

    ASSERT_EQ(WINSTtestRemoteForm(classOf("fTested"), page.string(), false, 0), 1);
    EXPECT_EQ(starts, 1);
    // The opener got the page's file address (its blank written as %20).
    for (int i = 0; i < 500 && !fs::exists(opened); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream note(opened, std::ios::binary);
    const std::string given((std::istreambuf_iterator<char>(note)), std::istreambuf_iterator<char>());
    EXPECT_EQ(given, SHELLfileAddress(page.string()));
    EXPECT_NE(given.find("form%20page.htm"), std::string::npos) << given;
    std::ifstream in(page, std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("<title>Test of fTested</title>"), std::string::npos) << written;
    EXPECT_NE(written.find("zwidth=\"250\"\r\nzheight=\"150\"\r\nzserver=\"\"\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("zlibrary=\"" + (root / "w.lbs").string() + "\"\r\nzclass=\"fTested\"\r\n// $$End\n"),
              std::string::npos)
        << written;

    // Again, with the server running: the same page, its block written anew; no second start.
    address = "127.0.0.1:6001";
    ASSERT_EQ(WINSTtestRemoteForm(classOf("fTested"), page.string(), false, 0), 1);
    EXPECT_EQ(starts, 1);
    std::ifstream again(page, std::ios::binary);
    written.assign(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("zserver=\"127.0.0.1:6001\"\r\nzlibrary"), std::string::npos) << written;
    EXPECT_EQ(written.find("zserver=\"\""), std::string::npos) << written;
    EXPECT_EQ(std::count(written.begin(), written.end(), '$'), 4) << written;
    // A cancel writes nothing.
    EXPECT_EQ(WINSTtestRemoteForm(classOf("fTested"), page.string(), false, -1), -1);
    CFGclose();
    FILEsetProgramFolder("");
    WINsetServices(savedWindows);
}
