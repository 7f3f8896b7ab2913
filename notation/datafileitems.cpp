// The items of native data files: see datafileitems.h.
#include "notation/datafileitems.h"

#include <cmath>
#include <vector>

#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "datafile/datafile.h"
#include "datafile/directory.h"
#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "datafile/localefile.h"
#include "datafile/threadctx.h"
#include "library/classref.h"
#include "library/datafiles.h"
#include "library/errnums.h"
#include "library/filefmt.h"
#include "library/idetable.h"
#include "library/libfile.h"
#include "library/services.h"
#include "notation/childlists.h"
#include "notation/classitem.h"
#include "notation/dispatch.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "notation/tokenwriter.h"
#include "rows/crb.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

constexpr int textDataFileDescription = 2030;
constexpr int textAddDataFile = 1904;
constexpr int textRemoveDataFile = 1905;
constexpr int textAddSegment = 1922;
// From 1 to 6 parameters: the sixth receives the text of a failed opening's error (as the
// libraries group's add takes it), which a most of 5 would refuse to compile.
constexpr int addDataFileCode = 0x601;
constexpr int addSegmentCode = 0x302;
constexpr int errNoWorkObject = 1278;
constexpr int errNoMoreSegments = 14011;
constexpr int errSegmentTooSmall = 2895;
constexpr int examinerWindow = 1400;
constexpr int32_t blockBytes = 512;

uint16_t* dataFileChildren()
{
    static std::vector<uint16_t> list;
    return NOTownChildList(list, {64, 68, 114, 1038, 102, 180, 181, 182, 183, 184, 185});
}
uint16_t* slotChildren()
{
    static std::vector<uint16_t> list;
    return NOTownChildList(list, {190, 191, 192, 193, 194, 180, 196, 246, 195});
}
uint16_t* segmentChildren()
{
    static std::vector<uint16_t> list;
    return NOTownChildList(list, {102, 180});
}
uint16_t* fileClassChildren()
{
    static std::vector<uint16_t> list;
    return NOTownChildList(list, {580, 585, 586});
}

DMfileRef* openOrNull(DMfileRef* file) { return DMisOpenFile(file) ? file : nullptr; }

void itemRef(fldval& result, notationitem* item)
{
    if (item)
        result.setItemRef(item, true);
    else
        NOTsetEmptyRef(result);
}

// The item a parameter holds when it is a live item of the kind; null otherwise.
notationitem* itemParameter(const notationparams& params, int n, int32_t kind, fldvalbuf& holder)
{
    params.getItem(n, holder);
    notationitem* it = holder.type() == fftItemRef ? holder.getItemRef(false, true) : nullptr;
    return it && NOTisItem(it) && it->kind() == kind ? it : nullptr;
}

bool paramBool(const notationparams& params, int n)
{
    fldvalbuf v;
    params.get(n, v);
    return v.getBool() == fvbYes;
}

int32_t paramLong(const notationparams& params, int n)
{
    fldvalbuf v;
    params.get(n, v);
    bool ok = false;
    return v.getLongConv(ok);
}

// The group step of a data file: the ancestor with the group id, else a new group under a new
// data file item (owned by the result).
notationitem* groupOf(notationitem* from, int groupId, DMfileRef* file)
{
    if (notationitem* group = from ? from->findAncestor(groupId, groupId) : nullptr)
        if (notationitem* copy = group->clone())
            return copy;
    return NOTnewPlainItem(int16_t(groupId), NOTnewDataFileItem(RECREF{}, file, nullptr, 0));
}

void memberOf(notationitem* from, int groupId, DMfileRef* file, notationitem* member, fldval& result)
{
    member->setParent(groupOf(from, groupId, file), false);
    result.setItemRef(member, true);
}

// A slot or segment answered as a member of its group (by value or by name): 1, the method's
// answer.
int partOf(notationitem* from, int groupId, DMfileRef* file, notationitem* part, bool byValue, fldval& result)
{
    part->setByValue(byValue);
    memberOf(from, groupId, file, part, result);
    return 1;
}

// The segment's size in blocks; false for a segment the file does not have.
bool segmentBlocks(DMfileRef* file, int segment, uint32_t& blocks)
{
    blocks = 0;
    bool last = false;
    if (segment < 1 || segment > DMdbSegmentCount(file))
        return false;
    return DMdbSegmentSize(file, segment, blocks, last) == 0;
}

// The open data file a data file of the engine is open as (the first reference to it).
DMfileRef* refOfFile(dmdatafile* engineFile)
{
    if (!engineFile)
        return nullptr;
    for (DMfileRef* f = nullptr; APPnextDataFile(f);)
        if (f->file == engineFile)
            return f;
    return nullptr;
}

DMfileRef* currentDataFile()
{
    auto* file = static_cast<DMfileRef*>(DMgetCurrentDataFile());
    return openOrNull(file);
}

}  // namespace

// ---- makers ----

notationitem* NOTnewDataFileItem(const RECREF&, DMfileRef* file, notationitem* parent, int16_t id)
{
    if (!parent)
        parent = NOTnewPlainItem(69, NOTnewItem());
    return new datafileitem(file, parent, id);
}

notationitem* NOTnewSlotGroup(const RECREF& ctx, DMfileRef* file)
{
    return NOTnewPlainItem(183, NOTnewDataFileItem(ctx, file, nullptr, 0));
}

notationitem* NOTnewSlotItem(const RECREF& ctx, DMfileRef* file, int32_t slot, notationitem* parent, int16_t id)
{
    return new slotitem(file, slot, parent ? parent : NOTnewSlotGroup(ctx, file), id);
}

notationitem* NOTnewSegmentGroup(const RECREF& ctx, DMfileRef* file)
{
    return NOTnewPlainItem(184, NOTnewDataFileItem(ctx, file, nullptr, 0));
}

notationitem* NOTnewSegmentItem(const RECREF& ctx, DMfileRef* file, int32_t segment, notationitem* parent, int16_t id)
{
    return new segmentitem(file, segment, parent ? parent : NOTnewSegmentGroup(ctx, file), id);
}

notationitem* NOTnewFileClassGroup(const RECREF& ctx, tqappfile* library, int32_t number)
{
    CLASSREF ref;
    CLASSREF::resolveLinked(library, number, ref);
    notationitem* cls = APPFMTnewClassItem(ctx, ref.library, ref.number, LIBkindFile, nullptr, 0);
    return NOTnewPlainItem(148, cls);
}

notationitem* NOTnewFileClassItem(const RECREF& ctx, tqappfile* library, int32_t number, notationitem* parent,
                                  int16_t id)
{
    return new fileclassitem(library, number, parent ? parent : NOTnewFileClassGroup(ctx, library, number), id);
}

// Without a current data file the item still is a data file item, answering as a closed file
// does: its properties keep their names (a library being built has no data file open), and a
// name assigned to it still makes that open data file current.
notationitem* NOTcurrentDataFileItem() { return new datafileitem(currentDataFile(), nullptr, 65); }

// ---- the data file item ----

datafileitem::datafileitem(DMfileRef* file, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(NOTkindDataFile, parent, id, dataFileChildren(), serialOut), fileId_(DMfileRefId(file))
{}

DMfileRef* datafileitem::file() const { return DMfileRefOfId(fileId_); }

notationitem* datafileitem::duplicate(uint32_t* serialOut)
{
    auto* d = new datafileitem(file(), nullptr, id(), serialOut);
    d->fileId_ = fileId_;  // a copy of an item whose file closed names that file too
    giveFlagsTo(*d);
    return d;
}

bool datafileitem::isSameItem(const RECREF&, notationitem* other)
{
    return other && other->kind() == kind() && static_cast<datafileitem*>(other)->fileId_ == fileId_;
}

void* datafileitem::dataFileOf(bool& decided)
{
    decided = true;
    return file();
}

notationitem* datafileitem::makeChild(const RECREF& ctx, int16_t id)
{
    if (id == NOTidCurrentLibrary)
        if (tqappfile* library = NOTopenLibrary(ctx.owner))
            return NOTnewLibraryItem(ctx, library, this, 64);
    return notationitem::makeChild(ctx, id);
}

int datafileitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    // The data file a file class is bound to is assigned through the file class: the item that
    // stands for it below the file class passes the assignment up.
    if (id() == NOTidBoundFile && m2 == 0 && m3 == 0 && (m1 == NOTidAssign || m1 == NOTidCanAssign))
        if (notationitem* owner = parent(); owner && owner->kind() == NOTkindFileClass)
            return owner->callMethod(NOTidBoundFile, m1, 0, params, result);
    if (m1 == NOTidLibs) {
        // The libraries group answers as it does below the root.
        notationitem* root = NOTnewItem();
        int answer = root->callMethod(68, m2, m3, params, result);
        delete root;
        return answer;
    }
    if (m1 == NOTidSlots && file())
        return slotsGroup(m2, m3, params, result);
    if (m1 == NOTidSegments && file())
        return segmentsGroup(m2, m3, params, result);
    if (m3 == 0 && ownProperty(m1, m2, params, result))
        return 1;
    return notationitem::callMethod(m1, m2, m3, params, result);
}

int datafileitem::ownProperty(int m1, int m2, notationparams& params, fldval& result)
{
    static const NOTidRow<propertyFn> properties[] = {
        {NOTidValue, &datafileitem::selfProperty},
        {NOTidName, &datafileitem::nameProperty},
        {NOTidType, &datafileitem::typeProperty},
        {NOTidSubType, &datafileitem::typeProperty},
        {NOTidLength, &datafileitem::typeProperty},
        {NOTidAssign, &datafileitem::currentFileProperty},
        {NOTidCanAssign, &datafileitem::currentFileProperty},
        {NOTidGroup, &datafileitem::groupProperty},
        {NOTidPathName, &datafileitem::pathProperty},
        {NOTidReadOnly, &datafileitem::readOnlyProperty},
        {NOTidSize, &datafileitem::sizeProperty},
        {NOTidFreeSize, &datafileitem::sizeProperty},
        {NOTidReservedSize, &datafileitem::sizeProperty},
        {NOTidSortOrderOk, &datafileitem::sortOrderProperty},
        {NOTidFlagged, &datafileitem::flaggedProperty},
    };
    const NOTidRow<propertyFn>* row = NOTfindRow(properties, m1);
    return row ? (this->*row->handler)(file(), m1, m2, params, result) : 0;
}

int datafileitem::selfProperty(DMfileRef* f, int, int m2, notationparams& params, fldval& result)
{
    if (m2 != NOTidValue)
        return 0;
    itemRef(result, f ? NOTnewDataFileItem(NOTcallContext(params), f, nullptr, 0) : nullptr);
    return 1;
}

int datafileitem::nameProperty(DMfileRef* f, int, int m2, notationparams& params, fldval& result)
{
    if (m2 == NOTidValue && id() == 0) {
        str255 name;
        if (f)
            name = f->text1;
        result.setChar(name, 0);
        return 1;
    }
    if (m2 == NOTidDesc) {
        str255 text;
        RESloadString(textDataFileDescription, text);
        result.setChar(text, 0);
        return 1;
    }
    if (m2 == NOTidAssign)
        return rename(params, result);
    if (m2 == NOTidCanAssign) {
        NOTsetBool(result, true);
        return 1;
    }
    return 0;
}

int datafileitem::typeProperty(DMfileRef*, int m1, int m2, notationparams&, fldval& result)
{
    if (m2 != NOTidValue)
        return 0;
    NOTtypeConstant(m1, fftItemRef, NOTkindDataFile, 0, result);
    return 1;
}

// The root's current data file: assigning a name makes that open data file the current one.
int datafileitem::currentFileProperty(DMfileRef*, int m1, int m2, notationparams& params, fldval& result)
{
    if (m2 != NOTidValue || id() != NOTidCData)
        return 0;
    if (m1 == NOTidCanAssign) {
        NOTsetBool(result, true);
        return 1;
    }
    str255 name;
    NOTparamText(params, 1, name);
    DMfileRef* named = APPfindDataFile(name);
    if (named)
        THRVsetCurrentDataFile(THRVrecord(), named, true);
    NOTsetBool(result, named != nullptr);
    return 1;
}

int datafileitem::groupProperty(DMfileRef*, int, int m2, notationparams&, fldval& result)
{
    if (m2 == NOTidAvailable) {
        NOTsetBool(result, true);
        return 1;
    }
    if (m2 != NOTidValue)
        return 0;
    notationitem* group = findAncestor(NOTidDataFiles, NOTidDataFiles);
    notationitem* copy = group ? group->clone() : nullptr;
    result.setItemRef(copy ? copy : NOTnewPlainItem(NOTidDataFiles, NOTnewItem()), true);
    return 1;
}

// The path of the data file's first segment.
int datafileitem::pathProperty(DMfileRef* f, int, int m2, notationparams&, fldval& result)
{
    if (m2 >= NOTidType && m2 <= NOTidLength) {
        NOTtypeConstant(m2, fftChar, 0, 255, result);
        return 1;
    }
    if (m2 != NOTidValue)
        return 0;
    str255 name;
    if (f)
        DMdbSegmentName(f, 1, name);
    result.setChar(name, 0);
    return 1;
}

int datafileitem::readOnlyProperty(DMfileRef* f, int, int m2, notationparams& params, fldval& result)
{
    if (m2 == NOTidValue) {
        NOTsetBool(result, f && DMisFileReadOnly(f));
        return 1;
    }
    if (m2 == NOTidCanAssign) {
        NOTsetBool(result, true);
        return 1;
    }
    if (m2 == NOTidAssign) {
        // The engine switches the mode when nothing else holds the file; the answer is whether
        // the file now has the mode asked for.
        const bool wanted = paramBool(params, 1);
        if (f && wanted != DMisFileReadOnly(f))
            DMsetFileReadOnly(f, wanted);
        NOTsetBool(result, f && wanted == DMisFileReadOnly(f));
        return 1;
    }
    return 0;
}

// The three size figures of the file in bytes.
int datafileitem::sizeProperty(DMfileRef* f, int m1, int m2, notationparams&, fldval& result)
{
    if (m2 != NOTidValue)
        return 0;
    uint32_t sizes[3] = {};
    if (f)
        DMdbSizes(f, sizes[0], sizes[1], sizes[2]);
    result.setNum(double(sizes[m1 - NOTidSize]) * blockBytes, 0);
    return 1;
}

// Whether the file's sort order is the current one; assigning converts the file to it.
int datafileitem::sortOrderProperty(DMfileRef* f, int, int m2, notationparams& params, fldval& result)
{
    if (m2 == NOTidValue) {
        NOTsetBool(result, f && f->file && LOCsameTable(DMlocaleHandle(f->file)));
        return 1;
    }
    if (m2 == NOTidCanAssign) {
        NOTsetBool(result, true);
        return 1;
    }
    if (m2 == NOTidAssign) {
        bool done = false;
        if (f && f->file && paramLong(params, 1) != 0) {
            datafile* handle = DMlocaleHandle(f->file);
            done = LOCsameTable(handle) || LOCconvertDataFile(handle, true);
        }
        NOTsetBool(result, done);
        return 1;
    }
    return 0;
}

int datafileitem::flaggedProperty(DMfileRef* f, int, int m2, notationparams& params, fldval& result)
{
    if (m2 == NOTidValue) {
        NOTsetBool(result, f && f->byte1 != 0);
        return 1;
    }
    if (m2 == NOTidAssign) {
        if (f)
            f->byte1 = paramBool(params, 1) ? 1 : 0;
        NOTsetBool(result, f != nullptr);
        return 1;
    }
    if (m2 == NOTidCanAssign) {
        NOTsetBool(result, f != nullptr);
        return 1;
    }
    return 0;
}

int datafileitem::rename(notationparams& params, fldval& result)
{
    DMfileRef* f = file();
    str255 name;
    NOTparamText(params, 1, name);
    if (!f || !NOTisLibraryName(name)) {
        NOTsetBool(result, false);
        return 1;
    }
    str255 old(f->text1);
    bool changed = false;
    int error = APPrenameDataFile(f, name, changed);
    NOTsetBool(result, error == 0);
    if (!changed)
        return 1;
    const LIBservices& s = LIBserviceTable();
    if (!(s.shuttingDown && s.shuttingDown())) {
        fldvalbuf oldValue, newValue;
        oldValue.setChar(old, 0);
        newValue.setChar(name, 0);
        BASEsendIdeEvent("$v4_internalNameChanged", nullptr, nullptr, nullptr, &oldValue, &newValue, nullptr, nullptr,
                         9);
    }
    if (s.dataFileExaminer)
        s.dataFileExaminer(f);
    return 1;
}

// ---- the slots group ----

int datafileitem::slotsGroup(int m2, int m3, notationparams& params, fldval& result)
{
    DMfileRef* f = file();
    const RECREF& ctx = NOTcallContext(params);
    if (m3 == 0) {
        auto member = [&](int32_t slot, bool byValue) {
            return partOf(params.item, 183, f, new slotitem(f, slot, nullptr, 0), byValue, result);
        };
        switch (m2) {
        case NOTidValue: result.setItemRef(groupOf(params.item, 183, f), true); return 1;
        case NOTidFindName: {
            str255 name;
            NOTparamText(params, 1, name);
            int32_t slot = 0;
            if (name.length() && DMdbSlotByName(f, name, slot) && slot)
                return member(slot, false);
            NOTsetEmptyRef(result);
            return 1;
        }
        case NOTidMember: {
            int32_t slot = paramLong(params, 1);
            str255 name;
            if (slot > 0)
                DMdbSlotName(f, slot, name);
            if (name.length())
                return member(slot, true);
            NOTsetEmptyRef(result);
            return 1;
        }
        case NOTidFirst:
        case NOTidNext: {
            int32_t slot = 0;
            if (m2 == 47) {
                fldvalbuf holder;
                auto* given = static_cast<slotitem*>(itemParameter(params, 1, NOTkindSlot, holder));
                if (!given || given->file() != f) {
                    NOTsetEmptyRef(result);
                    return 1;
                }
                slot = given->slot();
            }
            if (DMdbSlotLookup(f, slot) && slot)
                return member(slot, false);
            NOTsetEmptyRef(result);
            return 1;
        }
        default: break;
        }
    }
    (void)ctx;
    return NOTgetCommonProperty(this, NOTkindSlot, 0, 0, 0, 183, m2, m3, params, result);
}

// ---- the segments group ----

int datafileitem::segmentsGroup(int m2, int m3, notationparams& params, fldval& result)
{
    DMfileRef* f = file();
    if (m3 == 11 && m2 >= 44 && m2 <= 46) {
        NOTsetBool(result, f && DMdbCanAddSegment(f));
        return 1;
    }
    if (m3 == 0) {
        auto member = [&](int32_t segment, bool byValue) {
            return partOf(params.item, 184, f, new segmentitem(f, segment, nullptr, 0), byValue, result);
        };
        uint32_t blocks = 0;
        switch (m2) {
        case NOTidValue: result.setItemRef(groupOf(params.item, 184, f), true); return 1;
        case NOTidMember: {
            int32_t n = paramLong(params, 1);
            if (segmentBlocks(f, n, blocks) && blocks > 0)
                return member(n, true);
            NOTsetEmptyRef(result);
            return 1;
        }
        case NOTidFirst:
            if (segmentBlocks(f, 1, blocks))
                return member(1, false);
            NOTsetEmptyRef(result);
            return 1;
        case NOTidNext: {
            fldvalbuf holder;
            auto* given = static_cast<segmentitem*>(itemParameter(params, 1, NOTkindSegment, holder));
            int32_t next = given && given->file() == f ? given->segment() + 1 : 0;
            if (next > 1 && segmentBlocks(f, next, blocks))
                return member(next, false);
            NOTsetEmptyRef(result);
            return 1;
        }
        case NOTidAdd:
        case NOTidInsertBefore:
        case NOTidInsertAfter: return addSegment(m2, params, result);
        case NOTidRemove: {
            fldvalbuf holder;
            auto* given = static_cast<segmentitem*>(itemParameter(params, 1, NOTkindSegment, holder));
            bool removed =
                given && given->file() == f && given->segment() > 0 && DMdbDeleteSegment(f, given->segment()) == 0;
            NOTsetBool(result, removed);
            return 1;
        }
        default: break;
        }
    }
    bool adding = m2 >= 44 && m2 <= 46;
    return NOTgetCommonProperty(this, NOTkindSegment, adding ? addSegmentCode : 0, 0, adding ? textAddSegment : 0, 184,
                                m2, m3, params, result);
}

int datafileitem::addSegment(int m2, notationparams& params, fldval& result)
{
    DMfileRef* f = file();
    int p = m2 == 44 ? 1 : 2;
    str255 folder;
    NOTparamText(params, p, folder);
    fldvalbuf size;
    params.get(p + 1, size);
    double bytes = size.getNum();
    int error = 0;
    int number = 0;
    DMexclusiveGuard work;
    if (!f || work.take(f->file) != 0) {
        error = errNoWorkObject;
    } else if (!DMdbCanAddSegment(f)) {
        error = errNoMoreSegments;
    } else {
        double blocks = std::floor((bytes + 511.0) / 512.0);
        if (!(blocks >= 1.0))
            error = errSegmentTooSmall;
        else if (blocks > double(UINT32_MAX))
            error = errNoMoreSegments;
        else {
            if (folder.length() && folder.chars()[folder.length() - 1] != '\\')
                folder.concat('\\', STRtagInternal);
            error = DMdbAddSegment(f, uint32_t(blocks), number, &folder);
        }
    }
    work.release();
    if (p + 2 <= params.count()) {
        fldvalbuf text;
        str255 message;
        if (error)
            ERRgetText(error, nullptr, message);
        text.setChar(message, 0);
        NOTassignToParameter(params, p + 2, text);
    }
    if (error || number < 1) {
        NOTsetEmptyRef(result);
        return 1;
    }
    memberOf(params.item, 184, f, new segmentitem(f, number, nullptr, 0), result);
    return 1;
}

// ---- a slot or segment item ----

datafilepartitem::datafilepartitem(int32_t kind, DMfileRef* file, int32_t number, notationitem* parent, int16_t id,
                                   uint16_t* children, uint32_t* serialOut)
    : notationitem(kind, parent, id, children, serialOut), number_(number), fileId_(DMfileRefId(file))
{}

DMfileRef* datafilepartitem::file() const { return DMfileRefOfId(fileId_); }

bool datafilepartitem::isSameItem(const RECREF&, notationitem* other)
{
    if (!other || other->kind() != kind())
        return false;
    auto* o = static_cast<datafilepartitem*>(other);
    return o->fileId_ == fileId_ && o->number_ == number_;
}

// The names a slot and a segment answer alike: their type, their group (a slot's is the data
// file's slots, a segment's its segments) and their number.
bool datafilepartitem::answerAsPart(int m1, int m2, int16_t groupId, fldval& result)
{
    switch (m1) {
    case NOTidType:
    case NOTidSubType:
    case NOTidLength:
        if (m2 != 0)
            return false;
        NOTtypeConstant(m1, fftItemRef, kind(), 0, result);
        return true;
    case NOTidGroup:
    case NOTidIdent:
        if (m2 == 11) {
            NOTsetBool(result, true);
            return true;
        }
        if (m2 != 0)
            return false;
        if (m1 == NOTidGroup)
            result.setItemRef(groupOf(this, groupId, file()), true);
        else
            result.setLong(number_);
        return true;
    default: return false;
    }
}

// ---- the slot item ----

slotitem::slotitem(DMfileRef* file, int32_t slot, notationitem* parent, int16_t id, uint32_t* serialOut)
    : datafilepartitem(NOTkindSlot, file, slot, parent, id, slotChildren(), serialOut)
{}

int slotitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    DMfileRef* f = file();
    if (!f || (m3 != 0 && !(m1 == NOTidIdent && m2 == 0)))
        return notationitem::callMethod(m1, m2, m3, params, result);
    if (answerAsPart(m1, m2, 183, result))
        return 1;
    DIRclassInfo info;
    auto readInfo = [&] { return DMdbSlotInfo(f, number_, info) == 0; };
    switch (m1) {
    case NOTidValue:
        if (m2 != 0)
            break;
        result.setItemRef(NOTnewSlotItem(NOTcallContext(params), f, number_, nullptr, 0), true);
        return 1;
    case NOTidName:
        if (m2 != 0 || id() != 0)
            break;
        {
            str255 name;
            DMdbSlotName(f, number_, name);
            result.setChar(name, 0);
        }
        return 1;
    case NOTidSize:
        if (m2 != 0)
            break;
        result.setLong(readInfo() && info.blocks > 0
                           ? int32_t(std::min<int64_t>(int64_t(info.blocks) * blockBytes, INT32_MAX))
                           : 0);
        return 1;
    case NOTidSystemSlot:
        if (m2 != 0)
            break;
        NOTsetBool(result, readInfo() && info.system);
        return 1;
    case NOTidColumnCount:
    case NOTidRecordCount:
    case NOTidAverageSize:
    case NOTidLongestSize: {
        if (m2 != 0)
            break;
        int64_t values[4] = {};
        if (readInfo()) {
            values[0] = info.columns;
            values[1] = info.records;
            values[2] = info.averageSize;
            values[3] = info.longestSize;
        }
        result.setLong(int32_t(std::min<int64_t>(values[m1 - 191], INT32_MAX)));
        return 1;
    }
    case NOTidStructure:
        if (m2 != 0)
            break;
        return structure(params, result);
    case NOTidLockTable:
        if (m2 == 0) {
            NOTsetBool(result, readInfo() && info.uniqueLocks);
            return 1;
        }
        if (m2 == 9)
            return setSecondFlag(params, result);
        if (m2 == 10) {
            NOTsetBool(result, true);
            return 1;
        }
        break;
    case NOTidDefTag: {
        if (m2 != 0)
            break;
        int error = 0;
        recdef* def = DMdbSlotDefinition(f, number_, false, error);
        result.setLong(def ? def->ownerValue : 0);
        RECDEFdelete(def);
        return 1;
    }
    default: break;
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

int slotitem::structure(notationparams& params, fldval& result)
{
    int error = 0;
    recdef* def = DMdbSlotDefinition(file(), number_, true, error);
    if (!def) {
        result.setData(fftBinary, nullptr, 0, 0);
        return 1;
    }
    tqappfile* library = NOTopenLibrary(NOTcallContext(params).owner);
    filefmt format(static_cast<const crb*>(nullptr), library, &error);
    if (error || format.setRecordDefinition(def, true) != 0) {
        result.setData(fftBinary, nullptr, 0, 0);
        return 1;
    }
    const unsigned char* data = nullptr;
    int32_t length = 0;
    format.packedData(data, length);
    result.setData(fftBinary, data, length, 0);
    return 1;
}

int slotitem::setSecondFlag(notationparams& params, fldval& result)
{
    DMfileRef* f = file();
    DIRclassInfo info;
    DMexclusiveGuard work;
    if (!f || work.take(f->file) != 0 || DMdbSlotInfo(f, number_, info) != 0 || info.system) {
        NOTsetBool(result, false);
        return 1;
    }
    bool wanted = paramBool(params, 1);
    if (wanted != info.uniqueLocks)
        DMdbSetSlotUnique(f, number_, wanted);
    work.release();
    NOTsetBool(result, DMdbSlotInfo(f, number_, info) == 0 && info.uniqueLocks == wanted);
    return 1;
}

// ---- the segment item ----

segmentitem::segmentitem(DMfileRef* file, int32_t segment, notationitem* parent, int16_t id, uint32_t* serialOut)
    : datafilepartitem(NOTkindSegment, file, segment, parent, id, segmentChildren(), serialOut)
{}

bool segmentitem::writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    if (id() != 0)
        return notationitem::writeTokens(ctx, capacity, buffer, used);
    return NOTputIdToken(capacity, buffer, used, 3, uint32_t(number_), implicit(), byValue());
}

int segmentitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    DMfileRef* f = file();
    if (m3 != 0)
        return notationitem::callMethod(m1, m2, m3, params, result);
    if (answerAsPart(m1, m2, 184, result))
        return 1;
    uint32_t blocks = 0;
    switch (m1) {
    case NOTidValue:
        if (m2 != 0)
            break;
        itemRef(result, f ? NOTnewSegmentItem(NOTcallContext(params), f, number_, nullptr, 0) : nullptr);
        return 1;
    case NOTidName:
        if (m2 == 11) {
            NOTsetBool(result, true);
            return 1;
        }
        if (m2 != 0)
            break;
        result.setChar(str15(std::to_string(number_).c_str(), STRtagInternal), 0);
        return 1;
    case NOTidPathName: {
        if (m2 >= 4 && m2 <= 6) {
            NOTtypeConstant(m2, fftChar, 0, 255, result);
            return 1;
        }
        if (m2 != 0)
            break;
        str255 name;
        if (f && number_ >= 1 && number_ <= DMdbSegmentCount(f))
            DMdbSegmentName(f, number_, name);
        result.setChar(name, 0);
        return 1;
    }
    case NOTidSize:
        if (m2 == 0) {
            result.setNum(f && segmentBlocks(f, number_, blocks) ? double(blocks) * blockBytes : 0.0, 0);
            return 1;
        }
        if (m2 == 9)
            return resize(params, result);
        if (m2 == 10) {
            NOTsetBool(result, true);
            return 1;
        }
        break;
    default: break;
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

int segmentitem::resize(notationparams& params, fldval& result)
{
    DMfileRef* f = file();
    fldvalbuf v;
    params.get(1, v);
    double bytes = v.getNum();
    uint32_t blocks = 0;
    if (!f || !(bytes >= 0.0) || !segmentBlocks(f, number_, blocks)) {
        NOTsetBool(result, false);
        return 1;
    }
    // (bytes + 255) / 512 to the nearest whole block, halves upward.
    double wanted = std::floor((bytes + 255.0) / 512.0 + 0.5);
    if (wanted > double(UINT32_MAX)) {
        NOTsetBool(result, false);
        return 1;
    }
    uint32_t size = 0;
    int error = DMdbSegmentOperation(f, number_, uint32_t(wanted), size);
    uint32_t now = 0;
    NOTsetBool(result, error == 0 && segmentBlocks(f, number_, now) && now == uint32_t(wanted));
    return 1;
}

// ---- the file class item ----

fileclassitem::fileclassitem(tqappfile* library, int32_t number, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(NOTkindFileClass, parent, id, fileClassChildren(), serialOut), library_(library), number_(number)
{}

tqappfile* fileclassitem::library() const { return NOTopenLibrary(library_); }

namespace {

// The value reference of a whole file class: the library's context, the file class number.
FVALREF fileClassRef(tqappfile* library, int32_t number)
{
    FVALREF ref(number, 0);
    ref.context.init(library);
    return ref;
}

}  // namespace

DMfileRef* fileclassitem::dataFile() const
{
    tqappfile* lib = library();
    if (!lib)
        return nullptr;
    FVALREF ref = fileClassRef(lib, number_);
    int flag = 0;
    if (DMfileRef* bound = refOfFile(DMgetGroupFile(ref.context, number_, flag)))
        return bound;
    return currentDataFile();
}

bool fileclassitem::slotOf(DMfileRef* file, int32_t& slot) const
{
    slot = 0;
    tqappfile* lib = library();
    str255 name;
    if (lib)
        lib->getClassName(number_, name);
    return file && name.length() && DMdbSlotByName(file, name, slot) && slot;
}

notationitem* fileclassitem::duplicate(uint32_t* serialOut)
{
    auto* d = new fileclassitem(library_, number_, nullptr, id(), serialOut);
    giveFlagsTo(*d);
    return d;
}

bool fileclassitem::isSameItem(const RECREF&, notationitem* other)
{
    if (!other || other->kind() != kind())
        return false;
    auto* o = static_cast<fileclassitem*>(other);
    return o->library_ == library_ && o->number_ == number_;
}

bool fileclassitem::writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    if (id() != 0)
        return notationitem::writeTokens(ctx, capacity, buffer, used);
    return NOTputIdToken(capacity, buffer, used, 3, uint32_t(number_), implicit(), byValue());
}

notationitem* fileclassitem::makeChild(const RECREF& ctx, int16_t id)
{
    // Without a data file the children are still a data file and a slot item, answering as
    // closed ones do, so that the names below them keep their meaning (a library being built
    // has no data file open).
    if (id == NOTidBoundFile || id == NOTidSlot) {
        DMfileRef* file = dataFile();
        if (id == NOTidBoundFile)
            return file ? NOTnewDataFileItem(ctx, file, this, 585) : new datafileitem(nullptr, this, 585);
        int32_t slot = 0;
        if (file)
            slotOf(file, slot);
        return new slotitem(file, slot, this, 586);
    }
    return notationitem::makeChild(ctx, id);
}

int fileclassitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    tqappfile* lib = library();
    if (!lib || m3 != 0)
        return notationitem::callMethod(m1, m2, m3, params, result);
    switch (m1) {
    case NOTidValue:
        if (m2 != 0)
            break;
        result.setItemRef(NOTnewFileClassItem(NOTcallContext(params), lib, number_, nullptr, 0), true);
        return 1;
    case NOTidName:
        if (m2 != 0 || id() != 0)
            break;
        {
            str255 name;
            lib->getClassName(number_, name);
            result.setChar(name, 0);
        }
        return 1;
    case NOTidType:
    case NOTidSubType:
    case NOTidLength:
        if (m2 != 0)
            break;
        NOTtypeConstant(m1, fftItemRef, NOTkindFileClass, 0, result);
        return 1;
    case NOTidDataFile:
    case NOTidBoundFile:
        if (m2 == 0) {
            DMfileRef* file = dataFile();
            itemRef(result, file ? NOTnewDataFileItem(NOTcallContext(params), file, nullptr, 0) : nullptr);
            return 1;
        }
        if (m2 >= 4 && m2 <= 6) {
            NOTtypeConstant(m2, fftItemRef, NOTkindDataFile, 0, result);
            return 1;
        }
        if (m2 == 9 && bindDataFileTo(params, result))
            return 1;
        if (m2 == 10) {
            NOTsetBool(result, true);
            return 1;
        }
        break;
    case NOTidIdent:
        if (m2 == 11) {
            NOTsetBool(result, true);
            return 1;
        }
        if (m2 != 0)
            break;
        result.setLong(number_);
        return 1;
    case NOTidFileMode:
        if (modeProperty(m2, params, result))
            return 1;
        break;
    case NOTidSlot: {
        if (m2 >= 4 && m2 <= 6) {
            NOTtypeConstant(m2, fftItemRef, NOTkindSlot, 0, result);
            return 1;
        }
        if (m2 != 0)
            break;
        DMfileRef* file = dataFile();
        int32_t slot = 0;
        itemRef(result, slotOf(file, slot) ? NOTnewSlotItem(NOTcallContext(params), file, slot, nullptr, 0) : nullptr);
        return 1;
    }
    default: break;
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

int fileclassitem::bindDataFileTo(notationparams& params, fldval& result)
{
    fldvalbuf holder;
    auto* given = static_cast<datafileitem*>(itemParameter(params, 1, NOTkindDataFile, holder));
    DMfileRef* file = given ? given->file() : nullptr;
    tqappfile* lib = library();
    if (!file || !lib)
        return 0;
    FVALREF ref = fileClassRef(lib, number_);
    int flag = 0;
    dmdatafile* bound = DMgetGroupFile(ref.context, number_, flag);
    if (bound != file->file) {
        if (VARTfindGroup(ref.context.getContext(), ref.context, number_)) {
            DMbindGroupFile(ref.context, number_, file->file, flag);
        } else {
            str255 name;
            lib->getClassName(number_, name);
            DMvarLookup(ref.context, number_, name, 15, file->file, flag);
        }
    }
    NOTsetBool(result, true);
    return 1;
}

int fileclassitem::modeProperty(int m2, notationparams& params, fldval& result)
{
    tqappfile* lib = library();
    FVALREF ref = fileClassRef(lib, number_);
    if (m2 == 10) {
        NOTsetBool(result, true);
        return 1;
    }
    if (m2 == 0) {
        vargroup* g = VARTfindGroup(ref.context.getContext(), ref.context, number_);
        result.setConstOrLong(FILEFMTfirstSettingConst, FILEFMTlastSettingConst, g ? g->modeCode : 0);
        return 1;
    }
    if (m2 != 9)
        return 0;
    fldvalbuf v;
    params.get(1, v);
    bool ok = false;
    int32_t mode = v.type() == fftConstant ? v.getConstValue(FILEFMTfirstSettingConst, FILEFMTlastSettingConst, ok) : 0;
    if (!ok) {
        NOTsetBool(result, false);
        return 1;
    }
    if (mode > 1 && FVALREF::sameKind(ref.context, number_, NOTcallContext(params), number_)) {
        NOTsetBool(result, false);
        return 1;
    }
    str255 name;
    lib->getClassName(number_, name);
    DMvarLookup(ref.context, number_, name, mode, nullptr, 0);
    NOTsetBool(result, true);
    return 1;
}

// ---- the root's data files group ----

int NOTdataFilesGroup(notationitem* root, int m2, int m3, notationparams& params, fldval& result)
{
    auto member = [&](DMfileRef* file) {
        if (file)
            NOTmemberUnderGroup(69, params, new datafileitem(file, nullptr, 0), result);
        else
            NOTsetEmptyRef(result);
        return 1;
    };
    if (m3 == 11 && m2 >= 44 && m2 <= 46) {
        result.setLong(m2 == 44 ? 1 : 0);
        return 1;
    }
    if (m3 == 0) {
        switch (m2) {
        case NOTidValue: NOTgroupStep(69, params, result); return 1;
        case NOTidFindName: {
            str255 name;
            NOTparamText(params, 1, name);
            return member(APPfindDataFile(name));
        }
        case NOTidFirst:
        case NOTidNext: {
            DMfileRef* f = nullptr;
            if (m2 == 47) {
                fldvalbuf holder;
                auto* given = static_cast<datafileitem*>(itemParameter(params, 1, NOTkindDataFile, holder));
                if (!given || !(f = given->file()))
                    return member(nullptr);
            }
            return member(APPnextDataFile(f) ? f : nullptr);
        }
        case NOTidAdd:
        case NOTidInsertBefore:
        case NOTidInsertAfter: {
            int k = m2 == 44 ? 1 : 2;
            if (!NOTonMainContext())
                return member(nullptr);
            str255 fileName, internal;
            NOTparamText(params, k, fileName);
            NOTparamText(params, k + 2, internal);
            int error = fileName.length() ? 0 : NOTerrCannotOpenHere;
            DMfileRef* file = nullptr;
            if (!error) {
                fileName.convertCharset(STRtagOs);
                APPdataFileArgs args;
                args.closeOthers = paramBool(params, k + 1);
                args.internalName = &internal;
                args.interactive = true;
                error = APPopenDataFile(file, fileName, FILEfolder(), args);
            }
            if (error) {
                fldvalbuf number, text;
                number.setLong(error);
                NOTassignToParameter(params, k + 4, number);
                str255 message;
                ERRgetText(error, nullptr, message);
                text.setChar(message, 0);
                NOTassignToParameter(params, k + 5, text);
            }
            return member(file);
        }
        case NOTidRemove: {
            fldvalbuf holder;
            auto* given = static_cast<datafileitem*>(itemParameter(params, 1, NOTkindDataFile, holder));
            DMfileRef* f = NOTonMainContext() && given ? given->file() : nullptr;
            if (f)
                APPcloseDataFile(f, false);
            result.setLong(f && !DMisOpenFile(f) ? 1 : 0);
            return 1;
        }
        default: break;
        }
    }
    int description = m2 >= 44 && m2 <= 46 ? textAddDataFile : m2 == 49 ? textRemoveDataFile : 0;
    return NOTgetCommonProperty(root, NOTkindDataFile, addDataFileCode, 0, description, 69, m2, m3, params, result);
}
