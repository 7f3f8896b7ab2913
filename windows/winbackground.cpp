// The background objects of an open window; see winbackground.h.
#include "windows/winbackground.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fields/attributes.h"
#include "fields/field.h"
#include "fields/styletable.h"
#include "fields/tree.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/memberitems.h"
#include "notation/params.h"
#include "notation/instanceitem.h"
#include "values/fldval.h"
#include "windows/subwin.h"
#include "windows/subwinfield.h"
#include "windows/livefieldgroup.h"
#include "windows/winfields.h"
#include "windows/winnums.h"
#include "windows/winst.h"
#include "windows/fieldmake.h"
#include "windows/fieldsatruntime.h"
#include "windows/wrfmt.h"

namespace {

constexpr int backgroundGroup = 152;
// Below this many superclass levels a window's background takes its superclass's objects.
constexpr int maxLevels = 10;
// The first of the two settings an added object takes: hidden.
constexpr int32_t hiddenSetting = 1;

constexpr uint32_t backgroundRequest = 1042;

// Where a holder (a window, or a container field that draws background objects) keeps its
// objects; null when it keeps none.
BOBJarray* arrayOf(fldbasic* holder)
{
    if (!holder || !FLDisField(holder))
        return nullptr;
    BOBJarray* array = nullptr;
    holder->eventProc(FLDgetHwnd(holder), backgroundRequest, 0, reinterpret_cast<intptr_t>(&array), 0);
    return array;
}

// The columns of the format's current field.
BOBJrecord columnsOf(wrfmt& format)
{
    BOBJrecord columns;
    columns.number = [&format](int column) { return format.fieldLong(column); };
    columns.bytes = [&format](int column) { return format.fieldColumnBytes(column); };
    return columns;
}

std::string lowerName(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The format's current field read into an object of the window; a text's text is the shown one.
void readObject(fldbobj& o, fldbasic& w, wrfmt& format)
{
    o.setDefaults();
    o.owner = &w;
    o.ownerSerial = FLDserialOf(&w);
    o.window = FLDgetHwnd(&w);
    o.readFromRecord(columnsOf(format));
    o.identifier = WRFMTcurrentFieldIdent(format);
    str255 name;
    WRFMTcurrentFieldName(format, name);
    o.name.assign(name.cstring(STRtagInternal), size_t(name.length()));
    if (o.isText()) {
        str255 text;
        format.getFieldText(text);
        o.content.assign(text.cstring(STRtagOs), size_t(text.length()));
        o.textCalc.set(WRFMTfieldContext(format, &w), o.content);  // its calculations in square brackets
    }
    tqappfile* classLibrary = format.library();
    auto* shown = static_cast<tqappfile*>(w.getLibrary(classLibrary));
    WRFMTreadObjectFont(format, shown, o);
    // Its style (column 47), a number of the class's library: the style of that name in the
    // library of the window that shows it.
    const int32_t style = format.fieldLong(WRfldStyleNumber);
    if (style && shown)
        if (const int32_t mapped = STYLEsetSlotLibrary(o, style, shown, classLibrary);
            mapped && STYLEtable(*shown).assignStyle(o, mapped))
            fldstyletable::applyStyle(o, false);
}

void buildLevel(fldbasic& w, BOBJarray& array, wrfmt& format, int depth, int container)
{
    if (container == 0 && depth + 1 < maxLevels)
        if (std::unique_ptr<wrfmt> super = SUBWINsuperclassFormat(format))
            buildLevel(w, array, *super, depth + 1, 0);
    const int32_t count = WRFMTsecondListCount(format);
    for (int32_t i = 1; i <= count; ++i) {
        WRFMTsetCurrentField(format, WRsecondBase + i);
        if (format.currentField() != WRsecondBase + i || WRFMTgetFieldContainer(format) != container)
            continue;
        // Component objects need their component library, which a window does not host here.
        if (format.fieldKind() == BOBJkindComponent)
            continue;
        fldbobj* o = BOBJinsert(-1, array);
        readObject(*o, w, format);
        o->fieldNumber = depth == 0 ? i : NOTfirstBackgroundField;
        o->inheritedFrom = depth == 0 ? 0 : int32_t(uint32_t(depth) << 16 | uint32_t(i & 0xFFFF));
    }
}

// The properties an object's item takes; a text object also takes its font's size and style and
// its justification, which the other kinds have not.
uint16_t* objectChildren(const fldbobj* object)
{
    static std::vector<uint16_t> shapes, texts;
    const std::initializer_list<uint16_t> every = {
        FLDpropTop,        FLDpropLeft,           FLDpropHeight, FLDpropWidth,     FLDpropTextColour,    FLDpropPattern,
        FLDpropVisible,    FLDpropBackColour,     FLDpropFont,   FLDpropLineStyle, FLDpropFloatingEdges, FLDpropBorder,
        FLDpropLineColour, FLDpropTextOnlyColour, FLDpropTiled,  BOBJpropPicture,  STYLEfieldStyleId};
    if (!object || !object->isText())
        return NOTownChildList(shapes, every);
    if (texts.empty()) {
        NOTownChildList(texts, every);
        texts.insert(texts.end() - 1, {FLDpropFontSize, FLDpropFontStyle, FLDpropJustification, BOBJpropText});
    }
    return texts.data();
}

int indexIn(fldbasic& w, const fldbobj* object)
{
    BOBJarray* array = arrayOf(&w);
    for (size_t i = 0; array && i < array->size(); ++i)
        if ((*array)[i].get() == object)
            return int(i);
    return -1;
}

// The object parameter n names when it is one of the window's own; else null.
fldbobj* objectParam(fldbasic& w, notationparams& params, int n)
{
    fldval v;
    if (!params.get(n, v) || v.type() != fftItemRef)
        return nullptr;
    notationitem* it = v.getItemRef(false, true);
    if (!it || !NOTisItem(it) || it->kind() != WINkindBackgroundItem)
        return nullptr;
    auto* item = static_cast<winbobjitem*>(it);
    fldbobj* o = item->object();
    return item->holder() == &w && indexIn(w, o) >= 0 ? o : nullptr;
}

// The object's item below a copy of the path that reached the group, or a null reference.
void answerObject(fldval& result, notationparams& params, fldbasic& w, fldbobj* object)
{
    if (!object) {
        result.setEmpty(fftItemRef, 0);
        return;
    }
    notationitem* path = params.item;
    while (path && !(path->id() == backgroundGroup && path->kind() == 0))
        path = path->parent();
    result.setItemRef(new winbobjitem(&w, object, path ? path->clone() : nullptr, 0), true);
}

// A copy of an object, through the columns it is stored in.
void copyObject(const fldbobj& from, fldbobj& to)
{
    std::map<int, int32_t> numbers;
    std::map<int, std::string> bytes;
    BOBJwriter out;
    out.number = [&numbers](int c) { return numbers.count(c) ? numbers[c] : 0; };
    out.setNumber = [&numbers](int c, int32_t v) { numbers[c] = v; };
    out.setBytes = [&bytes](int c, const std::string& b) { bytes[c] = b; };
    from.writeToRecord(out, false);
    BOBJrecord in;
    in.number = [&numbers](int c) { return numbers.count(c) ? numbers[c] : 0; };
    in.bytes = [&bytes](int c) { return bytes.count(c) ? bytes[c] : std::string(); };
    to.readFromRecord(in);
    to.rect = from.rect;
    to.flags = uint8_t((to.flags & ~(BOBJflipH | BOBJflipV)) | (from.flags & (BOBJflipH | BOBJflipV)));
    to.content = from.content;
    to.font = from.font;
    to.name = from.name;
}

// A new object of the holder at a place (the end for -1), numbered as a field the window makes at
// run time.
fldbobj* newObject(fldwininst& window, fldbasic& w, BOBJarray& array, int at)
{
    int32_t order = 0, ident = 0;
    window.numberNewObject(true, true, order, ident);
    fldbobj* o = BOBJinsert(at, array);
    o->setDefaults();
    o->owner = &w;
    o->ownerSerial = FLDserialOf(&w);
    o->window = FLDgetHwnd(&w);
    o->identifier = ident;
    return o;
}

// The object made from what the parameters from `first` on give: a live object's item (a copy),
// a window class's background object (built from its record), or a kind and its place.
fldbobj* addFromParams(fldwininst& window, fldbasic& w, int at, notationparams& params, int first)
{
    fldval source;
    if (params.count() < first || !params.get(first, source))
        return nullptr;
    if (source.type() == fftItemRef) {
        notationitem* it = source.getItemRef(false, true);
        if (!it || !NOTisItem(it))
            return nullptr;
        if (it->kind() == WINkindBackgroundItem) {
            fldbobj* from = static_cast<winbobjitem*>(it)->object();
            return from ? SUBWINaddBackgroundObjectFrom(window, w, at, *from) : nullptr;
        }
        auto* member = dynamic_cast<classfielditem*>(it);
        if (!member || member->kind() != NOTkindWindowField || member->member() <= WRsecondBase)
            return nullptr;
        const CLASSREF& cls = member->ref();
        if (!cls.library || !cls.library->classExists(cls.number) ||
            cls.library->getClassKind(cls.number) != WINclassKindWindow)
            return nullptr;
        int error = 0;
        wrfmt format(cls.library, cls.number, false, &error);
        if (error)
            return nullptr;
        WRFMTsetCurrentField(format, member->member());
        // The class's object must still be the one the item was taken for.
        if (format.currentField() != member->member() ||
            (member->ident() && WRFMTcurrentFieldIdent(format) != member->ident()))
            return nullptr;
        return SUBWINcreateBackgroundObject(window, w, at, format);
    }
    // The kind and the four numbers of its place are needed; the two settings may follow.
    if (params.count() - first + 1 < 5)
        return nullptr;
    bool ok = true;
    const int32_t kind = SUBWINlongParam(params, first, 0, ok);
    const int32_t left = SUBWINlongParam(params, first + 1, 0, ok), top = SUBWINlongParam(params, first + 2, 0, ok);
    const int32_t width = SUBWINlongParam(params, first + 3, 0, ok), height = SUBWINlongParam(params, first + 4, 0, ok);
    const int32_t settings = SUBWINlongParam(params, first + 5, 0, ok);
    return ok ? SUBWINaddBackgroundObjectOfKind(window, w, at, kind, left, top, width, height, settings) : nullptr;
}

bool changeGroup(fldwininst& window, fldbasic& w, int m2, notationparams& params,
                 fldval& result)
{
    if (!window.liveInstance() || window.closed || window.inDesign())
        return false;
    if (m2 == NOTidRemove) {
        fldbobj* o = objectParam(w, params, 1);
        if (!o || !SUBWINremoveBackgroundObject(w, o))
            return false;
        result.setLong(1);
        return true;
    }
    int at = -1;
    if (m2 != NOTidAdd) {
        fldbobj* o = objectParam(w, params, 1);
        if (!o)
            return false;
        at = indexIn(w, o) + (m2 == NOTidInsertAfter ? 1 : 0);
    }
    fldbobj* made = addFromParams(window, w, at, params, m2 == NOTidAdd ? 1 : 2);
    if (!made)
        return false;
    made->invalidate(FLDgetHwnd(&w));
    answerObject(result, params, w, made);
    return true;
}

}  // namespace

fldbobj* SUBWINaddBackgroundObjectFrom(fldwininst& window, fldbasic& holder, int at, const fldbobj& source)
{
    BOBJarray* array = arrayOf(&holder);
    if (!array)
        return nullptr;
    fldbobj* o = newObject(window, holder, *array, at);
    copyObject(source, *o);
    return o;
}

fldbobj* SUBWINcreateBackgroundObject(fldwininst& window, fldbasic& holder, int at, wrfmt& format)
{
    BOBJarray* array = arrayOf(&holder);
    // A background component is made by the component layer, not from its record here.
    if (!array || format.fieldKind() == BOBJkindComponent)
        return nullptr;
    fldbobj* o = newObject(window, holder, *array, at);
    const int32_t ident = o->identifier;
    readObject(*o, holder, format);
    o->identifier = ident;
    return o;
}

fldbobj* SUBWINaddBackgroundObjectOfKind(fldwininst& window, fldbasic& holder, int at, int32_t kind, int32_t left,
                                         int32_t top, int32_t width, int32_t height, int32_t settings)
{
    BOBJarray* array = arrayOf(&holder);
    const bool knownKind = kind == BOBJkindStyledText || (kind >= BOBJkindRoundRect && kind <= BOBJkindText);
    if (!array || !knownKind || width < 0 || height < 0)
        return nullptr;
    fldbobj* o = newObject(window, holder, *array, at);
    o->kind = int16_t(kind);
    // Edges are worked out wide and kept within what a window shows, so extreme numbers cannot wrap.
    auto edge = [](int64_t v) {
        return int32_t(std::clamp<int64_t>(v, -BOBJlargestCoordinate, BOBJlargestCoordinate));
    };
    const int64_t x = edge(left), y = edge(top);
    if (o->isLine())
        o->setRect(qrect{int32_t(x), int32_t(y), edge(x + width), edge(y + height)});
    else
        o->rect = qrect{int32_t(x), int32_t(y), edge(x + std::max(width, 1) - 1), edge(y + std::max(height, 1) - 1)};
    if (settings & hiddenSetting)
        o->moreFlags |= BOBJhidden;
    return o;
}

void SUBWINbuildBackground(subwin& w, wrfmt& format)
{
    BOBJfreeAll(w.background);
    buildLevel(w, w.background, format, 0, 0);
}

void SUBWINbuildContainerBackground(fldbasic& holder, wrfmt& format, int line)
{
    const int current = format.currentField();
    if (BOBJarray* array = arrayOf(&holder); array && line > 0)
        buildLevel(holder, *array, format, 0, line);
    WRFMTsetCurrentField(format, current);
}

fldbasic* SUBWINnextBackgroundWindow(fldbasic& window, fldbasic* position)
{
    fldbasic* at = position;
    if (!at) {
        if (arrayOf(&window))
            return &window;
    } else if (at != &window && !FLDisField(at)) {
        return nullptr;
    }
    if (at == &window)
        at = nullptr;
    while (FLDnextInTree(&window, at, true, false))
        if (at->isClassField() && arrayOf(at))
            return at;
    return nullptr;
}

fldbobj* SUBWINnextBackgroundObject(fldbasic& window, const fldbobj* object, fldbasic* holder)
{
    fldbasic* in = holder;
    int at = 0;
    if (object) {
        BOBJarray* array = nullptr;
        if (!SUBWINlocateBackgroundObject(holder ? *holder : window, object, in, array, at) ||
            (holder && in != holder))
            return nullptr;
        ++at;
    } else if (!holder) {
        in = SUBWINnextBackgroundWindow(window, nullptr);
    }
    // In one holder the walk ends with its array; across the window it goes on to the next holder.
    while (in) {
        if (BOBJarray* array = arrayOf(in); array && size_t(at) < array->size())
            return (*array)[size_t(at)].get();
        if (holder)
            return nullptr;
        in = SUBWINnextBackgroundWindow(window, in);
        at = 0;
    }
    return nullptr;
}

bool SUBWINlocateBackgroundObject(fldbasic& window, const fldbobj* object, fldbasic*& holderOut, BOBJarray*& arrayOut,
                                  int& indexOut)
{
    if (!object)
        return false;
    for (fldbasic* h = SUBWINnextBackgroundWindow(window, nullptr); h; h = SUBWINnextBackgroundWindow(window, h))
        if (const int at = indexIn(*h, object); at >= 0) {
            holderOut = h;
            arrayOut = arrayOf(h);
            indexOut = at;
            return true;
        }
    return false;
}

fldbobj* SUBWINfindBackgroundObject(fldbasic& w, int32_t ident, bool nested, fldbasic** holderOut)
{
    for (fldbasic* h = SUBWINnextBackgroundWindow(w, nullptr); h; h = nested ? SUBWINnextBackgroundWindow(w, h) : nullptr) {
        if (!nested && h != &w)
            break;
        if (BOBJarray* array = arrayOf(h))
            for (auto& o : *array)
                if (o && o->identifier == ident) {
                    if (holderOut)
                        *holderOut = h;
                    return o.get();
                }
    }
    return nullptr;
}

bool SUBWINremoveBackgroundObject(fldbasic& w, fldbobj* object)
{
    const int at = indexIn(w, object);
    BOBJarray* array = arrayOf(&w);
    if (at < 0 || !array)
        return false;
    object->invalidate(FLDgetHwnd(&w));
    BOBJremove(at, *array);
    return true;
}

bool WINSTbackgroundGroup(fldwininst& w, int m2, int m3, notationparams& params, fldval& result)
{
    return NOTbackgroundGroupRequest(w, w, m2, m3, params, result);
}

bool NOTbackgroundGroupRequest(fldwininst& window, fldbasic& w, int m2, int m3, notationparams& params,
                                fldval& result)
{
    BOBJarray* array = arrayOf(&w);
    if (!array)
        return false;
    const bool adds = m2 == NOTidAdd || m2 == NOTidInsertBefore || m2 == NOTidInsertAfter;
    if (adds && m3 == NOTidAvailable) {
        result.setLong(1);
        return true;
    }
    // A member by ident takes a second parameter: whether to look inside the holder's fields.
    if (m2 == NOTidMember && m3 == NOTidParamCount) {
        result.setLong(2);
        return true;
    }
    if (m3 != 0)
        return false;
    if (adds || m2 == NOTidRemove)
        return changeGroup(window, w, m2, params, result);
    switch (m2) {
    case NOTidFindName: {
        // As in the group of fields: the object of that name, case ignored.
        str255 text;
        NOTparamText(params, 1, text);
        const std::string wanted = lowerName(std::string(text.cstring(STRtagInternal), size_t(text.length())));
        fldbobj* found = nullptr;
        for (size_t i = 0; !found && !wanted.empty() && i < array->size(); ++i)
            if (lowerName((*array)[i]->name) == wanted)
                found = (*array)[i].get();
        answerObject(result, params, w, found);
        return true;
    }
    case NOTidMember: {
        bool ok = true;
        const int32_t ident = SUBWINlongParam(params, 1, 0, ok);
        const bool nested = SUBWINlongParam(params, 2, 0, ok) != 0;
        fldbasic* holder = &w;
        fldbobj* found = nullptr;
        // As with fields, a number up to the last field number is a place in the group; above it an ident.
        if (ok && ident >= 1 && ident <= SUBWINlastFieldNumber)
            found = size_t(ident) <= array->size() ? (*array)[size_t(ident) - 1].get() : nullptr;
        else if (ok)
            found = SUBWINfindBackgroundObject(w, ident, nested, &holder);
        answerObject(result, params, *holder, found);
        return true;
    }
    case NOTidCount: result.setLong(int32_t(array->size())); return true;
    case NOTidFirst: answerObject(result, params, w, array->empty() ? nullptr : array->front().get()); return true;
    case NOTidNext: {
        fldbobj* after = objectParam(w, params, 1);
        answerObject(result, params, w, after ? SUBWINnextBackgroundObject(w, after, &w) : nullptr);
        return true;
    }
    default: return false;
    }
}

// ---- the item of one object

winbobjitem::winbobjitem(fldbasic* w, fldbobj* object, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(WINkindBackgroundItem, parent, id, objectChildren(object), serialOut), window_(w),
      windowSerial_(FLDserialOf(w)), object_(object), objectSerial_(object ? object->serial : 0),
      ident_(object ? object->identifier : 0)
{
}

fldbasic* winbobjitem::holder() const
{
    return window_ && FLDisSame(window_, windowSerial_) ? window_ : nullptr;
}

fldbobj* winbobjitem::object() const
{
    fldbasic* w = holder();
    if (!w)
        return nullptr;
    if (BOBJisValid(object_, objectSerial_) && indexIn(*w, object_) >= 0)
        return object_;
    // A record that moved is found again by its ident; another object is not taken for it.
    fldbobj* again = ident_ ? SUBWINfindBackgroundObject(*w, ident_, false) : nullptr;
    if (!again || again->serial != objectSerial_)
        return nullptr;
    object_ = again;
    return again;
}

notationitem* winbobjitem::duplicate(uint32_t* serialOut)
{
    auto* d = new winbobjitem(holder(), object(), nullptr, id(), serialOut);
    giveFlagsTo(*d);
    return d;
}

bool winbobjitem::isSameItem(const RECREF&, notationitem* other)
{
    return other && other->kind() == WINkindBackgroundItem && object() &&
           static_cast<winbobjitem*>(other)->object() == object();
}

int winbobjitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m1 == 0 && m2 == 0 && m3 == 0) {
        result.setItemRef(clone(), true);
        return 1;
    }
    fldbobj* o = object();
    if (o && m1 == NOTidIdent && m3 == 0 && (m2 == 0 || m2 == NOTidCanAssign)) {
        if (m2 == 0)
            result.setLong(o->identifier);
        else
            result.setBool(fvbNo, 0);
        return 1;
    }
    if (o && m1 == NOTidName && m2 == 0 && m3 == 0) {
        // Its class name, or its ident when it has none.
        const std::string name = o->name.empty() ? std::to_string(o->identifier) : o->name;
        result.setCharData(STRtagInternal, name.data(), int32_t(name.size()), 0);
        return 1;
    }
    if (o && m1 == NOTidGroup && m2 == 0 && m3 == 0) {
        notationitem* above = parent() ? parent()->findAncestor(backgroundGroup, backgroundGroup) : nullptr;
        fldwininst* w = holder() ? WINSTof(FLDgetTopParent(holder())) : nullptr;
        if (above)
            result.setItemRef(above, false);
        else if (notationitem* group = w ? NOTnewLiveFieldParent(*w, holder(), true) : nullptr)
            result.setItemRef(group, true);
        else
            NOTsetEmptyRef(result);
        return 1;
    }
    if (o && m3 == 0 && (m2 == FLDopGet || m2 == FLDopAssign || m2 == FLDopCanAssign)) {
        fldval value;
        const bool given = m2 == FLDopAssign && params.get(1, value);
        // Both where it was and where it is now are drawn again.
        os::Win win = m2 == FLDopAssign && holder() ? (o->window ? o->window : FLDgetHwnd(holder())) : 0;
        if (win)
            o->invalidate(win);
        if (o->attribute(m1, m2, given ? &value : nullptr, result)) {
            if (win)
                o->invalidate(win);
            return 1;
        }
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}
