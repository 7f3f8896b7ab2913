// Component fields of a class in its stored form: the component's own properties, kept in the
// field record, read and changed through the field's member item (memberitems.h).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/byteorder.h"
#include "library/classformat.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "notation/errnums.h"
#include "notation/memberitems.h"
#include "notation/params.h"
#include "notation/services.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// A window or report field's line row keeps the field record in column 5; the record gives the
// field's kind in column 2, its component library and component names in 45 and 46, and the
// component data row in 49. In that row column 101 is the directory of stored properties (a
// big-endian count, then as many big-endian property numbers) and 101 + i the value of entry i.
constexpr int colFieldRecord = 5;
constexpr int colFieldKind = 2;
constexpr int colLibraryName = 45;
constexpr int colComponentName = 46;
constexpr int colComponentRow = 49;
constexpr int colDirectory = 101;
constexpr int directoryEntrySize = 4;
// The stored kinds of a component field of a window and of a report.
constexpr int32_t componentFieldKind = 14;
constexpr int32_t reportComponentFieldKind = 75;
// A directory can name no more entries than a row can have columns.
constexpr uint32_t mostStoredProperties = 30000;
// Requests of a component member: the inspector's read, and the query that follows an assignment
// id (whether it may be assigned).
constexpr int inspectorRead = 690;
constexpr int queryAfterAssign = 11;
// Without a name, ids below this are the system's own, not a component's.
constexpr int firstComponentRequestId = 60;

bool isComponentKind(int32_t kind) { return kind == componentFieldKind || kind == reportComponentFieldKind; }

classfielditem* fieldItemOf(notationitem* item)
{
    auto* field = item && NOTisItem(item) ? dynamic_cast<classfielditem*>(item) : nullptr;
    if (!field || (field->kind() != NOTkindWindowField && field->kind() != NOTkindReportField))
        return nullptr;
    const int classKind = field->classKind();
    if (classKind != LIBkindWindow && classKind != LIBkindRemoteForm && classKind != LIBkindReport)
        return nullptr;
    return field;
}

// The field record of a field of a format, by its number; null when the number names no field.
// Taken for change, the class's line list is marked changed.
crb* fieldRecord(APPFMT& format, int16_t field, bool forWriting)
{
    if (field < 1 || field >= FMTscratchBase)
        return nullptr;
    int32_t row = 0;
    int slot = 0;
    APPFMT::lineRefToRow(field, row, slot);
    if (slot != FMTslotLines && slot != FMTslotSecondLines)
        return nullptr;
    qlist* list = format.lineListAt(field, false);
    if (!list || row < 1 || row > list->rowCount())
        return nullptr;
    fldval* held = list->getColValRef(row, colFieldRecord, forWriting);
    crb* record = held && held->type() == fftCrb ? held->getCrb(false) : nullptr;
    if (record && forWriting)
        format.markSlotChanged(slot);
    return record;
}

int32_t kindOf(crb* record)
{
    return record ? record->getLong(colFieldKind) : 0;
}

void readText(crb* record, int column, str255& out)
{
    out.setLength(0);
    fldval* v = record ? record->getFieldVal(column, false) : nullptr;
    if (v && v->type() == fftChar)
        v->getChar(out);
}

std::vector<int32_t> directoryOf(crb* row)
{
    std::vector<int32_t> ids;
    fldval* dir = row ? row->getFieldVal(colDirectory, false) : nullptr;
    if (!dir)
        return ids;
    unsigned char* data = nullptr;
    int32_t length = 0;
    dir->getRaw(data, length);
    if (!data || length < directoryEntrySize)
        return ids;
    // A count that promises more entries than the bytes hold stops at their end.
    const uint32_t count = std::min(BYTEgetLongBE(data), mostStoredProperties);
    for (uint32_t k = 0; k < count && directoryEntrySize * (int64_t(k) + 2) <= length; ++k)
        ids.push_back(int32_t(BYTEgetLongBE(data + directoryEntrySize * (k + 1))));
    return ids;
}

void writeDirectory(crb& row, const std::vector<int32_t>& ids)
{
    std::string bytes(directoryEntrySize * (ids.size() + 1), '\0');
    BYTEputLongBE(uint32_t(ids.size()), bytes.data());
    for (size_t k = 0; k < ids.size(); ++k)
        BYTEputLongBE(uint32_t(ids[k]), bytes.data() + directoryEntrySize * (k + 1));
    if (fldval* dir = row.getFieldVal(colDirectory, true))
        dir->setData(fftBinary, bytes.data(), int32_t(bytes.size()), 0);
}

// The format of the item's class and the field's number now; null when the class is gone, its
// format does not open or the field is not there any more.
std::unique_ptr<APPFMT> openField(classfielditem& item, int16_t& field)
{
    if (!CLASSREF::exists(item.ref()))
        return nullptr;
    int error = 0;
    std::unique_ptr<APPFMT> format(APPFMTnewFormatForClass(item.ref().library, item.ref().number, error));
    if (!format || error || !format->hasRecord())
        return nullptr;
    field = NOTrevalidateItem(&item);
    return field > 0 ? std::move(format) : nullptr;
}

// The stored value of component property n of the field, or its assignment.
bool storedProperty(APPFMT& format, int16_t field, int32_t n, bool assign, fldval& value)
{
    crb* record = fieldRecord(format, field, assign);
    if (!isComponentKind(kindOf(record)))
        return false;
    crb* row = record->heldRow(colComponentRow, assign);
    if (!row)
        return false;
    std::vector<int32_t> ids = directoryOf(row);
    auto at = std::find(ids.begin(), ids.end(), n);
    if (at == ids.end() && !assign)
        return false;
    if (at == ids.end()) {
        // A property the class has not kept yet gets the next entry, so that the value set is
        // not lost.
        ids.push_back(n);
        writeDirectory(*row, ids);
        at = ids.end() - 1;
    }
    const int column = colDirectory + 1 + int(at - ids.begin());
    if (assign) {
        fldval* cell = row->getFieldVal(column, true);
        if (!cell)
            return false;
        cell->assign(value);
        cell->makeOwnCopy();
        record->getFieldVal(colComponentRow, true);
        return true;
    }
    fldval* cell = row->getFieldVal(column, false);
    if (cell && !cell->isNull() && !cell->isEmpty()) {
        value.assign(*cell);
        value.makeOwnCopy();
    } else {
        value.setLong(0);
    }
    return true;
}

}  // namespace

bool classfielditem::acceptsAnyChild() { return NOTisComponentField(this); }

bool NOTisComponentField(notationitem* item)
{
    classfielditem* field = fieldItemOf(item);
    int16_t number = 0;
    std::unique_ptr<APPFMT> format = field ? openField(*field, number) : nullptr;
    return format && isComponentKind(kindOf(fieldRecord(*format, number, false)));
}

bool NOTcomponentPropertyValue(notationitem* item, int id, int m2, int m3, fldval& value)
{
    classfielditem* field = fieldItemOf(item);
    if (!field || id == 0)
        return false;
    int16_t number = 0;
    std::unique_ptr<APPFMT> format = openField(*field, number);
    if (!format)
        return false;
    if (id < 0)
        return storedProperty(*format, number, -id, m2 == NOTidAssign, value);
    // An ordinary property of the field: its class's format answers it.
    notationparams params(item, nullptr, nullptr, 0);
    return format->lineProperty(item, number, id, m2, m3, &params, value);
}

void NOTensureComponentInstance(notationitem* item, APPFMT* format, int16_t entry)
{
    classfielditem* field = fieldItemOf(item);
    const auto& make = NOTserviceTable().designComponent;
    if (!field || field->attached() || !make)
        return;
    std::unique_ptr<APPFMT> opened;
    if (!format) {
        opened = openField(*field, entry);
        format = opened.get();
    }
    crb* record = format ? fieldRecord(*format, entry, false) : nullptr;
    if (!isComponentKind(kindOf(record)))
        return;
    str255 library, component;
    readText(record, colLibraryName, library);
    readText(record, colComponentName, component);
    if (!library.isEmpty() && !component.isEmpty())
        if (memberattachment* made = make(library, component))
            field->attach(made);
}

bool NOTcomponentRequest(notationitem* item, NOTcomponentCall& call)
{
    classfielditem* field = fieldItemOf(item);
    const auto& property = NOTserviceTable().designComponentProperty;
    if (!field || !property || (!call.name && call.id >= 0 && call.id < firstComponentRequestId))
        return false;
    int16_t number = 0;
    std::unique_ptr<APPFMT> format = openField(*field, number);
    if (!format || !isComponentKind(kindOf(fieldRecord(*format, number, false))))
        return false;
    NOTensureComponentInstance(item, format.get(), number);
    if (!field->attached())
        return false;
    call.property = property(field->attached(), call.name, call.id);
    if (call.property <= 0)
        return false;
    fldval& result = *call.result;
    switch (call.operation) {
    case 0:
    case inspectorRead:
        // A property the class has not kept reads as an empty one does.
        if (!storedProperty(*format, number, call.property, false, result))
            result.setLong(0);
        break;
    case NOTidAssign: {
        if (call.subOperation == queryAfterAssign) {
            NOTsetBool(result, true);
            break;
        }
        fldvalbuf value;
        if (call.params)
            call.params->get(1, value, item);
        // A class that may not be changed now keeps its value.
        const bool stored = FMTcheckChange(field->ref()) == 0 && storedProperty(*format, number, call.property, true, value);
        NOTsetBool(result, stored);
        break;
    }
    case NOTidCanAssign: NOTsetBool(result, true); break;
    case queryAfterAssign: NOTsetBool(result, false); break;
    default: return false;
    }
    call.handled = true;
    return true;
}
