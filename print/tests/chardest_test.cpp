// The text file and port destinations' direct path: preparing and ending, text with its line end
// and form feed, appending, the OEM switch, and what the import and export file objects see.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "print/chardest.h"
#include "print/printapi.h"
#include "print/printdialogs.h"
#include "print/prinums.h"
#include "print/services.h"
#include "print/tests/document_support.h"

namespace {

// The length is passed explicitly and the text is tagged STRtagOs, the tag these tests use for
// file and port names.
str255 os(const std::string& s)
{
    str255 out;
    out.set(s.data(), int(s.size()), STRtagOs);
    return out;
}

// A plain function, so that its address can be put in the oemOutput service entry. Answering true
// turns the conversion on.
bool oemOn() { return true; }

class CharDestination : public ::testing::Test {
protected:
    // A file left by an earlier run is removed, so each test reads back its own output. Clearing
    // flags1 drops the append flag, which the appending test leaves set after its second pass.
    void SetUp() override
    {
        path = PRTtestPath("out.txt");
        std::remove(path.c_str());
        PRIfileSettings().textFile = os(path);
        PRIfileSettings().flags1 = 0;
    }
    // Both destinations are ended whether or not the test prepared them; one that is not prepared
    // just answers PRIerrState, which is ignored here. The empty service table takes away the
    // functions a test put in, such as oemOn.
    void TearDown() override
    {
        PRDunprepare(PRIdestTextFile);
        PRDunprepare(PRIdestPort);
        IMPfiles().importFile.close();
        PRIsetServices(PRIservices{});
    }
    std::string path;
};

// The port and the text file are entries 7 and 8 of the one destination table: they answer its
// questions, and a prepared text file shows as prepared there and takes text through it.
TEST_F(CharDestination, PortAndTextFileAreEntriesOfTheDestinationTable)
{
    // The other tests here prepare the destinations directly. This one goes through the table, so
    // it has to set the table up itself and free it again before reading the file.
    PRDinstall();
    PRIinstallCharacterDestinations();
    PRIinitDestinations();
    for (int number : {PRIdestPort, PRIdestTextFile}) {
        PRDinfo info;
        ASSERT_EQ(PRDgetInfo(number, info), 0) << number;
        EXPECT_TRUE(info.flags & PRDiTakesText) << number;
        EXPECT_TRUE(info.flags & PRDiTakesData) << number;
        EXPECT_TRUE(info.flags & PRDiCharacters) << number;
        EXPECT_FALSE(info.flags & PRDiPrepared) << number;
    }
    ASSERT_EQ(PRDprepare(PRIdestTextFile), 0);
    PRDinfo info;
    PRDgetInfo(PRIdestTextFile, info);
    EXPECT_TRUE(info.flags & PRDiPrepared);
    // The first flag asks for a line end: 13 characters and CR LF make the 15 bytes expected in
    // the file.
    EXPECT_EQ(PRDsendText(PRIdestTextFile, nullptr, "via the table", 13, true, false), 0);
    PRIfreeDestinations();  // closes the prepared text file first
    EXPECT_EQ(PRTfileBytes(path), "via the table\r\n");
    EXPECT_EQ(PRDcheckPrepared(PRIdestTextFile), PRIerrFileNotReady);
}

TEST_F(CharDestination, PreparedOnceTextGoesOutWithItsEndsAndClosingEndsIt)
{
    // Asking about readiness gives an error that depends on the destination, while sending gives
    // PRIerrNotPrepared. PRIerrState marks a step out of order: ending what was not begun, or
    // preparing twice.
    EXPECT_EQ(PRDcheckPrepared(PRIdestTextFile), PRIerrFileNotReady);
    EXPECT_EQ(PRDcheckPrepared(PRIdestPort), PRIerrPortNotReady);
    EXPECT_EQ(PRIOUTsendText(PRIdestTextFile, "x", 1, true, false), PRIerrNotPrepared);
    EXPECT_EQ(PRDunprepare(PRIdestTextFile), PRIerrState);
    ASSERT_EQ(PRDprepare(PRIdestTextFile), 0);
    EXPECT_EQ(PRDprepare(PRIdestTextFile), PRIerrState);
    EXPECT_EQ(PRIcheckDestination(PRIdestTextFile), 0);
    // The two flags are line end and form feed. "one" gets CR LF, "two" gets the form feed without
    // a line end, and the two raw bytes follow unchanged: 5 + 4 + 2 = 11 bytes.
    EXPECT_EQ(PRIOUTsendText(PRIdestTextFile, "one", 3, true, false), 0);
    EXPECT_EQ(PRIOUTsendText(PRIdestTextFile, "two", 3, false, true), 0);
    EXPECT_EQ(PRIwriteBytes(PRIdestTextFile, "\x01\x02", 2), 0);
    EXPECT_EQ(PRDunprepare(PRIdestTextFile), 0);
    EXPECT_EQ(PRTfileBytes(path), "one\r\ntwo\f\x01\x02");
    EXPECT_EQ(PRIwriteText(PRIdestTextFile, "x", 1, true), PRIerrNotPrepared);
}

TEST_F(CharDestination, ReplacesTheFileUnlessAppending)
{
    for (bool append : {false, true}) {
        // Written anew in each pass, so both start from the same old line and differ in the append
        // flag alone.
        std::ofstream(path) << "old\r\n";
        PRIfileSettings().flags1 = append ? PRIflagAppend : 0;
        ASSERT_EQ(PRDprepare(PRIdestTextFile), 0);
        PRIOUTsendText(PRIdestTextFile, "new", 3, true, false);
        PRDunprepare(PRIdestTextFile);
        EXPECT_EQ(PRTfileBytes(path), append ? "old\r\nnew\r\n" : "new\r\n") << append;
    }
}

TEST_F(CharDestination, OemSwitchConvertsTextButNotData)
{
    // The same byte is sent twice, once as text and once as data. With the switch on the text
    // becomes 0x82 and the data stays 0xe9, so the file holds one of each.
    PRItestService(&PRIservices::oemOutput, oemOn);
    ASSERT_EQ(PRDprepare(PRIdestTextFile), 0);
    PRIOUTsendText(PRIdestTextFile, "\xe9", 1, false, false);  // e acute: 0x82 in the OEM page
    PRDsendData(PRIdestTextFile, "\xe9", 1);
    PRDunprepare(PRIdestTextFile);
    EXPECT_EQ(PRTfileBytes(path), "\x82\xe9");
}

TEST_F(CharDestination, ClosingTheFileClosesAnImportReadingItAndEndsItsExport)
{
    // Static, so that the lambdas below can count without capturing. The separate assignment is
    // needed because a static is initialised once, even if the test is run again in the same
    // process.
    static int importsEnded = 0, exportsEnded = 0;
    importsEnded = exportsEnded = 0;
    PRItestService(&PRIservices::endImportFrom, [](const qfile&) { ++importsEnded; });
    PRItestService(&PRIservices::endExportTo, [](const qfile&) { ++exportsEnded; });
    ASSERT_EQ(PRDprepare(PRIdestTextFile), 0);
    qfile& import = IMPfiles().importFile;
    // Gives the import side a file object on the prepared text file. Ending the destination must
    // then close that object too and call each of the two services once.
    ASSERT_TRUE(PRIdestinationFile(PRIdestTextFile, import));
    PRDunprepare(PRIdestTextFile);
    EXPECT_FALSE(import.isOpen());
    EXPECT_EQ(importsEnded, 1);
    EXPECT_EQ(exportsEnded, 1);
}

TEST_F(CharDestination, ThePreparedPortIsTheImportPortUntilItCloses)
{
    // A pseudo-terminal takes the place of a serial port: the destination opens the slave by name
    // and the test reads its output from the master. The slave must be granted and unlocked before
    // it can be opened.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    PRIfileSettings().port.text1 = os(::ptsname(master));
    ASSERT_EQ(PRDprepare(PRIdestPort), 0);
    EXPECT_TRUE(IMPfiles().port.isOpen());
    EXPECT_EQ(PRIOUTsendText(PRIdestPort, "hi", 2, true, false), 0);
    char got[8] = {};
    for (int i = 0; i < 100 && ::read(master, got, 4) <= 0; ++i)
        ::usleep(1000);
    // Four bytes also show that the line does no output processing: if LF were turned into CR LF
    // on the way, the fourth byte would be a second CR.
    EXPECT_EQ(std::string(got, 4), "hi\r\n");
    EXPECT_EQ(PRDunprepare(PRIdestPort), 0);
    EXPECT_FALSE(IMPfiles().port.isOpen());
    ::close(master);

    PRIfileSettings().port.text1 = os("/dev/no-such-port");
    EXPECT_NE(PRDprepare(PRIdestPort), 0);
    EXPECT_EQ(PRDcheckPrepared(PRIdestPort), PRIerrPortNotReady);
}

// The rate, handshake and stop bits of port output reach the device when the port is prepared.
TEST_F(CharDestination, PortOutputSettingsReachTheLine)
{
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slave = ::ptsname(master);
    PRIportSettings& port = PRIfileSettings().port;
    port.text1 = os(slave);
    port.value2 = 19200;
    port.field2 = PRIhandshakeXonXoff;
    port.field4 = 1;
    ASSERT_EQ(PRDprepare(PRIdestPort), 0);
    termios t{};
    // Line settings belong to the terminal and not to one descriptor, so a second open of the
    // slave shows what preparing has set. This is done while the port is still prepared.
    int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ::tcgetattr(fd, &t);
    ::close(fd);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B19200));
    EXPECT_TRUE((t.c_iflag & IXON) && (t.c_iflag & IXOFF));
    EXPECT_EQ(t.c_cc[VSTART], 17);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_EQ(PRDunprepare(PRIdestPort), 0);
    port.value2 = 12345;  // no rate a line can take
    EXPECT_NE(PRDprepare(PRIdestPort), 0);
    // SetUp resets the text file and the flags but not the port, and port refers to the shared
    // settings, so the changed values are dealt with here.
    PRIOUTportDefaults(port);
    ::close(master);
}

TEST(PortNames, ARateIsChosenOnItsOwnRowOrOnTheRowBeforeTheFirstGreaterOne)
{
    const std::vector<std::int32_t> rates{1200, 2400, 9600, 19200};
    const struct {
        // 5000 falls between 2400 and 9600 and takes row 1, the one before the greater rate. 100
        // has no row before it and takes 0; 200000 has no greater rate and takes the last row.
        std::int32_t rate, row;
    } cases[] = {{1200, 0}, {9600, 2}, {19200, 3}, {5000, 1}, {100, 0}, {200000, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(PRIportRateRow(rates, c.rate), c.row) << c.rate;
    // An empty list also answers row 0, so a caller must check that the list has rows before using
    // the answer as an index.
    EXPECT_EQ(PRIportRateRow({}, 9600), 0);
    // The window offers the rates of its text, the default among them.
    const std::vector<std::int32_t> offered = PRIportRates();
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered[std::size_t(PRIportRateRow(offered, PRIportDefaultRate))], PRIportDefaultRate);
}

TEST(PortNames, PortOutputSettingsAsABlock)
{
    // A plainly constructed PRIportSettings is not the default line of the next test: it gives 7
    // data bits and no handshake.
    PRIportSettings s;
    PORTdcb d = PRIportBlock(s);
    EXPECT_EQ(d.baudRate, 9600u);
    EXPECT_EQ(d.byteSize, 7);
    EXPECT_EQ(d.parity, PORTparityNone);
    EXPECT_EQ(d.flags & (PORTflagOutX | PORTflagInX | PORTflagOutxCtsFlow | PORTflagParity), 0u);
    s.value2 = 2400;
    s.field1 = 2;
    s.field2 = PRIhandshakeHardware;
    s.field3 = 1;
    d = PRIportBlock(s);
    EXPECT_EQ(d.baudRate, 2400u);
    EXPECT_EQ(d.parity, PORTparityEven);
    EXPECT_TRUE(d.flags & PORTflagParity);
    EXPECT_EQ(d.byteSize, 8);
    EXPECT_TRUE((d.flags & PORTflagOutxCtsFlow) && (d.flags & PORTflagOutxDsrFlow));
    EXPECT_EQ(d.dtrControl(), PORTcontrolHandshake);
    EXPECT_EQ(d.rtsControl(), PORTcontrolHandshake);
}

// New settings take the port defaults: 9600 baud, hardware handshake, no parity, 8 data bits,
// one stop bit, no profile.
TEST(PortNames, NewSettingsGiveTheDefaultLine)
{
    PRIsettings s;
    // Values other than the defaults are put in first, to show that PRIsettingsDefaults replaces
    // them.
    s.port.value2 = 300;
    s.port.text2.set("a profile", STRtagOs);
    PRIsettingsDefaults(s);
    EXPECT_EQ(s.port.value2, 9600);
    EXPECT_EQ(s.port.text2.length(), 0);
    const PORTdcb d = PRIportBlock(s.port);
    EXPECT_EQ(d.baudRate, 9600u);
    EXPECT_EQ(d.byteSize, 8);
    EXPECT_EQ(d.parity, PORTparityNone);
    EXPECT_EQ(d.stopBits, PORTstopOne);
    EXPECT_TRUE((d.flags & PORTflagOutxCtsFlow) && (d.flags & PORTflagOutxDsrFlow));
    EXPECT_EQ(d.flags & (PORTflagOutX | PORTflagInX | PORTflagParity), 0u);
}

TEST(PortNames, ListedNamesAndDevicePathsAreKnownOthersAreNot)
{
    // Starts at a value neither call gives, so both answers are seen to be written. A device path
    // without a listed number is accepted with -1.
    int number = 99;
    EXPECT_EQ(PRIportNumber(os("/dev/ttyS1"), number), 0);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(PRIportNumber(os("/dev/pts/7"), number), 0);
    EXPECT_EQ(number, -1);
    EXPECT_EQ(PRIportNumber(os("COM9"), number), PRIerrBadPortName);
    // A path that starts with /dev/ is still refused when it has a ".." part, since that could
    // lead out of the device directory.
    for (const char* climbing : {"/dev/../etc/passwd", "/dev/pts/../../tmp/x", "/dev/.."})
        EXPECT_EQ(PRIportNumber(os(climbing), number), PRIerrBadPortName) << climbing;
    EXPECT_EQ(PRIportDevice(os("/dev/pts/7")), "/dev/pts/7");
}

}  // namespace
