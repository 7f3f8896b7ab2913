// HTML requests: the query's decoding, the upload block (short blocks, files kept on disk only
// while the request runs), the typed parameters and the return-value reply, and whole requests
// run through the dispatcher against a remote task class.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/byteorder.h"
#include "exec/tests/tasksupport.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "rows/qlist.h"
#include "rows/variant.h"
#include "server/dispatch.h"
#include "server/errnums.h"
#include "server/frame.h"
#include "server/htmlrequest.h"
#include "server/server.h"
#include "server/tests/shopfixture.h"
#include "server/tests/support.h"
#include "values/fldval.h"

namespace {

// The tests write queries as strings; the splitter takes raw bytes and a length, so no terminator
// is involved.
std::vector<RTquerypair> split(const std::string& q)
{
    return RTsplitQuery(reinterpret_cast<const uint8_t*>(q.data()), q.size());
}

std::string be32(uint32_t n)
{
    std::string s(4, '\0');
    BYTEputLongBE(n, reinterpret_cast<uint8_t*>(s.data()));
    return s;
}
// A counted string is its length in four big-endian bytes, then its bytes: "q" becomes 00 00 00 01
// 71.
std::string counted(const std::string& s) { return be32(uint32_t(s.size())) + s; }

struct File {
    bool text;
    std::string name, name2;
    uint32_t number;
    std::string data;
};
// Lays out an upload payload: "&&", the counted query, the number of files, then for each file a
// text flag byte, two counted names, a number and the counted data. Lengths and counts are all
// big-endian, so a test can work out which field a cut falls into.
std::string uploadBlock(const std::string& query, const std::vector<File>& files)
{
    std::string b = "&&" + counted(query) + be32(uint32_t(files.size()));
    for (const File& f : files)
        b += std::string(1, f.text ? '\1' : '\0') + counted(f.name) + counted(f.name2) + be32(f.number) + counted(f.data);
    return b;
}

// Reads one cell as text whatever its type, so the number 7 comes back as "7". Rows and columns
// count from 1.
std::string cellText(qlist& l, int32_t row, int col)
{
    fldvalbuf v;
    l.getColVal(row, col, 127, 0, v);
    str255 t;
    v.getChar(t);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

// toBase64 reports the length through its argument, and the string is built from that length, not
// from a terminator.
std::string base64Of(const qvariant& v)
{
    int32_t n = 0;
    auto t = v.toBase64(n);
    return std::string(t.get(), size_t(n));
}

TEST(HtmlQuery, DecodesPairs)
{
    // Pairs are compared in order, with duplicates and empty ones included, since the order of the
    // pairs later decides the columns of the parameter list.
    struct Case {
        const char* query;
        std::vector<std::pair<std::string, std::string>> pairs;
    };
    // The second case shows that "+" means a blank until the key RSname has appeared; in the pairs
    // after it "+" stays as written. Only the first "=" of a pair separates key from value, "&&"
    // yields an empty pair, and an empty query yields no pairs at all.
    const Case cases[] = {
        {"ZarvoLibrary=L&ZarvoClass=T&a=1+2", {{"ZarvoLibrary", "L"}, {"ZarvoClass", "T"}, {"a", "1 2"}}},
        {"a=1+2&RSname=x&b=1+2", {{"a", "1 2"}, {"RSname", "x"}, {"b", "1+2"}}},
        {"k=%4a%4A", {{"k", "JJ"}}},
        // Escaped "=" and "&" belong to the key or value.
        {"a%3db=c%26d", {{"a=b", "c&d"}}},
        // An invalid or cut-off escape is kept as written.
        {"a=%zz%4&b=%", {{"a", "%zz%4"}, {"b", "%"}}},
        {"a=x=y&&c", {{"a", "x=y"}, {"", ""}, {"c", ""}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        auto got = split(c.query);
        ASSERT_EQ(got.size(), c.pairs.size()) << c.query;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].key, c.pairs[i].first) << c.query;
            EXPECT_EQ(got[i].value, c.pairs[i].second) << c.query;
        }
    }
}

class HtmlUpload : public ExecTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        folder = std::string(ZV_TEST_TMP_DIR) + "/upload";
        // The folder is emptied before each test, because a file left by an earlier run would
        // spoil the counts of filesLeft.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    size_t filesLeft() const
    {
        // A default-constructed directory iterator is the end position, so the distance is the
        // number of entries.
        return size_t(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
    }
    int read(const std::string& block, std::string& query, std::unique_ptr<qlist>& list)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(block.data());
        size_t n = block.size();
        // The reader moves p and n from the whole block to the query inside it. For a payload
        // without an upload block they keep covering the whole of it.
        int r = RTreadUpload(p, n, list, folder);
        // Copied at once, since p points into `block`, which may be a temporary of the caller.
        query.assign(reinterpret_cast<const char*>(p), n);
        return r;
    }
    std::string folder;
};

TEST_F(HtmlUpload, SmallFilesStayInTheListLargeOnesGoToPrivateTemporaryFiles)
{
    // 20000 bytes are enough to send a file to disk, while the three bytes of notes.txt stay in
    // the list.
    std::string big(20000, 'x');
    std::string block = uploadBlock("a=1", {{true, "notes.txt", "f1", 7, "h\xc3\xa9"}, {false, "b.bin", "f2", 8, big}});
    std::string query;
    std::unique_ptr<qlist> list;
    ASSERT_EQ(read(block, query, list), 0);
    EXPECT_EQ(query, "a=1");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(cellText(*list, 1, RTupName), "notes.txt");
    EXPECT_EQ(cellText(*list, 1, RTupNumber), "7");
    // An empty path marks a file whose contents are in the list itself; the second row shows the
    // opposite, a path and an empty contents column.
    EXPECT_EQ(cellText(*list, 1, RTupTempPath), "");
    EXPECT_FALSE(cellText(*list, 1, RTupText).empty());

    std::string path = cellText(*list, 2, RTupTempPath);
    ASSERT_FALSE(path.empty());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 20000);
    // Mode 0600 lets the owner alone read and write the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(cellText(*list, 2, RTupBinary), "");

    // The list holds the paths of the files to remove, so this call has to come before the list is
    // destroyed.
    RTdeleteUploadFiles(list.get());
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    EXPECT_EQ(filesLeft(), 0u);
}

TEST_F(HtmlUpload, ShortBlocksAreRefusedAndLeaveNothingOnDisk)
{
    // The block is 20051 bytes long. The cuts fall in the query's length (3), before the query
    // (6), in the file count (10), in the first file's second name length (20), in its data
    // (20021) and one byte before the end. At the last cut the first file's 20000 bytes are
    // complete, so any temporary file made for it must be gone again.
    std::string whole = uploadBlock("q", {{false, "a", "b", 1, std::string(20000, 'y')}, {false, "c", "d", 2, "zz"}});
    std::string query;
    std::unique_ptr<qlist> list;
    // Cut the block anywhere before its end: always 1713, never a file left behind.
    for (size_t cut : {size_t(3), size_t(6), size_t(10), size_t(20), whole.size() - 30, whole.size() - 1}) {
        EXPECT_EQ(read(whole.substr(0, cut), query, list), RTtextShortUpload) << cut;
        EXPECT_FALSE(list);
        EXPECT_EQ(filesLeft(), 0u) << cut;
    }
    // A count far beyond what the block holds.
    EXPECT_EQ(read("&&" + counted("q") + be32(0x7fffffff), query, list), RTtextShortUpload);
    // No "&&": the payload is the query itself.
    for (const char* plain : {"a=1", "&&"}) {
        // "&&" with nothing after it counts as a plain query, although three bytes starting with
        // "&&" are refused above.
        EXPECT_EQ(read(plain, query, list), 0) << plain;
        EXPECT_EQ(query, plain);
        EXPECT_FALSE(list);
    }
}

class HtmlParameters : public ExecTest {};

TEST_F(HtmlParameters, TypedParametersAndTheReturnValueReply)
{
    qvariant one, two;
    one.setInteger(41);
    two.setText("ab", 2);
    // Each pair takes one column in order: library 1, class 2, RSrval 3, RSparm1 4, x 5 and
    // RSparm2 6. Base64 padding does no harm to the split, as later "=" signs belong to the value.
    std::string q = "ZarvoLibrary=L&ZarvoClass=T&RSrval=&RSparm1=" + base64Of(one) + "&x=1+2&RSparm2=" + base64Of(two);
    qlist list;
    RTqueryinfo info;
    ASSERT_EQ(RTbuildParameters(split(q), list, info), 0);
    EXPECT_EQ(info.library, "L");
    EXPECT_EQ(info.className, "T");
    EXPECT_FALSE(info.hasConnectionId);
    ASSERT_EQ(info.parmColumns.size(), 2u);
    // Columns count from 1, so a return column above 0 means that RSrval was found.
    ASSERT_GT(info.returnColumn, 0);
    EXPECT_EQ(list.colCnt(), 6);
    // The plain value after RSrval and RSparm1 still has its "+" read as a blank; those keys do
    // not switch this off as RSname does.
    EXPECT_EQ(cellText(list, 1, 5), "1 2");
    fldvalbuf typed;
    list.getColVal(1, info.parmColumns[0], 127, 0, typed);
    // The parameter keeps its type: the list holds the integer 41, not its base64 text or the
    // digits "41".
    EXPECT_EQ(typed.type(), fftInteger);
    EXPECT_EQ(typed.getLong(), 41);

    // The reply is a header, a blank line and a body that starts with the connection id and ends
    // with the last parameter between "@" signs.
    std::string reply = RTreturnValuesReply(list, info, "TOKEN");
    std::string tail = "@RSparm2=" + base64Of(two) + "@";
    ASSERT_GE(reply.size(), tail.size());
    EXPECT_EQ(reply.substr(reply.size() - tail.size()), tail);
    size_t bodyAt = reply.find("\r\n\r\n");
    ASSERT_NE(bodyAt, std::string::npos);
    EXPECT_EQ(reply.substr(0, 25), "Content-type: text/html\r\n");
    // The announced length counts the body alone: everything after the header, less the four bytes
    // of the blank line's "\r\n\r\n".
    EXPECT_NE(reply.find("Content-length: " + std::to_string(reply.size() - bodyAt - 4) + "\r\n"), std::string::npos);
    EXPECT_EQ(reply.substr(bodyAt + 4, 18), "ConnectionID=TOKEN");
}

TEST_F(HtmlParameters, Refusals)
{
    struct Case {
        std::string query;
        int error;
    };
    // A connection id has 32 hexadecimal digits. The first case is too short; the second has the
    // right length but ends in "G", which is not such a digit.
    const Case cases[] = {
        {"ConnectionID=12", RTtextBadConnectionId},
        {"ConnectionID=" + std::string(31, 'A') + "G", RTtextBadConnectionId},
        {"RSparm1=!!!!", RTtextBadParameter},
        {"RSparm1=CAAA", RTtextBadParameter},  // a value cut short
        {"RSparm1=" + std::string(RTparmMaxText + 4, 'A'), RTtextBadParameter},
    };
    for (const Case& c : cases) {
        qlist list;
        RTqueryinfo info;
        // The query is cut in the failure message because the last case is longer than
        // RTparmMaxText.
        EXPECT_EQ(RTbuildParameters(split(c.query), list, info), c.error) << c.query.substr(0, 40);
    }
}

// A text the program cannot hold is refused with the pair that carried it, not changed; a text
// that is not UTF-8 is read in the OS set, where every character is one the program holds.
TEST_F(HtmlParameters, TextsTheProgramCannotHoldAreRefusedByName)
{
    // The first two cases spell the same word, once as UTF-8 (C3 A9) and once as the single byte
    // E9, and must give the same value. A refusal names the key and the character's code point: E4
    // B8 AD is U+4E2D. The pair "a=1" before it is accepted and does not appear in the report.
    const struct {
        std::string query;
        int error;
        std::string refused, value;
    } cases[] = {
        {"pName=caf%C3%A9", 0, "", "caf\xC3\xA9"},
        {"pName=caf%E9", 0, "", "caf\xC3\xA9"},
        {"a=1&pName=tea+%E4%B8%AD", RTtextUnheldCharacter, "pName, U+4E2D", ""},
        {"pNote=%F0%9F%98%80", RTtextUnheldCharacter, "pNote, U+1F600", ""},
    };
    for (const auto& c : cases) {
        qlist list;
        RTqueryinfo info;
        EXPECT_EQ(RTbuildParameters(split(c.query), list, info), c.error) << c.query;
        EXPECT_EQ(info.refused, c.refused);
        if (!c.error) {
            fldvalbuf v;
            list.getColVal(1, 1, 127, 0, v);
            // Converted first, so that the bytes compared below are UTF-8 whichever encoding the
            // value was held in.
            v.toUtf8();
            const unsigned char* text = nullptr;
            int32_t n = 0;
            int encoding = 0;
            v.getCharPtr(text, n, encoding);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), size_t(n)), c.value) << c.query;
        }
    }
}

TEST_F(HtmlUpload, AFileNameOrTextTheProgramCannotHoldIsRefused)
{
    std::string query, refused;
    std::unique_ptr<qlist> list;
    // In the first block a large file comes before the one with the bad name, so the refusal
    // arrives when a temporary file may already exist. In the second the name is fine and the text
    // inside is not; the report still gives the file's name.
    const std::string blocks[] = {
        uploadBlock("q", {{false, "big.bin", "f", 1, std::string(20000, 'z')}, {false, "\xE4\xB8\xAD.txt", "f", 2, "x"}}),
        uploadBlock("q", {{true, "notes.txt", "f", 1, "tea \xE4\xB8\xAD"}}),
    };
    const char* names[] = {"\xE4\xB8\xAD.txt, U+4E2D", "notes.txt, U+4E2D"};
    for (int i = 0; i < 2; ++i) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(blocks[i].data());
        size_t n = blocks[i].size();
        // Called directly, because the fixture's read() does not pass on the string that receives
        // the refused name.
        EXPECT_EQ(RTreadUpload(p, n, list, folder, &refused), RTtextUnheldCharacter);
        EXPECT_EQ(refused, names[i]);
        EXPECT_FALSE(list);
        EXPECT_EQ(filesLeft(), 0u);
    }
}

// A query of far more pairs than a list has columns: the pairs past them are not kept (so a body
// of tiny pairs costs no more than its size), but the keys choosing the task still count there.
TEST_F(HtmlParameters, PairsPastTheColumnsAreDroppedButTheTaskIsStillChosen)
{
    std::string many;
    for (int i = 0; i < 200000; ++i)
        many += "a&";
    // Well formed, so the refusal in the last case can come only from the short id in front of it.
    const std::string token(32, 'B');
    struct Case {
        std::string tail;
        int error;
        const char* library;
    };
    const Case cases[] = {
        {"ZarvoLibrary=one&ZarvoLibrary=L&ZarvoClass=T&x=1", 0, "L"},
        {"ConnectionID=" + token + "&ZarvoLibrary=L", 0, "L"},
        // A malformed token refuses the request even when a good one follows it.
        {"ConnectionID=12&ConnectionID=" + token, RTtextBadConnectionId, ""},
    };
    for (const Case& c : cases) {
        const std::vector<RTquerypair> pairs = split(many + c.tail);
        // Past the limit, pairs are kept just for the keys that choose the task, which here adds
        // three at most.
        EXPECT_LE(pairs.size(), RTqueryMaxPairs + 3);
        qlist list;
        RTqueryinfo info;
        ASSERT_EQ(RTbuildParameters(pairs, list, info), c.error) << c.tail;
        if (c.error)
            continue;
        // The first case gives the library twice and expects "L": the later one wins, even past
        // the columns.
        EXPECT_EQ(info.library, c.library) << c.tail;
        // The pairs kept beyond the limit choose the task but get no column of their own.
        EXPECT_EQ(list.colCnt(), int(RTqueryMaxPairs)) << c.tail;
    }
    const std::vector<RTquerypair> chosen = split(many + cases[0].tail);
    // "x=1" is the last pair of the query, yet ZarvoClass is the last one kept: x was dropped.
    EXPECT_EQ(chosen.back().key, "ZarvoClass");
}

// Whole requests through the dispatcher, against a remote task class whose construction and
// event are played by the test.
class HtmlDispatch : public SRVTshopTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, as it provides the library `shop` used below.
        SRVTshopTest::SetUp();
        int32_t number = 0;
        ASSERT_EQ(shop->createClass(text("Page"), INSTkindRemoteTask, number), 0);
        // A remote form class whose task class is Page.
        ASSERT_EQ(shop->createClass(text("PageForm"), INSTkindRemoteForm, number), 0);
        fldvalbuf taskClass;
        taskClass.setChar(text("Page"), 0);
        // `number` was overwritten by the second createClass, so this writes to PageForm and not
        // to Page.
        ASSERT_EQ(shop->writeClassColumn(number, LIBcolTaskClass, taskClass), 0);
        // Kept unchanged so that TearDown can put it back; the service table is shared, and a
        // replacement left in place would reach later tests.
        saved = LIBserviceTable();
        LIBservices s = saved;
        auto previous = s.runInstanceMethod;
        // Wraps the service instead of replacing it: the earlier function runs first and its
        // result is returned. The lambda captures that function but not the fixture, which is why
        // what it records goes into static members.
        s.runInstanceMethod = [previous](instlevel& level, INSTcall& call) {
            bool handled = previous(level, call);
            if (call.number != INSTmethodConstruct || !call.values || call.count < 1)
                return handled;
            // The page sees its parameters: it answers with the value of "a" and doubles the
            // first typed parameter.
            qlist* l = call.values[0].getList(false, true, false);
            if (l && call.result) {
                seenColumns = l->colCnt();
                for (int c = 1; c <= l->colCnt(); ++c) {
                    fldvalbuf v;
                    l->getColVal(1, c, 127, 0, v);
                    // Each integer column is doubled in place, and the reply is later built from
                    // the same list: 21 comes back as 42. A plain value such as "a=5" is not
                    // affected, as it does not arrive as an integer.
                    if (v.type() == fftInteger) {
                        v.setLong(v.getLong() * 2);
                        l->putColVal(1, c, v);
                    } else if (v.type() == fftList) {
                        // A column of type list holds the uploaded files. Its temporary path is
                        // noted now, while the request still runs, to be checked after the reply.
                        qlist* up = v.getList(false, true, false);
                        if (up && up->rowCount() > 0)
                            uploadPath = cellText(*up, 1, RTupTempPath);
                    }
                }
                // Column 3 is the third pair of the query, so the tests put "a" directly after the
                // library and the class.
                call.result->setChar(text("200 a=" + cellText(*l, 1, 3)), 0);
            }
            return handled;
        };
        LIBsetServices(s);
    }
    void TearDown() override
    {
        // Restored before the base fixture is torn down, so its cleanup runs with the original
        // services.
        LIBsetServices(saved);
        SRVTshopTest::TearDown();
    }
    std::pair<uint16_t, std::string> run(const std::string& payload)
    {
        SRVTreply r = SRVTshopTest::run(SRVmessHTML, payload);
        return {r.type, r.payload};
    }
    LIBservices saved;
    static inline int seenColumns = 0;
    static inline std::string uploadPath;
};

TEST_F(HtmlDispatch, ANewTaskAnswersWithItsConstructionValueAndCloses)
{
    auto [type, reply] = run("ZarvoLibrary=SHOP&ZarvoClass=Page&a=1+2");
    EXPECT_EQ(type, SRVmessRHTML);
    EXPECT_EQ(reply, "200 a=1 2");
    EXPECT_EQ(seenColumns, 3);
    // The task closed with its answer; none stays registered when the request did not ask for
    // return values.
    EXPECT_EQ(TASKregisteredCount(), 0);
}

// A remote form class names its task class: the task is made and answers; no form opens.
TEST_F(HtmlDispatch, AFormClassNamesItsTaskClass)
{
    auto [type, reply] = run("ZarvoLibrary=SHOP&ZarvoClass=PageForm&a=5");
    EXPECT_EQ(type, SRVmessRHTML);
    EXPECT_EQ(reply, "200 a=5");
    EXPECT_EQ(TASKregisteredCount(), 0);
}

TEST_F(HtmlDispatch, ReturnValuesComeBackChangedByTheTask)
{
    qvariant n;
    n.setInteger(21);
    auto [type, reply] = run("ZarvoLibrary=SHOP&ZarvoClass=Page&a=z&RSrval=&RSparm1=" + base64Of(n));
    ASSERT_EQ(type, SRVmessRHTML);
    qvariant doubled;
    doubled.setInteger(42);
    std::string tail = "@RSparm1=" + base64Of(doubled) + "@";
    ASSERT_GT(reply.size(), tail.size());
    // The tail carries 42, the changed value, and not the 21 that was sent.
    EXPECT_EQ(reply.substr(reply.size() - tail.size()), tail);
    // The connection id given out is the task's random session token, not its id and serial.
    size_t at = reply.find("ConnectionID=");
    ASSERT_NE(at, std::string::npos);
    // "ConnectionID=" has 13 characters and the token 32, so the separator must stand exactly 45
    // characters on.
    EXPECT_EQ(reply[at + 13 + 32], '@');
}

TEST_F(HtmlDispatch, UploadedFilesAreDeletedAfterTheReply)
{
    std::string block = uploadBlock("ZarvoLibrary=SHOP&ZarvoClass=Page&a=1", {{false, "big", "f", 1, std::string(20000, 'q')}});
    // The member is static and keeps its value between tests; cleared, a path found below can come
    // only from this request.
    uploadPath.clear();
    auto [type, reply] = run(block);
    EXPECT_EQ(type, SRVmessRHTML);
    EXPECT_EQ(reply, "200 a=1");
    // Needed before the next check: access() also fails for an empty path, so without this the
    // test would pass even if no file had been written.
    ASSERT_FALSE(uploadPath.empty());
    EXPECT_NE(::access(uploadPath.c_str(), F_OK), 0);
}

TEST_F(HtmlDispatch, ErrorsAreStatusReplies)
{
    struct Case {
        std::string payload;
        int text;
    };
    // An unknown class and a library name with a path in it get the same answer. Thirty-two zeros
    // are a well-formed id that no task has, whereas "xyz" is refused for its form. The last block
    // announces a query of 100 bytes and ends there.
    const Case cases[] = {
        {"ZarvoLibrary=SHOP&ZarvoClass=Nothing", RTtextNoClass},
        {"ZarvoLibrary=../x&ZarvoClass=Page", RTtextNoClass},
        {"ConnectionID=" + std::string(32, '0'), RTtextNoTask},
        {"ConnectionID=xyz", RTtextBadConnectionId},
        {"&&" + be32(100), RTtextShortUpload},
    };
    for (const Case& c : cases) {
        auto [type, reply] = run(c.payload);
        EXPECT_EQ(type, SRVmessError) << c.payload;
        // Each failure has the same shape, the status 503 followed by the message text for its
        // number.
        EXPECT_EQ(reply, "503 " + SRVTtext(c.text)) << c.payload;
    }
}

}  // namespace
