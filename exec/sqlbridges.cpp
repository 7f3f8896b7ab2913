// The ends of the exchanges between SQL access and its modules: see sqlbridges.h.
#include "exec/sqlbridges.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/file.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

constexpr int textFlagOne = 8756;
constexpr int textFlagOther = 8757;
constexpr int infoColumns = 5;

thread_local SQLoutputTarget* currentTarget = nullptr;

qlist* currentList()
{
    FVALREF ref;
    if (!DMgetCurrentListRef(ref))
        return nullptr;
    fldval* v = nullptr;
    DMgetFieldValRef(ref, v, true);
    return v && v->type() == fftList ? v->getList(false, false, true) : nullptr;
}

void setText(fldval& cell, const std::string& text, int tag) { cell.setCharData(tag, text.data(), int32_t(text.size()), 0); }

std::string textOfMessage(int n)
{
    str255 t;
    RESloadString(n, t);
    t.convertCharset(STRtagOs);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

}  // namespace

int DAMfillInfoRow(int32_t n, const DAMinfoRow& record)
{
    qlist* list = currentList();
    if (!list)
        return -1;
    if (n > list->maxRows())
        return -2;
    if (n < 1)
        return -3;
    if (list->rowCount() < n && list->setRowCount(n, false) != 0)
        return -3;
    const int columns = std::min(list->colCnt(), infoColumns);
    for (int c = 1; c <= columns; ++c) {
        fldvalbuf cell;
        list->getColVal(n, c, 127, 0, cell);
        switch (c) {
        case 1: {
            std::string name = record.name ? std::string(record.name, strnlen(record.name, 255)) : std::string();
            setText(cell, name, STRtagOs);
            break;
        }
        case 2:
            if (record.messageNumber > 0)
                setText(cell, textOfMessage(record.messageNumber), STRtagOs);
            break;
        case 3: cell.setNum(double(record.unsignedNumber), 0); break;
        case 4: cell.setNum(double(record.signedNumber), 0); break;
        case 5:
            if (record.flag < 0)
                cell.setEmptyChar(0);
            else
                setText(cell, textOfMessage(record.flag == 1 ? textFlagOne : textFlagOther), STRtagOs);
            break;
        default: break;
        }
        cell.makeOwnCopy();
        list->putColVal(n, c, cell);
    }
    return 0;
}

bool DAMbreakCheck()
{
    const auto& pump = SVCshellServices().modalPump;
    return pump && pump(true, true);
}

void* DAMreservedHandle() { return nullptr; }

void SQLsetOutputTarget(SQLoutputTarget* target) { currentTarget = target; }
SQLoutputTarget* SQLcurrentOutputTarget() { return currentTarget; }

int SQLputValue(int column, const void* bytes, int32_t length, int32_t messageNumber, int kind)
{
    SQLoutputTarget* target = currentTarget;
    if (!target)
        return 0;
    std::string text;
    if (messageNumber >= 1)
        text = textOfMessage(messageNumber);
    else if (bytes && length > 0)
        text.assign(static_cast<const char*>(bytes), size_t(length));
    if (target->trimBlanks && (kind < SQLkindKeepFirst || kind > SQLkindKeepLast))
        text.erase(text.find_last_not_of(' ') + 1);
    fldvalbuf value;
    setText(value, text, STRtagOs);
    value.makeOwnCopy();
    switch (target->mode) {
    case 0:
        if (column >= 1 && size_t(column) <= target->fields.size())
            DMputFieldVal(target->fields[size_t(column - 1)], value);
        return 0;
    case 1: {
        if (!target->file)
            return -1;
        const char* data = text.data();
        int32_t n = int32_t(text.size());
        if (n == SQLlongValueLength) {
            // A long value: its first two characters give its length, never more than it holds.
            uint16_t claimed = 0;
            std::memcpy(&claimed, data, sizeof claimed);
            n = std::min<int32_t>(claimed, n);
        }
        if (n > 0 && target->file->write(data, -1, n) != 0)
            return -1;
        const char tab = '\t';
        return target->file->write(&tab, -1, 1) != 0 ? -1 : 0;
    }
    default: return target->deliver ? target->deliver(column, value) : 0;
    }
}
