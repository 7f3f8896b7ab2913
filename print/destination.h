// print/destination: where a print document's finished pages go. Destinations are numbered 1 to
// 32 (1 to 9 built in, 10 none, 11 to 32 for destinations that components register); the table
// keeps one object per number that answers questions about it (name, flags, preparation), and
// each output run gets a fresh object of the number (PRDcreate) that the document feeds pages.
//
// The base class walks a page's objects, maps their positions onto the page and dispatches each
// one by kind; the classes of each number decide what drawing or storing means.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/strings.h"
#include "print/document.h"

struct PRIobject;

inline constexpr int PRDtableSize = 32;
inline constexpr int PRDnone = 10;  // the number that has no destination

// Built-in destination numbers.
inline constexpr int PRDprinter = 1;
inline constexpr int PRDpreview = 2;
inline constexpr int PRDscreen = 3;
inline constexpr int PRDpageFile = 4;
inline constexpr int PRDpageData = 5;
inline constexpr int PRDclipboard = 6;
inline constexpr int PRDport = 7;
inline constexpr int PRDtextFile = 8;
inline constexpr int PRDdde = 9;

// Flags of a destination object.
inline constexpr std::uint8_t PRDfNotAttached = 0x01;
inline constexpr std::uint8_t PRDfPresents = 0x02;  // presents the document itself: no ranges, outlives the run
inline constexpr std::uint8_t PRDfCharacters = 0x04;
inline constexpr std::uint8_t PRDfPaged = 0x08;
inline constexpr std::uint8_t PRDfOffered = 0x10;          // offered in the destination dialog
inline constexpr std::uint8_t PRDfPreparedOnChoice = 0x20;  // the dialog prepares it after a change
inline constexpr std::uint8_t PRDfPreparable = 0x40;       // output stays open across jobs while prepared
inline constexpr std::uint8_t PRDfTakesText = 0x80;
// Second flags.
inline constexpr std::uint8_t PRDf2TakesData = 0x01;
inline constexpr std::uint8_t PRDf2Registered = 0x02;
inline constexpr std::uint8_t PRDf2MoreParts = 0x04;  // more horizontal parts of the page follow

// Flags of the information record.
inline constexpr std::uint8_t PRDiPrepared = 0x01;
inline constexpr std::uint8_t PRDiCharacters = 0x02;
inline constexpr std::uint8_t PRDiPreparable = 0x04;
inline constexpr std::uint8_t PRDiPreparedOnChoice = 0x08;
inline constexpr std::uint8_t PRDiTakesText = 0x10;
inline constexpr std::uint8_t PRDiTakesData = 0x20;
inline constexpr std::uint8_t PRDiPaged = 0x40;
inline constexpr std::uint8_t PRDiPresents = 0x80;
inline constexpr std::uint8_t PRDi2Offered = 0x01;

// The widening of a line's bounds on each side when deciding whether it meets the clip.
inline constexpr std::int32_t PRDlineSlack = 352;

struct PRDnameRecord {
    std::int32_t icon = 0;  // 0: the default icon
    void* iconBitmap = nullptr;
    strcap<31> name;
    strcap<31> displayName;
};

struct PRDinfo {
    std::int32_t number = 0;
    void* iconBitmap = nullptr;
    std::int32_t registration1 = 0;
    std::int32_t registration2 = 0;
    std::uint8_t flags = 0;
    strcap<31> name;
    std::int32_t icon = 0;
    std::uint8_t flags2 = 0;
};

class prioutobj : public PRIdestination {
public:
    prioutobj(int type, std::uint8_t flags, std::uint8_t flags2 = 0, int pane1 = 91, int pane2 = 0);
    ~prioutobj() override = default;

    // The document's side: attach with the document's settings, pages with the parts flag set,
    // and the finish of a closing document (which drops the object itself).
    int attach(PRIdocument& document) final;
    int printPage(PRIdocument& document, int part, std::int32_t page, bool morePartsFollow) final;
    int finish(PRIdocument& document) final;
    bool keepsDocument() const override { return (flags & PRDfPresents) != 0; }

    // 16 when already attached.
    virtual int attachTo(PRIdocument& document, PRIsettings& settings);
    // 16 when not attached. The class's finishing work comes first in derived classes.
    virtual int detach();
    virtual void present() {}
    virtual int prepare(PRIsettings& settings);
    virtual int unprepare() { return 0; }
    virtual int writeData(const void* data, std::int32_t length);
    virtual int writeText(const char* text, std::int32_t length, bool newLine, bool formFeed);
    virtual int flush();
    virtual bool isPrepared() const { return false; }
    virtual int checkSettings(PRIsettings& settings);
    // The two values a registered destination was given at registration (none for the others).
    virtual void registrationValues(std::int32_t&, std::int32_t&) const {}
    virtual int printPart(int part, std::int32_t page);
    virtual std::string lineEnd() const { return "\r\n"; }
    virtual int renderPage(int part, std::int32_t page);
    virtual int renderObject(PRIobject& object, const PRIrect& clip);
    virtual void mapPosition(PRIpagePos& pos, PRIposition& position, PRIrect& clip);
    // The renderers of the object kinds: 1 line, 2 rectangle, 3 rounded rectangle, 4 oval, 5 a
    // pattern fill without frame, 51 bitmap, 52 picture, 53 pixmap, 101 text, 102 text with
    // page numbers, 201 owner-drawn.
    virtual int renderLine(PRIobject&) { return 0; }
    virtual int renderRectangle(PRIobject&) { return 0; }
    virtual int renderRoundRect(PRIobject&) { return 0; }
    virtual int renderOval(PRIobject&) { return 0; }
    virtual int renderFill(PRIobject&) { return 0; }
    virtual int renderBitmap(PRIobject&) { return 0; }
    virtual int renderPicture(PRIobject&) { return 0; }
    virtual int renderPixmap(PRIobject&) { return 0; }
    virtual int renderText(PRIobject&) { return 0; }
    virtual int renderPageNumbers(PRIobject& object);
    virtual int renderOwnerDrawn(PRIobject&) { return 0; }

    bool isAttached() const { return (flags & PRDfNotAttached) == 0; }
    void loadName();

    std::int32_t type;
    prioutobj* forward = nullptr;  // a registered destination that sees positions and objects first
    PRIdocument* document = nullptr;
    PRIsettings* settings = nullptr;
    PRIpagePos pagePos;
    int panes[2] = {0, 0};
    std::uint8_t flags;
    std::uint8_t flags2;
    PRDnameRecord nameRecord;

protected:
    // Detached through the document (closing): the chain is the document's to change.
    bool finishing_ = false;
};

// Makes a new object of a destination number for one output run; the table entry of a number
// is one of these too. Destinations of other folders (the character destinations, registered
// ones) plug in here.
using PRDmaker = std::unique_ptr<prioutobj> (*)(int number);
void PRDsetMaker(int number, PRDmaker maker);
PRDmaker PRDmakerOf(int number);

// ---- by number ----
prioutobj* PRDget(int number);
bool PRDisRegistered(int number);
int PRDgetInfo(int number, PRDinfo& info);
int PRDsetInfo(int number, const PRDinfo& info);
int PRDgetName(int number, strxxx& out);
// A text with its page number (code 2) and page count (code 1) written in.
std::string PRIfillPageNumbers(const unsigned char* data, std::int32_t length, std::int32_t page,
                               std::int32_t pageCount);
// A fresh object, not in the table; none for a number without a maker. Fatal 1109 without memory.
std::unique_ptr<prioutobj> PRDcreate(int number);
void PRDdelete(std::unique_ptr<prioutobj> object);
int PRDcheckSettings(PRIsettings& settings);
// Opens the destination the settings name (their first word) with a copy of them.
int PRIOUTopenDest(const PRIsettings& settings);
int PRDunprepare(int number);
int PRDcheckPrepared(int number);
int PRDcheckIfNeeded(int number);
int PRDsendData(int number, const void* data, std::int32_t length);
int PRDflush(int number, PRIdocument* document);
int PRDlineEnd(int number, std::string& out);

// ---- what the notation's destination items call ----
// The same operations by number as the notation reaches them: 0 on success, 2 for a number that
// is no destination; closing one that is not open answers 16, sending to it 18.
inline int PRIOUTgetDestInfo(int number, PRDinfo& info) { return PRDgetInfo(number, info); }
inline int PRIOUTsetDestInfo(int number, const PRDinfo& info) { return PRDsetInfo(number, info); }
inline int PRIOUTgetDestName(int number, strxxx& out) { return PRDgetName(number, out); }
inline int PRIOUTcloseDest(int number) { return PRDunprepare(number); }
inline int PRIOUTsendData(int number, const void* data, std::int32_t length)
{
    return PRDsendData(number, data, length);
}

// The table's objects of the built-in numbers, and their end.
void PRIinitDestinations();
void PRIfreeDestinations();
// Puts an object in the table (the registering of components uses this); none empties the entry.
void PRDsetTableEntry(int number, std::unique_ptr<prioutobj> object);

// Registers the built-in destinations' makers and the document's destination maker.
void PRDinstall();
