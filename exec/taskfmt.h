// taskfmt: the class format of task classes (kind 6) and remote task classes (kind 32).
//
// Beside the methods and variables every class has, a task class keeps a few settings of its own
// in the columns of its settings row (slot 3): 1 the format version (0 is upgraded to 1 when the
// class is opened), 2 a remote task's life time and 3 its idle time-out in minutes (0: no limit),
// 4 the most remote tasks of the class that may be connected at once (0: no limit), 5 a text
// setting, 6 the negation of the explicit-mode flag and 7 the service name.
//
// The format answers those settings as class properties (945, 946, 947, 1012, 1145, 1161): mode 0
// reads, 9 assigns, 10 asks whether the property can be assigned. A service name is letters of its
// character set, digits and "_", not digits only, and does not begin with the program's own
// service name (text 849); a rejected name leaves the stored one as it was.
#pragma once

#include <cstdint>

#include "library/instfmt.h"

class fldval;
class notationparams;

// Columns of a task class's settings row.
enum : int {
    TASKcolVersion = 1,
    TASKcolLifeTime = 2,
    TASKcolIdleTime = 3,
    TASKcolMaximum = 4,
    TASKcolText = 5,
    TASKcolNotExplicit = 6,
    TASKcolServiceName = 7,
};

// Property ids of a task class.
enum : int {
    TASKpropLifeTime = 945,
    TASKpropIdleTime = 946,
    TASKpropMaximum = 947,
    TASKpropText = 1012,
    TASKpropExplicit = 1145,
    TASKpropServiceName = 1161,
};

// Property and method ids of a task instance beside the notation's own ($ident, $topwindow) and the
// class's (the service name): the linked task, the foreground and sharing flags; and of a remote
// task: its close request, registered id, client address, connection and last-request times, reply
// text, client flag, connection id and its eight counters.
enum : int {
    TASKpropLinkedTask = 325,
    TASKpropForeground = 326,
    TASKpropSharing = 328,
    TASKmethRequestClose = 323,
    TASKpropRegisteredId = 440,
    TASKpropClientAddress = 942,
    TASKpropConnectedAt = 943,
    TASKpropLastRequestAt = 944,
    TASKmethReplyText = 960,
    TASKpropCounterFirst = 966,
    TASKpropCounterLast = 973,
    TASKpropClientFlag = 991,
    TASKpropConnectionId = 1011,
};

inline constexpr int TASKtextServicePrefix = 849;    // the program's service name
inline constexpr int TASKtextBadServiceName = 1716;  // a service name that cannot be used

// Holds the base constructor's error: a base built before the format base, so that its code can
// be handed to it.
struct taskfmtStart {
    int startError = 0;
};

class taskfmt : private taskfmtStart, public INSTFMT {
public:
    // The three ways of the class format base: a class of a library, a copy of a record (or a new
    // one of the kind), a record the caller supplies. Without an error out, a failure is fatal.
    taskfmt(tqappfile* library, int32_t number, int* error = nullptr);
    taskfmt(const crb* source, tqappfile* context, int kind, int* error = nullptr);
    taskfmt(crb* record, bool owns, tqappfile* context, int* error = nullptr);

    // Column 1 of 0 becomes 1 and the class is marked changed (once); always 0.
    int upgrade();
    int remapReferences(void* linkTable, bool flag) override;

    // A class property: mode 0 get (into out), 9 set (the value; out gets 1 when it was taken,
    // else 0), 10 assignable (out 1). hasParameters: the request came with a parameter list;
    // messages: a rejected service name is explained in a message box. False when not handled.
    bool property(int id, int mode, fldval* value, bool hasParameters, bool messages, fldval& out);
    // The class format base's entry: for mode 9 without parameters the value comes as the item
    // (as inherited values are copied down), else as parameter 1 of the parameters.
    bool classProperty(void* item, int id, int operation, int subOperation, void* parameters, fldval& result) override;

    // Readers for the task instances and the remote task protocol.
    int32_t getColumnLong(int column);
    void getText5(strxxx& out);
    void getServiceName(strxxx& out);

    // Whether a service name may be used (see the header comment).
    static bool serviceNameAllowed(const strxxx& name);

private:
    void finish(int* error, int line);
    void setColumnLong(int column, int32_t value);
    void setColumnText(int column, const strxxx& text);
    void getColumnText(int column, strxxx& out);
};
