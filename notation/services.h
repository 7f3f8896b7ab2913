// What the notation asks of the layers above it, and of the parts of the program it reaches that
// are not built yet.
//
// The notation turns "$" paths into chains of items and answers the properties and methods that
// every item shares. Paths reach libraries, classes, instances, tasks, windows, fields and running
// methods, which the layers above own; the notation cannot include their headers, so they fill
// one NOTservices at start-up (app/startup.cpp) and register it with NOTsetServices; tests
// register fakes. A member left empty means the layer is not there, and the notation answers as
// a program without it would: no root item beyond a plain root step, no name below an object, no
// path parser (every computed name fails), no running method or instance (steps that name one give
// an empty plain item), no current library, no data file items, no method-name items, lists and
// object values answer no notation of their own, the window test is false and every id has value
// kind 0. It never invents an answer the missing layer would give.
//
// notation/ holds: item.h (notationitem: the item base, its chain operations and the item test;
// item.cpp, itempath.cpp, invoke.cpp), childlists.h (the child id lists), tokenwriter.h and
// tokenreader.h (stored notation tokens), params.h (notationparams and held blocks), resolve.h
// (path resolution and the chain value entries), names.h (the common properties and methods, the
// group methods and the names group; names.cpp, groups.cpp), stepitems.h (name, index, computed
// name, call and value items; stepitems.cpp, valueitem.cpp), listhandle.h (list handle operations
// of the notation module), hooks.h (what this layer registers with the layers below) and
// errnums.h (error numbers several files share).
//
// Registration happens before other threads start; afterwards the table is only read.
#pragma once

#include <cstdint>
#include <functional>

class notationitem;
class notationparams;
class fldval;
class qlist;
class objinst;
class strxxx;
struct RECREF;

struct NOTservices {
    // ---- the rest of the notation (root item, name resolver, path parser)
    // A new root item (id 60) standing for the notation's root.
    std::function<notationitem*()> newRoot;
    // A plain name looked up below the object so far (an object's own name, a field, a class, a
    // library, a variable): the item found, or null.
    std::function<notationitem*(notationitem*& soFar, const RECREF& ctx, fldval& name, int flags)> findNamedChild;
    // Parses path text (internal set) below an item into a chain ending in the returned item;
    // null with the error and the failing fragment on a parse error.
    std::function<notationitem*(const RECREF& ctx, const uint8_t* text, int32_t length, notationitem* below, int& error,
                                strxxx& fragment)>
        parsePath;

    // ---- the method layer: running methods, tasks, the thread's quiet flag
    // Switches the calling thread to its default task when another one is current.
    std::function<void()> switchToDefaultTask;
    // Copies a context record into the running method's context of the calling thread.
    std::function<void(const RECREF& ctx)> setMethodContext;
    // The flag that suppresses error 845 for a method an instance does not have.
    std::function<bool()> quietFlag;
    std::function<void(bool on)> setQuietFlag;

    // ---- the library, instance, window and table layers
    // The library of the running method, for the default context record (null: none).
    std::function<void*()> currentLibrary;
    // The item a step names from the running method's context: 61 (method line), 62 and 84
    // (objects of the event entries), 86 (current subwindow field), 89 (field of the event),
    // 77 (the instance), 88 (its task), 983 and 1007 (row and table items). previous is the
    // result so far, which the step may take over (set it to null then); it is deleted
    // afterwards otherwise. Null: "no instance".
    std::function<notationitem*(int id, const RECREF& ctx, notationitem*& previous, bool namesIteration)> stepItem;
    // The next method-name item (kind 53) an instance item offers after current (null: the
    // first); null when there is none.
    std::function<notationitem*(notationitem* instanceItem, notationitem* current)> nextMethodNameItem;
    // A notation call answered by an object instance held in a value; false when it does not
    // answer.
    std::function<bool(objinst* object, int m1, int m2, int m3, notationparams& params, fldval& result)> objectCall;
    // A notation call answered by a list or row held in a value; false when it does not answer.
    std::function<bool(fldval& list, int m1, int m2, int m3, notationparams& params, fldval& result)> listCall;
    // A new data file item (kind 30) for an open data file under an optional parent.
    std::function<notationitem*(void* file, notationitem* parent)> newDataFileItem;
    // The window layer's test of an id (property 12).
    std::function<bool(int id)> windowTest;
    // The value kind of an id in the notation id table (1 to 1178; 0 outside or unknown).
    std::function<int(int id)> idValueKind;
    // Advances the working message's progress by steps, unless progress display is off.
    std::function<void(int32_t steps)> advanceProgress;
    // The design environment's check of the calculations embedded in a step (computed names
    // and calls); true when nothing is wrong.
    std::function<bool(const RECREF& ctx, const uint8_t* tokens, int32_t length, strxxx& message)> checkCalculation;
};

void NOTsetServices(NOTservices s);
const NOTservices& NOTserviceTable();
