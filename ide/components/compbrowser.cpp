// The component interface browser: see compbrowser.h.
#include "ide/components/compbrowser.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/queue.h"
#include "core/strings.h"
#include "core/texts.h"
#include "external/compapi.h"
#include "external/compproto.h"
#include "external/compstore.h"
#include "fields/droplist.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/richtext.h"
#include "fields/tree.h"
#include "listfields/iconarray.h"
#include "listfields/listbase.h"
#include "platform/gdifonts.h"
#include "windows/dialogfields.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// Fills a window in which a developer looks up what the components of the active libraries offer.
// Choices run one way: the component decides the kinds, the kind decides the member list, and the
// member decides the syntax text, so the fill functions run in the order components, kinds,
// members, syntax. They share the window object, whose component list and vectors turn a 1-based
// line on screen back into a library, a kind or an item row. Small field classes repeat the later
// steps when their current line changes.
constexpr int txtKinds[] = {0, 24980, 24984, 24982, 24983};  // by kind
constexpr int txtPropertySyntax = 24985, txtAnyType = 24986, txtRuntimeOnly = 24987, txtIsValue = 24988;
constexpr int txtByReference = 29202;
constexpr int txtFirstStandardEvent = 31900;
constexpr uint32_t flagIsValue = 0x1000, flagRuntimeOnly = 0x0800;
constexpr uint32_t paramOptional = 0x4000, paramByReference = 0x200000;
constexpr uint32_t msgActivate = 6;  // wParam 0: the window stopped being the active one
constexpr uint32_t descriptionColour = 255;
const char widestItem[] = "WWWWWWWWWWWWWW";

// Works on a copy, so the string passed in keeps its own character set while the result is in the
// internal one.
std::string plain(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}


std::string itemText(extcomplib& lib, int32_t row)
{
    str255 t;
    EXTCOMPgetItemText(lib, row, t, false, false);
    return plain(t);
}

// Without a colon, find gives npos and substr takes the whole string, while afterColon gives an
// empty one. "$size:Its size" splits into "$size" and "Its size".
std::string beforeColon(const std::string& s) { return s.substr(0, s.find(':')); }

std::string afterColon(const std::string& s)
{
    const size_t at = s.find(':');
    return at == std::string::npos ? std::string() : s.substr(at + 1);
}

std::string withoutDollar(const std::string& s) { return !s.empty() && s[0] == '$' ? s.substr(1) : s; }

// A type name set bold.
std::string typeMarked(int32_t type)
{
    std::string name;
    EXTCOMPtypeName(type, name);
    return RTmark(RTkindStyle, 1) + name + RTmark(RTkindStyle, 0);
}

// Fills one "$" per call, so a text with several marks needs the calls in the order of the marks.
// A text without a mark gets the value appended.
std::string replaceFirst(std::string text, const std::string& with)
{
    const size_t at = text.find('$');
    return at == std::string::npos ? text + with : text.replace(at, 1, with);
}

// The standard event text of a negative event id, its leading name and number parts removed.
std::string standardEventText(int32_t id)
{
    // The id is negative, so subtracting it counts upwards: id -5 reads text 31905. Each of the
    // two passes then cuts up to and including a colon, which turns "name:5:What it tells" into
    // "What it tells"; a text with fewer than two colons ends up empty.
    std::string t = REStext(txtFirstStandardEvent - id);
    for (int part = 0; part < 2; ++part) {
        const size_t at = t.find(':');
        t = at == std::string::npos ? std::string() : t.substr(at + 1);
    }
    return !t.empty() && t[0] == ':' ? t.substr(1) : t;
}

// A first row of 0 means the kind has no members, and callers test for it. Constants belong to the
// library as a whole, so each of its components gets the same range.
void rangeOf(extcomplib& lib, const extcompentry& e, int kind, int32_t& first, int32_t& last)
{
    first = last = 0;
    switch (kind) {
    case EXTbrowserProperties: EXTCOMPgetMemberRange(e, EXTmemberProperties, first, last); break;
    case EXTbrowserEvents: EXTCOMPgetMemberRange(e, EXTmemberEvents, first, last); break;
    case EXTbrowserMethods: EXTCOMPgetMemberRange(e, EXTmemberMethods, first, last); break;
    case EXTbrowserConstants:
        first = lib.constFirst;
        last = lib.constLast;
        break;
    default: break;
    }
}

// The parameter list of a method or event row: "(type name,...)", the optional ones of a
// method bracketed.
std::string parameterList(extcomplib& lib, int32_t row, bool method)
{
    std::string out = "(";
    // Optional parameters share one bracket, which opens at the first flagged one and closes after
    // the last parameter: with the second and third optional the result is "(T1 a[,T2 b,T3 c])".
    // If the first is optional, the bracket opens without a comma.
    bool open = false;
    const std::string sign = REStext(txtByReference);
    const int count = EXTCOMPparamCount(lib, row, false);
    for (int n = 1; n <= count; ++n) {
        str255 nameText;
        const uint32_t value = uint32_t(EXTCOMPreadDescriptorEntry(lib, row, n, &nameText, nullptr));
        const std::string name = beforeColon(plain(nameText));
        if (method && (value & paramOptional) && !open) {
            out += n > 1 ? "[," : "[";
            open = true;
        } else if (n > 1) {
            out += ",";
        }
        std::string type = typeMarked(int32_t(value & 0xFF));
        if (method && (value & paramByReference) && !sign.empty()) {
            // The last character of the sign text chooses the side and is not shown itself: "&-"
            // puts "&" before the type, any other ending puts the rest after it. The test for an
            // empty text keeps back() and size() - 1 valid.
            const std::string rest = sign.substr(0, sign.size() - 1);
            type = sign.back() == '-' ? rest + " " + type : type + " " + rest;
        }
        out += type;
        if (!name.empty())
            out += " " + name;
    }
    if (open)
        out += "]";
    return out + ")";
}

class componentArray : public fldicons {
public:
    componentArray(const FLDCREATE* record, extcompbrowser* owner) : fldicons(record, false), browser(owner) {}
    // Small icons with labels as wide as fourteen wide letters.
    void setDefaults() override
    {
        fldicons::setDefaults();
        iconMode = uint8_t(iconMode | ICONSmSmall | ICONSmLabels);
        qfnt font = FLDfontOf(this);
        // sizeof counts the terminating zero, so one is taken off to measure just the letters.
        labelWidth = int16_t(GDItextWidth(widestItem, uint16_t(sizeof widestItem - 1), &font));
    }
    void currentLineChanged(int32_t now, int32_t old) override
    {
        fldicons::currentLineChanged(now, old);
        // componentField is set only once the field is fully built, so line changes during its
        // creation are ignored. The three calls keep this order because each reads what the one
        // before it has set.
        if (browser && browser->componentField == this && now != old) {
            EXTCOMPbrowserFillKinds(*browser);
            EXTCOMPbrowserFillMembers(*browser);
            EXTCOMPbrowserShowSyntax(*browser);
        }
    }
    extcompbrowser* browser;
};

// Only the syntax depends on the member line, so a change here leaves the kinds and the list
// itself alone.
class memberList : public fldlist {
public:
    memberList(const FLDCREATE* record, extcompbrowser* owner) : fldlist(record), browser(owner) {}
    void currentLineChanged(int32_t now, int32_t old) override
    {
        fldlist::currentLineChanged(now, old);
        if (browser && browser->memberField == this && now != old)
            EXTCOMPbrowserShowSyntax(*browser);
    }
    extcompbrowser* browser;
};

// The syntax is the browser's to write: typing does nothing there.
class syntaxText : public fldedrch {
public:
    using fldedrch::fldedrch;
    void typeChar(uint32_t) override {}
    void replaceRange(const char* data, int32_t count, int32_t from, int32_t to) override
    {
        // Replacements get through only while EXTCOMPbrowserShowSyntax holds the flag up around
        // its own FLDsetText call; others are dropped silently.
        if (writing)
            fldedrch::replaceRange(data, count, from, to);
    }
    bool writing = false;
};

void closeWindow(extcompbrowser& w)
{
    if (w.windowObject)
        XWNDclose(w.windowObject, 1, 0);
}

// The base class is handed a pointer to this record, so it is static: built at the first call and
// shared by every browser window.
const FLDCREATE* windowRecord()
{
    static FLDCREATE r = [] {
        FLDCREATE c;
        c.kind = EXTbrowserWindowId;
        return c;
    }();
    return &r;
}

// Field must be named at the call, since it cannot be deduced from a lambda. The lambdas turn into
// the plain function pointer only because they capture nothing, which is why the browser is passed
// to make as an argument.
template <class Field>
Field* replaceStandIn(extcompbrowser& w, int32_t number, const qrect& fallback, uint32_t style, Field* (*make)(FLDCREATE&, extcompbrowser&))
{
    const qrect place = WNDretireStandIn(&w, number, fallback);
    FLDCREATE rec;
    // The parent's values come first because number, rect and style are set on top of them. make
    // may still change the record, as the syntax field does with its kind, and createWindow then
    // uses the changed one.
    rec.initFromParent(&w, nullptr);
    rec.number = number;
    rec.rect = place;
    rec.style |= FLDstyleVisible | style;
    Field* f = make(rec, w);
    f->setDefaults();
    f->createWindow(rec);
    return f;
}

}  // namespace

extcompbrowser::extcompbrowser(tqappfile* lib) : fldDialogWindow(windowRecord()), library(lib) {}

extcompbrowser::~extcompbrowser() { delete components; }

// The remembered pointer is only compared with the libraries now in the store and not followed, so
// a library that has been removed or made inactive since gives null.
extcomplib* extcompbrowser::componentLibrary() const
{
    if (!components)
        return nullptr;
    const int32_t line = components->curRow();
    if (line < 1 || line > components->rowCount())
        return nullptr;
    fldval index;
    components->getColVal(line, EXTbrowserColLibrary, fftInteger, 0, index);
    const int32_t at = index.getLong();
    if (at < 1 || at > int32_t(libraries.size()))
        return nullptr;
    // The library may have left the store since the list was made.
    for (extcomplib* l = EXTCOMPstore().first; l; l = l->next)
        if (l == libraries[size_t(at - 1)] && (l->flags & ECOflagActive))
            return l;
    return nullptr;
}

extcompentry* extcompbrowser::component() const
{
    extcomplib* lib = componentLibrary();
    if (!lib)
        return nullptr;
    fldval position;
    components->getColVal(components->curRow(), EXTbrowserColPosition, fftInteger, 0, position);
    // The column counts from 1 and the call from 0, so a library's third component is stored as 3
    // and asked for as 2.
    return EXTCOMPgetComponent(*lib, position.getLong() - 1, true, true);
}

int32_t extcompbrowser::memberRow() const
{
    if (!memberField)
        return 0;
    const int32_t line = memberField->listCurrentLine();
    // Lines count from 1, the vector from 0. A line outside memberRows gives row 0, which callers
    // read as no member.
    return line >= 1 && line <= int32_t(memberRows.size()) ? memberRows[size_t(line - 1)] : 0;
}

void EXTCOMPtypeName(int32_t type, std::string& out)
{
    // Types without a case of their own keep this text. Some share a name: 26 with 35, and 30 to
    // 34 with each other.
    int number = txtAnyType;
    switch (type) {
    case 20: number = 24989; break;
    case 21: number = 8771; break;
    case 22: number = 8763; break;
    case 23: number = 8764; break;
    case 24: number = 8766; break;
    case 25: number = 8777; break;
    case 26:
    case 35: number = 8770; break;
    case 27: number = 8767; break;
    case 28: number = 8768; break;
    case 29: number = 8779; break;
    default:
        if (type >= 30 && type <= 34)
            number = 8772;
        break;
    }
    out = REStext(number);
    // The cast is needed because toupper is undefined for negative values, which a plain char
    // above 127 can be.
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
}

std::string EXTCOMPbrowserMemberName(extcomplib& lib, int32_t row, int kind)
{
    std::string text = itemText(lib, row);
    const int32_t id = EXTCOMPgetItemLong(lib, row);
    if (kind == EXTbrowserEvents && id < 0)
        text = REStext(txtFirstStandardEvent - id);
    // The prefix up to the tilde goes first, so a colon inside it cannot cut the name short:
    // "a:b~$kRed:1" becomes "$kRed:1", then "$kRed" and finally "kRed".
    if (kind == EXTbrowserConstants)
        if (const size_t tilde = text.find('~'); tilde != std::string::npos)
            text = text.substr(tilde + 1);
    return withoutDollar(beforeColon(text));
}

std::string EXTCOMPbrowserSyntaxOf(extcomplib& lib, int32_t row, int kind)
{
    // Rows count from 1; a row outside the item list, or a library without one, gives an empty
    // text.
    if (!lib.items || row < 1 || row > lib.items->rowCount())
        return std::string();
    const std::string name = EXTCOMPbrowserMemberName(lib, row, kind);
    const uint32_t flags = uint32_t(EXTCOMPgetItemNumber(lib, row));
    const int32_t id = EXTCOMPgetItemLong(lib, row);
    std::string out, description = afterColon(itemText(lib, row));
    if (kind == EXTbrowserEvents && id < 0)
        description = standardEventText(id);
    if (kind == EXTbrowserProperties) {
        out = REStext(txtPropertySyntax);
        // The first "$" of the template takes the name and the next one the type, so these two
        // calls cannot be swapped. Flags of 0x1815 give type 21 from the low byte 0x15 and have
        // both note bits set, so two notes follow in braces with a comma between them.
        out = replaceFirst(out, name);
        out = replaceFirst(out, typeMarked(int32_t(flags & 0xFF)));
        std::string notes;
        if (flags & flagIsValue)
            notes = REStext(txtIsValue);
        if (flags & flagRuntimeOnly)
            notes += (notes.empty() ? "" : ",") + REStext(txtRuntimeOnly);
        if (!notes.empty())
            out += " {" + notes + "}";
    } else if (kind == EXTbrowserMethods || kind == EXTbrowserEvents) {
        // A method starts with its return type; an event gets none.
        if (kind == EXTbrowserMethods)
            out = typeMarked(int32_t(flags & 0xFF)) + " ";
        out += name + parameterList(lib, row, kind == EXTbrowserMethods);
    } else {
        out = name;
    }
    // The description goes on a line of its own, and its colour mark needs no closing because
    // nothing follows it.
    if (!description.empty())
        out += "\r" + RTmark(RTkindColour, descriptionColour) + "'" + description + "'";
    return out;
}

void EXTCOMPbrowserFillComponents(extcompbrowser& w)
{
    if (!w.components)
        return;
    w.components->clearAllRows();
    struct line {
        std::string name;
        int32_t library, position;
    };
    std::vector<line> lines;
    // Cleared together with the rows, since their library column holds indices into this vector.
    w.libraries.clear();
    for (extcomplib* lib = EXTCOMPstore().first; lib; lib = lib->next) {
        if (!(lib->flags & ECOflagActive) || (lib->flags & ECOflagMultiLibrary))
            continue;
        w.libraries.push_back(lib);
        // Positions are counted along the library's own chain before sorting, so they still find
        // the right entry once the rows are in name order. The third component of the second
        // library kept gets library 2, position 3.
        int32_t position = 0;
        for (extcompentry* e = lib->firstEntry; e; e = e->next)
            lines.push_back({plain(e->name), int32_t(w.libraries.size()), ++position});
    }
    // The comparison goes byte by byte, so ASCII capitals come before small letters; components
    // with equal names stay in store order.
    std::stable_sort(lines.begin(), lines.end(), [](const line& a, const line& b) { return a.name < b.name; });
    for (const line& l : lines) {
        int32_t row = 0;
        w.components->addRow(&row);
        fldval icon, name, library, at;
        icon.setLong(0);
        name.setCharData(STRtagInternal, l.name.data(), int32_t(l.name.size()), 0);
        library.setLong(l.library);
        at.setLong(l.position);
        w.components->putColVal(row, EXTbrowserColIcon, icon);
        w.components->putColVal(row, EXTbrowserColName, name);
        w.components->putColVal(row, EXTbrowserColLibrary, library);
        w.components->putColVal(row, EXTbrowserColPosition, at);
    }
    // The current row is set on the list itself because component() reads it there and not from
    // the field.
    if (w.components->rowCount() > 0)
        w.components->setCurRow(1);
    if (w.componentField) {
        w.componentField->setIconList(w.components, false, EXTbrowserColIcon, EXTbrowserColName);
        w.componentField->layout(w.componentField->hasWindow(), true);
    }
}

void EXTCOMPbrowserFillKinds(extcompbrowser& w)
{
    const int before = w.kind;
    w.kinds.clear();
    extcompentry* e = w.component();
    extcomplib* lib = w.componentLibrary();
    // The loop ends at methods, so constants are not offered in the drop list.
    if (e && lib)
        for (int k = EXTbrowserProperties; k <= EXTbrowserMethods; ++k) {
            int32_t first = 0, last = 0;
            rangeOf(*lib, *e, k, first, last);
            if (first)
                w.kinds.push_back(k);
        }
    if (w.kindField) {
        if (qlist* l = w.kindField->getList())
            l->clearAllRows();
        // txtKinds is indexed by the kind itself, which is why its entry 0 is a filler.
        for (int k : w.kinds)
            w.kindField->addLine(REStext(txtKinds[k]));
    }
    // The kind chosen before stays while the component has it.
    size_t line = 0;
    for (size_t i = 0; i < w.kinds.size(); ++i)
        if (w.kinds[i] == before)
            line = i + 1;
    if (!line && !w.kinds.empty())
        line = 1;
    w.kind = line ? w.kinds[line - 1] : 0;
    if (w.kindField) {
        w.kindField->setCurrentLine(int32_t(line));
        w.kindField->invalidateRect(nullptr);
    }
}

void EXTCOMPbrowserFillMembers(extcompbrowser& w)
{
    w.memberRows.clear();
    if (w.memberField)
        w.memberField->clearLines();
    extcompentry* e = w.component();
    extcomplib* lib = w.componentLibrary();
    if (e && lib && w.kind) {
        int32_t first = 0, last = 0;
        rangeOf(*lib, *e, w.kind, first, last);
        std::vector<std::pair<std::string, int32_t>> lines;
        // An empty range has first 0, which ends the loop before it starts; otherwise last is
        // included.
        for (int32_t row = first; row && row <= last; ++row)
            lines.emplace_back(EXTCOMPbrowserMemberName(*lib, row, w.kind), row);
        for (const auto& [name, row] : lines) {
            // The row is stored before its line goes in, so the vector's size is the new line's
            // number and memberRow() can already translate that line.
            w.memberRows.push_back(row);
            if (w.memberField)
                w.memberField->insertLine(int32_t(w.memberRows.size()), name);
        }
    }
    if (w.memberField) {
        // An empty list selects nothing, so callers show the syntax themselves afterwards instead
        // of relying on a line change.
        if (!w.memberRows.empty())
            w.memberField->setCurrentLine(1, true);
        w.memberField->invalidateRect(nullptr);
    }
}

void EXTCOMPbrowserShowSyntax(extcompbrowser& w)
{
    extcomplib* lib = w.componentLibrary();
    const int32_t row = w.memberRow();
    // Without a member the text becomes empty, which clears what an earlier member left in the
    // field.
    w.syntax = lib && row ? EXTCOMPbrowserSyntaxOf(*lib, row, w.kind) : std::string();
    if (auto* text = dynamic_cast<syntaxText*>(w.syntaxField)) {
        text->writing = true;
        FLDsetText(text, STRtagInternal, w.syntax.data(), int32_t(w.syntax.size()), true);
        text->writing = false;
    }
    // With no library or row the test stops before any flags are read, and the button is hidden.
    const bool selectable = lib && row && (uint32_t(EXTCOMPgetItemNumber(*lib, row)) & EXTmemberSelectable);
    if (fldbasic* button = WNDfieldByNumber(&w, EXTbrowserFieldSelect))
        FLDshowWindow(button, selectable);
}

bool EXTCOMPbrowserSelectMember(extcompbrowser& w)
{
    extcompentry* e = w.component();
    extcomplib* lib = w.componentLibrary();
    const int32_t row = w.memberRow();
    if (!e || !lib || !row)
        return false;
    EXTCompInfo info;
    // The call record carries one parameter, the member's id, given both as its value and as
    // memberId. It is freed only after the message has been sent. The component's answer is not
    // looked at, so true means no more than that the message went out.
    ECIinit(info, lib, nullptr, nullptr, e->id);
    auto* member = new fldval;
    member->setLong(EXTCOMPgetItemLong(*lib, row));
    if (EXTParamInfo* p = ECIaddParam(info, nullptr, 1, member, nullptr, nullptr))
        p->memberId = EXTCOMPgetItemLong(*lib, row);
    EXTCOMPsendMessage(*lib, 0, eECOmessMemberSelected, 0, 0, info);
    ECIfree(info);
    return true;
}

void extcompbrowser::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    // An event without a child gets number 0, which matches no case below, so it ends up with the
    // base class.
    const int32_t number = child ? child->number : 0;
    if (event.code == FLDevClick) {
        switch (number) {
        case EXTbrowserFieldKinds: {
            // The drop list's row becomes a kind through kinds; with no list or row the kind is 0,
            // which empties the member list. The kinds stay as they are, so only the two later
            // steps are repeated.
            const int32_t line = kindField ? kindField->getList() ? kindField->getList()->curRow() : 0 : 0;
            kind = line >= 1 && line <= int32_t(kinds.size()) ? kinds[size_t(line - 1)] : 0;
            EXTCOMPbrowserFillMembers(*this);
            EXTCOMPbrowserShowSyntax(*this);
            break;
        }
        case EXTbrowserFieldSelect: EXTCOMPbrowserSelectMember(*this); break;
        case EXTbrowserFieldOk:
        case EXTbrowserFieldCancel: closeWindow(*this); break;
        default: fldDialogWindow::handleChildEvent(child, event, result); return;
        }
        result = &EVTemptyEvent;
        return;
    }
    if (event.code == FLDevOk || event.code == FLDevCancel || event.code == FLDevClose) {
        closeWindow(*this);
        result = &EVTemptyEvent;
        return;
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

intptr_t extcompbrowser::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // The base class handles the message first and its answer is kept in a local, so nothing of
    // the window is read after closing. Only the low word of wp is tested, as the high word of an
    // activation message tells whether the window is minimised.
    const intptr_t answer = fldDialogWindow::eventProc(win, message, wp, lp, flag);
    // The browser is a look-up: it goes once the developer works elsewhere.
    if (message == msgActivate && (wp & 0xFFFF) == 0 && win == fieldWindow)
        closeWindow(*this);
    return answer;
}

extcompbrowser* EXTCOMPopenBrowser(tqappfile* library)
{
    auto* w = new extcompbrowser(library);
    xwnd* o = WNDopenDialog(w, uint32_t(EXTbrowserWindowId));
    if (!o)
        return nullptr;
    o->id = EXTbrowserWindowId;
    // While the fields are being made, components is still null, so a request for the chosen
    // component gives null.
    w->syntaxField = replaceStandIn<syntaxText>(
        *w, EXTbrowserFieldSyntax, qrect{160, 120, 460, 200}, FLDstyleVScroll,
        [](FLDCREATE& r, extcompbrowser&) {
            r.kind = FLDkindRichText;
            return new syntaxText(&r);
        });
    w->componentField = replaceStandIn<componentArray>(*w, EXTbrowserFieldComponents, qrect{4, 4, 150, 200},
                                                       FLDstyleVScroll, [](FLDCREATE& r, extcompbrowser& b) {
                                                           return new componentArray(&r, &b);
                                                       });
    w->memberField = replaceStandIn<memberList>(*w, EXTbrowserFieldMembers, qrect{160, 24, 460, 110}, FLDstyleVScroll,
                                                [](FLDCREATE& r, extcompbrowser& b) { return new memberList(&r, &b); });
    w->kindField = replaceStandIn<flddlist>(*w, EXTbrowserFieldKinds, qrect{160, 4, 300, 20}, 0,
                                            [](FLDCREATE& r, extcompbrowser&) { return new flddlist(&r); });
    // The order must match the EXTbrowserCol constants: icon, name, library, position. The
    // fftEmpty entry ends the table.
    static const LSTcolumnDesc columns[] = {{fftInteger, 0, 0, 0},
                                            {fftChar, 0, 255, 0},
                                            {fftInteger, 0, 0, 0},
                                            {fftInteger, 0, 0, 0},
                                            {fftEmpty, 0, 0, 0}};
    w->components = qlist::newFromDef(columns);
    // Each of these steps builds on the one before, and all of them are done before the window is
    // shown.
    EXTCOMPbrowserFillComponents(*w);
    EXTCOMPbrowserFillKinds(*w);
    EXTCOMPbrowserFillMembers(*w);
    EXTCOMPbrowserShowSyntax(*w);
    WNDcenterOnWorkArea(o);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    FLDinvalidateTree(w, true, true, true);
    return w;
}
