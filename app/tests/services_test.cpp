// After start-up, every member a built folder is said to provide is set, and no member said to
// come later (or from nowhere yet) is set; the members still waiting are printed per layer.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <string>

#include "app/startup.h"
#include "app/tests/servicemembers.h"

namespace {

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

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
    for (const auto& [marker, paths] : waiting) {
        std::cout << marker << ": " << paths.size() << "\n";
        for (const auto& path : paths)
            std::cout << "    " << path << "\n";
    }
}
