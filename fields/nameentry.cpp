// The reference and name entry fields and the candidate list. See nameentry.h.
#include "fields/nameentry.h"

#include <algorithm>
#include <cctype>

#include "calc/vartable.h"
#include "core/errors.h"
#include "core/keys.h"
#include "core/locale.h"
#include "core/strings.h"
#include "datafile/dmforwards.h"
#include "datafile/holders.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gdiscreen.h"
#include "platform/gditext.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// A plain border, a popup: the drop-downs' frame.
constexpr uint16_t listFrame = 0x82;
constexpr uint32_t workAreaFlags = 0;

// The pointer and the serial are set together in show(). NEcurrentList compares both, so a pointer
// to a list that has gone reads as no open list.
fldnamelist* openList = nullptr;
uint32_t openListSerial = 0;

std::string upper(std::string s)
{
    // The cast keeps bytes above 127 from reaching toupper as negative values, for which its
    // result is undefined.
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string trimmed(const std::string& s)
{
    // Only spaces are cut, and inner ones stay: "  ab c " has its first letter at 2 and its last
    // at 5, so four characters, "ab c", are returned. Text made only of spaces gives an empty
    // string.
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

void showError(int number) { MSGokTextIcon(number, MSGiconStop); }

// Whether a forwarded event is one that never triggers a check: a command that leaves the focus
// alone, or the activation or close of a window of the design environment's kind.
bool exempt(const fldevent& event)
{
    if (event.forwardedCode == FLDevCommand && event.detail == NEfreeCommand)
        return true;
    if (event.forwardedCode == FLDevWindowActivate || event.forwardedCode == FLDevClose) {
        // The event may have no field, and its top parent no window object. Each missing step
        // yields null, and the event then counts as not exempt.
        fldbasic* f = event.field();
        fldbasic* top = f ? FLDgetTopParent(f) : nullptr;
        xwnd* o = top ? top->getWindowObject() : nullptr;
        if (o && XWNDisObject(o) && o->id == NEfreeWindowKind)
            return true;
    }
    return false;
}

// The classification of a forwarded event for a focus check: true, with the detail, when the
// event would take the focus away from the field.
bool leaving(fldevent& event, fldbasic* field, int32_t& detail)
{
    if (event.code != FLDevForward && event.code != FLDevForwardVariant)
        return false;
    // describe() fills the detail, so it means something only once this returns true. The callers
    // therefore test it after this call in the same condition.
    int32_t kind = 0, number = 0;
    qkey key;
    fldbasic* container = nullptr;
    if (!event.describe(field, kind, detail, number, key, container) || kind != 3)
        return false;
    return true;
}

bool resolve(const RECREF& ctx, const std::string& text, FVALREF& out, bool separator)
{
    // getReference and checkName pass separator as true when a name separator stands after the
    // first character; take() passes true for every line of the list.
    str255 name(text.c_str(), STRtagOs);
    return DMresolveName(ctx, name, out, separator);
}

// The kinds of a bare column name that several file classes may share.
bool fileClassColumnKind(int32_t kind) { return (kind >= 1 && kind <= 99) || (kind >= 256 && kind <= 1073737727); }

std::string columnName(recdef& def, int n)
{
    str255 name;
    RECDEFgetColumnName(def, n, name);
    return std::string(name.cstring(STRtagOs), size_t(name.length()));
}

}  // namespace

// ---- candidates

std::vector<std::string> NEcandidates(const RECREF& ctx, const std::string& text)
{
    std::vector<std::string> out;
    // The context of the current transaction goes before the one in the reference, which serves
    // only when there is no transaction or it has no context.
    dmtrans* t = DMcurrentTrans();
    qcontext* context = t && t->context ? t->context : ctx.context;
    const std::string wanted = upper(text);
    // An empty text compares zero characters and so matches every name, while a name shorter than
    // the text never matches.
    auto begins = [&](const std::string& name) { return upper(name).compare(0, wanted.size(), wanted) == 0; };
    auto addDef = [&](recdef* def, const std::string& qualifier) {
        if (!def)
            return;
        for (int n = 1; n <= RECDEFcolumnCount(def); ++n) {
            const std::string name = columnName(*def, n);
            if (name.empty())
                continue;
            const std::string full = qualifier.empty() ? name : qualifier + name;
            // A column is found by its qualified or its bare name: "cl" lists "Clients.Name"
            // through the qualifier, "na" lists it through the column. The qualified form is what
            // goes into the list in both cases.
            if (begins(full) || (!qualifier.empty() && begins(name)))
                out.push_back(full);
        }
    };
    // Text starting with # searches the hash group alone. Empty text takes the other branch and
    // lists all the names found there.
    if (!text.empty() && text[0] == '#') {
        addDef(VARTgetGroupDef(context, ctx, REFkindHash), {});
    } else {
        for (int32_t kind : {REFkindLocal, REFkindInstanceVar, REFkindTaskVar, REFkindClassVar})
            addDef(VARTgetGroupDef(context, ctx, kind), {});
        const char separator = char(LOCchars.nameSeparator);
        // The walk starts from a null group and ends when no further one is given. Groups without
        // a name or a record definition are passed over, since their columns could not be listed
        // as qualified names.
        for (vargroup* g = nullptr; VARTnextGroup(context, ctx, g) && g;) {
            recdef* def = nullptr;
            if (!REFisFileClassKind(int32_t(g->key)) || !g->hasName || !GROUPrecordDef(*g, def))
                continue;
            addDef(def, std::string(g->name.cstring(STRtagOs), size_t(g->name.length())) + separator);
        }
    }
    // Sorting has to come first because unique drops only neighbours. Both use the upper-case
    // form, so "Name" and "NAME" end up as one entry; which spelling stays is not fixed, as
    // std::sort does not keep the order of equals.
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return upper(a) < upper(b); });
    out.erase(std::unique(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return upper(a) == upper(b); }),
              out.end());
    return out;
}

fldnamelist* NEcurrentList() { return openList && FLDisSame(openList, openListSerial) ? openList : nullptr; }

// ---- the reference entry field

fldrefentry::fldrefentry(const FLDCREATE* record) : flded(record)
{
    // Until setContext or the NEnoteContext notification supplies a context, the checks pass and
    // the conversions do nothing.
    context.clear();
    maxLength = NEmaxTokens;
}

fldrefentry::~fldrefentry() = default;

void fldrefentry::setContext(const RECREF& ctx, int16_t kind, int32_t maximum)
{
    if (!(ctx == context) || kind != nameKind) {
        context = ctx;
        nameKind = kind;
        putText({});
        invalidateRect(nullptr);
    }
    setMaxLength(maximum);
}

void fldrefentry::setTokens(const uint8_t* data, int32_t length, int16_t kind)
{
    // An owner or an instance alone is enough to count as a context; the same test guards the
    // other methods of both entry fields.
    if (!context.owner && !context.instance)
        return;
    // When the tokens cannot be turned into text, the field keeps the text it had.
    handle out;
    if (!DMdetokenize(context, kind == NEownKind ? nameKind : kind, data, length, out))
        return;
    putText(out.length() > 0 ? std::string(reinterpret_cast<const char*>(out.data()), size_t(out.length())) : std::string());
    invalidateRect(nullptr);
}

void fldrefentry::setTokensHandle(const handle& tokens, int16_t kind) { setTokens(tokens.data(), tokens.length(), kind); }

bool fldrefentry::getTokens(handle& out)
{
    // Emptied before the first return, and again when tokenizing fails, so that a caller never
    // sees tokens from an earlier call or a half-made result.
    out.setSize(0);
    if (!context.owner && !context.instance)
        return false;
    const std::string t = str();
    int32_t errorStart = 0, errorEnd = 0;
    if (DMtokenize(context, nameKind, reinterpret_cast<const uint8_t*>(t.data()), int32_t(t.size()), NEtokenizeMode, out,
                   errorStart, errorEnd) != 0) {
        out.setSize(0);
        return false;
    }
    return true;
}

// Tokenizes the text and, when that succeeds within the limit, writes it back from the tokens, so
// the field then shows the text as DMdetokenize spells it. In the error cases the text is left as
// typed.
int fldrefentry::checkText()
{
    if (!context.owner && !context.instance)
        return 0;
    const std::string t = str();
    handle tokens;
    int32_t errorStart = 0, errorEnd = 0;
    int error = DMtokenize(context, nameKind, reinterpret_cast<const uint8_t*>(t.data()), int32_t(t.size()),
                           NEtokenizeMode, tokens, errorStart, errorEnd);
    if (error) {
        // The wrong part selected, at least one character of it.
        const int32_t from = std::clamp(errorStart, 0, length());
        // In a text of 10 characters an error reported as 4 to 4 gives from 4 and to 5, so one
        // character is selected. An error at 10 gives 10 for both, which puts the caret at the
        // end.
        const int32_t to = std::clamp(std::max(errorEnd, from + 1), from, length());
        setSelection(from, to);
    } else if (tokens.length() > maxLength) {
        // The limit applies to the tokenized form, not to the number of characters typed.
        error = NEerrTooLong;
    } else {
        setTokensHandle(tokens, NEownKind);
    }
    if (error)
        showError(error);
    return error;
}

bool fldrefentry::sendEventToOwner(fldevent& event, qevent*& result)
{
    int32_t detail = 0;
    // The order of the tests matters: leaving() must run before the detail is compared. A detail
    // of 7 passes without a check.
    if ((context.owner || context.instance) && leaving(event, this, detail) && detail != 7 && !exempt(event)) {
        if (checkText() != 0) {
            // Returning true with the empty event as the result ends the handling here; the base
            // class does not get the event, so the focus change goes no further.
            result = &EVTemptyEvent;
            return true;
        }
    }
    return flded::sendEventToOwner(event, result);
}

intptr_t fldrefentry::broadcast(int notification, intptr_t first, intptr_t second)
{
    // The context is replaced but the text stays, unlike setContext, which clears it when the
    // context changes. The notification still goes on to the base class.
    if (notification == NEnoteContext && first)
        context = *reinterpret_cast<const RECREF*>(first);
    return flded::broadcast(notification, first, second);
}

// ---- the name entry field

fldnameentry::fldnameentry(const FLDCREATE* record) : flded(record)
{
    context.clear();
    maxLength = NEmaxName;
    options &= ~uint32_t(EDoUpperCase);
    options |= EDoHScroll;
}

fldnameentry::~fldnameentry()
{
    // Only a list that belongs to this field is closed; one opened by another name field stays.
    if (fldnamelist* l = NEcurrentList(); l && l->owner == this)
        l->close();
}

void fldnameentry::setContext(const RECREF& ctx) { context = ctx; }

void fldnameentry::setReference(const RECREF& ctx, const FVALREF& reference, bool digits)
{
    context = ctx;
    digitRefs = digits ? 1 : 0;
    std::string t;
    // With digits on, kind 100 and number 233 show as "3" (233 - 230). Numbers outside 231 to 238,
    // or digits off, take the name from the reference instead, and a null reference clears the
    // text.
    if (digitRefs && reference.kind == NEdigitKind && reference.number > NEdigitBase &&
        reference.number <= NEdigitBase + 8) {
        t = std::to_string(reference.number - NEdigitBase);
    } else if (!reference.isNull() && reference.number > 0) {
        fldval v;
        DMgetRefValue(reference, 1, v);
        str255 name;
        v.getChar(name);
        t.assign(name.cstring(STRtagOs), size_t(name.length()));
    }
    // A list still open was made for the former text. When take() is the caller it has already
    // closed its list, so none is found here.
    if (fldnamelist* l = NEcurrentList(); l && l->owner == this)
        l->close();
    putText(t);
    invalidateRect(nullptr);
}

bool fldnameentry::getReference(FVALREF& out)
{
    out.reset(context);
    if (!context.owner && !context.instance)
        return false;
    const std::string t = trimmed(str());
    // An empty text is a success with an empty reference; callers tell it from a wrong name by the
    // result.
    if (t.empty())
        return true;
    // The digit is tested before any name lookup, so with digitRefs set "3" becomes number 233
    // even if something is named "3". "0" and "9" are looked up as names.
    if (digitRefs && t.size() == 1 && t[0] >= '1' && t[0] <= '8') {
        out.kind = NEdigitKind;
        out.number = int16_t(NEdigitBase + (t[0] - '0'));
        return true;
    }
    // The search starts at the second character, so a leading separator does not make the name a
    // qualified one.
    if (!resolve(context, t, out, t.find(char(LOCchars.nameSeparator), 1) != std::string::npos)) {
        out.reset(context);
        return false;
    }
    return true;
}

// Resolves the text and settles the name in one of three ways: it stands as resolved, a single
// candidate replaces it, or a list opens and false holds the focus until a line is chosen. An
// empty text passes.
bool fldnameentry::checkName()
{
    if (!context.owner && !context.instance)
        return true;
    std::string t = trimmed(str());
    if (t.empty())
        return true;
    const char separator = char(LOCchars.nameSeparator);
    const size_t at = t.find(separator, 1);
    const bool hasSeparator = at != std::string::npos;
    FVALREF ref;
    bool found = resolve(context, t, ref, hasSeparator);
    if (!found && hasSeparator) {
        // Spaces after the separator stand for the underscores a stored name has.
        std::string underscored = t;
        bool replaced = false;
        // Starting after the separator leaves spaces in the qualifier alone: "My File.first name"
        // is tried as "My File.first_name". Without a replacement there is no second lookup, as it
        // would only repeat the first.
        for (size_t i = at + 1; i < underscored.size(); ++i)
            if (underscored[i] == ' ') {
                underscored[i] = '_';
                replaced = true;
            }
        if (replaced && (found = resolve(context, underscored, ref, true)))
            t = underscored;
    }
    bool needList = false;
    if (found) {
        setReference(context, ref, digitRefs);
        // A qualified name keeps its qualifier (the reference's own name is the bare column's).
        if (hasSeparator) {
            putText(t);
            invalidateRect(nullptr);
        }
        // A bare column name: other file classes may have a column of that name.
        needList = !hasSeparator && fileClassColumnKind(ref.kind);
    } else if (hasSeparator) {
        // A qualified name that does not resolve is refused at once; only bare names get a
        // candidate list.
        showError(NEerrNoCandidate);
        return false;
    } else {
        needList = true;
    }
    if (!needList)
        return true;
    // The constructor collects the candidates without making a window, so their number can decide
    // whether one is needed.
    auto* list = new fldnamelist(this, context, t, digitRefs);
    if (list->candidateCount > 1) {
        // Once shown, the list lives on with its window and must not be deleted here. In the other
        // branches no window was shown, so this method deletes the list itself.
        if (list->show())
            return false;
        delete list;
        return found;
    }
    if (list->candidateCount == 1) {
        // The only candidate is taken without asking, which also turns a bare column name into its
        // qualified form. If taking it fails, a name that had resolved by itself is still
        // accepted.
        const bool taken = list->takeFirst();
        delete list;
        if (taken || found)
            return true;
    } else {
        delete list;
        if (found)
            return true;
    }
    showError(NEerrNoCandidate);
    return false;
}

bool fldnameentry::sendEventToOwner(fldevent& event, qevent*& result)
{
    int32_t detail = 0;
    if ((context.owner || context.instance) && leaving(event, this, detail) && detail != 7 && detail != 99 &&
        !exempt(event)) {
        // A click into the open candidate list is the list's to take.
        fldnamelist* open = NEcurrentList();
        fldbasic* target = event.field();
        // This must come before the next test: the list belongs to this field, so a click on one
        // of its lines would otherwise be cancelled there.
        if (open && target && FLDgetTopParent(target) == open)
            return flded::sendEventToOwner(event, result);
        // While this field's list is open, other events that would move the focus are dropped
        // without a new check, which would build a second list.
        if (open && open->owner == this) {
            result = &EVTemptyEvent;
            return true;
        }
        if (!checkName()) {
            result = &EVTemptyEvent;
            return true;
        }
    }
    return flded::sendEventToOwner(event, result);
}

bool fldnameentry::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    // While the candidate list is open, the keys that move and choose in it are its own.
    fldnamelist* open = NEcurrentList();
    // The focus stays in the name field while the list is open, so these keys arrive here and are
    // handed on with the list's own window. Other keys go on editing the text.
    if (open && open->owner == this && message == FLDmKeyDown && key.isVirtual()) {
        const uint8_t v = key.getVChar();
        if (v == VCHup || v == VCHdown || v == VCHenter || v == VCHescape)
            return open->keyEvent(FLDgetHwnd(open), message, key, flag);
    }
    return flded::keyEvent(win, message, key, flag);
}

intptr_t fldnameentry::broadcast(int notification, intptr_t first, intptr_t second)
{
    if (notification == NEnoteContext && first)
        context = *reinterpret_cast<const RECREF*>(first);
    return flded::broadcast(notification, first, second);
}

// ---- the candidate list

fldnamelist::fldnamelist(fldnameentry* entry, const RECREF& ctx, const std::string& text, bool digits)
    : fldwindow(nullptr), owner(entry), ownerSerial(FLDserialOf(entry)), context(ctx), digitRefs(digits ? 1 : 0)
{
    number = NEcandidateField;
    lines = NEcandidates(ctx, text);
    // Lines are numbered from 1 throughout the class, so line n is found at index n - 1.
    candidateCount = int32_t(lines.size());
}

fldnamelist::~fldnamelist()
{
    // checkName also deletes lists that were never shown; such a list must not clear the entry of
    // another one that is open.
    if (openList == this)
        openList = nullptr;
}

int32_t fldnamelist::lineHeight() const
{
    fldbasic* from = owner && FLDisSame(owner, ownerSerial) ? static_cast<fldbasic*>(owner) : nullptr;
    qfnt font = from ? FLDfontOf(from) : qfnt{};
    // At least 1, because mouseEvent divides by this height.
    return std::max(GDIfontHeight(&font), 1);
}

qrect fldnamelist::windowRect() const
{
    // Stands in when the owner is gone or has no window.
    qrect box{0, 0, 100, 20};
    fldbasic* o = owner && FLDisSame(owner, ownerSerial) ? static_cast<fldbasic*>(owner) : nullptr;
    if (os::Win win = o ? FLDgetHwnd(o) : 0) {
        qrect client;
        WNDgetClientRect(win, &client);
        const qpoint topLeft = FLDplacePoint(win, qpoint{client.left, client.top});
        box = qrect{topLeft.x, topLeft.y, topLeft.x + client.right - client.left, topLeft.y + client.bottom - client.top};
    }
    const int32_t height = NEvisibleLines * lineHeight() + 2 * NElistFrame;
    qrect r{box.left, box.bottom, box.right, box.bottom + height};
    qrect work;
    GDIgetScreenRect(workAreaFlags, &work);
    // With a work area ending at 1000, an owner from 900 to 920 and a height of 164, the list
    // would end at 1084, so it goes to 736 to 900. If that starts above the work area, it is moved
    // down to the area's top with its height kept.
    if (r.bottom > work.bottom) {
        // Above the owner when it does not fit below.
        r.bottom = box.top;
        r.top = r.bottom - height;
        if (r.top < work.top) {
            r.top = work.top;
            r.bottom = r.top + height;
        }
    }
    if (r.right > work.right) {
        const int32_t by = r.right - work.right;
        r.left -= by;
        r.right -= by;
    }
    return r;
}

bool fldnamelist::show()
{
    if (NEcurrentList() && NEcurrentList() != this)
        NEcurrentList()->close();
    // The defaults come first so that the owner's textSpec replaces them. Row heights are measured
    // in the owner's font and paint() draws in the list's own, so the two have to agree.
    setDefaults();
    if (fldbasic* o = owner && FLDisSame(owner, ownerSerial) ? owner : nullptr)
        textSpec = o->textSpec;
    const qrect r = windowRect();
    xwnd* o = XWNDcreateAt(new xwnd, this, &r, listFrame, 0);
    // The list is not yet registered as the open one here, so after a failure the caller can
    // simply delete it.
    if (!o || !o->window)
        return false;
    o->id = NEcandidateField;
    openList = this;
    openListSerial = serialNumber;
    current = 1;
    top = 1;
    // Shown without taking the activation: the focus stays in the name, whose keys move in the list.
    XWNDshowInactive(o);
    invalidateRect(nullptr);
    return true;
}

void fldnamelist::close()
{
    if (closed)
        return;
    // Set before the window is closed, so that a call arriving during the closing returns at once.
    closed = true;
    if (openList == this)
        openList = nullptr;
    FLDhideAndCloseWindow(this);
}

bool fldnamelist::take(int32_t line)
{
    // A line number out of range leaves the list open, whereas a line that does not resolve, or an
    // owner that is gone, closes it.
    if (line < 1 || line > candidateCount)
        return false;
    fldnameentry* o = owner && FLDisSame(owner, ownerSerial) ? owner : nullptr;
    FVALREF ref;
    if (!o || !resolve(context, lines[size_t(line - 1)], ref, true)) {
        close();
        return false;
    }
    close();
    o->setReference(context, ref, digitRefs);
    // The name as chosen, in the letters of the list.
    o->putText(lines[size_t(line - 1)]);
    o->invalidateRect(nullptr);
    return true;
}

bool fldnamelist::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return fldwindow::paint(win, ps);
    qrect client;
    WNDgetClientRect(win, &client);
    GDIfillColour(*ps.dc, os::Rect{client.left, client.top, client.right, client.bottom}, FLDcolourWindow);
    qfnt q = FLDfontOf(this);
    os::Handle font = GDIcreateFont(&q, q.style);
    os::Handle old = ps.dc->selectObject(font);
    ps.dc->setBkMode(os::BkTransparent);
    const int32_t h = lineHeight();
    for (int32_t line = top; line <= candidateCount && line < top + NEvisibleLines; ++line) {
        const int32_t y = client.top + NElistFrame + (line - top) * h;
        if (line == current) {
            GDIfillColour(*ps.dc, os::Rect{client.left, y, client.right, y + h}, FLDcolourHighlight);
            GDIsetTextColor(ps.dc, FLDcolourHighlightText);
        } else {
            GDIsetTextColor(ps.dc, FLDcolourText);
        }
        const std::string& t = lines[size_t(line - 1)];
        GDIdrawText(ps.dc, client.left + NElistFrame, y, t.data(), uint16_t(std::min<size_t>(t.size(), 255)), 0);
    }
    // The former font goes back first, since a font must not be deleted while it is selected into
    // a device context.
    ps.dc->selectObject(old);
    GDIdeleteObject(font);
    return true;
}

bool fldnamelist::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (message != FLDmLeftDown && message != FLDmLeftDouble)
        return fldwindow::mouseEvent(win, message, key, point, flag);
    qrect client;
    WNDgetClientRect(win, &client);
    // With rows 16 high, top at 3 and a click 40 below the client's top, (40 - 2) / 16 is 2 and
    // the line is 5. A click in the upper margin rounds to zero and hits the top line.
    const int32_t line = top + (point.y - client.top - NElistFrame) / lineHeight();
    if (line >= 1 && line <= candidateCount) {
        current = line;
        invalidateRect(nullptr);
        // A single click only moves the highlight; the double click chooses the line.
        if (message == FLDmLeftDouble)
            take(line);
    }
    return true;
}

bool fldnamelist::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (message != FLDmKeyDown || !key.isVirtual())
        return fldwindow::keyEvent(win, message, key, flag);
    switch (key.getVChar()) {
    case VCHup:
    case VCHdown: {
        // The highlight stops at both ends and does not wrap. The inner maximum keeps the upper
        // bound from falling below 1, which clamp requires.
        current = std::clamp(current + (key.getVChar() == VCHdown ? 1 : -1), 1, std::max(candidateCount, 1));
        if (current < top)
            top = current;
        if (current >= top + NEvisibleLines)
            top = current - NEvisibleLines + 1;
        invalidateRect(nullptr);
        return true;
    }
    case VCHenter: take(current); return true;
    case VCHescape: close(); return true;
    default: return fldwindow::keyEvent(win, message, key, flag);
    }
}
