// After start-up, every member a built folder is said to provide is set, and no member said to
// come later (or from nowhere yet) is set; the members still waiting are printed per layer, and
// their number may only fall: a new member comes with its provider.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>
#include <string>

#include "app/startup.h"
#include "app/tests/servicemembers.h"

namespace {

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

constexpr size_t waitingWhenWritten = 248;

}  // namespace

TEST(Services, EveryMemberABuiltFolderProvidesIsSetAfterStartUp)
{
    APPregisterLayers();
    std::map<std::string, std::vector<std::string>> waiting;
    int provided = 0;
    for (const SERVICEmember& m : SERVICEmembers()) {
        if (startsWith(m.marker, "From ")) {
            ++provided;
            EXPECT_TRUE(m.set) << m.path << " (" << m.folder << "/services.h) is said to come " << m.marker
                               << " but is empty after start-up";
            continue;
        }
        if (m.marker == "Any provider may leave it empty")
            continue;
        EXPECT_FALSE(m.set) << m.path << " (" << m.folder << "/services.h) is set after start-up but says \""
                            << m.marker << "\": name the folder that provides it";
        waiting[m.marker].push_back(m.path);
    }
    std::cout << "provided: " << provided << "\n";
    // Every table is read: a header whose table the scan missed would pass with nothing checked.
    std::set<std::string> folders;
    for (const SERVICEmember& m : SERVICEmembers())
        folders.insert(m.folder);
    for (const char* folder : {"core", "platform", "values", "rows", "calc", "datafile", "library", "notation", "exec",
                               "fields", "windows", "menus", "sql", "print"})
        EXPECT_TRUE(folders.count(folder)) << folder << "/services.h: no members read";
    size_t stillWaiting = 0;
    for (const auto& [marker, paths] : waiting)
        if (marker != "Tests only")
            stillWaiting += paths.size();
    // The members that no provider sets yet when this was written; wire one and lower it.
    EXPECT_LE(stillWaiting, waitingWhenWritten) << "a member was added that nothing provides";
    for (const auto& [marker, paths] : waiting) {
        std::cout << marker << ": " << paths.size() << "\n";
        for (const auto& path : paths)
            std::cout << "    " << path << "\n";
    }
}
