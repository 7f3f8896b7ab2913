// Method line items: see methodlineitem.h.
#include "notation/methodlineitem.h"

#include <string>

#include "core/errors.h"
#include "core/strings.h"
#include "library/classref.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "notation/methoditem.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/services.h"
#include "notation/tokenwriter.h"
#include "values/fldval.h"

namespace {

constexpr int idLineText = 444;
constexpr int idLines = 587;
constexpr int subAssign = 9;
constexpr int subCanAssign = 10;
constexpr int subCanAssignToo = 11;
constexpr int maxMethodNumber = 500;
constexpr int maxLineNumber = 240;
// The length of a line's text as a type: a method line is character text of any length.
constexpr int32_t lineTextLength = 100000000;

uint16_t* lineChildren()
{
    static std::vector<uint16_t> list;
    return NOTownChildList(list, {idLineText});
}

bool lineInRange(int line) { return line >= 1 && line <= maxLineNumber; }

}  // namespace

methodlineitem::methodlineitem(void* library, int32_t classNumber, int16_t item, int16_t method, int16_t line,
                               notationitem* parent, int16_t id, uint32_t* serialOut, void* owner,
                               int16_t ownerMethodId)
    : notationitem(NOTkindMethodLine, parent, id, lineChildren(), serialOut),
      library_(library),
      classNumber_(classNumber),
      item_(item),
      method_(method),
      line_(line),
      owner_(owner),
      ownerMethodId_(ownerMethodId)
{
    if (owner_ && INSTisValid(owner_, 0))
        ownerSerial_ = static_cast<instlevel*>(owner_)->serial;
}

notationitem* methodlineitem::duplicate(uint32_t* serialOut)
{
    auto* d = new methodlineitem(library_, classNumber_, item_, method_, line_, nullptr, id(), serialOut, owner_,
                                 ownerMethodId_);
    d->ownerSerial_ = ownerSerial_;
    giveFlagsTo(*d);
    return d;
}

bool methodlineitem::isSameItem(const RECREF&, notationitem* other)
{
    if (!other || other->kind() != NOTkindMethodLine)
        return false;
    auto* o = static_cast<methodlineitem*>(other);
    if (o->line_ != line_ || o->method_ != method_)
        return false;
    if (owner_ || o->owner_)
        return o->owner_ == owner_ && o->ownerMethodId_ == ownerMethodId_;
    return o->library_ == library_ && o->classNumber_ == classNumber_ && o->item_ == item_;
}

// A line found by its number is stored as that number, so that it is found again the same way.
bool methodlineitem::writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    constexpr int numberToken = 3;
    if (id() != 0 || !byValue())
        return notationitem::writeTokens(ctx, capacity, buffer, used);
    return NOTputIdToken(capacity, buffer, used, numberToken, uint16_t(line_), implicit(), byValue());
}

bool NOTrelocateMethodLine(methodlineitem& line)
{
    CLASSREF cls;
    int16_t item = 0;
    if (!NOTownerMethodPlace(line.owner_, line.ownerSerial_, line.ownerMethodId_, cls, item))
        return false;
    const bool moved = item != line.item_;
    line.library_ = cls.library;
    line.classNumber_ = cls.number;
    line.item_ = item;
    return moved;
}

bool methodlineitem::usable() const
{
    CLASSREF cls{static_cast<tqappfile*>(library_), classNumber_};
    return CLASSREF::exists(cls) && method_ >= 0 && method_ <= maxMethodNumber;
}

bool methodlineitem::locked() const
{
    CLASSREF cls{static_cast<tqappfile*>(library_), classNumber_};
    return (cls.library->getClassFlags(classNumber_) & LIBflagHidden) != 0;
}

void methodlineitem::answerGroup(fldval& result)
{
    for (notationitem* up = parent(); up; up = up->parent())
        if (up->id() == idLines) {
            result.setItemRef(up, false);
            return;
        }
    if (notationitem* group = NOTnewMethodLineParent(library_, classNumber_, item_, method_, owner_, ownerMethodId_))
        result.setItemRef(group, true);
    else
        NOTsetEmptyRef(result);
}

int methodlineitem::replaceText(notationparams& params, fldval& result)
{
    const NOTservices& s = NOTserviceTable();
    if (!s.setMethodLine || FMTcheckChange(CLASSREF{static_cast<tqappfile*>(library_), classNumber_}) != 0)
        return 0;
    fldvalbuf given;
    params.get(1, given);
    const unsigned char* data = nullptr;
    int32_t n = 0;
    given.getCharData(STRtagInternal, data, n);
    std::string text = data ? std::string(reinterpret_cast<const char*>(data), size_t(n)) : std::string();
    std::string message;
    bool ok = s.setMethodLine(library_, classNumber_, item_, method_, line_, text, message) == 0;
    if (!ok)
        NOTreportNotConverted(message);
    NOTsetBool(result, ok);
    return 1;
}

int methodlineitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    const bool live = usable();
    switch (m1) {
    case NOTidValue:
        if (m2 != 0)
            break;
        result.setItemRef(clone(), true);
        return 1;
    case NOTidName:
        if (m3 != 0)
            break;
        if (m2 == 0 && live && id() == 0) {
            std::string number = std::to_string(line_);
            result.setChar(str255(number.c_str(), STRtagInternal), 0);
            return 1;
        }
        if (m2 >= 4 && m2 <= 6) {
            NOTtypeConstant(m2, fftChar, 0, 255, result);
            return 1;
        }
        break;
    case NOTidType:
    case NOTidSubType:
    case NOTidLength:
        if (m2 != 0)
            break;
        NOTtypeConstant(m1, fftItemRef, NOTkindMethodLine, 0, result);
        return 1;
    case NOTidGroup:
        if (m3 != 0)
            break;
        if (m2 == subCanAssignToo) {
            NOTsetBool(result, true);
            return 1;
        }
        if (m2 != 0 || !live)
            break;
        answerGroup(result);
        return 1;
    case NOTidIdent:
        if (m2 == 11 && m3 == 0) {
            NOTsetBool(result, true);
            return 1;
        }
        if (m2 != 0)
            break;
        result.setLong(line_);
        return 1;
    case idLineText: {
        if (m3 != 0)
            break;
        if (m2 == 2) {
            str255 text;
            NOTgetItemText(idLineText, text);
            result.setChar(text, 0);
            return 1;
        }
        if (m2 >= 4 && m2 <= 6) {
            NOTtypeConstant(m2, fftChar, 0, lineTextLength, result);
            return 1;
        }
        if (m2 == subCanAssign || m2 == subCanAssignToo) {
            NOTsetBool(result, live && !locked());
            return 1;
        }
        if (m2 == subAssign) {
            NOTrelocateMethodLine(*this);
            return usable() && !locked() && lineInRange(line_) ? replaceText(params, result) : 0;
        }
        if (m2 != 0 || !live || locked())
            break;
        NOTrelocateMethodLine(*this);
        const NOTservices& s = NOTserviceTable();
        str255 text;
        if (!lineInRange(line_) || !s.methodLineText ||
            !s.methodLineText(library_, classNumber_, item_, method_, line_, text))
            text.set("", STRtagInternal);
        result.setChar(text, 0);
        return 1;
    }
    default: break;
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

notationitem* NOTnewMethodLineItem(void* library, int32_t classNumber, int16_t item, int16_t method, int16_t line,
                                   notationitem* parent, int16_t id, void* owner, int16_t ownerMethodId)
{
    return new methodlineitem(library, classNumber, item, method, line, parent, id, nullptr, owner, ownerMethodId);
}

notationitem* NOTnewMethodLineParent(void* library, int32_t classNumber, int16_t item, int16_t method, void* owner,
                                     int16_t ownerMethodId)
{
    notationitem* above =
        owner ? NOTnewOwnerMethodItem(RECREF{}, owner, ownerMethodId, method, nullptr, 0)
              : NOTnewMethodItem(RECREF{}, static_cast<tqappfile*>(library), classNumber, item, method, nullptr, 0);
    return above ? above->createChild(RECREF{}, idLines, false) : nullptr;
}

notationitem* NOTrunningMethodLineItem(const RECREF& ctx)
{
    const NOTservices& s = NOTserviceTable();
    void* library = nullptr;
    int32_t classNumber = 0;
    int16_t item = 0, method = 0, line = 0;
    if (!s.runningMethodLine || !s.runningMethodLine(ctx, library, classNumber, item, method, line))
        return nullptr;
    return NOTnewMethodLineItem(library, classNumber, item, method, line, nullptr, 0);
}
