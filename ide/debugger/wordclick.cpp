// The word under the pointer: capturing the drawn text, the word's bounds, resolving it, its tip
// and its reference menu; see wordclick.h.
#include "ide/debugger/wordclick.h"

#include <algorithm>

#include "core/services.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "fields/field.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "ide/debugger/debugger.h"
#include "ide/debugger/debugwatch.h"
#include "ide/fileclasses/fcetypes.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/methodeditor/varpanes.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "ide/debugger/vvwvarlist.h"
#include "ide/debugger/vvwviewer.h"
#include "menus/menu.h"
#include "menus/popup.h"
#include "platform/gdi.h"
#include "platform/gdifonts.h"
#include "platform/wndpaint.h"
#include "platform/xwnd.h"
#include "values/fldval.h"

namespace {

// A longer drawn run is cut to this many characters before it is measured and kept.
constexpr int32_t mostRun = 255;
constexpr size_t mostWord = 200;
// Largest gap in pixels at which a drawn run still counts as the continuation of the captured
// text.
constexpr int32_t appendGap = 2;
constexpr int txtNoValue = 19820, txtViewValue = 20029, txtValueIs = 20026;
constexpr int txtTraceLine = 20057, txtNotResolved = 20090, txtViewReference = 25014;
constexpr int32_t referenceMenuId = 1971;
constexpr int32_t valueShown = 40, tracedValue = 200;
constexpr uint32_t redrawWithChildren = 0x08;

std::string text(int number)
{
    str255 t;
    RESloadString(number, t);
    return MEDplain(t);
}

// Only the first '$' is replaced. A text without one gets a blank and the name at its end.
std::string withName(int number, const std::string& name)
{
    std::string t = OPTloadMenuText(number);
    if (const size_t at = t.find('$'); at != std::string::npos)
        t.replace(at, 1, name);
    else
        t += " " + name;
    return t;
}

std::string valueOf(const FVALREF& ref, int32_t most)
{
    fldval v;
    DMgetFieldVal(ref, 0, 0, v);
    return DBGvalueText(&v, most);
}

// A successful lookup is not enough: a reference of kind 0 counts as unresolved. Each try may
// overwrite ref, so use it only after true.
bool resolves(const RECREF& context, const std::string& word, FVALREF& ref)
{
    return DMresolveName(context, MEDstr(word), ref, false) && ref.getKind() != 0;
}

// A method editor's own context; any other window resolves in the first open library.
RECREF contextOf(fldbasic* field, xwnd* window)
{
    // A window passed in wins; the field's own window is only the fallback. Without an editor or
    // an application library the context stays as constructed.
    if (!window && field)
        window = field->getWindowObject();
    if (methodeditor* e = window ? MEDeditorOf(window) : nullptr)
        return e->context;
    RECREF ctx;
    if (auto* library = dynamic_cast<tqappfile*>(APPlibFirst(false)))
        ctx.init(library);
    return ctx;
}

// The word grown by the next word to the right while it does not resolve (at most 200 characters).
std::string growWord(const std::string& line, int32_t index, const RECREF& context, FVALREF& ref)
{
    // start stays fixed while end moves right, so each try is a slice of the line with its
    // separators as drawn. For "Total Amount due" and index 2 the tries are "Total", "Total
    // Amount" and "Total Amount due". Words to the left are not tried.
    size_t start = 0;
    std::string word = OPTwordAt(line, index, &start);
    if (word.empty())
        return {};
    size_t end = start + word.size();
    // The length is tested before the lookup, so a slice of 200 characters is still tried and one
    // of 201 is not.
    while (word.size() <= mostWord) {
        if (resolves(context, word, ref))
            return word;
        // The next word: past the characters that end words, then the word itself.
        size_t next = end;
        while (next < line.size() && OPTendsWord(line[next]))
            ++next;
        if (next >= line.size())
            return {};
        size_t after = next;
        while (after < line.size() && !OPTendsWord(line[after]))
            ++after;
        word = line.substr(start, after - start);
        end = after;
    }
    return {};
}


}  // namespace

OPTcapture& OPTcaptureState()
{
    // The hook receives no context argument, so it shares this one instance with the click that
    // installs it.
    static OPTcapture c;
    return c;
}

void OPTcancelCapture() { OPTcaptureState().active = false; }

bool OPTendsWord(char c)
{
    static const std::string separators = " ,;:()[]{}+-*/=<>&|!'\"^~`@?";
    // The cast keeps bytes above 127 from turning negative where char is signed, which would make
    // them end words. A dot is not in the list, so "LIB.NAME" is one word.
    return static_cast<unsigned char>(c) < 33 || separators.find(c) != std::string::npos;
}

// index counts from 1, while start is returned counting from 0. For "ab cd" and index 4 the result
// is "cd" with start 3. An index out of range or on a separator gives an empty word and leaves
// start untouched.
std::string OPTwordAt(const std::string& line, int32_t index, size_t* start)
{
    if (index < 1 || size_t(index) > line.size() || OPTendsWord(line[size_t(index - 1)]))
        return {};
    size_t from = size_t(index - 1), to = from;
    while (from > 0 && !OPTendsWord(line[from - 1]))
        --from;
    while (to < line.size() && !OPTendsWord(line[to]))
        ++to;
    if (start)
        *start = from;
    return line.substr(from, to - from);
}

std::string OPTloadMenuText(int number)
{
    std::string t = text(number);
    // Everything up to and including the first tilde is dropped.
    if (const size_t tilde = t.find('~'); tilde != std::string::npos)
        t.erase(0, tilde + 1);
    return t;
}


std::string OPTresolveWord(const std::string& line, int32_t index, const RECREF& context, FVALREF& ref)
{
    std::string word = growWord(line, index, context, ref);
    // "LIB.NAME" that does not resolve is tried again with the separator as a blank.
    const char separator = FCElibrarySeparator();
    // One character replaces one character, so index still points at the same place. In "LIB.NAME"
    // index 6 then tries "NAME", while index 2 tries "LIB" and next "LIB NAME". The word returned
    // has the blank, not the separator.
    if (word.empty() && line.find(separator) != std::string::npos) {
        std::string blanked = line;
        std::replace(blanked.begin(), blanked.end(), separator, ' ');
        word = growWord(blanked, index, context, ref);
    }
    return word;
}


void OPTcaptureHook(os::Dc* dc, int32_t x, int32_t y, const char* chars, uint16_t length)
{
    OPTcapture& c = OPTcaptureState();
    // Only runs whose height spans the pointer's row count: y is inside, y plus the font height is
    // outside.
    if (!c.active || !length || y > c.y || c.y >= y + GDIfontHeightDC(dc, 0))
        return;
    const uint16_t n = uint16_t(std::min<int32_t>(length, mostRun));
    const int32_t width = GDItextWidthDC(dc, chars, n);
    int32_t index = 0;
    // Prefixes are measured until one passes the pointer. With x 10, prefix widths 6, 11 and 18
    // and the pointer at 22, the third ends at 28, so index is 3. Zero means the pointer is
    // outside this run.
    if (c.x >= x && c.x < x + width)
        for (uint16_t i = 1; i <= n; ++i)
            if (c.x < x + GDItextWidthDC(dc, chars, i)) {
                index = i;
                break;
            }
    const std::string run(chars, n);
    if (!c.text.empty()) {
        // A run ending left of the captured right edge is ignored, one that adjoins the edge is
        // appended, and any other goes on to the test for a fresh start.
        if (x + width < c.right)
            return;
        if (x >= c.right && x <= c.right + appendGap) {
            // The offset is taken before the text grows: five characters held and index 2 in the
            // new run give 7. A run not under the pointer leaves the earlier index alone.
            if (index)
                c.index = int32_t(c.text.size()) + index;
            c.text += run;
            c.right = x + width;
            return;
        }
    }
    // Captured text may start left of the pointer with index 0, since an adjoining run may still
    // reach it. A run starting to the right cannot begin it.
    if (x > c.x)
        return;
    c.text = run;
    c.left = x;
    c.right = x + width;
    c.index = index;
}

std::string OPTtipText(const std::string& word, const FVALREF& ref)
{
    fldval v;
    DMgetFieldVal(ref, 0, 0, v);
    // Only a null value of type 0 gets the fixed text; other nulls go through the normal
    // formatting.
    const std::string value = v.isNull() && v.type() == 0 ? text(txtNoValue) : DBGvalueText(&v, tracedValue);
    return word + " = " + value;
}

bool OPTclickWord(fldbasic* field, xwnd* window, int32_t x, int32_t y, FLDtipRequest* tip)
{
    os::Win win = field ? FLDgetHwnd(field) : 0;
    if (!DBGisActive() || !win)
        return false;
    // This comes before the hook is installed, so nothing it draws is captured.
    XWNDredrawAll();
    OPTcapture& c = OPTcaptureState();
    // The whole state is replaced, which clears the text and edges of the previous click.
    c = OPTcapture{true, x, y, window, {}, 0, 0, 0};
    GDIsetOptionClick(OPTcaptureHook, 1);
    const qrect pixel{int16_t(x), int16_t(y), int16_t(x), int16_t(y)};
    // The drawing has to happen within this call, because the hook is removed right after it. The
    // same x and y select the pixel and are compared with the drawn positions, so they must be in
    // this window's coordinates.
    WNDredrawWindow(win, &pixel, nullptr, redrawWithChildren);
    GDIsetOptionClick(nullptr, 0);
    // A cancel during the redraw clears active and so discards whatever was captured.
    const bool found = c.active && c.index > 0;
    c.active = false;
    if (!found)
        return false;
    const RECREF context = contextOf(field, window);
    FVALREF ref;
    const std::string word = OPTresolveWord(c.text, c.index, context, ref);
    if (word.empty())
        return false;
    // With a tip request the call only fills it in and opens no menu.
    if (tip) {
        tip->text = OPTtipText(word, ref);
        tip->left = x - 5;
        tip->top = y - 5;
        tip->right = x + 5;
        tip->bottom = y + 5;
        tip->pointY = y + 16;
        tip->ready = true;
        return true;
    }
    // Menus open below the word.
    OPTreferenceMenu(window, ref, word, x, y + 4);
    // True means a word was resolved, even if the menu was closed without a choice.
    return true;
}

int32_t OPTreferenceMenu(xwnd* window, const FVALREF& ref, const std::string& name, int32_t x, int32_t y)
{
    qmenuref menu;
    MENUcreateFresh(menu, referenceMenuId);
    MENUsetTitle(menu, name.substr(0, 32));
    // The single line of an unresolved name has no effect when chosen, as OPTrunReferenceCommand
    // refuses kind 0.
    if (ref.getKind() == 0) {
        MENUappendLine(menu, OPTcmdViewValue, withName(txtNotResolved, name));
    } else {
        MENUappendLine(menu, OPTcmdViewValue, withName(txtViewValue, name));
        const std::string value = valueOf(ref, valueShown);
        MENUappendLine(menu, OPTcmdTraceValue, OPTloadMenuText(txtValueIs) + " " + value);
        MENUappendLine(menu, OPTcmdViewReference, OPTloadMenuText(txtViewReference) + "...");
        if (DBGisActive())
            DBGvariableMenu(menu, ref);
    }
    os::Win win = window ? window->window : 0;
    const int32_t command = MENUtrackCommand(menu, x, y, win);
    // The chosen command has already run when it is returned, so a caller must not run it again.
    // Zero means nothing was chosen.
    if (command)
        OPTrunReferenceCommand(command, ref, name);
    return command;
}

bool OPTrunReferenceCommand(int32_t command, const FVALREF& ref, const std::string& name)
{
    if (ref.getKind() == 0)
        return false;
    switch (command) {
    case OPTcmdViewValue: return VVWopen(ref, ref.context, 0, 0, false, false) != nullptr;
    case OPTcmdViewReference: return VVWopenForRef(ref, false, false) != nullptr;
    case OPTcmdTraceValue: {
        // The menu offers this line even with the debugger inactive, so the state is tested here.
        if (!DBGisActive())
            return false;
        const auto& debugger = SVCdebuggerServices();
        if (!debugger.addTraceLine)
            return false;
        debugger.addTraceLine(MEDstr(withName(txtTraceLine, name)), MEDstr(valueOf(ref, tracedValue)), false, false);
        return true;
    }
    // Any other number, such as one from the lines DBGvariableMenu adds, is passed on and reported
    // as handled.
    default:
        if (!DBGisActive())
            return false;
        DBGwatchCommand(command, nullptr, ref);
        return true;
    }
}

// Words are looked up one at a time and not joined as in growWord. Names keep the order in which
// they are found, and constants are left out.
std::vector<std::string> OPTwordReferences(const std::string& text, const RECREF& context)
{
    std::vector<std::string> names;
    if (text.size() < 2)
        return names;
    std::string scanned = text;
    const char separator = FCElibrarySeparator();
    // A second scan with the library separators as blanks finds the names a qualified word hides.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t at = 0; at < scanned.size();) {
            if (OPTendsWord(scanned[at])) {
                ++at;
                continue;
            }
            size_t end = at;
            while (end < scanned.size() && !OPTendsWord(scanned[end]))
                ++end;
            const std::string word = scanned.substr(at, end - at);
            FVALREF ref;
            if (DMresolveName(context, MEDstr(word), ref, false) && ref.getKind() != 0 &&
                ref.getKind() != REFkindConstant)
                if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return VARsameName(n, word); }))
                    names.push_back(word);
            at = end;
        }
        if (scanned.find(separator) == std::string::npos)
            break;
        std::replace(scanned.begin(), scanned.end(), separator, ' ');
    }
    return names;
}
