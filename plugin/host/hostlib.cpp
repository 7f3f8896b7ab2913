// plugin/host/hostlib: the web client host library (see hostlib.h).
#include "plugin/host/hostlib.h"

#include "plugin/host/hostcomponents.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "core/keys.h"
#include "core/strings.h"
#include "core/unicode.h"
#include "external/compfield.h"
#include "guilib/buttons.h"
#include "guilib/colours.h"
#include "guilib/fonts.h"
#include "guilib/gdi.h"
#include "guilib/shapes.h"
#include "guilib/text.h"
#include "notation/item.h"
#include "os/dc.h"
#include "os/display.h"
#include "os/input.h"
#include "os/objects.h"
#include "os/update.h"
#include "os/window.h"
#include "plugin/constants.h"
#include "plugin/klpwmain.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "server/dispatch.h"
#include "server/errnums.h"
#include "server/formrequests.h"
#include "server/remoteform.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

using webhost::formField;
using webhost::formState;

// Runs a remote form for the plug-in: each request goes out as a packed list, each reply is read
// back into the form's state, and the state is painted into a child window. KLPW_Create makes the
// instance and KLPW_Connect sends the first request. Clicks and component events then pass through
// sendRequest, and KLPW_CommsResult takes the answer, rebuilds components and redraws. One request
// is under way at a time: while waiting is set, clicks are dropped and component events queue in
// pending. Typing only changes the state, and the changed values travel with the next event.
struct tKLPWinst {
    os::Win window = 0;  // the plug-in window
    os::Win form = 0;    // the form window inside it
    KLPWcommProc send = nullptr;
    KLPWcommErrorProc error = nullptr;
    void* context = nullptr;
    // Set by sendRequest and cleared by KLPW_CommsResult for replies and errors alike, or by
    // sendRequest itself when the send is refused.
    bool waiting = false;
    std::int32_t taskId = 0, serial = 0;
    std::string token;
    formState state;
    std::string request;  // the bytes of the request in progress
    // The web components of the form, shown in windows of their own.
    std::vector<std::unique_ptr<webhost::hostedComponent, void (*)(webhost::hostedComponent*)>> components;
    std::int32_t componentsOfForm = 0;  // the form id the components were made for
    // Component events waiting for the request under way to be answered.
    struct pendingEvent {
        int field = 0;
        webhost::componentEvent event;
    };
    // First in, first out: sendPending takes one event each time it is called with nothing under
    // way, so a queue of three needs three replies to drain.
    std::deque<pendingEvent> pending;
};

namespace {

using namespace webhost;

// The form is drawn by the GUI layer library in the system's colours (its codes: 0x80000000 plus
// the system colour's index).
constexpr std::uint32_t faceColour = klpw::GDIsysColourFlag + 15;
constexpr std::uint32_t lightColour = klpw::GDIsysColourFlag + 20;
constexpr std::uint32_t shadowColour = klpw::GDIsysColourFlag + 16;
constexpr std::uint32_t entryColour = klpw::GDIsysColourFlag + 5;
constexpr std::uint32_t textColour = klpw::GDIsysColourFlag + 8;
constexpr std::uint32_t focusColour = klpw::GDIsysColourFlag + 13;
constexpr std::uint32_t frameColour = klpw::GDIsysColourFlag + 6;
constexpr std::uint32_t greyedColour = klpw::GDIsysColourFlag + 17;
constexpr std::uint32_t errorColour = os::rgb(0xB0, 0x00, 0x00);
// The layer's stock brush that paints every pixel in the text colour.
constexpr int solidStockBrush = 4;
// The bit of a field's flags (column 12) that shows a number 0 as nothing.
constexpr std::int32_t zeroEmptyFlag = 0x100;
constexpr std::int32_t textInset = 4;
constexpr std::int32_t statusHeight = 20;
// The form window's extra bytes hold its instance.
constexpr int instanceSlot = 0;

// ---- values and lists -------------------------------------------------------------------------

std::string utf8Of(const std::u32string& text)
{
    // Each code point becomes one to four bytes by its size. U+00E9 takes the second branch: 0xC0
    // | 3 gives C3 and 0x80 | 0x29 gives A9.
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The reverse of utf8Of: the lead byte tells how many bytes follow, and each of those adds six
// bits. C3 A9 gives 3, then (3 << 6) | 0x29 = E9. A sequence cut off by the end of the text ends
// with the bits read so far, since the inner loop also stops at the end.
std::u32string charsOf(const std::string& utf8)
{
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        int more = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t c = more == 0 ? b : more == 1 ? (b & 0x1F) : more == 2 ? (b & 0x0F) : (b & 0x07);
        ++i;
        for (int k = 0; k < more && i < utf8.size(); ++k, ++i)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        out += c;
    }
    return out;
}

std::string textOf(const strxxx& s)
{
    return std::string(reinterpret_cast<const char*>(s.chars()), std::size_t(s.length()));
}

// Reads one cell into v. A column past the list's last one reads as empty, so callers can ask for
// optional columns without checking the width of the list first.
void cellOf(qlist& list, std::int32_t row, int col, fldvalbuf& v)
{
    if (col > list.colCnt())
        v.setEmpty(fftEmpty, 0);
    else
        list.getColVal(row, col, 127, 0, v);
}

// A cell as an integer. A missing column and a value that does not convert both give 0, so a
// caller cannot tell them from a stored 0; form and row numbers therefore treat 0 as none.
std::int32_t integerAt(qlist& list, std::int32_t row, int col)
{
    fldvalbuf v;
    cellOf(list, row, col, v);
    bool ok = false;
    std::int32_t n = v.getLongConv(ok);
    return ok ? n : 0;
}

std::string textAt(qlist& list, std::int32_t row, int col)
{
    fldvalbuf v;
    cellOf(list, row, col, v);
    return HOSTvalueText(v);
}

// The types for which an empty packed entry means 0 rather than no text; variableText and
// shownValue both depend on this test.
bool isNumberType(int type) { return type == fftSequence || type == fftNumber || type == fftInteger; }

// A variable's value as text. The packed form keeps a number 0 as an empty entry, which in a
// column of any type reads as no text: the variable's own type makes it 0 again. A number comes
// without its decimal places, which the variable's subtype gives ("5.00" as "0.00" shows).
std::string variableText(const formState& state, std::size_t index, qlist& list, std::int32_t row, int col)
{
    fldvalbuf v;
    cellOf(list, row, col, v);
    if (index >= state.types.size() || !isNumberType(state.types[index].first))
        return HOSTvalueText(v);
    const auto [type, subtype] = state.types[index];
    if (v.storage() == fvsNone) {
        v.setEmpty(type, subtype);
    } else if (type == fftNumber && v.type() != fftEmpty) {
        // Formatting again through the subtype restores the decimal places. A value that does not
        // convert falls through to its plain text, and an fftEmpty one is kept out by the test
        // above, so it stays blank instead of turning into 0.
        int places = 0;
        bool ok = false;
        const double number = v.getNum(places, ok);
        if (ok) {
            fldvalbuf typed;
            typed.setNum(number, subtype);
            return HOSTvalueText(typed);
        }
    }
    return HOSTvalueText(v);
}

// What an entry shows of its variable: nothing for a 0 when the field says so.
std::string shownValue(const formState& state, const formField& f)
{
    // Variables are numbered from 1 and the vectors from 0, so the field must have a variable;
    // paintForm calls this only when f.variable is not 0.
    const std::size_t index = std::size_t(f.variable - 1);
    const std::string& text = state.values[index];
    if (!f.zeroEmpty || index >= state.types.size() || !isNumberType(state.types[index].first) || text.empty())
        return text;
    // The text is converted back to a number so that "0", "0.00" and the like all count as zero.
    // Text that does not convert is shown as it is. Only the display changes: the state keeps its
    // "0", which is what a later request would send.
    fldvalbuf v;
    v.setCharFromUtf8(text.data(), std::int32_t(text.size()));
    int places = 0;
    bool ok = false;
    const double n = v.getNum(places, ok);
    return ok && n == 0 ? std::string() : text;
}

// The raw bytes of a cell, used for the packed lists and class data nested in a reply. They are
// copied into the string because v, which the data was asked of, ends with this call.
std::string bytesAt(qlist& list, std::int32_t row, int col)
{
    fldvalbuf v;
    cellOf(list, row, col, v);
    unsigned char* data = nullptr;
    std::int32_t n = 0;
    v.getRaw(data, n);
    return std::string(reinterpret_cast<const char*>(data), std::size_t(n > 0 ? n : 0));
}

// Turns packed bytes into a list the caller owns. The result is null on an error, so each caller
// tests it before reading rows.
std::unique_ptr<qlist> unpacked(const std::string& bytes)
{
    int error = 0;
    std::unique_ptr<qlist> l(qlist::qlistFromData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                  std::int32_t(bytes.size()), false, nullptr, error));
    if (error)
        l.reset();
    return l;
}

// The size is asked for first and the buffer made to fit, so both calls must be given the same
// flag for the size to match what is written.
std::string packed(qlist& list)
{
    std::string out(std::size_t(list.packedSize(false)), '\0');
    list.packInto(reinterpret_cast<unsigned char*>(out.data()), false);
    return out;
}

// The class data of a form row: zlib behind its 32-bit big-endian length. Empty when the bytes
// do not hold what their length says.
std::string inflated(const std::string& bytes)
{
    constexpr std::size_t lengthBytes = 4;
    constexpr std::size_t largestForm = 64u * 1024 * 1024;
    if (bytes.size() < lengthBytes)
        return {};
    std::size_t n = 0;
    for (std::size_t i = 0; i < lengthBytes; ++i)
        n = (n << 8) | static_cast<unsigned char>(bytes[i]);
    // The length comes from the data itself, so it is bounded before memory is set aside for it.
    // The bytes 00 00 01 00 mean 256 bytes of output; a length of 0 or one above 64 MB gives an
    // empty result, which fieldsOf then reads as a form with no fields.
    if (n == 0 || n > largestForm)
        return {};
    std::string out(n, '\0');
    uLongf size = uLongf(n);
    // uncompress is given the room in size and writes back the number of bytes it produced. Output
    // shorter than the stated length is refused as well, since the rest of the buffer would be
    // zeros.
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                   reinterpret_cast<const Bytef*>(bytes.data() + lengthBytes),
                   uLong(bytes.size() - lengthBytes)) != Z_OK ||
        size != n)
        return {};
    return out;
}

// The properties a component field's record keeps for its component, in the order they are given.
std::vector<std::pair<std::int32_t, std::shared_ptr<fldval>>> componentSettings(crb* field)
{
    std::vector<std::pair<std::int32_t, std::shared_ptr<fldval>>> out;
    crb* row = field->heldRow(EXTFLDcolComponentRow, false);
    const std::vector<std::int32_t> ids = EXTFLDreadDirectory(row);
    for (std::size_t k = 0; k < ids.size(); ++k) {
        auto value = std::make_shared<fldval>();
        // The value of the id at place k lies in column EXTFLDrowDirectory + k + 1, so the first
        // id belongs to the column just after the directory. An id without a stored value still
        // gets an entry, with an empty value, which keeps the order of the directory.
        if (fldval* stored = row->getFieldVal(EXTFLDrowDirectory + int(k) + 1, false)) {
            // The copy is made the field's own because the settings live on in the form state,
            // while the record they come from is local to the reading of the form.
            value->assign(*stored);
            value->makeOwnCopy();
        }
        out.emplace_back(ids[k], std::move(value));
    }
    return out;
}

// The fields of a class record, in the order of their numbers.
std::vector<formField> fieldsOf(const std::string& classData)
{
    std::vector<formField> out;
    std::unique_ptr<qlist> cell = unpacked(classData);
    if (!cell || cell->rowCount() < 1)
        return out;
    fldvalbuf v;
    cell->getColVal(1, 1, 127, 0, v);
    crb* record = v.getCrb(false);
    if (!record)
        return out;
    int error = 0;
    wrfmt format(record, nullptr, false, &error);
    if (error)
        return out;
    // Fields are numbered from 1 and f.number keeps that number. A field without a record is
    // skipped, so a place in the vector can differ from the field's number: with field 2 skipped,
    // field 3 is at index 1. Lookups by number go through fieldNumbered for this reason, while
    // state.focus is an index.
    for (int n = 1; n <= format.firstListCount(); ++n) {
        WRFMTsetCurrentField(format, n);
        formField f;
        f.number = n;
        // A field record read is good until the next read: the texts first, then the numbers.
        str255 s;
        WRFMTcurrentFieldName(format, s);
        f.name = textOf(s);
        format.getFieldText(s);
        f.text = textOf(s);
        f.library = format.fieldColumnBytes(WRfldComponentLibrary);
        f.component = format.fieldColumnBytes(WRfldComponentName);
        crb* field = WRFMTcurrentFieldRecord(format);
        if (!field)
            continue;
        f.kind = format.fieldKind(field);
        if (f.kind == WRkindComponent)
            f.settings = componentSettings(field);
        f.left = format.fieldLong(WRfldLeft, field);
        f.top = format.fieldLong(WRfldTop, field);
        f.width = format.fieldLong(WRfldWidth, field);
        f.height = format.fieldLong(WRfldHeight, field);
        f.zeroEmpty = (format.fieldLong(WRfldFlags, field) & zeroEmptyFlag) != 0;
        // The data name is a reference to an instance variable of the form's class.
        FVALREF ref;
        // Only a reference to an instance variable ties the field to a value of the state. With
        // any other data name f.variable is left as it was, and the field shows its own text.
        if (format.getValueReference(field->getFieldVal(WRfldDataRef, false), ref) &&
            ref.getKind() == REFkindInstanceVar)
            f.variable = ref.getNumber();
        if (f.text.empty() && f.kind == WRkindPushButton)
            f.text = f.name;
        out.push_back(f);
    }
    return out;
}

// Takes the values of all the variables from row 1 of a packed list, one column each. If the bytes
// do not unpack or hold no row, the state is left untouched.
void readValues(formState& state, const std::string& bytes)
{
    std::unique_ptr<qlist> values = unpacked(bytes);
    if (!values || values->rowCount() < 1)
        return;
    for (int v = 1; v <= values->colCnt(); ++v) {
        // The list may have more columns than the form has named variables; the values grow to
        // take them. Such a variable has no entry in types, so variableText gives its text without
        // number formatting.
        if (std::size_t(v) > state.values.size())
            state.values.resize(std::size_t(v));
        state.values[std::size_t(v - 1)] = variableText(state, std::size_t(v - 1), *values, 1, v);
    }
    // The values are now the server's, so nothing counts as changed by the user any more, and
    // edits not yet sent are replaced. This also gives changed the same length as values, which
    // the code indexing both by variable relies on.
    state.changed.assign(state.values.size(), false);
}

// Replaces the form in the state with the one in a reply row: column 2 is its id, 3 the class
// data, 4 the values and 5 the variable definitions. The order matters: the types must be in place
// before readValues, which formats numbers by them, and the variable numbers of the fields are
// checked after it, because it may lengthen the values.
void readForm(formState& state, qlist& rows, std::int32_t row)
{
    state.formId = integerAt(rows, row, 2);
    std::string classData = bytesAt(rows, row, 3);
    // The two kinds of form row differ in this column: RTrowFormData carries the class data
    // compressed, RTrowForm carries it as it is.
    if (integerAt(rows, row, 1) == RTrowFormData)
        classData = inflated(classData);
    state.fields = fieldsOf(classData);
    state.names.clear();
    fldvalbuf defsValue;
    cellOf(rows, row, 5, defsValue);
    std::unique_ptr<qlist> defs(defsValue.type() == fftList ? defsValue.getList(true, true, false) : nullptr);
    state.types.clear();
    // A definition row has the name in column 1, the type in 3 and the subtype in 4. Names and
    // types are added together, so an index is the variable's number less one in both. Without a
    // definition list both stay empty.
    for (std::int32_t r = 1; defs && r <= defs->rowCount(); ++r) {
        state.names.push_back(textAt(*defs, r, 1));
        state.types.emplace_back(integerAt(*defs, r, 3), integerAt(*defs, r, 4));
    }
    state.values.assign(state.names.size(), "");
    readValues(state, bytesAt(rows, row, 4));
    // A field that refers to a variable the form does not have becomes a field without one. From
    // here on a nonzero f.variable can be used as an index, less one, and the painting and typing
    // code does so without a further check.
    for (formField& f : state.fields)
        if (f.variable < 0 || std::size_t(f.variable) > state.values.size())
            f.variable = 0;
    // The focus is an index into the old fields and would point at some unrelated field of the new
    // form.
    state.focus = -1;
}

formField* fieldNumbered(formState& state, std::int32_t number)
{
    for (formField& f : state.fields)
        if (f.number == number)
            return &f;
    return nullptr;
}

bool isEntry(const formField& f)
{
    return f.kind == WRkindEntry || f.kind == WRkindMasked || f.kind == WRkindMultiLine;
}

// ---- drawing ----------------------------------------------------------------------------------

klpw::qrect inclusive(const os::Rect& r) { return klpw::qrect{r.left, r.top, r.right - 1, r.bottom - 1}; }

void fill(os::Dc& dc, const os::Rect& r, std::uint32_t colour)
{
    std::uint32_t old = klpw::GDIsetTextColor(&dc, colour);
    // Rectangles here exclude their right and bottom edges, while the layer's include them. A line
    // {0, 0, 10, 1} becomes {0, 0, 9, 0}: ten pixels wide and one high.
    klpw::qrect q = inclusive(r);
    klpw::GDIfillRect(&dc, &q, klpw::GDIgetStockBrush(solidStockBrush));
    klpw::GDIsetTextColor(&dc, old);
}

// A sunken (entry) edge of one pixel's shade.
void sunkenEdge(os::Dc& dc, const os::Rect& r)
{
    // The dark lines come first and the light ones after, so the top right and bottom left
    // corners, which both cover, end up light.
    fill(dc, os::Rect{r.left, r.top, r.right, r.top + 1}, shadowColour);
    fill(dc, os::Rect{r.left, r.top, r.left + 1, r.bottom}, shadowColour);
    fill(dc, os::Rect{r.left, r.bottom - 1, r.right, r.bottom}, lightColour);
    fill(dc, os::Rect{r.right - 1, r.top, r.right, r.bottom}, lightColour);
}

// The width of a text in the font selected for the form.
std::int32_t widthOf(os::Dc& dc, const std::u32string& chars)
{
    return klpw::GDItextWidth(&dc, reinterpret_cast<const klpw::qchar*>(chars.data()), std::int32_t(chars.size()));
}

// A text fitted into the rectangle (cut with an ellipsis), left-aligned after the inset or
// centred, and centred vertically.
void drawText(os::Dc& dc, const os::Rect& r, const std::string& text, bool centred, std::uint32_t colour)
{
    std::u32string chars = charsOf(text);
    std::vector<klpw::qchar> buffer(chars.begin(), chars.end());
    buffer.resize(buffer.size() + 3);  // room for the ellipsis
    std::int32_t count = std::int32_t(chars.size());
    std::int32_t height = klpw::GDIfontPart(&dc, klpw::eGDIfontHeight);
    klpw::qrect box = inclusive(r);
    if (!centred)
        box.left += textInset;
    // Centres by the font height: a rectangle from 10 to 30 with a font 14 high gives (20 - 14) /
    // 2 = 3, so the text starts at 13.
    box.top += (r.bottom - r.top - height) / 2;
    std::uint32_t old = klpw::GDIsetTextColor(&dc, colour);
    klpw::GDItextBox(&dc, &box, buffer.data(), count, std::int32_t(buffer.size()),
                     centred ? klpw::jstCenter : klpw::jstLeft, true);
    klpw::GDIsetTextColor(&dc, old);
}

// Paints the whole form from the state in layers: the face colour, the background components, the
// fields in their order, then the status line. A later layer covers an earlier one, so background
// objects have to come before the fields.
void paintForm(tKLPWinst& inst, os::Dc& dc)
{
    os::Rect client;
    os::winClientRect(inst.form, client);
    // The layer's default font (its cache keeps it for every paint).
    os::Handle font = klpw::GDIcreateFont(&klpw::GDIdefaultFont(), 0);
    os::Handle oldFont = dc.selectObject(font);
    fill(dc, client, faceColour);
    formState& s = inst.state;
    for (const auto& c : inst.components)
        if (webhost::HOSTisBackground(*c)) {
            const formField* f = fieldNumbered(s, webhost::HOSTcomponentField(*c));
            // A background component follows its field's visibility. If the field is no longer in
            // the state, the component is still drawn.
            if (!f || f->visible)
                webhost::HOSTdrawBackground(*c, dc);
        }
    for (std::size_t i = 0; i < s.fields.size(); ++i) {
        const formField& f = s.fields[i];
        if (!f.visible)
            continue;
        os::Rect r{f.left, f.top, f.left + f.width, f.top + f.height};
        std::string value = f.variable ? shownValue(s, f) : f.text;
        if (isEntry(f)) {
            fill(dc, r, entryColour);
            sunkenEdge(dc, r);
            drawText(dc, r, value, false, f.enabled ? textColour : greyedColour);
            // The insertion point stays inside the box when the text is wider than it. With the
            // left edge at 10 and a text 50 wide it would stand at 10 + 4 + 50 + 1 = 65, but a
            // right edge at 60 holds it at 58.
            if (s.focus == int(i)) {
                // The insertion point after the text, and a ring in the highlight colour.
                std::int32_t x = std::min(r.left + textInset + widthOf(dc, charsOf(value)) + 1, r.right - 2);
                fill(dc, os::Rect{x, r.top + 3, x + 1, r.bottom - 3}, textColour);
                os::Handle ring = klpw::GDIcreatePen(1, focusColour, 0);
                os::Handle oldPen = dc.selectObject(ring);
                klpw::qrect q = inclusive(r);
                klpw::GDIframeRect(&dc, &q);
                dc.selectObject(oldPen);
                klpw::GDIdeleteObject(ring);
            }
        } else if (f.kind == WRkindPushButton || f.kind == WRkindButtonArea) {
            // The system-drawn push button leaves its content area in the rectangle.
            klpw::qrect q = inclusive(r);
            klpw::GDIdraw3dPushButton(&dc, &q, frameColour, faceColour, 0);
            // The button call has narrowed q to the content area; adding 1 turns its inclusive
            // edges back into the exclusive ones drawText expects.
            drawText(dc, os::Rect{q.left, q.top, q.right + 1, q.bottom + 1}, f.text, true,
                     f.enabled ? textColour : greyedColour);
        } else {
            drawText(dc, r, value, false, f.enabled ? textColour : greyedColour);
        }
    }
    // The message lies over the bottom 20 pixels of the window, on top of whatever fields are
    // there, until a reply that can be unpacked clears it.
    if (!s.status.empty())
        drawText(dc, os::Rect{client.left, client.bottom - statusHeight, client.right, client.bottom}, s.status, false,
                 errorColour);
    // The old font goes back into the context before the form's font is deleted, since an object
    // should not be deleted while it is selected.
    dc.selectObject(oldFont);
    klpw::GDIdeleteObject(font);
}

// Asks for a repaint without erasing first: paintForm fills the whole client area itself, and
// erasing as well would only flicker. Does nothing when there is no form window.
void redraw(tKLPWinst& inst)
{
    if (inst.form)
        os::winInvalidateRect(inst.form, nullptr, false);
}

// ---- requests ---------------------------------------------------------------------------------

void putText(fldval& v, const std::string& s) { v.setCharFromUtf8(s.data(), std::int32_t(s.size())); }

// A value the client typed: digits (with a sign) are an integer, anything else text.
void putTyped(fldval& v, const std::string& s)
{
    std::size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    // Fewer than ten characters keeps the number within 32 bits: "999999999" becomes an integer,
    // "1234567890" stays text. A lone "-" or an empty string has no digits and stays text too,
    // while "007" becomes 7 and loses its zeros.
    bool digits = s.size() > i && s.size() < 10;
    for (std::size_t k = i; k < s.size() && digits; ++k)
        digits = s[k] >= '0' && s[k] <= '9';
    if (digits)
        v.setLong(std::atoi(s.c_str()));
    else
        putText(v, s);
}

// The row that begins each event request. It returns the task id, serial and token last received
// from the server, together with the form's id, so that the server can match the request to its
// task.
void taskRow(tKLPWinst& inst, qlist& list)
{
    fldvalbuf id, serial, form, version, debug, token;
    id.setLong(inst.taskId);
    serial.setLong(inst.serial);
    form.setLong(inst.state.formId);
    version.setLong(RTformRowVersion);
    debug.setLong(0);
    putText(token, inst.token);
    FORMaddListRow(list, RTrowTask, {&id, &serial, &form, &version, &debug, &token});
}

// Packs the list and hands it to the browser side. False means nothing is under way; callers keep
// their changed flags in that case, so the edits go with the next request.
bool sendRequest(tKLPWinst& inst, std::uint16_t type, qlist& list)
{
    if (!inst.send)
        return false;
    // The bytes are kept in the instance because send is given a pointer into them. They must not
    // be replaced while the request runs, which is why clickButton and sendPending look at waiting
    // first.
    inst.request = packed(list);
    // Set before the call, so that an answer delivered from inside send finds it set and its
    // clearing of the flag is not overwritten afterwards.
    inst.waiting = true;
    if (!inst.send(&inst, type, inst.request.data(), std::int32_t(inst.request.size()), inst.context, 0, nullptr, 0)) {
        inst.waiting = false;
        inst.state.status = "The request could not be sent";
        redraw(inst);
        return false;
    }
    return true;
}

// The rows of the variables the client changed.
void changedVariableRows(tKLPWinst& inst, qlist& list)
{
    formState& s = inst.state;
    for (std::size_t v = 0; v < s.values.size(); ++v) {
        if (!s.changed[v])
            continue;
        fldvalbuf form, target, value;
        form.setLong(s.formId);
        target.setLong(std::int32_t(v + 1));
        // The state holds every value as text, so the kind is decided again here by its look: "12"
        // goes as the integer 12, "12.5" as text.
        putTyped(value, s.values[v]);
        FORMaddListRow(list, FORMrowVariable, {&form, &target, &value});
    }
}

// A click on a button: the variables the client changed, then the click.
void clickButton(tKLPWinst& inst, const formField& f)
{
    // A click during a request is dropped, not queued, so a double click on a button does not send
    // the event twice while the first is being answered.
    if (inst.waiting)
        return;
    std::unique_ptr<qlist> list = FORMnewReplyList();
    taskRow(inst, *list);
    formState& s = inst.state;
    changedVariableRows(inst, *list);
    fldvalbuf form, field, code, parameters, keys;
    form.setLong(s.formId);
    field.setLong(f.number);
    // A click is sent as a number in the column where a component's event has its name as text.
    // The parameters are left empty.
    code.setLong(HOSTeventClick);
    keys.setLong(0);
    FORMaddListRow(*list, RTrowEvent, {&form, &field, &code, &parameters, &keys});
    if (sendRequest(inst, SRVmessEvent, *list))
        s.changed.assign(s.values.size(), false);
}

// A component's event, by its name, with its parameters as a list of names and values.
void sendComponentEvent(tKLPWinst& inst, int fieldNumber, const componentEvent& event)
{
    std::unique_ptr<qlist> list = FORMnewReplyList();
    taskRow(inst, *list);
    formState& s = inst.state;
    // Edits go ahead of the event in the same list, as with a click, so the event arrives together
    // with what the user typed before it.
    changedVariableRows(inst, *list);
    static const LSTcolumnDesc columns[] = {{fftChar, 0, 255, 0}, {fftBinary, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
    qlist* parameters = qlist::newFromDef(columns);
    // One row for each parameter, name in column 1 and value in column 2, in the component's
    // order. The values arrive here as text, and putTyped makes integers of those that look like
    // one.
    for (const auto& [name, value] : event.parameters) {
        std::int32_t row = 0;
        parameters->addRow(&row);
        fldvalbuf n, v;
        putText(n, name);
        putTyped(v, value);
        parameters->putColVal(row, 1, n);
        parameters->putColVal(row, 2, v);
    }
    fldvalbuf form, field, code, list2, keys;
    form.setLong(s.formId);
    field.setLong(fieldNumber);
    putText(code, event.name);
    list2.setList(parameters, true, false);
    keys.setLong(0);
    FORMaddListRow(*list, RTrowEvent, {&form, &field, &code, &list2, &keys});
    if (sendRequest(inst, SRVmessEvent, *list))
        s.changed.assign(s.values.size(), false);
}

// The next component event that waited, once nothing is under way.
void sendPending(tKLPWinst& inst)
{
    if (inst.waiting || inst.pending.empty())
        return;
    // The event is taken off the queue before it is sent, so a nested call during the send cannot
    // pick up the same one again.
    tKLPWinst::pendingEvent next = std::move(inst.pending.front());
    inst.pending.pop_front();
    sendComponentEvent(inst, next.field, next.event);
}

// ---- the form window --------------------------------------------------------------------------

tKLPWinst* instanceOf(os::Win win) { return reinterpret_cast<tKLPWinst*>(os::winGetLong(win, instanceSlot)); }

// Applies a key to the value of the focused entry. The text is edited at its end only: a character
// is appended and backspace removes the last one. Without a focus, or when the field is disabled
// or has no variable, the key is ignored.
void typeKey(tKLPWinst& inst, const qkey& key)
{
    formState& s = inst.state;
    if (s.focus < 0 || std::size_t(s.focus) >= s.fields.size())
        return;
    formField& f = s.fields[std::size_t(s.focus)];
    if (!f.variable || !f.enabled)
        return;
    std::string& value = s.values[std::size_t(f.variable - 1)];
    if (key.isCharacter()) {
        std::uint32_t c = key.getChar();
        // Backspace can arrive as a character or as a virtual key, and both are handled alike. The
        // text is cut as code points and not as bytes, so removing an "é" takes away both of its
        // UTF-8 bytes.
        if (c == '\b') {
            std::u32string chars = charsOf(value);
            if (!chars.empty())
                chars.pop_back();
            value = utf8Of(chars);
        } else if (c >= 0x20) {
            value += utf8Of(std::u32string(1, char32_t(c)));
        } else {
            return;
        }
    } else if (key.isVirtual() && key.getVChar() == VCHbackspace) {
        std::u32string chars = charsOf(value);
        if (!chars.empty())
            chars.pop_back();
        value = utf8Of(chars);
    } else if (key.isVirtual() && key.getVChar() == VCHtab) {
        // Tab moves to the next visible entry.
        for (std::size_t k = 1; k <= s.fields.size(); ++k) {
            // The search starts after the focused field and wraps round; its last step is the
            // focused field itself, so a form with a single usable entry keeps its focus. With 4
            // fields and the focus on 2 the order is 3, 0, 1, 2.
            std::size_t n = (std::size_t(s.focus) + k) % s.fields.size();
            if (isEntry(s.fields[n]) && s.fields[n].visible && s.fields[n].enabled) {
                s.focus = int(n);
                break;
            }
        }
        redraw(inst);
        return;
    } else {
        return;
    }
    // Reached only when the value was edited: Tab and keys with no meaning here have returned
    // before, so they do not cause a variable to be sent.
    s.changed[std::size_t(f.variable - 1)] = true;
    redraw(inst);
}

// Gives the form the keyboard, then acts on the first visible field under the point: an entry
// takes the focus and a button is clicked. A click on another kind of field, or on no field,
// leaves the focus where it was.
void mouseDown(tKLPWinst& inst, os::Point p)
{
    formState& s = inst.state;
    if (inst.send)
        inst.send(&inst, PLGctlFocus, reinterpret_cast<void*>(std::uintptr_t(inst.form)), 0, inst.context, 0, nullptr,
                  0);
    for (std::size_t i = 0; i < s.fields.size(); ++i) {
        const formField& f = s.fields[i];
        // The right and bottom edges are outside: a field at 10 with a width of 50 takes x from 10
        // to 59, so two fields side by side do not share a column of pixels.
        if (!f.visible || p.x < f.left || p.x >= f.left + f.width || p.y < f.top || p.y >= f.top + f.height)
            continue;
        // A disabled field still ends the search, so the click does not fall through to a later
        // field beneath it.
        if (!f.enabled)
            return;
        if (isEntry(f)) {
            s.focus = int(i);
            redraw(inst);
        } else if (f.kind == WRkindPushButton || f.kind == WRkindButtonArea) {
            clickButton(inst, f);
        }
        return;
    }
}

std::intptr_t formProc(os::Win win, std::uint32_t message, std::uintptr_t wp, std::intptr_t lp)
{
    // There is no instance while the window is being created, before KLPW_Create stores it, nor
    // once KLPW_Delete has cleared it. Messages at those times get the default processing.
    tKLPWinst* inst = instanceOf(win);
    if (!inst)
        return os::winDefProc(win, message, wp, lp);
    switch (message) {
    case os::msg::paint: {
        os::PaintInfo info;
        if (os::Dc* dc = os::paintBegin(win, info))
            paintForm(*inst, *dc);
        os::paintEnd(win, info);
        return 0;
    }
    // Says the background is done, because paintForm covers it.
    case os::msg::eraseBkgnd: return 1;
    case os::msg::lButtonDown: mouseDown(*inst, os::pointFromLong(lp)); return 0;
    case os::msg::keyDown:
        // Keys come from the plug-in as key values.
        if (lp)
            typeKey(*inst, *reinterpret_cast<const qkey*>(lp));
        return 0;
    case os::msg::keyUp: return 0;
    default: return os::winDefProc(win, message, wp, lp);
    }
}

// ---- the connect list -------------------------------------------------------------------------

struct connectRow {
    // A row has either a text or an integer: KLPW_Connect reads number when integer is set and
    // value otherwise.
    std::u32string name, value;
    bool integer = false;
    std::int32_t number = 0;
};
struct connectList {
    std::vector<connectRow> rows;
};

// Copies a counted text of the plug-in, whose characters are read as 32-bit code points. A
// negative length gives an empty text.
std::u32string charsOf(const klpw::qchar* text, std::int32_t length)
{
    return std::u32string(reinterpret_cast<const char32_t*>(text), std::size_t(length > 0 ? length : 0));
}

}  // namespace

std::string webhost::HOSTvalueText(fldval& v)
{
    if (v.type() == fftEmpty)
        return "";
    const unsigned char* data = nullptr;
    std::int32_t n = 0;
    v.getCharData(CHRencUtf8, data, n);
    return std::string(reinterpret_cast<const char*>(data), std::size_t(n > 0 ? n : 0));
}

void webhost::HOSTcomponentEvent(tKLPWinst& inst, int field, const componentEvent& event)
{
    // Before a form has arrived there is nothing an event could belong to, so it is dropped.
    if (!inst.send || !inst.state.formId)
        return;
    // When the newest waiting event has the same field and name, the new one takes its place, so a
    // component that reports every movement does not queue a request for each. Only the last entry
    // is compared, which keeps the order: A, A, B, A waits as A, B, A, with the second A's
    // parameters in the first place.
    if (!inst.pending.empty() && inst.pending.back().field == field && inst.pending.back().event.name == event.name)
        inst.pending.back().event = event;
    else
        inst.pending.push_back({field, event});
    sendPending(inst);
}

// ---- replies ----------------------------------------------------------------------------------

bool webhost::HOSTreadReply(formState& state, std::int32_t& taskId, std::int32_t& serial, std::string& token,
                            const std::string& bytes)
{
    // Bytes that are not a list give false before anything is changed, so the form on show stays
    // as it was.
    std::unique_ptr<qlist> rows = unpacked(bytes);
    if (!rows)
        return false;
    state.status.clear();
    // The rows are applied in order. Rows for data, variables and properties count only when they
    // name the form held in the state at that moment, so a new form's row has to come before the
    // rows that change it.
    for (std::int32_t r = 1; r <= rows->rowCount(); ++r) {
        switch (integerAt(*rows, r, 1)) {
        case RTrowTask:
            taskId = integerAt(*rows, r, 2);
            serial = integerAt(*rows, r, 3);
            // An absent or empty token leaves the present one in place, and later requests keep
            // sending it.
            if (rows->colCnt() >= RTcolToken && !textAt(*rows, r, RTcolToken).empty())
                token = textAt(*rows, r, RTcolToken);
            break;
        case RTrowForm:
        case RTrowFormData:
            // A form row with id 0 carries no form to show; the current one stays.
            if (integerAt(*rows, r, 2))
                readForm(state, *rows, r);
            break;
        case FORMrowData:
            if (integerAt(*rows, r, 2) == state.formId)
                readValues(state, bytesAt(*rows, r, 3));
            break;
        case FORMrowVariable: {
            std::int32_t target = integerAt(*rows, r, 3);
            // Target numbers start at 1 like the variables' own, and one outside the form's values
            // is ignored. Only this value changes, unlike FORMrowData, which replaces them all.
            if (integerAt(*rows, r, 2) == state.formId && target >= 1 && std::size_t(target) <= state.values.size())
                state.values[std::size_t(target - 1)] = variableText(state, std::size_t(target - 1), *rows, r, 4);
            break;
        }
        case FORMrowProperty: {
            if (integerAt(*rows, r, 2) != state.formId)
                break;
            formField* f = fieldNumbered(state, integerAt(*rows, r, 3));
            if (!f)
                break;
            fldvalbuf cell;
            cellOf(*rows, r, 5, cell);
            auto value = std::make_shared<fldval>();
            value->assign(cell);
            value->makeOwnCopy();
            std::int32_t id = integerAt(*rows, r, 4);
            // The sign separates two sets of numbers: -5 is the component's own property 5 and
            // waits in changedSettings until KLPW_CommsResult passes it on, while a positive id is
            // looked up as a property name of the field.
            if (id < 0) {
                // A component's own property (its number written negative), for the component.
                if (f->kind == WRkindComponent)
                    f->changedSettings.emplace_back(-id, value);
                break;
            }
            str255 name;
            if (NOTgetItemName(int(id), name) <= 0)
                break;
            std::string property = textOf(name);
            std::string t = HOSTvalueText(*value);
            bool ok = false;
            // On is either the text "kTrue" or something that converts to a nonzero integer.
            // Anything that does not convert counts as off.
            bool on = t == "kTrue" || (value->getLongConv(ok) != 0 && ok);
            if (property == "$visible")
                f->visible = on;
            else if (property == "$enabled")
                f->enabled = on;
            else if (property == "$text" && !f->variable)
                f->text = t;
            break;
        }
        default: break;
        }
    }
    return true;
}

// ---- the library's entry points ---------------------------------------------------------------

EXTqlist::EXTqlist(int, bool) : impl_(new connectList) {}
EXTqlist::~EXTqlist() { delete static_cast<connectList*>(impl_); }
void EXTqlist::addCharColumn(std::int32_t) {}

// Inserts before the given row and returns the new row's number. With 3 rows, 2 puts a row between
// the first and second and returns 2; 0, a negative number or 4 appends and returns 4.
std::int32_t EXTqlist::insertRow(std::int32_t row, const void*, std::int32_t)
{
    auto& rows = static_cast<connectList*>(impl_)->rows;
    if (row <= 0 || std::size_t(row) > rows.size()) {
        rows.emplace_back();
        return std::int32_t(rows.size());
    }
    rows.insert(rows.begin() + (row - 1), connectRow{});
    return row;
}

// Column 1 is the name, and any other column sets the value. A row that does not exist is ignored,
// so insertRow has to come first.
void EXTqlist::putColVal(std::int32_t row, std::int32_t column, const klpw::qchar* text, std::int32_t length)
{
    auto& rows = static_cast<connectList*>(impl_)->rows;
    if (row < 1 || std::size_t(row) > rows.size())
        return;
    (column == 1 ? rows[std::size_t(row - 1)].name : rows[std::size_t(row - 1)].value) = charsOf(text, length);
}

// Integers are accepted as values in column 2 only; a name is always text. The integer flag makes
// KLPW_Connect send the number as a number.
void EXTqlist::putColVal(std::int32_t row, std::int32_t column, std::int32_t integer)
{
    auto& rows = static_cast<connectList*>(impl_)->rows;
    if (row < 1 || std::size_t(row) > rows.size() || column != 2)
        return;
    rows[std::size_t(row - 1)].integer = true;
    rows[std::size_t(row - 1)].number = integer;
}

std::int32_t EXTqlist::rowCount() const { return std::int32_t(static_cast<connectList*>(impl_)->rows.size()); }
void EXTqlist::clear() { static_cast<connectList*>(impl_)->rows.clear(); }

// Gives 0 for a key that is not one of these.
std::uint8_t IsVirtChar(std::uint32_t keyCode)
{
    // The window system's key codes of the keys that move and edit.
    switch (keyCode) {
    case 37: return VCHleft;
    case 38: return VCHup;
    case 39: return VCHright;
    case 40: return VCHdown;
    case 33: return VCHpageUp;
    case 34: return VCHpageDown;
    case 36: return VCHhome;
    case 35: return VCHend;
    case 9: return VCHtab;
    case 46: return VCHdelete;
    case 45: return VCHinsert;
    default: return 0;
    }
}

extern "C" {

void KLPW_InitInstance()
{
    // The form draws with the GUI layer library; each start pairs with the end in KLPW_ExitInstance.
    klpw::GDI_init(nullptr, nullptr, 0, nullptr);
    os::ClassInfo info;
    info.name = webhost::HOSTformClass;
    info.proc = &formProc;
    // Room for one pointer in each window: KLPW_Create stores the instance there and formProc
    // reads it back.
    info.windowExtra = int(sizeof(void*));
    info.cursor = 32512;
    os::ClassInfo found;
    // The class is registered only when it is not there yet, so a second start in the same process
    // finds the first one.
    if (!os::classFind(info.name, found))
        os::classRegister(info);
}

// The component libraries are closed before the drawing layer they draw through is ended. The
// instances must have been deleted by then, since their components still use those libraries.
void KLPW_ExitInstance()
{
    webhost::HOSTstopComponents();
    klpw::GDI_term();
}

// Makes an instance with a form window that fills the plug-in window. Returns null when the window
// does not exist or the form window cannot be made. The caller ends the instance with KLPW_Delete.
tKLPWinst* KLPW_Create(const void*, std::uint32_t window, const klpw::qchar*)
{
    if (!os::winIsWindow(window))
        return nullptr;
    auto* inst = new tKLPWinst;
    inst->window = window;
    os::Rect r;
    os::winClientRect(window, r);
    os::CreateInfo info;
    info.className = webhost::HOSTformClass;
    // The components draw in windows of their own, which the form's painting leaves alone.
    info.style = os::ws::child | os::ws::visible | os::ws::clipChildren;
    info.width = r.right - r.left;
    info.height = r.bottom - r.top;
    info.parent = window;
    inst->form = os::winCreate(info);
    if (!inst->form) {
        delete inst;
        return nullptr;
    }
    os::winSetLong(inst->form, instanceSlot, reinterpret_cast<std::intptr_t>(inst));
    webhost::HOSTstartComponents(window);
    return inst;
}

// The procedures are used as they are, so what KLPW_Connect receives is the caller's own pointer.
KLPWcommProc KLPW_MakeCommProc(KLPWcommProc proc, const void*) { return proc; }
KLPWcommErrorProc KLPW_MakeCommErrorProc(KLPWcommErrorProc proc, const void*) { return proc; }

// Keeps the way back to the browser and sends the first request. The form itself comes later,
// through KLPW_CommsResult.
void KLPW_Connect(tKLPWinst* inst, KLPWcommProc send, KLPWcommErrorProc error, EXTqlist* list, void* context)
{
    if (!inst)
        return;
    inst->send = send;
    inst->error = error;
    inst->context = context;
    // Keys the plug-in takes from the browser go to the form window.
    send(inst, PLGctlKeyTarget, reinterpret_cast<void*>(std::uintptr_t(inst->form)), 0, context, 0, nullptr, 0);
    std::unique_ptr<qlist> rows = FORMnewReplyList();
    fldvalbuf zero, version;
    zero.setLong(0);
    version.setLong(RTformRowVersion);
    // There is no task yet, so its id, serial and form are 0 and the row has no token; the
    // server's reply supplies them.
    FORMaddListRow(*rows, RTrowTask, {&zero, &zero, &zero, &version, &zero});
    const auto* rowsIn = list ? static_cast<const connectList*>(list->rows()) : nullptr;
    for (std::size_t i = 0; rowsIn && i < rowsIn->rows.size(); ++i) {
        const connectRow& c = rowsIn->rows[i];
        fldvalbuf name, value;
        putText(name, utf8Of(c.name));
        if (c.integer)
            value.setLong(c.number);
        else
            putText(value, utf8Of(c.value));
        FORMaddListRow(*rows, RTrowParameter, {&name, &value});
    }
    sendRequest(*inst, SRVmessConnect, *rows);
}

// Takes the outcome of a request: an error becomes the status line, anything else is read into the
// state. Then the windows are brought into line with the state, and last a waiting component event
// is sent, which starts the next round.
void KLPW_CommsResult(tKLPWinst* inst, std::uint16_t type, const void* data, std::int32_t length,
                      const unsigned char* text)
{
    if (!inst)
        return;
    inst->waiting = false;
    formState& s = inst->state;
    if (type == PLGmessError || type == SRVmessError) {
        // The server's error reply is a list; the transport's own error is its text as bytes.
        std::string message = text && text[0] ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : "";
        if (message.empty() && data && length > 0) {
            std::string bytes(static_cast<const char*>(data), std::size_t(length));
            if (std::unique_ptr<qlist> rows = unpacked(bytes); rows && rows->rowCount() >= 1) {
                // Searches row 1 from its last column back to the first and takes the first text
                // that is not empty.
                for (int col = rows->colCnt(); col >= 1 && message.empty(); --col)
                    message = textAt(*rows, 1, col);
            } else {
                // Each byte stands for one character. Where char is signed, 0xE9 widens to
                // 0xFFFFFFE9; the mask brings it back to 0xE9, which utf8Of writes as C3 A9.
                std::u32string chars(bytes.begin(), bytes.end());
                for (char32_t& c : chars)
                    c &= 0xFF;
                message = utf8Of(chars);
            }
        }
        s.status = message.empty() ? "The server did not answer" : message;
        std::fprintf(stderr, "web client: %s\n", s.status.c_str());
    } else if (data && length > 0) {
        if (!HOSTreadReply(s, inst->taskId, inst->serial, inst->token,
                           std::string(static_cast<const char*>(data), std::size_t(length))))
            s.status = "The server's reply cannot be read";
    }
    // The form takes the plug-in window's size when it came with a form.
    os::Rect r;
    if (os::winClientRect(inst->window, r))
        os::winSetPos(inst->form, 0, 0, 0, r.right - r.left, r.bottom - r.top, os::swp::noZOrder | os::swp::noActivate);
    // Components are made anew only when the form's id changes, so a reply for the same form
    // leaves them running with what they hold. The old ones are cleared first, which destroys
    // their windows before the new ones are made.
    if (s.formId && s.formId != inst->componentsOfForm) {
        inst->components.clear();
        inst->componentsOfForm = s.formId;
        for (const formField& f : s.fields)
            if (f.kind == WRkindComponent && !f.library.empty())
                if (auto c = webhost::HOSTshowComponent(f.library, f.component, inst->form, f.left, f.top, f.width,
                                                        f.height, inst, f.number, f.settings))
                    inst->components.push_back(std::move(c));
    }
    // What a server method set on a component field reaches its component now.
    for (auto& c : inst->components)
        if (formField* f = fieldNumbered(s, webhost::HOSTcomponentField(*c))) {
            for (const auto& [number, value] : f->changedSettings)
                if (value)
                    webhost::HOSTsetComponentProperty(*c, number, *value);
            // Cleared once delivered, or the same assignments would be repeated to the component
            // at each later reply.
            f->changedSettings.clear();
            // The window follows its field's $visible and $enabled, and is shown without being
            // activated. A background object's window is left out because it must stay hidden: the
            // form paints the object itself, and a visible window would cover the fields.
            if (os::Win w = webhost::HOSTcomponentWindow(*c); w && !webhost::HOSTisBackground(*c)) {
                os::winShow(w, f->visible ? os::show::showNA : os::show::hide);
                os::winEnable(w, f->enabled);
            }
        }
    redraw(*inst);
    // Comes last, when the state and the components already match the reply, so the event goes out
    // with the new serial and form id.
    sendPending(*inst);
}

bool KLPW_CommsStillWaiting(tKLPWinst* inst) { return inst && inst->waiting; }

// Takes the instance apart from the inside out. The components go first, while the form window
// they are children of and the instance they point to as their owner both still exist.
void KLPW_Delete(tKLPWinst* inst)
{
    if (!inst)
        return;
    inst->components.clear();
    if (inst->form && os::winIsWindow(inst->form)) {
        // Clearing the slot before destroying the window sends the messages of its destruction to
        // the default processing instead of to an instance about to be deleted.
        os::winSetLong(inst->form, instanceSlot, 0);
        os::winDestroy(inst->form);
    }
    delete inst;
}

void KLPW_FatClientMsg(int, bool) {}
void KLPW_Playback(tKLPWinst*, int) {}
int KLPW_isTestMode(tKLPWinst*) { return 0; }

// Changes the size only: with noMove the zero position is ignored.
void KLPW_AdjustContainer(std::uint32_t window, std::int32_t width, std::int32_t height)
{
    os::winSetPos(window, 0, 0, 0, width, height, os::swp::noMove | os::swp::noZOrder);
}

bool KLPW_isPlaybackComplete(tKLPWinst*) { return true; }
bool KLPW_isPlaybackError(tKLPWinst*) { return false; }
bool KLPW_isReconnect(tKLPWinst*) { return false; }
int KLPW_getPlaybackInstance(tKLPWinst*) { return 0; }
bool KLPW_handleProgressField(tKLPWinst*, bool) { return false; }

// Reports that there is nothing to download: an empty caption, false and size 0. Each output may
// be null, and the caption is written only when it has room for its end mark.
void KLPW_GetDownloadInfo(tKLPWinst*, klpw::qchar* caption, std::int32_t max, bool* flag, std::int32_t* size)
{
    if (caption && max > 0)
        caption[0] = 0;
    if (flag)
        *flag = false;
    if (size)
        *size = 0;
}

}  // extern "C"
