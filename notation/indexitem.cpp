// Index and index segment items: see indexitem.h.
#include "notation/indexitem.h"

#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/filefmt.h"
#include "library/libfile.h"
#include "notation/childlists.h"
#include "notation/classitem.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/services.h"
#include "notation/tokenwriter.h"
#include "notation/vargroups.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Answers notation requests on the indexes of a file class and on their segments, and makes the
// items that stand for them. An item holds just its library, class number, index and segment
// numbers, so a call opens the class format afresh with that index selected. callMethod offers the
// request to answer, which hands assignments to change; what neither takes goes on to the base
// item. The two group request functions find, add and remove members of the lists. Edits are made
// in the open format and reach the class through saveClass, so a property assignment counts as
// done only when the save succeeds too.
constexpr int idDataName = 443;
constexpr int idFirstFlag = 453;
constexpr int idColumnItem = 19;
constexpr int idDescription = 2;
// These three are compared with m2 in the answer methods, where m1 is the property. In the segment
// group request the property has moved to m2, so subCanAssignToo is compared with m3 there.
constexpr int subAssign = 9;
constexpr int subCanAssign = 10;
constexpr int subCanAssignToo = 11;
constexpr int numberToken = 3;
constexpr int addParameterCode = 1025;
constexpr int indexAddText = 1913;
constexpr int segmentAddText = 1914;

// One static list serves all index items, so the pointer given to their constructor stays valid
// for as long as the program uses them.
uint16_t* indexChildren()
{
    static std::vector<uint16_t> list;
    return NOTownChildList(list, {NOTidIndexFlag, NOTidSingleSegment, idFirstFlag, idDataName, NOTidSegmentGroup});
}

uint16_t* segmentChildren()
{
    static std::vector<uint16_t> list;
    return NOTownChildList(list, {NOTidIndexOf, idDataName, NOTidSegmentValue, idFirstFlag});
}

// The file class format of an item, open with its index selected; null when the item is not usable.
std::unique_ptr<filefmt> openIndex(tqappfile* library, int32_t number, int index)
{
    // The class is looked up before the format is opened on it, and callers must be ready for
    // null: the answer methods still answer some requests without a format.
    if (!library || !CLASSREF::exists(CLASSREF{library, number}))
        return nullptr;
    int error = 0;
    auto f = std::make_unique<filefmt>(library, number, &error);
    // Indexes count from 1. For a class with two indexes, 1 and 2 open and 0 or 3 give null.
    if (error || index < 1 || index > f->indexCount())
        return nullptr;
    // The selection is state inside the format. The getIndexPart, setIndexPart and name calls made
    // later take no index number and work on the one selected here.
    f->selectIndex(index);
    return f;
}

// Gives the number alone; whether the conversion worked is not passed on. Callers that need to
// tell a missing parameter check the parameter count first.
int32_t paramLong(notationparams& params, int n)
{
    fldvalbuf v;
    params.get(n, v);
    bool ok = false;
    return v.getLongConv(ok);
}

void setText(fldval& result, const std::string& text) { result.setChar(str255(text.c_str(), STRtagInternal), 0); }

// The name of column n of the format's definition; empty for column 0.
void columnName(filefmt& f, int column, fldval& result)
{
    str255 name;
    if (column > 0) {
        // getColumnName takes no column number, so the wanted column has to be made current first.
        f.ensureColumn(column);
        f.getColumnName(name);
    }
    result.setChar(name, 0);
}

// The column that parameter n names in the format's definition; 0 when none.
int namedColumn(filefmt& f, notationparams& params, int n)
{
    str255 name;
    NOTparamText(params, n, name);
    // findColumn leaves the column it found as the current one, which is where the number comes
    // from. Callers rely on 0 never being a usable column.
    return name.length() && f.findColumn(name) ? f.currentColumn() : 0;
}

// Writes segment k back with its second flag byte cleared, and saves the class. 0 or the error.
int putSegment(filefmt& f, int k, RECDEFkeyPart part)
{
    // The part was passed by value, so the caller's copy keeps its own flag.
    part.second = 0;
    // A refused part returns here, before the save, so the class is not written for a change that
    // did not go in.
    if (int e = f.setIndexPart(k, part))
        return e;
    return f.saveClass(true);
}

// The answer of a change: 1 when it took effect.
int changed(int error, fldval& result)
{
    // The two numbers differ in meaning. The result says whether the change worked; the returned 1
    // says the request was handled, so a failed change is not offered to the base item as well.
    result.setLong(error == 0 ? 1 : 0);
    return 1;
}

// The nearest ancestor with the id as a reference not owned, else the new item owned.
void groupAnswer(notationitem* self, int id, notationitem* made, fldval& result)
{
    // The search starts at the parent, so an item does not find itself. This function owns made
    // from the start: it deletes it when an ancestor serves, and otherwise passes it to result.
    // The ancestor belongs to its own chain, hence the reference that does not own it.
    if (notationitem* above = self->parent() ? self->parent()->findAncestor(id, id) : nullptr) {
        delete made;
        result.setItemRef(above, false);
    } else if (made)
        result.setItemRef(made, true);
    else
        NOTsetEmptyRef(result);
}

RECREF classContext(tqappfile* library, int32_t number)
{
    RECREF r;
    r.initLibClass(library, number);
    return r;
}

}  // namespace

// ---- index items ----------------------------------------------------------------------------

bool indexitembase::sameIndex(notationitem* other) const
{
    // The kind is compared first because the cast below depends on it. It also keeps an index item
    // and a segment item of the same index from counting as equal.
    if (!other || other->kind() != kind())
        return false;
    auto* o = static_cast<indexitembase*>(other);
    return o->library_ == library_ && o->classNumber_ == classNumber_ && o->index_ == index_;
}

indexitem::indexitem(tqappfile* library, int32_t classNumber, int16_t index, notationitem* parent, int16_t id,
                     uint32_t* serialOut)
    : indexitembase(NOTkindFileIndex, library, classNumber, index, parent, id, indexChildren(), serialOut)
{
}

// The copy starts without a parent; it keeps the id, and giveFlagsTo carries the flags over.
notationitem* indexitem::duplicate(uint32_t* serialOut)
{
    auto* d = new indexitem(library_, classNumber_, index_, nullptr, id(), serialOut);
    giveFlagsTo(*d);
    return d;
}

bool indexitem::isSameItem(const RECREF&, notationitem* other) { return sameIndex(other); }

bool indexitem::writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    // An item reached through an id is written by the base class. One with id 0 was reached by
    // number, so its index number is the token: index 3 is written as a number token holding 3.
    if (id() != 0)
        return notationitem::writeTokens(ctx, capacity, buffer, used);
    return NOTputIdToken(capacity, buffer, used, numberToken, uint16_t(index_), implicit(), byValue());
}

int indexitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    std::unique_ptr<filefmt> f = openIndex(library_, classNumber_, index_);
    // Segment group requests branch off before the m3 test, since they use m2 as the method and m3
    // as the sub-request. Without a format the request goes on like any other.
    if (m1 == NOTidSegmentGroup && f)
        return NOTindexSegGroupRequest(*this, f.get(), m2, m3, params, result);
    if (m3 == 0 && answer(f.get(), m1, m2, params, result))
        return 1;
    return notationitem::callMethod(m1, m2, m3, params, result);
}

int indexitem::answer(filefmt* f, int m1, int m2, notationparams& params, fldval& result)
{
    // The requests down to the test of f depend on the item's own numbers or on constants, so they
    // are answered even when the index cannot be opened.
    bool text = m1 == NOTidName || m1 == idDescription || m1 == idDataName;
    if (text && m2 >= 4 && m2 <= 6) {
        NOTtypeConstant(m2, fftChar, 0, 255, result);
        return 1;
    }
    bool flag = m1 == NOTidIndexFlag || m1 == idFirstFlag;
    if ((text || flag) && m2 == subCanAssign) {
        result.setLong(1);
        return 1;
    }
    if ((m1 == NOTidGroup || m1 == NOTidIdent) && m2 == subCanAssignToo) {
        result.setLong(1);
        return 1;
    }
    if (m1 == NOTidType || m1 == NOTidSubType || m1 == NOTidLength) {
        if (m2 != 0)
            return 0;
        NOTtypeConstant(m1, fftItemRef, NOTkindFileIndex, 0, result);
        return 1;
    }
    if (m1 == NOTidIdent && m2 == 0) {
        result.setLong(index_);
        return 1;
    }
    // Without an open index, a plain request for the value answers with an empty reference and the
    // rest is left to the base item. Below this test f can be used freely.
    if (!f) {
        if (m1 != NOTidValue || m2 != 0)
            return 0;
        NOTsetEmptyRef(result);
        return 1;
    }
    if (m2 == subAssign)
        return change(*f, m1, params, result);
    if (m2 != 0)
        return 0;
    RECDEFkeyPart first;
    // The first segment stands for the whole index in several cases below: its column gives the
    // column item and the data name, and its flag gives the first flag.
    f->getIndexPart(1, first);
    str255 s;
    switch (m1) {
    // With a null parent, NOTnewIndexItem builds the class and index group steps itself, so the
    // answer is a complete chain that result owns.
    case NOTidValue: result.setItemRef(NOTnewIndexItem(NOTcallContext(params), library_, classNumber_, index_,
                                                       nullptr, 0),
                                       true);
        return 1;
    case NOTidName:
        if (id() != 0)
            return 0;
        f->getIndexName(s);
        // An index without a name answers with its number as text: an unnamed index 2 reads as
        // "2".
        if (s.isEmpty())
            s.set(std::to_string(index_).c_str(), STRtagInternal);
        result.setChar(s, 0);
        return 1;
    case idDescription: f->getIndexDesc(s); result.setChar(s, 0); return 1;
    case idColumnItem: {
        // A column item is made only for a first segment that has a column, in a class of the file
        // kind; otherwise the base item gets the request.
        if (first.column == 0 || library_->getClassKind(classNumber_) != LIBkindFile)
            return 0;
        RECREF ctx = classContext(library_, classNumber_);
        result.setItemRef(NOTnewVarDefItem(ctx, classNumber_, int16_t(first.column), 0, 0, nullptr, 0), true);
        return 1;
    }
    // The fresh group item is made before the ancestors are searched, and groupAnswer deletes it
    // if one of them is the index group.
    case NOTidGroup:
        groupAnswer(this, NOTidIndexGroup, NOTnewIndexParent(NOTcallContext(params), library_, classNumber_),
                    result);
        return 1;
    case idDataName: columnName(*f, first.column, result); return 1;
    case idFirstFlag: result.setLong(first.first != 0 ? 1 : 0); return 1;
    case NOTidIndexFlag: result.setLong(f->getIndexOption() != 0 ? 1 : 0); return 1;
    case NOTidSingleSegment: result.setLong(f->indexPartCount() == 1 ? 1 : 0); return 1;
    default: return 0;
    }
}

// Works on the index that openIndex selected in f. Returning 0 leaves the request to the base
// item, while a change that was tried returns 1 with its outcome in result.
int indexitem::change(filefmt& f, int m1, notationparams& params, fldval& result)
{
    str255 s;
    RECDEFkeyPart first;
    // Read before the switch so that replacing the column or the flag writes back the other fields
    // of the first segment as they were.
    f.getIndexPart(1, first);
    switch (m1) {
    case NOTidName:
    case idDescription: {
        NOTparamText(params, 1, s);
        // Name and description do not go through putSegment, so the save is made here, and only if
        // the setter reported no error.
        int e = m1 == NOTidName ? f.setIndexName(s) : f.setIndexDesc(s);
        return changed(e ? e : f.saveClass(true), result);
    }
    case idDataName: {
        // A name the definition does not hold changes nothing.
        int column = namedColumn(f, params, 1);
        if (!column)
            return 0;
        first.column = column;
        return changed(putSegment(f, 1, first), result);
    }
    case idFirstFlag:
        first.first = paramLong(params, 1) != 0;
        return changed(putSegment(f, 1, first), result);
    case NOTidIndexFlag: {
        // Whatever number is given, the option is stored as 0 or 1: a parameter of 5 is stored as
        // 1.
        int e = f.setIndexOption(paramLong(params, 1) != 0 ? 1 : 0);
        return changed(e ? e : f.saveClass(true), result);
    }
    default: return 0;
    }
}

// ---- index segment items --------------------------------------------------------------------

indexsegitem::indexsegitem(tqappfile* library, int32_t classNumber, int16_t index, int16_t segment,
                           notationitem* parent, int16_t id, uint32_t* serialOut)
    : indexitembase(NOTkindIndexSegment, library, classNumber, index, parent, id, segmentChildren(), serialOut),
      segment_(segment)
{
}

notationitem* indexsegitem::duplicate(uint32_t* serialOut)
{
    auto* d = new indexsegitem(library_, classNumber_, index_, segment_, nullptr, id(), serialOut);
    giveFlagsTo(*d);
    return d;
}

bool indexsegitem::isSameItem(const RECREF&, notationitem* other)
{
    // sameIndex has to come first: it establishes that other is not null and has this item's kind,
    // which the cast relies on.
    return sameIndex(other) && static_cast<indexsegitem*>(other)->segment_ == segment_;
}

bool indexsegitem::writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    // The same rule as for index items, with the segment number in the token: segment 2 of index 5
    // writes 2, and the 5 comes from the steps above it.
    if (id() != 0)
        return notationitem::writeTokens(ctx, capacity, buffer, used);
    return NOTputIdToken(capacity, buffer, used, numberToken, uint16_t(segment_), implicit(), byValue());
}

int indexsegitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    std::unique_ptr<filefmt> f = openIndex(library_, classNumber_, index_);
    // A null format is passed on as it is; answer deals with it after the requests that need none.
    if (m3 == 0 && answer(f.get(), m1, m2, params, result))
        return 1;
    return notationitem::callMethod(m1, m2, m3, params, result);
}

int indexsegitem::answer(filefmt* f, int m1, int m2, notationparams& params, fldval& result)
{
    if (m1 == idDataName && m2 >= 4 && m2 <= 6) {
        NOTtypeConstant(m2, fftChar, 0, 255, result);
        return 1;
    }
    // Two shapes of type question share this branch. The item's own type is asked through m1 with
    // m2 at 0, while the type of the index reference is asked through m2, from 4 to 6. The
    // constant and the kind are chosen to match.
    if ((m1 == NOTidType || m1 == NOTidSubType || m1 == NOTidLength || m1 == NOTidIndexOf) &&
        (m1 == NOTidIndexOf ? m2 >= 4 && m2 <= 6 : m2 == 0)) {
        NOTtypeConstant(m1 == NOTidIndexOf ? m2 : m1, fftItemRef,
                        m1 == NOTidIndexOf ? NOTkindFileIndex : NOTkindIndexSegment, 0, result);
        return 1;
    }
    bool assignable = m1 == idDataName || m1 == idFirstFlag || m1 == NOTidSegmentValue;
    if ((assignable && m2 == subCanAssign) || ((m1 == NOTidGroup || m1 == NOTidIdent) && m2 == subCanAssignToo)) {
        result.setLong(1);
        return 1;
    }
    // A segment has no stored name, so its name is its number as text. Both answers come from the
    // item alone and need no format.
    if (m2 == 0 && (m1 == NOTidName || m1 == NOTidIdent)) {
        if (m1 == NOTidName)
            setText(result, std::to_string(segment_));
        else
            result.setLong(segment_);
        return 1;
    }
    if (!f)
        return 0;
    if (m2 == subAssign)
        return change(*f, m1, params, result);
    if (m2 != 0)
        return 0;
    RECDEFkeyPart part;
    f->getIndexPart(segment_, part);
    const RECREF& ctx = NOTcallContext(params);
    switch (m1) {
    case NOTidValue:
        result.setItemRef(NOTnewIndexSegItem(ctx, library_, classNumber_, index_, segment_, nullptr, 0), true);
        return 1;
    // Prefers the segment group already above this item, and builds a new chain only as the
    // fallback.
    case NOTidGroup:
        groupAnswer(this, NOTidSegmentGroup, NOTnewIndexSegParent(ctx, library_, classNumber_, index_), result);
        return 1;
    case idDataName: columnName(*f, part.column, result); return 1;
    case idFirstFlag: result.setLong(part.first != 0 ? 1 : 0); return 1;
    case NOTidSegmentValue: result.setLong(part.characters); return 1;
    case NOTidIndexOf:
        // Unlike the group request, this does not look for an ancestor: the result is a new chain
        // that it owns.
        result.setItemRef(NOTnewIndexSegParent(ctx, library_, classNumber_, index_), true);
        return 1;
    default: return 0;
    }
}

int indexsegitem::change(filefmt& f, int m1, notationparams& params, fldval& result)
{
    // A segment past the index's segments is only read: writing it would leave segments on
    // column 0 in between.
    if (segment_ < 1 || segment_ > f.indexPartCount())
        return 0;
    RECDEFkeyPart part;
    // The whole part is read first, so an assignment to one field keeps the other two when the
    // part is written back below.
    f.getIndexPart(segment_, part);
    switch (m1) {
    case idDataName: {
        int column = namedColumn(f, params, 1);
        if (!column)
            return 0;
        part.column = column;
        break;
    }
    case idFirstFlag: part.first = paramLong(params, 1) != 0; break;
    // The count is kept to one byte: 10 stays 10, while 300 is stored as 44.
    case NOTidSegmentValue: part.characters = paramLong(params, 1) & 0xFF; break;
    default: return 0;
    }
    return changed(putSegment(f, segment_, part), result);
}

// ---- making items ---------------------------------------------------------------------------

notationitem* NOTnewIndexParent(const RECREF& ctx, tqappfile* library, int32_t classNumber)
{
    notationitem* cls = APPFMTnewClassItem(ctx, library, classNumber, LIBkindFile, nullptr, 0);
    // A class item that cannot be made gives null, and callers have to allow for that.
    return cls ? cls->createChild(ctx, NOTidIndexGroup, false) : nullptr;
}

notationitem* NOTnewIndexItem(const RECREF& ctx, tqappfile* library, int32_t classNumber, int16_t index,
                              notationitem* parent, int16_t id)
{
    // A parent that is given is used as it stands. The new item can still end up without one, when
    // no index parent could be made.
    if (!parent)
        parent = NOTnewIndexParent(ctx, library, classNumber);
    return new indexitem(library, classNumber, index, parent, id);
}

notationitem* NOTnewIndexSegParent(const RECREF& ctx, tqappfile* library, int32_t classNumber, int16_t index)
{
    // Built from the class downwards: class, index group, index, then the segment group asked of
    // the index item.
    notationitem* item = NOTnewIndexItem(ctx, library, classNumber, index, nullptr, 0);
    return item->createChild(ctx, NOTidSegmentGroup, false);
}

notationitem* NOTnewIndexSegItem(const RECREF& ctx, tqappfile* library, int32_t classNumber, int16_t index,
                                 int16_t segment, notationitem* parent, int16_t id)
{
    if (!parent)
        parent = NOTnewIndexSegParent(ctx, library, classNumber, index);
    return new indexsegitem(library, classNumber, index, segment, parent, id);
}

// ---- the segment group of an index ----------------------------------------------------------

namespace {

// The segment item of parameter 1 when it names a segment of the same index: its number, else 0.
int segmentParameter(indexitem& item, notationparams& params)
{
    // Fetched with getItem, since the parameter is wanted as an item and not as the value it
    // reads.
    fldvalbuf v;
    params.getItem(1, v);
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    if (!it || !NOTisItem(it) || it->kind() != NOTkindIndexSegment)
        return 0;
    auto* s = static_cast<indexsegitem*>(it);
    // Library, class and index must all match. A segment of another index gives 0 even if its
    // number exists here, so next and remove cannot act on the wrong segment.
    bool same = s->library() == item.library() && s->classNumber() == item.classNumber() &&
                s->indexNumber() == item.indexNumber();
    return same ? s->segmentNumber() : 0;
}

// Segment k as an owned reference, under a copy of the group step the call came through.
void segmentMember(indexitem& item, notationparams& params, int k, bool byNumber, fldval& result)
{
    // Looks for the group step in the chain the call was made on. It is cloned because the new
    // segment takes its parent into a chain that result will own, while the original stays with
    // the caller.
    notationitem* step = params.item && NOTisItem(params.item)
                             ? params.item->findAncestor(NOTidSegmentGroup, NOTidSegmentGroup)
                             : nullptr;
    notationitem* parent = step ? step->clone() : nullptr;
    // Without such a step, an equivalent one is made: a plain item with the segment group id above
    // a clone of the index item. If that fails too, NOTnewIndexSegItem builds the parents from the
    // null.
    if (!parent)
        if (notationitem* copy = item.clone())
            parent = NOTnewPlainItem(int16_t(NOTidSegmentGroup), copy);
    const RECREF& ctx = NOTcallContext(params);
    notationitem* made =
        NOTnewIndexSegItem(ctx, item.library(), item.classNumber(), item.indexNumber(), int16_t(k), parent, 0);
    // True when the caller asked by number, and carried into the token by writeTokens.
    made->setByValue(byNumber);
    result.setItemRef(made, true);
}

// 44 to 46: a segment on the named column appended; the answer names segment count + 1 even
// when the index is full (nothing is then added, and that segment reads as zeros).
void addSegment(indexitem& item, filefmt& f, int m2, notationparams& params, fldval& result)
{
    // For an add the column name is parameter 1. For the two insert requests it is parameter 2,
    // and the optional flag and character count follow it.
    int first = m2 == NOTidAdd ? 1 : 2;
    int column = namedColumn(f, params, first);
    if (!column) {
        NOTsetEmptyRef(result);
        return;
    }
    int count = f.indexPartCount();
    if (count < NOTmaxSegments) {
        RECDEFkeyPart part;
        part.column = column;
        // Optional parameters are read only if they were given. An add with just a name stores a
        // cleared flag and 0 characters; with three parameters, the second is the flag and the
        // third the count.
        part.first = params.count() >= first + 1 && paramLong(params, first + 1) != 0;
        part.characters = params.count() >= first + 2 ? paramLong(params, first + 2) & 0xFF : 0;
        // The new segment is written one past the last: with two segments present, it becomes
        // number 3. If writing or saving fails, the answer is an empty reference.
        if (putSegment(f, count + 1, part) != 0) {
            NOTsetEmptyRef(result);
            return;
        }
    }
    segmentMember(item, params, count + 1, false, result);
}

}  // namespace

int NOTindexSegGroupRequest(indexitem& item, filefmt* f, int m2, int m3, notationparams& params, fldval& result)
{
    // Add reports 1 and the two insert requests report 0. This is answered before the format is
    // looked at.
    if (m3 == subCanAssignToo && m2 >= NOTidAdd && m2 <= NOTidInsertAfter) {
        result.setLong(m2 == NOTidAdd ? 1 : 0);
        return 1;
    }
    const RECREF& ctx = NOTcallContext(params);
    // The group's own value needs the class to exist but not an open index, so it is also settled
    // before f is used.
    if (m2 == NOTidValue) {
        if (!CLASSREF::exists(CLASSREF{item.library(), item.classNumber()}))
            return 0;
        result.setItemRef(NOTnewIndexSegParent(ctx, item.library(), item.classNumber(), item.indexNumber()), true);
        return 1;
    }
    int count = f ? f->indexPartCount() : 0;
    if (f && m3 == 0) {
        switch (m2) {
        case NOTidMember: {
            int k = paramLong(params, 1);
            // Members count from 1, so 0, negative numbers and numbers past the last segment give
            // an empty reference and not an error.
            if (k >= 1 && k <= count)
                segmentMember(item, params, k, true, result);
            else
                NOTsetEmptyRef(result);
            return 1;
        }
        case NOTidFirst: segmentMember(item, params, 1, false, result); return 1;
        case NOTidAdd:
        case NOTidInsertBefore:
        case NOTidInsertAfter: addSegment(item, *f, m2, params, result); return 1;
        case NOTidNext: {
            int k = segmentParameter(item, params);
            // segmentParameter gives 0 for something that is not a segment of this index, and the
            // last segment has no successor. Of three segments, 2 leads to 3, and both 0 and 3
            // lead to an empty reference.
            if (k >= 1 && k < count)
                segmentMember(item, params, k + 1, false, result);
            else
                NOTsetEmptyRef(result);
            return 1;
        }
        case NOTidRemove: {
            int k = segmentParameter(item, params);
            // The order matters: the range is checked before the delete, and the save runs only
            // after a delete that worked. The answer is true only if all of it did.
            bool ok = k >= 1 && k <= count && f->deleteIndexPart(k) == 0 && f->saveClass(true) == 0;
            NOTsetBool(result, ok);
            return 1;
        }
        default: break;
        }
    }
    // Requests not returned above end here, including those with a sub-request in m3 or without an
    // open format. The description text applies to the add and insert requests.
    int description = m2 >= NOTidAdd && m2 <= NOTidInsertAfter ? segmentAddText : 0;
    return NOTgetCommonProperty(&item, NOTkindIndexSegment, addParameterCode, 0, description, NOTidSegmentGroup, m2,
                                m3, params, result);
}

// ---- the index group of a file class --------------------------------------------------------

namespace {

// Bundles what one index group request needs for the helpers below. It holds references only, so
// it must not outlive the call that made it.
struct indexGroupCall {
    notationitem& classItem;
    const CLASSREF& cls;
    notationparams& params;
    fldval& result;
};

// Index n as an owned reference, under a copy of the group step the call came through.
void indexMember(indexGroupCall& c, int n, bool byNumber)
{
    // Works as segmentMember does: clone the group step of the calling chain, else put a plain
    // group item above a clone of the class item, else let NOTnewIndexItem build the parents.
    notationitem* step = c.params.item && NOTisItem(c.params.item)
                             ? c.params.item->findAncestor(NOTidIndexGroup, NOTidIndexGroup)
                             : nullptr;
    notationitem* parent = step ? step->clone() : nullptr;
    if (!parent)
        if (notationitem* copy = c.classItem.clone())
            parent = NOTnewPlainItem(int16_t(NOTidIndexGroup), copy);
    notationitem* made = NOTnewIndexItem(NOTcallContext(c.params), c.cls.library, c.cls.number, int16_t(n), parent, 0);
    made->setByValue(byNumber);
    c.result.setItemRef(made, true);
}

// The index item of parameter 1 when it names an index of the class: its number, else 0.
int indexParameter(indexGroupCall& c)
{
    fldvalbuf v;
    c.params.getItem(1, v);
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    if (!it || !NOTisItem(it) || it->kind() != NOTkindFileIndex)
        return 0;
    auto* i = static_cast<indexitem*>(it);
    // An index of another class or library gives 0, so it cannot select an index here by having
    // the same number.
    return i->library() == c.cls.library && i->classNumber() == c.cls.number ? i->indexNumber() : 0;
}

// 40: the index of that name, else the index on the column of that name.
int indexByName(filefmt& f, const strxxx& name)
{
    // All index names are tried before any column name, so an index called A wins over an index on
    // a column A. The loop moves the format's selected index, and an empty name skips it
    // altogether.
    for (int i = 1; name.length() && i <= f.indexCount(); ++i) {
        str255 own;
        f.selectIndex(i);
        f.getIndexName(own);
        if (own.length() == name.length() && own.compare(name, true) == 0)
            return i;
    }
    return name.length() && f.findColumn(name) ? f.indexOfColumn(f.currentColumn()) : 0;
}

// 44 to 46: the named column, appended when the class has none of that name (with up to two
// flags and a number), gets an index at the end of the index list; the answer is that index. A
// column that has an index already adds nothing.
int addIndexedColumn(indexGroupCall& c, int m2)
{
    const NOTservices& s = NOTserviceTable();
    int first = m2 == NOTidAdd ? 1 : 2;
    str255 name;
    NOTparamText(c.params, first, name);
    // A parameter that was not given is passed on as -1, which keeps it apart from a given 0.
    auto given = [&](int n) { return n <= c.params.count() ? paramLong(c.params, n) : -1; };
    bool exists = false;
    {
        // The braces end the probe before addFileColumn may alter the class, so this format is not
        // kept open with the old definition.
        filefmt probe(c.cls.library, c.cls.number);
        exists = name.length() && probe.findColumn(name);
    }
    // The order of these tests matters: the class must allow a change before a column is added to
    // it, and addFileColumn runs only if the name was not found.
    if (!name.length() || FMTcheckChange(c.cls) != 0 ||
        (!exists && (!s.addFileColumn || s.addFileColumn(c.cls, name, given(first + 1), given(first + 2),
                                                          given(first + 3)) != 0)))
        return 0;
    int error = 0;
    // Opened again so that a column added just above is part of the definition searched here.
    filefmt f(c.cls.library, c.cls.number, &error);
    if (error || !f.findColumn(name) || f.indexOfColumn(f.currentColumn()) || f.indexCount() >= NOTmaxIndexes)
        return 0;
    int column = f.currentColumn(), n = f.indexCount() + 1;
    // Selecting one past the last index starts a new one: with two indexes, n is 3. The check of
    // currentIndex below confirms that the format accepted the selection before the class is
    // saved.
    f.selectIndex(n);
    RECDEFkeyPart part;
    part.column = column;
    if (f.currentIndex() != n || f.setIndexPart(1, part) != 0 || f.saveClass(true) != 0)
        return 0;
    return n;
}

}  // namespace

int NOTindexGroupRequest(notationitem& classItem, const CLASSREF& cls, int m2, int m3, notationparams& params,
                         fldval& result)
{
    if (m3 != 0)
        return 0;
    int error = 0;
    filefmt f(cls.library, cls.number, &error);
    // If the class could not be opened the count is 0, so the range test at the end turns member,
    // first and next into an empty reference.
    int count = error ? 0 : f.indexCount();
    indexGroupCall c{classItem, cls, params, result};
    int n = 0;
    switch (m2) {
    case NOTidFindName: {
        str255 name;
        NOTparamText(params, 1, name);
        n = error ? 0 : indexByName(f, name);
        break;
    }
    case NOTidMember: n = paramLong(params, 1); break;
    case NOTidFirst: n = 1; break;
    // A parameter that is not an index of this class gives 0, and so n becomes 1. The test of n >
    // 1 at the end refuses that, so next does not answer with the first index.
    case NOTidNext: n = indexParameter(c) + 1; break;
    case NOTidAdd:
    case NOTidInsertBefore:
    // The count was taken before the add, so it is set to the new number to let the range test
    // pass. A failed add gives 0 and ends as an empty reference.
    case NOTidInsertAfter: n = addIndexedColumn(c, m2); count = n; break;
    case NOTidRemove: {
        n = indexParameter(c);
        bool ok = !error && n >= 1 && n <= count;
        if (ok) {
            // deleteIndex takes no number and removes the selected index, so the selection must
            // come first.
            f.selectIndex(n);
            ok = f.deleteIndex() == 0 && f.saveClass(true) == 0;
        }
        NOTsetBool(result, ok);
        return 1;
    }
    default: return 0;
    }
    if (n >= 1 && n <= count && (m2 != NOTidNext || n > 1))
        indexMember(c, n, m2 == NOTidMember);
    else
        NOTsetEmptyRef(result);
    return 1;
}
