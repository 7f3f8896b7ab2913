// The clipboard module: pending items and their commit, text line ends,
// pictures in the program's form and as bitmaps, the link format, and the queries of what
// the clipboard holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/clipboard.h"
#include "core/strings.h"
#include "os/atom.h"
#include "os/clipboard.h"

namespace {

std::string got(int type, int* result = nullptr)
{
    handle h;
    int r = CLIPget(type, h);
    if (result)
        *result = r;
    // The length is passed explicitly, so zero bytes inside a picture do not cut the string short.
    return r ? std::string("<none>") : std::string(reinterpret_cast<const char*>(h.data()), size_t(h.length()));
}

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Emptying the board is not enough: an item left pending by an earlier test would go out
        // first with the next commit.
        CLIPdropPending();
        os::clipboardEmpty();
    }
};

}  // namespace

TEST_F(Clipboard, TextLineEndsGoAsCrLfAndComeBackAsCr)
{
    struct Case {
        std::string text, onBoard, back;
    };
    // The zero at the end is part of what is stored, hence the explicit lengths: one, CR LF and
    // two make 8 bytes, 9 with the zero. The second case shows that an existing CR LF is not
    // doubled.
    const Case cases[] = {
        {"one\rtwo", std::string("one\r\ntwo\0", 9), "one\rtwo"},
        {"one\r\ntwo\r", std::string("one\r\ntwo\r\n\0", 11), "one\rtwo\r"},
        {"", std::string("\0", 1), ""},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(CLIPputData(CLIPtypeText, c.text.data(), int32_t(c.text.size()), true), 0);
        std::vector<uint8_t> raw;
        // Read past the module, so the stored bytes are seen before the line ends are turned back.
        ASSERT_TRUE(os::clipboardGet(os::ClipText, raw));
        EXPECT_EQ(std::string(raw.begin(), raw.end()), c.onBoard);
        EXPECT_EQ(got(CLIPtypeText), c.back);
    }
    // Styled text asked for where only plain text is: the plain text.
    EXPECT_EQ(got(CLIPtypeStyledText), "");
    ASSERT_EQ(CLIPputData(CLIPtypeStyledText, "rich", 4, true), 0);
    EXPECT_EQ(got(CLIPtypeStyledText), "rich");
    EXPECT_EQ(got(CLIPtypeText), "rich");  // put as plain text too
}

TEST_F(Clipboard, CommitsPutTheFirstItemOfEachKind)
{
    ASSERT_EQ(CLIPputData(CLIPtypeText, "first", 5, false), 0);
    ASSERT_EQ(CLIPputData(CLIPtypeText, "second", 6, true), 0);
    EXPECT_EQ(got(CLIPtypeText), "first");

    // A value sequence alone puts nothing (the clipboard keeps what it held).
    ASSERT_EQ(CLIPputData(CLIPtypeSequence, "seq", 3, true), 0);
    EXPECT_EQ(got(CLIPtypeText), "first");
    int r = 0;
    got(CLIPtypeSequence, &r);
    EXPECT_EQ(r, CLIPnotThere);

    // Nothing is pending here, as the puts above were committed, so the loop fills the list
    // exactly. Items of the same kind each take a place.
    for (int i = 0; i < CLIPmaxPending; i++)
        ASSERT_EQ(CLIPputData(CLIPtypeText, "x", 1, false), 0);
    EXPECT_EQ(CLIPputData(CLIPtypeText, "eighth", 6, false), CLIPerrTooMany);
    CLIPdropPending();
}

TEST_F(Clipboard, PicturesKeepTheirKindAndBitmapsReachOtherPrograms)
{
    std::string kind5(40, '\x05');
    // The first two bytes hold the kind, high byte first: 0 and 5 make kind 5.
    kind5[0] = 0, kind5[1] = 5;
    ASSERT_EQ(CLIPputData(CLIPtypePicture, kind5.data(), int32_t(kind5.size()), true), 0);
    EXPECT_TRUE(CLIPhasData(CLIPtypePicture));
    EXPECT_FALSE(CLIPhasData(CLIPtypeText));
    EXPECT_EQ(got(CLIPtypePicture), kind5);
    // Only the program's own form goes out for kind 5; the bitmap format is added for kind 4, as
    // below.
    EXPECT_FALSE(os::clipboardHas(os::ClipDib));

    // A kind 4 picture is a 16 byte header followed by the bitmap. Of these 24 bytes the bitmap
    // format gets the last 8.
    std::string bitmap(16, '\0');
    bitmap[1] = 4;
    bitmap += "DIBBYTES";
    ASSERT_EQ(CLIPputData(CLIPtypePicture, bitmap.data(), int32_t(bitmap.size()), true), 0);
    std::vector<uint8_t> dib;
    ASSERT_TRUE(os::clipboardGet(os::ClipDib, dib));
    EXPECT_EQ(std::string(dib.begin(), dib.end()), "DIBBYTES");

    // A bitmap from another program comes back as a kind 4 picture.
    os::clipboardEmpty();
    os::clipboardPut(os::ClipDib, reinterpret_cast<const uint8_t*>("OTHER"), 5);
    EXPECT_TRUE(CLIPhasData(CLIPtypePicture));
    // The module has to build the header itself: 0 and 4 for the kind, 14 zero bytes, then the 5
    // bytes found on the board, 21 in all.
    EXPECT_EQ(got(CLIPtypePicture), std::string("\0\x04", 2) + std::string(14, '\0') + "OTHER");
}

TEST_F(Clipboard, LinksReplaceOrJoinWhatIsThere)
{
    str255 topic, item;
    topic.set("orders", STRtagOs);
    item.set("iTotal", STRtagOs);
    ASSERT_EQ(CLIPputData(CLIPtypeText, "12", 2, true), 0);
    // With false the link joins the text already there; with true, below, the board is emptied
    // first and one format remains.
    DDEputLinkOnClipboard(topic, item, false);
    EXPECT_TRUE(CLIPhasLink());
    EXPECT_EQ(got(CLIPtypeText), "12");
    DDEputLinkOnClipboard(topic, item, true);
    EXPECT_TRUE(CLIPhasLink());
    EXPECT_EQ(os::clipboardFormats().size(), 1u);
}

// Each query answers for its own format and changes nothing; a picture is paste data in any of
// the picture formats other programs put, and a link can be pasted exactly when one is there
// (there is no object-linking library to ask).
TEST_F(Clipboard, QueriesAnswerForTheirFormats)
{
    struct Case {
        const char* what;
        uint32_t format;
        bool text, rich, pasteData, field, sequence, classList, properties;
    };
    // An atom that exists already is reused, so the format number is the one the module itself
    // gets for that name.
    auto named = [](const char* n) { return os::atomFind(n) ? os::atomFind(n) : os::atomAdd(n); };
    const Case cases[] = {
        {"plain text", os::ClipText, true, false, false, false, false, false, false},
        {"styled text", named("ZARVO_RICHTEXT"), false, true, false, false, false, false, false},
        {"metafile picture only", os::ClipMetafilePict, false, false, true, false, false, false, false},
        {"device bitmap", os::ClipBitmap, false, false, true, false, false, false, false},
        {"bitmap", os::ClipDib, false, false, true, false, false, false, false},
        {"our picture", named("ZARVO_24BITPICT"), false, false, true, false, false, false, false},
        {"field", named("ZARVO_FIELD"), false, false, false, true, false, false, false},
        {"value sequence", named("ZARVO_SEQUENCE"), false, false, false, false, true, false, false},
        {"class list", named("ZARVO_CLASSLIST"), false, false, false, false, false, true, false},
        {"property set", named("ZARVO_PROPERTIES"), false, false, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        os::clipboardEmpty();
        os::clipboardPut(c.format, reinterpret_cast<const uint8_t*>("x"), 1);
        // Taken after the put, so a query that wrote to or emptied the board would show as a
        // changed number.
        const uint32_t sequence = os::clipboardSequence();
        EXPECT_EQ(CLIPhasText(false), c.text) << c.what;
        EXPECT_EQ(CLIPhasText(true), c.rich) << c.what;
        EXPECT_EQ(CLIPhasPasteData(), c.pasteData) << c.what;
        EXPECT_EQ(CLIPhasField(), c.field) << c.what;
        EXPECT_EQ(CLIPhasSequence(), c.sequence) << c.what;
        EXPECT_EQ(CLIPhasClassList(), c.classList) << c.what;
        EXPECT_EQ(CLIPhasProperties(), c.properties) << c.what;
        EXPECT_FALSE(CLIPcanPasteLink(nullptr)) << c.what;
        EXPECT_EQ(os::clipboardSequence(), sequence) << c.what;
    }
    int field = 0;
    EXPECT_NE(OLEquery("StdFileEditing", 1, 8, 1), 0);
    EXPECT_NE(OLEquery("StdFileEditing", 1, 8, 2), 0);
    // The board still holds the property set of the last row, so there is no link, and passing a
    // field makes no difference.
    EXPECT_FALSE(CLIPcanPasteLink(&field));
    str255 topic, item;
    topic.set("orders", STRtagOs);
    item.set("iTotal", STRtagOs);
    DDEputLinkOnClipboard(topic, item, true);
    EXPECT_TRUE(CLIPcanPasteLink(nullptr));
    EXPECT_TRUE(CLIPcanPasteLink(&field));
}
