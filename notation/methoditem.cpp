// Method items: see methoditem.h.
#include "notation/methoditem.h"

#include <memory>
#include <string>

#include "core/errors.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "calc/constants.h"
#include "library/classref.h"
#include "library/instance.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "notation/childlists.h"
#include "notation/classitem.h"
#include "notation/errnums.h"
#include "notation/instanceitem.h"
#include "notation/libraryitem.h"
#include "notation/memberitems.h"
#include "notation/methodlineitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/services.h"
#include "notation/tokenwriter.h"
#include "notation/vargroups.h"
#include "values/fldval.h"

namespace {

// Request numbers that arrive in m1 and are answered in request. For a plain property the
// operation (0 read, 9 assign, 10, 11) comes in m2. For the line group m2 holds the group's member
// and the operation moves to m3, so the sub constants are compared with either one.
constexpr int idMethods = 153;
constexpr int idMethodText = 490;
constexpr int idLines = 587;
constexpr int idMethodDesc = 908;
constexpr int idShowInEditor = 916;
constexpr int idClientFlag = 1021;
constexpr int idServiceKind = 1162;
constexpr int idMethodIdent = 440;
constexpr int textMethodIdent = 2017;
constexpr int textLinesAdd = 1918;
constexpr int subRead = 0;
constexpr int subAssign = 9;
constexpr int subCanAssign = 10;
constexpr int subAvailable = 11;
constexpr int kindRemoteForm = 33;
// Highest method number accepted, itself included: callMethod treats a number below 0 or above 500
// as having no format.
constexpr int maxMethodNumber = 500;
constexpr int maxLines = 240;
// The token kind of a member written by its number.
constexpr int numberToken = 3;
// Items from this number on keep their text readable and replaceable in a locked class.
constexpr int firstOpenItem = 0x6000;
constexpr int32_t methodTextLength = 100000000;
// Added to the method number to form an ident when the class has stored none for the method.
constexpr int32_t identBias = 0x4000;
constexpr int errNotConverted = 25208;
// The service kinds a remote task's method may take: catalogue constants 1550 to 1559.
constexpr int firstServiceKind = 1550;
constexpr int lastServiceKind = 1559;

// The vector is static, so it outlives the items built with the returned pointer.
uint16_t* methodChildren()
{
    static std::vector<uint16_t> list;
    return NOTownChildList(list, {idMethodText, idLines, NOTidLocalVars, NOTidLocalVarDefs, idShowInEditor,
                                  idClientFlag, idMethodIdent, idServiceKind});
}

// Operations 4, 5 and 6 ask for the type of a value; the number itself goes on to NOTtypeConstant
// to say which part is wanted.
bool typeRequest(int m2) { return m2 >= 4 && m2 <= 6; }

void setText(fldval& result, const std::string& text)
{
    result.setCharData(STRtagInternal, text.data(), int32_t(text.size()), 0);
}

// Works on a copy, so reading the characters leaves the caller's value as it was. The bytes go
// into the returned string before the copy ends, and a null data pointer gives an empty string.
std::string textOf(fldval& v)
{
    fldvalbuf copy;
    copy.assign(v);
    const unsigned char* data = nullptr;
    int32_t n = 0;
    copy.getCharData(STRtagInternal, data, n);
    return data ? std::string(reinterpret_cast<const char*>(data), size_t(n)) : std::string();
}

std::string paramString(notationparams& params, int n)
{
    fldvalbuf v;
    params.get(n, v);
    return textOf(v);
}

int32_t paramLong(notationparams& params, int n)
{
    fldvalbuf v;
    params.get(n, v);
    bool ok = false;
    return v.getLongConv(ok);
}

}  // namespace

// Raises error 25208 with its text, in which the first '$' is replaced by the message: "A $ B"
// with "x" becomes "A x B". A text without '$' is used unchanged, and the message is then not
// shown.
void NOTreportNotConverted(const std::string& message)
{
    str255 text;
    RESloadString(errNotConverted, text);
    std::string t(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
    size_t at = t.find('$');
    if (at != std::string::npos)
        t = t.substr(0, at) + message + t.substr(at + 1);
    // A str255 takes 255 characters at most, so a long message loses its end and whatever followed
    // the '$'.
    if (t.size() > 255)
        t.resize(255);
    str255 out(t.c_str(), STRtagInternal);
    RTsetErrCode(errNotConverted, &out);
}

namespace {

// The item a parameter refers to, when it is an item of that kind; the value that holds it lives
// as long as this does.
template <class T>
struct paramItem {
    fldvalbuf value;
    T* item = nullptr;
    paramItem(notationparams& params, int n, int32_t kind)
    {
        params.getItem(n, value);
        notationitem* it = value.type() == fftItemRef ? value.getItemRef(false, true) : nullptr;
        // The kind is tested before the cast, since the parameter may refer to an item of another
        // type. Callers test for null, which also stands for a parameter that is no item
        // reference.
        item = it && NOTisItem(it) && it->kind() == kind ? static_cast<T*>(it) : nullptr;
    }
};

}  // namespace

// An item is made either from a place in a class (library, number, line) or from an owner instance
// and its method id. With a valid owner, the place passed in is only a starting value:
// NOTrelocateMethod replaces it with the one the instance resolves to.
methoditem::methoditem(tqappfile* library, int32_t classNumber, int16_t item, int16_t method, void* owner,
                       int16_t ownerMethodId, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(NOTkindMethod, parent, id, methodChildren(), serialOut),
      library_(library),
      classNumber_(classNumber),
      item_(item),
      method_(method),
      owner_(owner),
      ownerMethodId_(ownerMethodId)
{
    // Validity is asked with serial 0 here because the instance's serial is not known yet. It is
    // stored now, so that later lookups compare the pointer with the instance it meant when the
    // item was made.
    if (owner_ && INSTisValid(owner_, 0)) {
        ownerSerial_ = static_cast<instlevel*>(owner_)->serial;
        NOTrelocateMethod(*this);
    }
}

// The constructor reads the owner's serial and looks up the place again, so only what it does not
// take, byNumber_ and the base's flags, is carried over by hand. The copy has no parent.
notationitem* methoditem::duplicate(uint32_t* serialOut)
{
    auto* d = new methoditem(library_, classNumber_, item_, method_, owner_, ownerMethodId_, nullptr, id(), serialOut);
    d->byNumber_ = byNumber_;
    giveFlagsTo(*d);
    return d;
}

bool methoditem::isSameItem(const RECREF&, notationitem* other)
{
    if (!other || other->kind() != NOTkindMethod)
        return false;
    auto* o = static_cast<methoditem*>(other);
    if (o->method_ != method_)
        return false;
    // When either item has an owner, the owner and its method id decide, not the place in the
    // class. An item made from an instance therefore never equals one made from a class, even if
    // both lead to the same line and method.
    if (owner_ || o->owner_)
        return o->owner_ == owner_ && o->ownerMethodId_ == ownerMethodId_;
    return o->library_ == library_ && o->classNumber_ == classNumber_ && o->item_ == item_;
}

bool methoditem::writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    // Only the method itself (id 0), taken by value, is written as its number; a property of the
    // method or an item reached by name keeps the base's form.
    if (id() != 0 || !byValue())
        return notationitem::writeTokens(ctx, capacity, buffer, used);
    return NOTputIdToken(capacity, buffer, used, numberToken, uint16_t(method_), implicit(), byValue());
}

// Finds where an instance's method is defined. The level that resolveMethod returns may differ
// from the owner, and it is that level's class and line which are given back. On false, cls and
// item are left untouched.
bool NOTownerMethodPlace(void* owner, uint32_t ownerSerial, int ownerMethodId, CLASSREF& cls, int16_t& item)
{
    if (!owner || !INSTisValid(owner, ownerSerial))
        return false;
    auto* level = static_cast<instlevel*>(owner);
    instlevel* defining = nullptr;
    int line = 0;
    level->resolveMethod(ownerMethodId, defining, line, false);
    if (!defining || !defining->hasClass())
        return false;
    cls = defining->cls;
    item = int16_t(line);
    return true;
}

// Brings an owner's method up to date with the instance's present class and line; method_ is not
// altered. Without a valid owner the stored place stays and the answer is false. True means that
// the line number changed, as from 3 to 5; a new class with the same line number still answers
// false.
bool NOTrelocateMethod(methoditem& m)
{
    CLASSREF cls;
    int16_t item = 0;
    if (!NOTownerMethodPlace(m.owner_, m.ownerSerial_, m.ownerMethodId_, cls, item))
        return false;
    const bool moved = item != m.item_;
    m.library_ = cls.library;
    m.classNumber_ = cls.number;
    m.item_ = item;
    return moved;
}

// Library, class, line and method number must all match the running call. The line being run is
// fetched as well but does not count, so any point within the method qualifies. Without the
// service the answer is false.
bool methoditem::runsThisMethod(const RECREF& call) const
{
    const NOTservices& s = NOTserviceTable();
    void* library = nullptr;
    int32_t number = 0;
    int16_t item = 0, method = 0, line = 0;
    return call.methodCall && s.runningMethodLine && s.runningMethodLine(call, library, number, item, method, line) &&
           library == library_ && number == classNumber_ && item == item_ && method == method_;
}

// A class that is gone counts as not locked, so callers also check that they have a format. The
// existence test has to come first because library_ is used right after it.
bool methoditem::locked() const
{
    return CLASSREF::exists(CLASSREF{library_, classNumber_}) &&
           (library_->getClassFlags(classNumber_) & LIBflagHidden) != 0;
}

// Gate for edits made through a format: the class is open, not hidden, and FMTcheckChange answers
// 0. The null test lets request pass its format on unchecked.
bool methoditem::changeable(INSTFMT* format) const
{
    return format && !locked() && FMTcheckChange(CLASSREF{library_, classNumber_}) == 0;
}

// To be called after the change has been stored: it opens its own format on the class and sees
// nothing of edits still held in the caller's. If the class cannot be opened it does nothing, and
// the caller's answer stands.
void NOTmethodChanged(methoditem& m)
{
    // The instances of the class see the changed method when they next run it: the class record
    // is written back through the class cache.
    int error = 0;
    INSTFMT f(m.library_, m.classNumber_, error);
    if (!error)
        f.saveClass(true);
}

// Relocates first, so that an instance's method is looked up in its present class, then opens the
// class's format for this one call. A null format tells request that the method's record cannot be
// used. A 0 from request hands the question to the base class.
int methoditem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    NOTrelocateMethod(*this);
    std::unique_ptr<INSTFMT> format;
    if (CLASSREF::exists(CLASSREF{library_, classNumber_})) {
        int error = 0;
        format = std::make_unique<INSTFMT>(library_, classNumber_, error);
        if (error || !format->hasRecord())
            format.reset();
    }
    // Method 501 or -1 drops the format, so requests that need the record go unanswered here,
    // while those that need none, such as types, still work.
    if (format && (method_ < 0 || method_ > maxMethodNumber))
        format.reset();
    // The name, description and code calls of the format take no line or method number; they act
    // on the position selected here.
    if (format)
        format->setPosition(item_, method_);
    int answered = request(format.get(), m1, m2, m3, params, result);
    return answered ? answered : notationitem::callMethod(m1, m2, m3, params, result);
}

// Looks for the cheapest true group: one already above the item, then one derived from a method
// item above it, and only then a new one built from the owner or from the class.
void methoditem::answerGroup(fldval& result)
{
    for (notationitem* up = parent(); up; up = up->parent())
        if (up->id() == idMethods) {
            // This group already stands in the item's own chain, so it is passed with false; the
            // groups made further down go in with true.
            result.setItemRef(up, false);
            return;
        }
    notationitem* group = nullptr;
    if (notationitem* method = parent() ? parent()->findAncestor(NOTidMethod, NOTidMethod) : nullptr) {
        // The clone is given the group's id because the original is still in use as an ancestor
        // and must keep its own.
        group = method->clone();
        if (!group)
            ERRoutOfMemory("NOTMETH", __LINE__);
        group->setId(idMethods);
    } else if (owner_) {
        group = NOTnewOwnerMethodParent(owner_, ownerSerial_);
    } else {
        // A field's method belongs to the field's methods, not the class's.
        group = NOTnewMethodParent(RECREF{}, library_, classNumber_, item_);
    }
    if (group)
        result.setItemRef(group, true);
    else
        NOTsetEmptyRef(result);
}

// Answers 1 when the request was dealt with, even if the result is false or empty, and 0 when the
// base should try. Groups are handled ahead of the m3 test, since their own operations come in m3;
// every property below that test needs m3 to be 0.
int methoditem::request(INSTFMT* format, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    const bool usable = format != nullptr;
    if (m1 == idLines)
        return usable && !locked() ? NOTmethodLineGroupRequest(*this, format, m2, m3, params, result) : 0;
    if (m1 == NOTidLocalVars) {
        // Only the call that runs this very method has local variables to show.
        const RECREF& call = NOTcallContext(params);
        return runsThisMethod(call)
                   ? NOTvarGroupCall(this, call, REFkindLocal, 0, 0, false, m1, m2, m3, params, result)
                   : 0;
    }
    if (m1 == NOTidLocalVarDefs) {
        if (!usable || item_ < 0)
            return 0;
        RECREF cls;
        cls.initLibClass(library_, classNumber_);
        return NOTvarGroupCall(this, cls, REFkindLocal, method_, item_, true, m1, m2, m3, params, result);
    }
    if (m3 != 0)
        return 0;
    switch (m1) {
    case NOTidValue:
    case NOTidMethod:
        if (m2 != subRead)
            return 0;
        if (notationitem* copy = clone()) {
            // Id 0 makes the copy stand for the method itself instead of the property that was
            // asked for.
            copy->setId(0);
            result.setItemRef(copy, true);
        } else {
            ERRoutOfMemory("NOTMETH", __LINE__);
        }
        return 1;
    case NOTidName: return nameRequest(format, true, m2, params, result);
    case NOTidDesc:
    case idMethodDesc: return nameRequest(format, false, m2, params, result);
    case NOTidType:
    case NOTidSubType:
    case NOTidLength:
        if (m2 != subRead)
            return 0;
        NOTtypeConstant(m1, fftItemRef, NOTkindMethod, 0, result);
        return 1;
    case NOTidAssign:
        if (m2 != subRead || !changeable(format))
            return 0;
        return copyFrom(*format, params, result);
    case NOTidCanAssign:
        if (m2 != subRead || !usable)
            return 0;
        NOTsetBool(result, !locked());
        return 1;
    case NOTidClass:
        if (m2 != subRead || !usable)
            return 0;
        if (notationitem* c = APPFMTnewClassItem(RECREF{}, library_, classNumber_,
                                                 library_->getClassKind(classNumber_), nullptr, 0))
            result.setItemRef(c, true);
        else
            NOTsetEmptyRef(result);
        return 1;
    case NOTidGroup:
        if (m2 == subAvailable) {
            NOTsetBool(result, true);
            return 1;
        }
        if (m2 != subRead)
            return 0;
        answerGroup(result);
        return 1;
    case NOTidIdent:
        if (m2 == subAvailable) {
            NOTsetBool(result, true);
            return 1;
        }
        if (m2 != subRead)
            return 0;
        // This ident is just the method's number; idMethodIdent below gives the one stored in the
        // class.
        result.setLong(method_);
        return 1;
    case idMethodIdent:
        if (m2 == 2) {
            str255 text;
            NOTgetItemText(textMethodIdent, text);
            result.setChar(text, 0);
            return 1;
        }
        if (m2 == subCanAssign) {
            NOTsetBool(result, false);
            return 1;
        }
        if (m2 != subRead || !usable)
            return 0;
        {
            int32_t ident = format->getMethodId(item_, method_);
            // A method with no stored id answers its number plus 0x4000: method 12 gives 12 +
            // 16384 = 16396.
            result.setLong(ident ? ident : method_ + identBias);
        }
        return 1;
    case idMethodText:
        if (typeRequest(m2)) {
            NOTtypeConstant(m2, fftChar, 0, methodTextLength, result);
            return 1;
        }
        return usable ? textRequest(*format, m2, params, result) : 0;
    case idShowInEditor: {
        if (!usable || locked() || m2 != subRead)
            return 0;
        const auto& show = NOTserviceTable().showMethod;
        if (!show)
            return 0;
        // A line outside 1 to 240 positions on no line.
        int32_t line = params.count() >= 1 ? paramLong(params, 1) : 0;
        if (line < 1 || line > maxLines)
            line = 0;
        show(library_, classNumber_, item_, method_, line);
        result.setLong(1);
        return 1;
    }
    case idClientFlag:
    case idServiceKind: return usable ? flagRequest(*format, m1, m2, params, result) : 0;
    default: return 0;
    }
}

// The method's name (column 1) and its description (column 5): read, typed and replaced alike.
int methoditem::nameRequest(INSTFMT* format, bool name, int m2, notationparams& params, fldval& result)
{
    switch (m2) {
    case subRead:
        if (name) {
            // With an id other than 0 the item stands for something below the method, so the base
            // answers for its name.
            if (!format || id() != 0)
                return 0;
            str255 text;
            format->getSelectedMethodName(text);
            // An unnamed method reads as its number, so method 7 gives "7".
            if (!text.length()) {
                std::string n = std::to_string(method_);
                text.set(n.c_str(), STRtagInternal);
            }
            result.setChar(text, 0);
        } else if (format) {
            format->getMethodDesc(result);
            // A description that is not held as characters reads as empty text, which keeps the
            // result in line with the character type answered below.
            if (result.type() != fftChar)
                result.setEmptyChar(0);
        } else {
            result.setEmptyChar(0);
        }
        return 1;
    case subAssign: {
        if (!changeable(format))
            return 0;
        if (name) {
            str255 text;
            NOTparamText(params, 1, text);
            format->setMethodName(text);
        } else {
            fldvalbuf text;
            params.get(1, text);
            format->setMethodDesc(text);
        }
        // The edit must be saved before NOTmethodChanged, which gets only the item and opens the
        // class anew.
        format->saveClass(true);
        NOTmethodChanged(*this);
        NOTsetBool(result, true);
        return 1;
    }
    case subCanAssign: NOTsetBool(result, true); return 1;
    default:
        if (!typeRequest(m2))
            return 0;
        NOTtypeConstant(m2, fftChar, 0, 255, result);
        return 1;
    }
}

int methoditem::textRequest(INSTFMT&, int m2, notationparams& params, fldval& result)
{
    // Locked classes still give and take the text of lines from 0x6000 on, so this test stands in
    // for a plain locked() in all the cases below.
    const bool open = !locked() || item_ >= firstOpenItem;
    const NOTservices& s = NOTserviceTable();
    switch (m2) {
    case subRead: {
        if (!open)
            return 0;
        std::string text;
        int count = s.methodLineCount ? s.methodLineCount(library_, classNumber_, item_, method_) : 0;
        for (int n = 1; n <= count; ++n) {
            str255 line;
            // An unreadable line counts as an empty one, so later lines keep their numbers. Three
            // lines "a", unreadable and "c" read as "a", two carriage returns and "c"; the last
            // line gets no return after it.
            if (!s.methodLineText || !s.methodLineText(library_, classNumber_, item_, method_, int16_t(n), line))
                line.set("", STRtagInternal);
            if (n > 1)
                text += '\r';
            text.append(reinterpret_cast<const char*>(line.chars()), size_t(line.length()));
        }
        setText(result, text);
        return 1;
    }
    case subAssign: {
        // changeable is not used here because it refuses every locked class, including the open
        // lines; the change check is therefore made directly.
        if (!open || FMTcheckChange(CLASSREF{library_, classNumber_}) != 0 || !s.setMethodText)
            return 0;
        std::string message;
        int r = s.setMethodText(library_, classNumber_, item_, method_, paramString(params, 1), message);
        // A text that cannot be set raises the error and answers false, yet the request still
        // counts as handled, so the base is not asked.
        if (r != 0)
            NOTreportNotConverted(message);
        else
            NOTmethodChanged(*this);
        NOTsetBool(result, r == 0);
        return 1;
    }
    case subCanAssign:
    case subAvailable: NOTsetBool(result, open); return 1;
    default: return 0;
    }
}

// Serves two settings of a method: the flag, which can be set only in a remote form class, and the
// service kind, which can be set only where isPublishable allows it. Both can be read in any class
// whose record could be opened.
int methoditem::flagRequest(INSTFMT& format, int m1, int m2, notationparams& params, fldval& result)
{
    const int kind = library_->getClassKind(classNumber_);
    if (m1 == idClientFlag) {
        switch (m2) {
        case subRead: NOTsetBool(result, format.getMethodFlag(item_, method_)); return 1;
        case subAssign: {
            if (!changeable(&format) || kind != kindRemoteForm)
                return 0;
            bool on = paramLong(params, 1) != 0;
            // Setting the flag to the value it already has saves nothing and still answers true.
            if (on != format.getMethodFlag(item_, method_)) {
                format.setMethodFlag(item_, method_, on);
                format.saveClass(true);
                NOTmethodChanged(*this);
            }
            NOTsetBool(result, true);
            return 1;
        }
        case subCanAssign: NOTsetBool(result, kind == kindRemoteForm && !locked()); return 1;
        default: return 0;
        }
    }
    switch (m2) {
    case subRead: {
        // The class stores a constant's value, not its number. Reading looks for the constant from
        // 1550 to 1559 that has this value, and a value with no such constant comes back as a
        // plain number.
        int value = format.getPublicationKind(item_, method_, false);
        int16_t constant = 0;
        if (CALCfindConstByValue(firstServiceKind, lastServiceKind, value, constant))
            result.setConst(constant);
        else
            result.setLong(value);
        return 1;
    }
    case subAssign: {
        if (!changeable(&format) || !format.isPublishable(item_, method_))
            return 0;
        fldvalbuf v;
        params.get(1, v);
        bool ok = false;
        int constant = v.getConst(firstServiceKind, lastServiceKind, ok);
        // Anything but a constant from 1550 to 1559 answers false as a handled request, and the
        // stored kind stays as it was.
        if (!ok || constant < firstServiceKind || constant > lastServiceKind) {
            NOTsetBool(result, false);
            return 1;
        }
        // Turns the constant's number into its value, the reverse of the lookup done when reading.
        format.setPublicationKind(item_, method_, int(CALCconstValue(int16_t(constant))), false);
        format.saveClass(true);
        NOTmethodChanged(*this);
        NOTsetBool(result, true);
        return 1;
    }
    case subCanAssign: NOTsetBool(result, !locked() && format.isPublishable(item_, method_)); return 1;
    default: return 0;
    }
}

// Replaces this method's name and code with those of the method item in parameter 1. It answers 0
// when the parameter is no method item or its class is gone, and false when the source is locked
// or cannot be read or the result cannot be stored.
int methoditem::copyFrom(INSTFMT& format, notationparams& params, fldval& result)
{
    paramItem<methoditem> given(params, 1, NOTkindMethod);
    methoditem* source = given.item;
    if (!source)
        return 0;
    // The source may belong to an instance too, so its place is refreshed before it is compared or
    // read.
    NOTrelocateMethod(*source);
    CLASSREF from{source->library_, source->classNumber_};
    if (!CLASSREF::exists(from))
        return 0;
    // Assigning a method to itself succeeds without opening or writing anything.
    if (from.library == library_ && from.number == classNumber_ && source->method_ == method_ &&
        source->item_ == item_) {
        NOTsetBool(result, true);
        return 1;
    }
    if ((from.library->getClassFlags(from.number) & LIBflagHidden) != 0) {
        NOTsetBool(result, false);
        return 1;
    }
    str255 name;
    INSTcode code;
    {
        int error = 0;
        // The source's format lives only inside this block. Name and code are taken out into
        // locals, so it is closed before the target is written, also when both methods are in one
        // class.
        INSTFMT other(from.library, from.number, error);
        if (error) {
            NOTsetBool(result, false);
            return 1;
        }
        other.setPosition(source->item_, source->method_);
        other.getSelectedMethodName(name);
        other.readCode(code, true);
    }
    // Each step runs only if the one before gave 0, so a failure in setting the name or the code
    // leaves the class unsaved.
    bool ok = format.setMethodName(name) == 0 && format.setLineData(code, true) == 0 && format.saveClass(true) == 0;
    if (ok)
        NOTmethodChanged(*this);
    NOTsetBool(result, ok);
    return 1;
}

// ---- the line group --------------------------------------------------------------------------------

notationitem* methoditem::lineItem(int16_t line, bool byNumber, notationparams& params)
{
    // The new line hangs under a clone of the group the request came through, which keeps the
    // caller's path. If there is none, a clone of this method gets a new line group as its child.
    notationitem* above = nullptr;
    if (params.item && NOTisItem(params.item))
        if (notationitem* group = params.item->findAncestor(idLines, idLines))
            above = group->clone();
    if (!above) {
        notationitem* self = clone();
        if (!self)
            ERRoutOfMemory("NOTMETH", __LINE__);
        above = self->createChild(RECREF{}, idLines, false);
    }
    notationitem* made = NOTnewMethodLineItem(library_, classNumber_, item_, method_, line, above, 0, owner_,
                                              ownerMethodId_);
    // Marks a line that was asked for by number, so that the item remembers how it was reached.
    if (byNumber)
        made->setByValue(true);
    return made;
}

// Answers for the group of a method's lines. Here m2 is the group's member and m3 the operation on
// it. What is not dealt with, including a line number out of range or a change that is not
// allowed, ends in NOTgetCommonProperty.
int NOTmethodLineGroupRequest(methoditem& m, INSTFMT* format, int m2, int m3, notationparams& params,
                              fldval& result)
{
    const NOTservices& s = NOTserviceTable();
    const int count = s.methodLineCount ? s.methodLineCount(m.library_, m.classNumber_, m.item_, m.method_) : 0;
    if (m3 == subAvailable && m2 >= NOTidAdd && m2 <= 46) {
        // Of the ids from NOTidAdd to 46, only NOTidAdd is reported as available.
        NOTsetBool(result, m2 == NOTidAdd);
        return 1;
    }
    if (m3 == 0) {
        switch (m2) {
        case NOTidValue: {
            notationitem* self = m.clone();
            if (!self)
                ERRoutOfMemory("NOTMETH", __LINE__);
            result.setItemRef(self->createChild(RECREF{}, idLines, false), true);
            return 1;
        }
        case NOTidFindName:
        case NOTidMember: {
            int32_t n = paramLong(params, 1);
            // Lines count from 1: in a method of 4 lines, 0 and 5 are left to the common
            // properties.
            if (n < 1 || n > count)
                break;
            result.setItemRef(m.lineItem(int16_t(n), m2 == NOTidMember, params), true);
            return 1;
        }
        case NOTidFirst: result.setItemRef(m.lineItem(1, false, params), true); return 1;
        case NOTidNext: {
            paramItem<methodlineitem> given(params, 1, NOTkindMethodLine);
            methodlineitem* after = given.item;
            if (after && after->library() == m.library_ && after->classNumber() == m.classNumber_ &&
                after->lineNumber() < count)
                result.setItemRef(m.lineItem(int16_t(after->lineNumber() + 1), false, params), true);
            else
                NOTsetEmptyRef(result);
            return 1;
        }
        case NOTidAdd:
        case 45:
        case 46:
        case NOTidRemove:
            if (!m.changeable(format))
                break;
            return m.lineGroupChange(m2, params, result);
        default: break;
        }
    }
    return NOTgetCommonProperty(&m, NOTkindMethodLine, 257, 0, textLinesAdd, idLines, m2, m3, params, result);
}

// Adds or removes one line. The caller has already checked that the class may be changed; it is
// not tested again here.
int methoditem::lineGroupChange(int m2, notationparams& params, fldval& result)
{
    const NOTservices& s = NOTserviceTable();
    const int count = s.methodLineCount ? s.methodLineCount(library_, classNumber_, item_, method_) : 0;
    if (m2 == NOTidRemove) {
        paramItem<methodlineitem> given(params, 1, NOTkindMethodLine);
        methodlineitem* line = given.item;
        // The removal is the last term of the condition, so it runs only after the item's class
        // and its line number have been checked against the present count.
        bool ok = line && line->library() == library_ && line->classNumber() == classNumber_ &&
                  line->lineNumber() >= 1 && line->lineNumber() <= count && s.removeMethodLine &&
                  s.removeMethodLine(library_, classNumber_, item_, method_, line->lineNumber());
        if (ok)
            NOTmethodChanged(*this);
        NOTsetBool(result, ok);
        return 1;
    }
    // A method that already has 240 lines takes no more: the request goes unanswered and raises no
    // error here.
    if (count >= maxLines || !s.appendMethodLine)
        return 0;
    std::string message;
    // The text is parameter 1 for NOTidAdd and parameter 2 for ids 45 and 46. The answer is the
    // new line's number, and 0 or less means that the line was not accepted.
    int made = s.appendMethodLine(library_, classNumber_, item_, method_, paramString(params, m2 == NOTidAdd ? 1 : 2),
                                  message);
    if (made <= 0) {
        NOTreportNotConverted(message);
        NOTsetEmptyRef(result);
        return 1;
    }
    NOTmethodChanged(*this);
    result.setItemRef(lineItem(int16_t(made), false, params), true);
    return 1;
}

// ---- making method items -----------------------------------------------------------------------------

notationitem* NOTnewMethodParent(const RECREF& ctx, tqappfile* library, int32_t classNumber, int16_t item)
{
    if (!CLASSREF::exists(CLASSREF{library, classNumber}))
        return nullptr;
    const int kind = library->getClassKind(classNumber);
    notationitem* owner = item != 0 ? NOTnewFieldItem(ctx, library, classNumber, kind, item, nullptr, 0)
                                    : APPFMTnewClassItem(ctx, library, classNumber, kind, nullptr, 0);
    if (!owner)
        return nullptr;
    notationitem* group = owner->createChild(ctx, idMethods, false);
    // Without a child nothing else holds the new owner item, so it has to be deleted here.
    if (!group)
        delete owner;
    return group;
}

// Makes an item for a method at a known place in a class. When no group can be built the item is
// still made, without a parent.
notationitem* NOTnewMethodItem(const RECREF& ctx, tqappfile* library, int32_t classNumber, int16_t item,
                               int16_t method, notationitem* parent, int16_t id)
{
    if (!parent)
        parent = NOTnewMethodParent(ctx, library, classNumber, item);
    return new methoditem(library, classNumber, item, method, nullptr, 0, parent, id);
}

// Builds the methods group below a new item for the instance, or gives null once the instance is
// no longer valid. A serial of 0 is passed by callers that have none stored.
notationitem* NOTnewOwnerMethodParent(void* owner, uint32_t ownerSerial)
{
    if (!owner || !INSTisValid(owner, ownerSerial))
        return nullptr;
    notationitem* top = INSTnewItemRef(static_cast<instlevel*>(owner), nullptr, 0);
    return top ? top->createChild(RECREF{}, idMethods, false) : nullptr;
}

notationitem* NOTnewOwnerMethodItem(const RECREF&, void* owner, int16_t ownerMethodId, int16_t method,
                                    notationitem* parent, int16_t id)
{
    if (!owner || !INSTisValid(owner, 0))
        return nullptr;
    if (!parent)
        parent = NOTnewOwnerMethodParent(owner, 0);
    // The place is left empty on purpose of the constructor's lookup: it fills in library, class
    // and line from the owner and its method id.
    return new methoditem(nullptr, 0, 0, method, owner, ownerMethodId, parent, id);
}
