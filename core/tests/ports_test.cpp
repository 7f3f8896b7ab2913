// Port configuration over a pseudo-terminal (the line settings read back through termios), the
// stored device control block, and port profiles in the folder beside the program.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/startup.h"
#include "core/file.h"
#include "core/ports.h"
#include "core/services.h"
#include "core/textmodule.h"
#include "core/texts.h"

namespace {

namespace fs = std::filesystem;

// The length is passed along with the characters, and the string gets the tag STRtagOs.
str255 os(const std::string& s)
{
    str255 t;
    t.set(s.data(), static_cast<int>(s.size()), STRtagOs);
    return t;
}

std::string text(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

// Blocks are compared in their stored form, so padding or field order inside the struct has no
// influence.
std::string dcbBytes(const PORTdcb& d)
{
    unsigned char b[PORTdcbSize];
    PORTdcbToBytes(d, b);
    return std::string(reinterpret_cast<const char*>(b), PORTdcbSize);
}

// Every test gets a fresh folder and a fresh pseudo-terminal with its slave side opened as the
// port. The text module is opened once and shared by the whole suite.
class Ports : public ::testing::Test {
protected:
    static inline REStextModule* module = nullptr;
    static void SetUpTestSuite()
    {
        APPregisterLayers();
        int err = 0;
        module = RESopenModule(ZV_TEXT_MODULE, err);
        ASSERT_NE(module, nullptr);
        RESsetTextModule(module);
    }
    static void TearDownTestSuite()
    {
        SVCsetServices(SVCservices{});
        // The module is taken out of use before it is closed, so no text lookup can reach a closed
        // module.
        RESsetTextModule(nullptr);
        RESclose(module);
    }
    void SetUp() override
    {
        const char* t = std::getenv("ZV_TEST_TMP");
        // The process number keeps runs side by side apart, and remove_all clears what an aborted
        // run with the same number left.
        folder = fs::path(t ? t : "/tmp") / ("ports-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        FILEsetProgramFolder(folder.string());
        // The slave side can be opened only after grantpt and unlockpt. O_NOCTTY keeps the
        // terminal from becoming the controlling terminal of the test.
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        slave = ::ptsname(master);
        ASSERT_EQ(port.openPort(os(slave)), 0);
    }
    void TearDown() override
    {
        port.close();
        ::close(master);
        FILEsetProgramFolder("");
        fs::remove_all(folder);
    }
    // Terminal settings belong to the device and not to a descriptor, so a second open of the
    // slave reads back what the port has set.
    termios line()
    {
        termios t{};
        int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
        EXPECT_GE(fd, 0);
        ::tcgetattr(fd, &t);
        ::close(fd);
        return t;
    }
    void writeProfile(const std::string& name, const std::string& bytes)
    {
        fs::create_directories(folder / "portprofiles");
        std::ofstream(folder / "portprofiles" / name, std::ios::binary) << bytes;
    }
    // A profile is the 5 letters of its kind, 64 further bytes and the 28 bytes of the block, 97
    // in all.
    static std::string win32Profile(const PORTdcb& d) { return "Win32" + std::string(64, '\0') + dcbBytes(d); }

    fs::path folder;
    int master = -1;
    std::string slave;
    qfile port;
};

TEST_F(Ports, SettingsTextsSetTheLineAndThePrintCells)
{
    // The settings run: rate, parity, data bits, stop bits, flow control, characters per inch,
    // lines per inch, timeout. Cell sizes are 25400 divided by the density, so 12 per inch gives
    // 2116 and 8 lines give 3175. A zero or missing density means 10 characters and 6 lines, and
    // 120 gives the same width as 12. Rows with an error leave the other fields at zero, as they
    // are not compared.
    struct Case {
        const char* settings;
        int error;
        speed_t speed;
        tcflag_t size;
        bool parity, odd, twoStops, hardware, xonXoff;
        int32_t charWidth, lineHeight;
        int timeout;
    } cases[] = {
        {"9600,n,8,1,X,12,8,30", 0, B9600, CS8, false, false, false, false, true, 25400 / 12, 25400 / 8, 30},
        {"19200,e,7,2,H", 0, B19200, CS7, true, false, true, true, false, 2540, 25400 / 6, 0},
        {"2400,O,8,1,r,0,0,0", 0, B2400, CS8, true, true, false, true, false, 2540, 25400 / 6, 0},
        {"9600,n,8,1,,120", 0, B9600, CS8, false, false, false, false, false, 25400 / 12, 25400 / 6, 0},
        {"9600,n,8,1,,-5", 1221},
        {"9600,n,8,1,,,,x", 1221},
        {"14400,n,8,1", 1},  // a rate the device cannot take
    };
    for (const Case& c : cases) {
        PORTcells cells;
        // It starts out true so the check below can see that the call clears it, even when the
        // settings are refused.
        bool flag = true;
        ASSERT_EQ(port.setupPort(nullptr, flag, os(c.settings), nullptr, cells), c.error) << c.settings;
        EXPECT_FALSE(flag);
        if (c.error)
            continue;
        termios t = line();
        EXPECT_EQ(::cfgetospeed(&t), c.speed) << c.settings;
        // A pseudo-terminal keeps no character size or parity: they are read from the settings
        // the port was given.
        PORTdcb built;
        ASSERT_TRUE(PORTbuildDcb(c.settings, built));
        termios wanted{};
        ASSERT_TRUE(PORTlineSettings(built, wanted));
        EXPECT_EQ(wanted.c_cflag & CSIZE, c.size) << c.settings;
        EXPECT_EQ((wanted.c_cflag & PARENB) != 0, c.parity) << c.settings;
        EXPECT_EQ((wanted.c_cflag & PARODD) != 0, c.odd) << c.settings;
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStops) << c.settings;
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.hardware) << c.settings;
        EXPECT_EQ((t.c_iflag & IXON) != 0, c.xonXoff) << c.settings;
        EXPECT_EQ((t.c_iflag & IXOFF) != 0, c.xonXoff) << c.settings;
        if (c.xonXoff) {
            // 17 and 19 are the customary XON and XOFF characters.
            EXPECT_EQ(t.c_cc[VSTART], 17);
            EXPECT_EQ(t.c_cc[VSTOP], 19);
        }
        EXPECT_TRUE(cells.changed);
        EXPECT_EQ(cells.charWidth, c.charWidth) << c.settings;
        EXPECT_EQ(cells.lineHeight, c.lineHeight) << c.settings;
        EXPECT_EQ(cells.timeout, c.timeout) << c.settings;
    }
}

// Port output's own block: the flow control follows its input flag and DTR handshake.
TEST_F(Ports, ASavedBlockGivesRateBitsAndFlowControl)
{
    PORTdcb saved;
    saved.baudRate = 4800;
    saved.byteSize = 7;
    saved.parity = PORTparityEven;
    saved.stopBits = PORTstopTwo;
    // The input flag alone has to switch on both IXON and IXOFF, and the DTR handshake has to
    // switch on CRTSCTS.
    saved.flags = PORTflagInX;
    saved.setDtrControl(PORTcontrolHandshake);
    PORTcells cells;
    bool flag = true;
    ASSERT_EQ(port.setupPort(&saved, flag, os(""), nullptr, cells), 0);
    termios t = line();
    EXPECT_EQ(::cfgetospeed(&t), B4800);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    EXPECT_TRUE((t.c_iflag & IXON) && (t.c_iflag & IXOFF));
    // A saved block says nothing about print cells, so they are reported as unchanged.
    EXPECT_FALSE(cells.changed);

    // A port that was never opened answers 1202, while an ordinary file accepts the settings with
    // 0, so output sent to a file needs no special case.
    qfile closed, plain;
    EXPECT_EQ(closed.setupPort(&saved, flag, os(""), nullptr, cells), 1202);
    std::ofstream(folder / "plain") << "x";
    ASSERT_EQ(plain.open(os((folder / "plain").string()), false, false), 0);
    EXPECT_EQ(plain.setupPort(&saved, flag, os(""), nullptr, cells), 0) << "a file that is no port";
}

TEST_F(Ports, BlocksBecomeTerminalSettings)
{
    PORTdcb d;
    // Blanks around the fields are ignored. Space parity becomes PARENB with CMSPAR and without
    // PARODD, and 1.5 stop bits become CSTOPB, since termios knows just one or two.
    ASSERT_TRUE(PORTbuildDcb(" 1200 , s , 5 , 1.5 ", d));
    termios t{};
    ASSERT_TRUE(PORTlineSettings(d, t));
    EXPECT_EQ(::cfgetospeed(&t), B1200);
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS5));
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), tcflag_t(PARENB | CMSPAR));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_iflag & INPCK);
    for (const char* bad : {"9600,n,8", "9600,x,8,1", "9600,n,9,1", "9600,n,8,3", "0,n,8,1", "fast,n,8,1"})
        EXPECT_FALSE(PORTbuildDcb(bad, d)) << bad;
    // termios offers 5 to 8 data bits, so a block with 4 cannot be turned into line settings.
    d.byteSize = 4;
    EXPECT_FALSE(PORTlineSettings(d, t));
}

TEST_F(Ports, TheStoredBlockIsLittleEndianFieldByField)
{
    PORTdcb d;
    d.baudRate = 0x00012C00;  // 76800
    d.flags = 0x00003301;
    d.xonLimit = 0x0102;
    d.xoffLimit = 0x0304;
    d.byteSize = 7;
    d.parity = 2;
    d.stopBits = 1;
    d.xonChar = 17;
    d.xoffChar = 19;
    // The length is given because the bytes contain zeros that would end a C string early. The
    // first field is the block's own size, 28 or 0x1c, and the rate 0x00012C00 follows as 00 2c 01
    // 00.
    const std::string expected("\x1c\0\0\0\x00\x2c\x01\0\x01\x33\0\0\0\0\x02\x01\x04\x03\x07\x02\x01\x11\x13\0\0\0\0\0", 28);
    EXPECT_EQ(dcbBytes(d), expected);
    PORTdcb back;
    PORTdcbFromBytes(reinterpret_cast<const unsigned char*>(expected.data()), back);
    EXPECT_EQ(dcbBytes(back), expected);
}

TEST_F(Ports, ASettingsTextNamingAProfileAppliesItsBlockUnchanged)
{
    PORTdcb stored;
    PORTbuildDcb("2400,e,7,1", stored);
    stored.flags |= PORTflagOutX;
    stored.xonChar = 1;  // kept as saved, not replaced by 17
    writeProfile("lab.zpp", win32Profile(stored));
    PORTdcb read;
    // The text before the first comma names the profile; the fields behind it are characters per
    // inch, lines per inch and timeout, without the line settings in between.
    ASSERT_EQ(PORTreadProfile(os("lab,15,4,9"), read), 0);
    EXPECT_EQ(dcbBytes(read), dcbBytes(stored));
    PORTcells cells;
    bool flag = false;
    // The caller reads the profile first and hands in its block. setupPort does not look the name
    // up itself, which is why the same text without a block fails with 1 below.
    ASSERT_EQ(port.setupPort(nullptr, flag, os("lab,15,4,9"), &read, cells), 0);
    termios t = line();
    EXPECT_EQ(::cfgetospeed(&t), B2400);
    EXPECT_EQ(t.c_cc[VSTART], 1);
    EXPECT_EQ(cells.charWidth, 25400 / 15);
    EXPECT_EQ(cells.lineHeight, 25400 / 4);
    EXPECT_EQ(cells.timeout, 9);
    EXPECT_EQ(port.setupPort(nullptr, flag, os("lab,15,4,9"), nullptr, cells), 1) << "no profile block";
    EXPECT_EQ(port.setupPort(nullptr, flag, os("lab,15,4,x"), &read, cells), 1221);
}

// Profile names are names in the profile folder: nothing outside it is opened.
TEST_F(Ports, ProfileNamesAndFilesThatAreRefused)
{
    PORTdcb read;
    EXPECT_EQ(PORTreadProfile(os("none"), read), -14) << "the folder is made on the way";
    EXPECT_TRUE(fs::is_directory(folder / "portprofiles"));
    // This profile exists and is well formed, so a result of -1 for "../outside" shows that the
    // name itself is refused; a mere failed search would give -14.
    std::ofstream(folder / "outside.zpp", std::ios::binary) << win32Profile(PORTdcb{});
    writeProfile("junk.zpp", "TNV40xx");
    // It is as long as a real profile, 5 + 92 = 97 bytes, so the unknown kind alone causes the
    // -15.
    writeProfile("odd.zpp", "Other" + std::string(92, '\0'));
    const struct {
        std::string settings;
        int result;
    } cases[] = {
        {"", -1},
        {",12", -1},
        {std::string(69, 'p'), -1},
        {"../outside", -1},
        {"..\\outside", -1},
        {"c:outside", -1},
        {"missing,10", -14},
        {"odd", -15},
        {"junk", -13},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PORTreadProfile(os(c.settings), read), c.result) << c.settings;
    EXPECT_EQ(PORTmapError(-1), 1244);
    EXPECT_EQ(PORTmapError(-12), 1245);
}

TEST_F(Ports, ProfilesAreListedByNameOneAtATime)
{
    str255 name;
    // The first call finds no folder but creates it, so the second one meets an empty folder. Both
    // give the same answer.
    EXPECT_EQ(PORTnextProfile(name, true), -14) << "no folder yet";
    EXPECT_EQ(PORTnextProfile(name, true), -14) << "an empty folder";
    writeProfile("lab.zpp", win32Profile(PORTdcb{}));
    writeProfile("junk.ZPP", "Other");
    writeProfile("notes.txt", win32Profile(PORTdcb{}));
    // true starts the listing afresh and false moves on. A .zpp file of any letter case counts as
    // an entry, and one that holds no profile still answers 0 with an empty name, so a caller must
    // skip it and go on until 1 marks the end. notes.txt is passed over for its extension despite
    // its valid content.
    ASSERT_EQ(PORTnextProfile(name, true), 0);
    EXPECT_EQ(text(name), "") << "junk.ZPP is no profile";
    ASSERT_EQ(PORTnextProfile(name, false), 0);
    EXPECT_EQ(text(name), "lab");
    EXPECT_EQ(PORTnextProfile(name, false), 1);
}

}  // namespace
