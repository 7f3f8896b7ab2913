// On a real display a message box and a file dialog are windows of the program's own that a
// person answers: keys and a click, sent through the XTEST extension of a private X server, choose
// a button and type a file's name. Skipped where Xvfb is not installed.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <functional>
#include <memory>
#include <string>

#include "core/textmodule.h"
#include "os/display.h"
#include "os/message.h"
#include "os/tests/xtestperson.h"
#include "os/tests/xvfb.h"
#include "os/timer.h"
#include "os/window.h"
#include "os/x11display.h"
#include "platform/gdi.h"
#include "platform/gdifonts.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"

namespace {

xtest::PrivateXServer* server = nullptr;
std::string why;

class MessageBoxOnX11 : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = xtest::startSuiteServer(why);
    }
    static void TearDownTestSuite()
    {
        xtest::stopSuiteServer(server);
    }
    void SetUp() override
    {
        if (!server)
            GTEST_SKIP() << "no private X server: " << why;
        std::string error;
        ASSERT_TRUE(os::x11Open(server->display().c_str(), error)) << error;
        int err = 0;
        module = RESopenModule(ZV_TEXT_MODULE, err);
        ASSERT_NE(module, nullptr);
        RESsetTextModule(module);
        GDI_init(nullptr, nullptr, 0, nullptr);
        GDIreadSystemFonts();
        person = std::make_unique<xtest::Person>(server->display());
        registerLater();
    }
    void TearDown() override
    {
        if (!server)
            return;
        person.reset();
        GDI_term();
        RESsetTextModule(nullptr);
        RESclose(module);
        os::displayStop();
    }
    // What a person does once the box shows: run from a timer inside the box's wait.
    void whenShown(std::function<void()> act)
    {
        job = std::move(act);
        os::CreateInfo ci;
        ci.className = "zarvoTestPerson";
        ci.style = os::ws::popup;
        personWindow = os::winCreate(ci);
        os::timerSet(personWindow, 1, 50);
    }
    static void registerLater()
    {
        os::ClassInfo existing;
        if (os::classFind("zarvoTestPerson", existing))
            return;
        os::ClassInfo info;
        info.name = "zarvoTestPerson";
        info.proc = [](os::Win w, uint32_t id, uintptr_t wp, intptr_t lp) -> intptr_t {
            // Acts once the box is on the X server, its window mapped.
            const os::Win shown = WNDmessageBoxWindow() ? WNDmessageBoxWindow() : DLGfileWindow();
            if (id == os::msg::timer && shown && os::x11WindowOf(shown)) {
                os::timerKill(w, 1);
                os::x11RoundTrip();
                if (job)
                    job();
                return 0;
            }
            return os::winDefProc(w, id, wp, lp);
        };
        os::classRegister(info);
    }
    static inline std::function<void()> job;
    REStextModule* module = nullptr;
    std::unique_ptr<xtest::Person> person;
    os::Win personWindow = 0;
};

constexpr uint32_t keyReturn = 0xFF0D;

TEST_F(MessageBoxOnX11, APersonAnswersWithAKeyAndWithAClick)
{
    const str15 caption("Orders", STRtagOs);
    str255 text;
    text.set("Keep the changes?", STRtagOs);
    // Return takes the default button: Yes in a Yes/No box.
    whenShown([this] { EXPECT_TRUE(person->press(keyReturn)); });
    EXPECT_TRUE(WNDmessageBox(WNDboxYesNo, caption, 0, text, 0, 0, 0));
    EXPECT_FALSE(WNDmessageBoxCancelled());
    os::winDestroy(personWindow);

    // A click on Cancel: the answer is no Yes, and the box says it was cancelled.
    whenShown([this] {
        std::vector<WNDboxButton> b = WNDmessageBoxButtons();
        ASSERT_EQ(b.size(), 2u);
        os::Point p = os::winClientToScreen(WNDmessageBoxWindow(), os::Point{(b[1].rect.left + b[1].rect.right) / 2,
                                                                             (b[1].rect.top + b[1].rect.bottom) / 2});
        person->clickAt(int16_t(p.x), int16_t(p.y));
    });
    EXPECT_FALSE(WNDmessageBox(WNDboxOk, caption, 0, text, 0, 0, 1));
    EXPECT_TRUE(WNDmessageBoxCancelled());
    os::winDestroy(personWindow);
    EXPECT_EQ(WNDmessageBoxWindow(), 0u);
}

TEST_F(MessageBoxOnX11, APersonTypesTheNameOfAFileInTheFileDialog)
{
    namespace fs = std::filesystem;
    const char* t = std::getenv("ZV_TEST_TMP");
    const fs::path dir = fs::path(t ? t : "/tmp") / ("filedialog-x11-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "ab.lbs") << "x";
    DLGfileDialogSpec spec;
    spec.filter = std::string("Libraries\0*.lbs\0\0", 18);
    spec.fileName = dir.string();
    spec.flags = DLGmustExist;
    whenShown([this] {
        for (uint32_t key : {uint32_t('a'), uint32_t('b'), uint32_t('.'), uint32_t('l'), uint32_t('b'), uint32_t('s'),
                             keyReturn})
            EXPECT_TRUE(person->press(key)) << key;  // keysyms of Latin-1 are their characters
    });
    EXPECT_TRUE(DLGfileDialog(spec));
    os::winDestroy(personWindow);
    EXPECT_EQ(fs::path(spec.fileName).filename(), "ab.lbs");
    fs::remove_all(dir);
}

}  // namespace
