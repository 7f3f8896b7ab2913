// The class format of task classes: see taskfmt.h.
#include "exec/taskfmt.h"

#include "core/charmap.h"
#include "core/errors.h"
#include "core/services.h"
#include "core/texts.h"
#include "exec/services.h"
#include "library/libfile.h"
#include "library/webservices.h"
#include "notation/params.h"
#include "rows/crb.h"
#include "values/fldval.h"

// Keeps a task class's settings in one row of its record and answers them as class properties. The
// three constructors end in finish, which upgrades that row only when the base was built without
// an error. A property request enters at classProperty, which offers it to the base first, then
// works out where the value lies and hands it to property. The reading and writing there goes
// through the column helpers, which share the settings row and mark its slot changed after a
// write.
taskfmt::taskfmt(tqappfile* library, int32_t number, int* error) : INSTFMT(library, number, startError)
{
    finish(error, __LINE__);
}

taskfmt::taskfmt(const crb* source, tqappfile* context, int kind, int* error)
    : INSTFMT(source, context, kind, startError)
{
    finish(error, __LINE__);
}

taskfmt::taskfmt(crb* record, bool owns, tqappfile* context, int* error) : INSTFMT(record, owns, context, startError)
{
    finish(error, __LINE__);
}

// The base constructor's error goes out, or is fatal.
void taskfmt::finish(int* error, int line)
{
    // startError lives in a base that is built before INSTFMT, so the code INSTFMT left there is
    // still intact here.
    int code = startError;
    if (error)
        *error = code;
    if (code) {
        if (!error)
            ERRreport("TASKFMT", line, true, code);
        return;
    }
    // Reached only with code 0: a format that failed to build has no row to rely on.
    upgrade();
}

int taskfmt::upgrade()
{
    if (!hasRecord())
        return 0;
    crb* row = getPropertyRecord();
    // Version 0 becomes 1 and the class counts as changed; the next call finds 1 and marks
    // nothing, so opening a class again does not dirty it.
    if (row && row->getLong(TASKcolVersion) == 0) {
        row->setLong(TASKcolVersion, 1);
        row->markChanged(TASKcolVersion);
        markSlotChanged(FMTslotProperties);
    }
    return 0;
}

// The caller's flag is ignored: the base is told true whatever was passed.
int taskfmt::remapReferences(void* linkTable, bool) { return INSTFMT::remapReferences(linkTable, true); }

int32_t taskfmt::getColumnLong(int column)
{
    crb* row = hasRecord() ? getPropertyRecord() : nullptr;
    // A format without a record or settings row reads as 0, the same as a stored 0.
    return row ? row->getLong(column) : 0;
}

void taskfmt::getColumnText(int column, strxxx& out)
{
    // Emptied first, so a missing row or field yields an empty text and not what the caller had in
    // out.
    out.set("", STRtagInternal);
    crb* row = hasRecord() ? getPropertyRecord() : nullptr;
    if (fldval* v = row ? row->getFieldVal(column, false) : nullptr)
        v->getChar(out);
}

void taskfmt::getText5(strxxx& out) { getColumnText(TASKcolText, out); }
void taskfmt::getServiceName(strxxx& out) { getColumnText(TASKcolServiceName, out); }

void taskfmt::setColumnLong(int column, int32_t value)
{
    // Without a settings row the value is dropped and no slot is marked.
    if (crb* row = hasRecord() ? getPropertyRecord() : nullptr) {
        row->setLong(column, value);
        markSlotChanged(FMTslotProperties);
    }
}

void taskfmt::setColumnText(int column, const strxxx& text)
{
    crb* row = hasRecord() ? getPropertyRecord() : nullptr;
    if (fldval* v = row ? row->getFieldVal(column, true) : nullptr) {
        v->setChar(text, 0);
        markSlotChanged(FMTslotProperties);
    }
}

bool taskfmt::serviceNameAllowed(const strxxx& name)
{
    // Starts true and falls at the first letter or underscore: "123" is refused below, "12_"
    // passes. An empty name also leaves it true, hence the separate isEmpty test.
    bool onlyDigits = true;
    const unsigned char* c = name.chars();
    for (int i = 0; i < name.length(); ++i) {
        bool digit = c[i] >= '0' && c[i] <= '9';
        if (!digit && c[i] != '_' && !CHRSETisLetter(c[i], name.tag()))
            return false;
        onlyDigits = onlyDigits && digit;
    }
    if (onlyDigits && !name.isEmpty())
        return false;
    // Both sides are put in upper case, so the prefix is found however the name is typed.
    str255 upper(name);
    upper.upper();
    str255 prefix;
    RESloadStringConv(TASKtextServicePrefix, prefix, name.tag());
    prefix.upper();
    // A name shorter than the prefix cannot begin with it, and an empty prefix forbids nothing. An
    // empty name is therefore allowed, which lets the setting be cleared.
    return prefix.isEmpty() || upper.length() < prefix.length() ||
           upper.comparePrefix(prefix, prefix.length(), false) != 0;
}

bool taskfmt::property(int id, int mode, fldval* value, bool hasParameters, bool messages, fldval& out)
{
    if (hasParameters && id != TASKpropText)
        return false;
    bool ok = false;
    switch (id) {
    case TASKpropLifeTime:
    case TASKpropIdleTime:
    case TASKpropMaximum: {
        // The three ids and their columns run in the same order, so the offset carries over: 946
        // gives 2 + (946 - 945) = 3, the idle time. Renumbering either set breaks this.
        int column = TASKcolLifeTime + (id - TASKpropLifeTime);
        if (mode == 0)
            out.setLong(getColumnLong(column));
        else if (mode == 9 && value)
            setColumnLong(column, value->getLongConv(ok)), out.setLong(1);
        else if (mode == 10)
            out.setLong(1);
        else
            return false;
        return true;
    }
    case TASKpropText: {
        if (mode == 0) {
            str255 text;
            getText5(text);
            out.setChar(text, 0);
        } else if (mode == 9 && value) {
            str255 text;
            value->getChar(text);
            setColumnText(TASKcolText, text);
            out.setLong(1);
        } else if (mode == 10) {
            out.setLong(1);
        } else {
            return false;
        }
        return true;
    }
    // The column holds the negation, so a row that still has 0 there answers 1, and assigning 0
    // stores 1.
    case TASKpropExplicit:
        if (mode == 0)
            out.setLong(getColumnLong(TASKcolNotExplicit) == 0 ? 1 : 0);
        else if (mode == 9 && value)
            setColumnLong(TASKcolNotExplicit, value->getLongConv(ok) ? 0 : 1), out.setLong(1);
        else if (mode == 10)
            out.setLong(1);
        else
            return false;
        return true;
    case TASKpropServiceName: {
        if (mode == 0) {
            str255 text;
            getServiceName(text);
            out.setChar(text, 0);
            return true;
        }
        if (mode == 10) {
            out.setLong(1);
            return true;
        }
        if (mode != 9 || !value)
            return false;
        str255 name;
        value->getChar(name);
        if (!serviceNameAllowed(name)) {
            // A refused name still counts as handled: the caller gets true with 0 in out, and the
            // stored name stays.
            out.setLong(0);
            if (messages) {
                str255 message;
                RESloadString(TASKtextBadServiceName, message);
                if (const auto& box = SVCserviceTable().commands.messageBox)
                    box(message, 0, 48);
            }
            return true;
        }
        out.setLong(1);
        // The old name must be read before the column is overwritten, because the move below needs
        // both names. An unchanged name skips the write and the move.
        str255 old;
        getServiceName(old);
        if (old.length() != name.length() || old.compare(name) != 0) {
            setColumnText(TASKcolServiceName, name);
            // The class's operations move to the interface of the new name.
            const auto plain = [](const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); };
            if (tqappfile* lib = library(); lib && lib->webServices)
                WSmoveTaskClass(*lib->webServices, classNumber(), plain(old), plain(name));
        }
        return true;
    }
    default: return false;
    }
}

bool taskfmt::classProperty(void* item, int id, int operation, int subOperation, void* parameters, fldval& result)
{
    // The base is asked first and wins when it answers.
    if (INSTFMT::classProperty(item, id, operation, subOperation, parameters, result))
        return true;
    auto* params = static_cast<notationparams*>(parameters);
    bool hasParameters = params && params->hasParams();
    // Declared at this level because value may point to it until property returns.
    fldvalbuf given;
    fldval* value = nullptr;
    if (operation == 9) {
        if (params) {
            if (params->get(1, given))
                value = &given;
            // In an assignment the list only carries the value, so it must not trigger property's
            // refusal of requests with parameters. If parameter 1 cannot be had, value stays null
            // and property answers false.
            hasParameters = false;
        } else {
            value = static_cast<fldval*>(item);
        }
    }
    bool messages = params && params->request != 0;
    return property(id, operation, value, hasParameters, messages, result);
}
