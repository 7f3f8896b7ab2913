// Import and export channels over real files and a pseudo-terminal port: the delimited and
// one-field-per-line text forms, the binary transfer format byte by byte, damaged transfer files,
// and the list drivers.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/testenvironment.h"
#include "core/locale.h"
#include "core/threadrec.h"
#include "core/ticks.h"
#include "ide/idenums.h"
#include "ide/datatools/transfercommands.h"
#include "print/chardest.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

struct fatalError {
    int number;
};

const auto* registered = ::testing::AddGlobalTestEnvironment(new APPtestEnvironment<fatalError>);

std::string folder()
{
    const char* tmp = std::getenv("ZV_TEST_TMP");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/";
}

str255 os(const std::string& s)
{
    str255 out;
    out.set(s.data(), int(s.size()), STRtagOs);
    return out;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string textOf(fldval& v)
{
    if (v.isNull())
        return "<NULL>";
    const unsigned char* data = nullptr;
    int32_t length = 0;
    v.getCharData(STRtagOs, data, length);
    return std::string(reinterpret_cast<const char*>(data), size_t(length > 0 ? length : 0));
}

class Transfer : public ::testing::Test {
protected:
    void TearDown() override
    {
        XFRcloseAll();
        IMPfiles().importFile.close();
        PRDunprepare(PRIdestTextFile);
        PRDunprepare(PRIdestPort);
        PRIfileSettings().portTimeout = 0;
    }

    // A reader of a format over a file of these bytes.
    std::unique_ptr<xfrchannel> reader(int format, const std::string& bytes, int columns = 0, int* begun = nullptr)
    {
        const std::string path = folder() + "import.txt";
        writeFile(path, bytes);
        IMPfiles().importFile.close();
        EXPECT_EQ(IMPfiles().importFile.openResolvingLink(os(path), FILEfolder(), true, false), 0);
        std::unique_ptr<xfrchannel> r;
        EXPECT_EQ(XFRcreateChannel(format, nullptr, r), 0);
        r->setMode(1, nullptr, 0);
        r->columns.count = int16_t(columns);
        EXPECT_EQ(r->setSource(XFRsourceFile, IMPfiles().importFile, false), 0);
        int e = r->beginImport(RECREF{});
        if (begun)
            *begun = e;
        else
            EXPECT_EQ(e, 0);
        return r;
    }

    // The fields of the next record (at most columns of them), or the result that ended it first.
    static std::vector<std::string> record(xfrchannel& r, int columns, int* ended = nullptr)
    {
        std::vector<std::string> fields;
        int result = 0;
        for (int c = 1; c <= columns; ++c) {
            fldval v;
            v.setEmpty(fftChar, FVALdefaultSubtype);
            result = r.readField(c, v);
            if (result)
                break;
            fields.push_back(textOf(v));
        }
        if (ended)
            *ended = result;
        if (result == 0 || result == XFRendOfRecord)
            r.skipRecord();
        return fields;
    }

    // A writer of a format into the export file.
    std::unique_ptr<xfrchannel> writer(int format, int columns, const std::string& name = "export.txt")
    {
        path = folder() + name;
        PRDunprepare(PRIdestTextFile);
        PRIfileSettings().textFile = os(path);
        EXPECT_EQ(PRDprepare(PRIdestTextFile), 0);
        std::unique_ptr<xfrchannel> w;
        EXPECT_EQ(XFRcreateChannel(format, nullptr, w), 0);
        w->setMode(0, nullptr, 0);
        qfile f;
        PRIdestinationFile(PRIdestTextFile, f);
        EXPECT_EQ(w->setDestination(PRIdestTextFile, f, false, 0), 0);
        w->columns.count = int16_t(columns);
        return w;
    }

    std::string path;
};

// ---- delimited text ----

TEST_F(Transfer, DelimitedLinesCutIntoFields)
{
    struct {
        const char* line;
        std::vector<std::string> fields;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a,b", {"a", "b"}},                                  // a short line ends the record early
        {"a,b,c,d,e", {"a", "b", "c"}},                       // fields past the last column are dropped
        {"\"x, y\",b,c", {"x, y", "b", "c"}},                 // a quoted field keeps its delimiter
        {"\"open,b,c", {"\"open", "b", "c"}},                 // no closing quote: the quote stays
        {"\"say \"\"hi\"\"\",b,c", {"say \"hi\"", "b", "c"}},  // doubled quotes read back single
        {"\"a\"b\",x,c", {"a\"b", "x", "c"}},                 // a lone quote inside stays as it is
        {"\"a\"b,\"c\"d,e", {"a", "c", "e"}},                 // nothing closes: each is cut at its next quote
        {"\"\"\"x,\"\"\",\"y\"", {"\"x,\"", "y"}},              // doubled pairs inside, then a close
        {"NULL,\"NULL\",", {"<NULL>", "NULL"}},               // only the unquoted NULL text is NULL
        {",,c", {"", "", "c"}},
        {"", {""}},
    };
    for (const auto& c : cases) {
        auto r = reader(1, std::string(c.line) + "\r\n", 3);
        EXPECT_EQ(record(*r, 3), c.fields) << c.line;
    }
}

TEST_F(Transfer, LineEndsCtrlZAndALastLineWithoutAnEnd)
{
    // Lines end in CR LF, LF or CR, and a file that mixes them keeps every line.
    for (const char* bytes : {"one\r\ntwo\r\nthree", "one\ntwo\nthree", "one\rtwo\rthree\r", "one\ntwo\r\nthree\n"}) {
        auto r = reader(2, bytes, 1);
        std::vector<std::string> got;
        for (int i = 0; i < 6 && !r->atEnd(); ++i)
            for (auto& f : record(*r, 1))
                got.push_back(f);
        EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "three"})) << bytes;
    }

    auto r = reader(2, "", 1);
    r = reader(2, "a\r\n\x1a" "b\r\n", 1);
    EXPECT_EQ(record(*r, 1), std::vector<std::string>{"a"});
    int ended = 0;
    EXPECT_TRUE(record(*r, 1, &ended).empty());
    EXPECT_EQ(ended, XFRendOfData);

    r = reader(3, "cut\x1ahere\r\nnext\r\n", 1);
    EXPECT_EQ(record(*r, 1), std::vector<std::string>{"cut"});
    EXPECT_TRUE(record(*r, 1, &ended).empty());
    EXPECT_EQ(ended, XFRendOfData);
    EXPECT_TRUE(record(*r, 1, &ended).empty());
    EXPECT_EQ(ended, XFRendOfData);  // and every later read
}

TEST_F(Transfer, ALineFarLongerThanAReadBlockAndANulComeWhole)
{
    std::string longField(300000, 'x');
    longField[123456] = '\0';
    auto r = reader(1, longField + ",end\r\nnext,2\r\n", 2);
    std::vector<std::string> first = record(*r, 2);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], longField);
    EXPECT_EQ(first[1], "end");
    EXPECT_EQ(record(*r, 2), (std::vector<std::string>{"next", "2"}));
}

TEST_F(Transfer, ALineOfManyUnclosedQuotedFieldsIsReadInOnePass)
{
    // Each field opens with a quote that nothing closes: every one is cut at its first quote. A
    // search for the closing quote over the whole rest of the line for every field would take
    // hours on such a line.
    std::string line;
    for (int i = 0; i < 100000; ++i)
        line += "\"a\"b,";
    auto r = reader(1, line + "z\r\nnext\r\n");
    EXPECT_EQ(record(*r, 1), std::vector<std::string>{"a"});
    EXPECT_EQ(record(*r, 1), std::vector<std::string>{"next"});
}

TEST_F(Transfer, OneFieldPerLineKeepsEmptyLinesAndStripsMatchingQuotes)
{
    auto r = reader(3, "a\n\n'q'\n\"x'\nNULL\n'NULL'\n", 6);
    EXPECT_EQ(record(*r, 6), (std::vector<std::string>{"a", "", "q", "\"x'", "<NULL>", "NULL"}));
}

// Reading a line takes off a matching pair of outer quotes and reads the NULL text as NULL; a text
// of that shape would come back changed, so it goes out inside one more pair. Other texts, and a
// NULL value, go out bare.
TEST_F(Transfer, OneFieldPerLineExportReadsBackAsItWasWritten)
{
    const std::vector<std::string> texts{"\"a\"\t\"b\"", "'q'", "NULL", "\"x'", "\"", "plain", ""};
    auto w = writer(3, int(texts.size()) + 1);
    ASSERT_EQ(w->beginExport(), 0);
    for (const std::string& t : texts) {
        fldval v;
        v.setCharData(STRtagOs, t.data(), int32_t(t.size()), FVALdefaultSubtype);
        ASSERT_EQ(w->writeField(0, v), 0);
    }
    fldval none;
    none.setNull(fftChar, FVALdefaultSubtype);
    ASSERT_EQ(w->writeField(0, none), 0);
    w->finishExport();
    PRDunprepare(PRIdestTextFile);
    EXPECT_EQ(readFile(path), "\"\"a\" \"b\"\"\r\n\"'q'\"\r\n\"NULL\"\r\n\"x'\r\n\"\r\nplain\r\n\r\nNULL\r\n");
    std::vector<std::string> back = texts;
    back[0] = "\"a\" \"b\"";  // the TAB is blanked, as for every control byte
    back.push_back("<NULL>");
    auto r = reader(3, readFile(path), int(back.size()));
    EXPECT_EQ(record(*r, int(back.size())), back);
}

TEST_F(Transfer, DelimitedExportQuotesTextOnlyAndBlanksControls)
{
    auto w = writer(2, 4);
    auto* d = static_cast<xfrdelimited*>(w.get());
    d->quote = true;
    fldval text, number, null, tabbed;
    text.setCharData(STRtagOs, "say \"hi\"", 8, FVALdefaultSubtype);
    number.setNum(2.5, 2);
    null.setNull(fftChar, FVALdefaultSubtype);
    tabbed.setCharData(STRtagOs, "a\tb\x01" "c", 5, FVALdefaultSubtype);
    ASSERT_EQ(w->beginExport(), 0);
    for (fldval* v : {&text, &number, &null, &tabbed})
        ASSERT_EQ(w->writeField(0, *v), 0);
    w->finishExport();
    PRDunprepare(PRIdestTextFile);
    EXPECT_EQ(readFile(path), "\"say \"\"hi\"\"\"\t2.50\tNULL\t\"a\tb c\"\r\n");

    // With another delimiter a TAB becomes a space too, and the text reads back as it was.
    w = writer(1, 2);
    static_cast<xfrdelimited*>(w.get())->quote = true;
    ASSERT_EQ(w->writeField(0, tabbed), 0);
    ASSERT_EQ(w->writeField(0, text), 0);
    PRDunprepare(PRIdestTextFile);
    EXPECT_EQ(readFile(path), "\"a b c\",\"say \"\"hi\"\"\"\r\n");
    auto r = reader(1, readFile(path), 2);
    EXPECT_EQ(record(*r, 2), (std::vector<std::string>{"a b c", "say \"hi\""}));
}

// Without quoting asked for, texts go out bare, but those that would not read back as themselves
// are quoted all the same: one holding the delimiter (it split into two fields, and the record
// lost its last one), one opening with a quote, and one that reads as NULL.
TEST_F(Transfer, AnUnquotedExportQuotesTheTextsThatWouldNotReadBack)
{
    auto w = writer(5, 5);
    ASSERT_FALSE(static_cast<xfrdelimited*>(w.get())->quote);
    const std::vector<std::string> texts{"plain", "a;b", "NULL", "\"q", "say \"hi\""};
    ASSERT_EQ(w->beginExport(), 0);
    for (const std::string& t : texts) {
        fldval v;
        v.setCharData(STRtagOs, t.data(), int32_t(t.size()), FVALdefaultSubtype);
        ASSERT_EQ(w->writeField(0, v), 0);
    }
    w->finishExport();
    PRDunprepare(PRIdestTextFile);
    EXPECT_EQ(readFile(path), "plain;\"a;b\";\"NULL\";\"\"\"q\";say \"hi\"\r\n");
    auto r = reader(5, readFile(path), 5);
    EXPECT_EQ(record(*r, 5), texts);
}

// A file's first bytes that are the UTF-8 mark are read as the file's own mark, so a first text
// that opens with those bytes goes out quoted and keeps them, in both text formats.
TEST_F(Transfer, AFirstTextOpeningWithTheUtf8MarkKeepsIt)
{
    const std::string marked = "\xEF\xBB\xBFt";
    for (int format : {3, 5}) {
        SCOPED_TRACE(format);
        auto w = writer(format, 2);
        ASSERT_EQ(w->beginExport(), 0);
        for (const std::string& t : {marked, std::string("next")}) {
            fldval v;
            v.setCharData(STRtagOs, t.data(), int32_t(t.size()), FVALdefaultSubtype);
            ASSERT_EQ(w->writeField(0, v), 0);
        }
        w->finishExport();
        PRDunprepare(PRIdestTextFile);
        EXPECT_EQ(readFile(path).substr(0, 1), "\"");
        auto r = reader(format, readFile(path), 2);
        EXPECT_EQ(record(*r, 2), (std::vector<std::string>{marked, "next"}));
    }
    // A file that another program began with the mark reads without it.
    auto r = reader(5, "\xEF\xBB\xBF" "a;b\r\n", 2);
    EXPECT_EQ(record(*r, 2), (std::vector<std::string>{"a", "b"}));
}

// ---- the binary transfer format ----

std::string zdtHeader(int version, int columns, int32_t records)
{
    std::string h = "ZDT ";
    h += char(240);
    h += char(8);
    h += char(version >> 8);
    h += char(version & 255);
    h += char(columns >> 8);
    h += char(columns & 255);
    for (int shift = 24; shift >= 0; shift -= 8)
        h += char((uint32_t(records) >> shift) & 255);
    return h;
}

TEST_F(Transfer, BinaryExportWritesTheLayoutAndTheRealCount)
{
    auto w = writer(4, 2, "export.zdt");
    auto* b = static_cast<xfrbinary*>(w.get());
    b->names = {"lName", "", "lQty"};  // an empty name writes no record
    ASSERT_EQ(w->beginExport(), 0);
    for (int i = 0; i < 2; ++i) {
        fldval name, qty;
        name.setCharData(STRtagOs, "ab", 2, FVALdefaultSubtype);
        qty.setLong(7 + i);
        ASSERT_EQ(w->writeField(1, name), 0);
        ASSERT_EQ(w->writeField(2, qty), 0);
        w->endRecord();
    }
    ASSERT_EQ(w->finishExport(), 0);
    PRDunprepare(PRIdestTextFile);
    const std::string bytes = readFile(path);
    std::string head = zdtHeader(2, 2, 2) + char(241) + char(5) + "lName" + char(241) + char(4) + "lQty" + char(242) +
                       char(0) + char(243) + char(0) + char(1);
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    EXPECT_EQ(uint8_t(bytes.back()), 0);
    EXPECT_EQ(uint8_t(bytes[bytes.size() - 2]), XFRtagEnd);

    // Read back, the values come as they went.
    auto r = reader(4, bytes, 2);
    EXPECT_EQ(static_cast<xfrbinary*>(r.get())->names, (std::vector<std::string>{"lName", "lQty"}));
    EXPECT_EQ(record(*r, 2), (std::vector<std::string>{"ab", "7"}));
    EXPECT_EQ(record(*r, 2), (std::vector<std::string>{"ab", "8"}));
    int ended = 0;
    record(*r, 2, &ended);
    EXPECT_EQ(ended, XFRendOfData);
}

TEST_F(Transfer, ABinaryExportEndedBeforeAnyDataIsAnEmptyTransferFile)
{
    auto w = writer(4, 0, "empty.zdt");
    ASSERT_EQ(w->finishExport(), 0);
    PRDunprepare(PRIdestTextFile);
    const std::string bytes = readFile(path);
    EXPECT_EQ(bytes, zdtHeader(2, 0, 0) + char(242) + char(0) + char(244) + char(0));
    auto r = reader(4, bytes, 1);
    fldval v;
    EXPECT_EQ(r->readField(1, v), XFRendOfData);
}

TEST_F(Transfer, DamagedOrForeignTransferFilesAreRefused)
{
    const std::string end = std::string(1, char(242)) + char(0) + char(244) + char(0);
    struct {
        const char* what;
        std::string bytes;
        int error;
    } cases[] = {
        {"no magic", "ZDX " + zdtHeader(2, 1, 0).substr(4) + end, XFRerrDamaged},
        {"version 3", zdtHeader(3, 1, 0) + end, XFRerrNewerVersion},
        {"version 1", zdtHeader(1, 1, 0) + end, XFRerrDamaged},
        {"short header", std::string("ZDT ") + char(240) + char(2) + char(0) + char(2) + end, XFRerrDamaged},
        {"cut short", zdtHeader(2, 1, 0).substr(0, 9), XFRerrDamaged},
        {"no record after the header", zdtHeader(2, 1, 0) + char(242) + char(0) + char(1) + char(0), XFRerrDamaged},
        {"a huge length", zdtHeader(2, 1, 0) + char(241) + char(255) + char(127) + char(255) + char(255) + char(255),
         XFRerrDamaged},
        {"empty", "", XFRerrDamaged},
    };
    for (const auto& c : cases) {
        int begun = -1;
        reader(4, c.bytes, 1, &begun);
        EXPECT_EQ(begun, c.error) << c.what;
    }
    // A value record longer than the file, and one of a kind that does not exist.
    std::string body = zdtHeader(2, 1, 1) + end.substr(0, 2) + char(243) + char(0);
    auto r = reader(4, body + char(1) + char(254) + char(0x70) + char(0) + "x", 1);
    fldval v;
    EXPECT_EQ(r->readField(1, v), XFRerrDamaged);
    r = reader(4, body + char(99) + char(1) + "x", 1);
    EXPECT_EQ(r->readField(1, v), XFRerrDamaged);
}

// ---- the port ----

class TransferPort : public Transfer {
protected:
    void SetUp() override
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        PRIfileSettings().port.text1 = os(::ptsname(master));
        ASSERT_EQ(PRDprepare(PRIdestPort), 0);
        ASSERT_TRUE(IMPfiles().port.isOpen());
    }
    void TearDown() override
    {
        Transfer::TearDown();
        TIMEsetClock({});
        ::close(master);
    }
    std::string drain()
    {
        std::string got;
        char buffer[512];
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        for (int i = 0; i < 200; ++i) {
            ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, size_t(n));
            else if (!got.empty())
                break;
            else
                ::usleep(1000);
        }
        return got;
    }
    int master = -1;
};

TEST_F(TransferPort, ABinaryExportToThePortKeepsTheOpenCount)
{
    std::unique_ptr<xfrchannel> w;
    ASSERT_EQ(XFRcreateChannel(4, nullptr, w), 0);
    qfile f;
    ASSERT_TRUE(PRIdestinationFile(PRIdestPort, f));
    ASSERT_EQ(w->setDestination(PRIdestPort, f, false, 0), 0);
    w->columns.count = 1;
    static_cast<xfrbinary*>(w.get())->names = {"x"};
    ASSERT_EQ(w->beginExport(), 0);
    fldval v;
    v.setLong(1);
    ASSERT_EQ(w->writeField(1, v), 0);
    ASSERT_EQ(w->finishExport(), 0);
    EXPECT_EQ(drain().substr(0, 14), zdtHeader(2, 1, -1));
}

TEST_F(TransferPort, LinesSplitAcrossReadsAndATimeOut)
{
    std::unique_ptr<xfrchannel> r;
    ASSERT_EQ(XFRcreateChannel(2, nullptr, r), 0);
    r->setMode(1, nullptr, 0);
    r->columns.count = 1;
    ASSERT_EQ(r->setSource(XFRsourcePort, IMPfiles().port, false), 0);
    ASSERT_EQ(::write(master, "one\r", 4), 4);
    handle line;
    ASSERT_EQ(XFRreadSource(XFRsourcePort, 0, true, false, line, r->file(), 2), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(line.data()), size_t(line.length())), "one");
    ASSERT_EQ(::write(master, "\ntwo\r\n", 6), 6);
    ASSERT_EQ(XFRreadSource(XFRsourcePort, 0, true, false, line, r->file(), 2), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(line.data()), size_t(line.length())), "two");
    // Without waiting, silence is the end of the data.
    EXPECT_EQ(XFRreadSource(XFRsourcePort, 0, false, false, line, r->file(), 2), 1);

    // With a time-out of one second the silent port ends a waiting read with 4 and error 8243.
    qthreadrec thread(nullptr, nullptr);
    THRVsetSlots(nullptr, &thread, nullptr);
    std::atomic<uint64_t> now{1000000};
    TIMEsetClock([&now] { return now += 300; });
    r->file().stampReceive(1);
    fldval v;
    v.setEmpty(fftChar, FVALdefaultSubtype);
    EXPECT_EQ(r->readField(1, v), XFRtimedOut);
    int32_t error = 0;
    str255 errorText;
    RTgetErrCode(error, errorText);
    EXPECT_EQ(error, XFRerrTimeOut);
    THRVsetSlots(nullptr, nullptr, nullptr);
}

// ---- the list drivers ----

qlist* listOf(int columns, bool row)
{
    auto* l = new qlist();
    for (int c = 1; c <= columns; ++c) {
        fftdesc type;
        type.type = c == 2 ? fftNumber : fftChar;
        type.subtype = c == 2 ? 2 : 0;
        type.length = 100;
        l->addColumn(nullptr, type);
    }
    if (row)
        l->setIsRow(true);
    return l;
}

TEST_F(Transfer, ListImportFillsToTheMaximumAndARowTakesOneRecord)
{
    std::unique_ptr<qlist> list(listOf(2, false));
    list->setMaxRows(2);
    auto r = reader(1, "a,1.5\r\nb,2\r\nc,3\r\n");
    EXPECT_EQ(XFRimportList(*r, *list), 0);
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_EQ(r->records, 2);
    fldval v;
    list->getColVal(2, 2, fftNumber, 2, v);
    EXPECT_EQ(v.getNum(), 2);

    std::unique_ptr<qlist> row(listOf(2, true));
    r = reader(1, "x,9,extra\r\ny,8\r\n");
    EXPECT_EQ(XFRimportList(*r, *row), 0);
    fldval first;
    row->getColVal(1, 1, fftChar, 0, first);
    EXPECT_EQ(textOf(first), "x");
    EXPECT_EQ(XFRimportList(*r, *row), 0);  // the next record, not the extra field
    row->getColVal(1, 1, fftChar, 0, first);
    EXPECT_EQ(textOf(first), "y");
    EXPECT_EQ(XFRimportList(*r, *row), XFRendOfData);
}

TEST_F(Transfer, AShortRecordLeavesTheRestOfAnOldLineEmpty)
{
    std::unique_ptr<qlist> list(listOf(3, false));
    list->setRowCount(2, false);
    for (int32_t line = 1; line <= 2; ++line)
        for (int c = 1; c <= 3; ++c) {
            fldval old;
            old.setCharData(STRtagOs, "old", 3, FVALdefaultSubtype);
            list->putColVal(line, c, old);
        }
    auto r = reader(1, "a\r\nb,2,c\r\n");
    EXPECT_EQ(XFRimportList(*r, *list), 0);
    ASSERT_EQ(list->rowCount(), 2);
    fldval v;
    list->getColVal(1, 3, fftChar, 0, v);
    EXPECT_EQ(textOf(v), "");
    list->getColVal(1, 2, fftNumber, 2, v);
    EXPECT_EQ(v.getNum(), 0);
    list->getColVal(2, 3, fftChar, 0, v);
    EXPECT_EQ(textOf(v), "c");
}

TEST_F(Transfer, ColumnChecksWithoutAMainFileOrColumns)
{
    xfrcolumns set;
    EXPECT_EQ(XFRcheckColumns(set, 0), XFRerrNoMainFile);
    EXPECT_EQ(XFRcheckColumns(set, 1), XFRerrNoMainFile);
}

}  // namespace
