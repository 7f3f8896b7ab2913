// Class items: one class of an open library in the notation (item kind 11), below the library's
// group for its kind. A class item answers the class's catalogue properties (name, description,
// kind, number, dates, flags, superclass, design task, parent id, component type) before the
// class's own format is asked.
//
// An item holds no lock on its class: each property asks first whether the class still exists,
// so an item whose class was deleted answers only what does not need the class. Every change
// passes one check first: a hidden class, or one of a library opened without access, refuses it
// with error 1551. A superclass that would make the class its own ancestor is refused.
//
// The whole-class actions (rename, describe, hide, delete, create, make a subclass) go through
// NOTclassAction, which the class action layer may take over (NOTservices::classAction).
#pragma once

#include <cstdint>

#include "library/classref.h"
#include "notation/item.h"

class tqappfile;
class strxxx;

// The class actions the class item and the class groups ask for.
enum : int {
    NOTactionHide = 1,
    NOTactionMakeSubclass = 2,
    // Running a class: a window opened for a test, a report printed, the search class made
    // current, a toolbar or menu installed, a task opened; 66 does the one of the class's kind.
    NOTactionTestWindow = 20,
    NOTactionPrintReport = 30,
    NOTactionSearchClass = 40,
    NOTactionInstallToolbar = 45,
    NOTactionInstallMenu = 50,
    NOTactionRun = 66,
    NOTactionOpenTask = 80,
    NOTactionRename = 70,
    NOTactionDescribe = 72,
    NOTactionDuplicate = 73,
    NOTactionDelete = 75,
    NOTactionCreate = 100,  // + the class kind
};

class APPFMTclassItem : public notationitem {
public:
    APPFMTclassItem(tqappfile* library, int32_t number, int kind, notationitem* parent, int16_t id,
                    uint32_t* serialOut = nullptr);

    const CLASSREF& ref() const { return ref_; }
    int classKind() const { return kind_; }
    // Whether the class still exists (its library open, its row there).
    bool exists() const;

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    notationitem* makeChild(const RECREF& ctx, int16_t id) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;
    int contextOf(RECREF& out) override;

    // The catalogue properties: 1 when handled.
    int property(int id, int m2, int m3, notationparams& params, fldval& result);
    // The nearest item above with the kind's group id, else a new group item (built set).
    notationitem* groupItem(const RECREF& ctx, bool& built);

private:
    // The rows of property(): each answers the second id for the id it is given.
    int selfProperty(int id, int m2, notationparams& params, fldval& result);
    int libraryProperty(int id, int m2, notationparams& params, fldval& result);
    int askLibrary(int m2, int m3, notationparams& params, fldval& result);
    int nameProperty(int id, int m2, notationparams& params, fldval& result);
    int typeProperty(int id, int m2, notationparams& params, fldval& result);
    int canAssignProperty(int id, int m2, notationparams& params, fldval& result);
    int groupProperty(int id, int m2, notationparams& params, fldval& result);
    int numberProperty(int id, int m2, notationparams& params, fldval& result);
    int pathProperty(int id, int m2, notationparams& params, fldval& result);
    int kindProperty(int id, int m2, notationparams& params, fldval& result);
    int dateProperty(int id, int m2, notationparams& params, fldval& result);
    int noteProperty(int id, int m2, notationparams& params, fldval& result);
    int flagProperty(int id, int m2, notationparams& params, fldval& result);
    int superclassProperty(int id, int m2, notationparams& params, fldval& result);
    int designTaskProperty(int id, int m2, notationparams& params, fldval& result);
    int inheritsProperty(int id, int m2, notationparams& params, fldval& result);
    int sizeProperty(int id, int m2, notationparams& params, fldval& result);
    int parentIdProperty(int id, int m2, notationparams& params, fldval& result);
    int assignWholeClass(int id, int m2, notationparams& params, fldval& result);
    int makeSubclass(int id, int m2, notationparams& params, fldval& result);
    int showInterface(int id, int m2, notationparams& params, fldval& result);
    void classPath(fldval& result);

    CLASSREF ref_;
    int kind_;
};

// A new class item; without a parent the group item of the kind is made first.
notationitem* APPFMTnewClassItem(const RECREF& ctx, tqappfile* library, int32_t number, int kind, notationitem* parent,
                                 int16_t id);
// The class a request names: a class item (given, or held by the value as an item reference),
// else the value's text as a class name in the library of the request's context. False, out
// cleared, when neither names a class.
bool APPFMTclassOfRequest(notationitem* classItem, fldval& value, const notationparams& params, CLASSREF& out,
                          int& kind);
// The class an instance group's add request names in parameter k (a name or a class item); for a
// class's own open call, made on behalf of its class item, that item, and k steps back by one (the
// values then begin with the instance name).
bool APPFMTclassOfGroupAdd(notationparams& params, int& k, CLASSREF& out, int& kind);
// A library item for the library with the item of the kind's group id below it.
notationitem* APPFMTnewGroupItem(const RECREF& ctx, tqappfile* library, int kind);
// The library group id of a class kind (108 file classes ... 113 for any other kind).
int APPFMTgroupIdOfKind(int kind);

// A class action: 0 or the error; made gets a new class (create, make a subclass).
int NOTclassAction(int action, tqappfile* library, int32_t number, const strxxx* text, int kind, bool flag,
                   CLASSREF* made);
// The run action a class of the kind takes for an action (66 chooses by kind): the action itself
// when the kind is one it serves, else 0 (the action then does nothing). Run actions change no
// class, so they need no change right.
int NOTrunActionOf(int action, int kind);
// The plain forms of the class actions (the class table's rename, description, flags, create,
// duplicate, make a subclass and delete), which a class action layer builds on.
int NOTplainClassAction(int action, tqappfile* library, int32_t number, const strxxx* text, int kind, bool flag,
                        tqappfile*& madeLibrary, int32_t& made);
// Whether making super the superclass of cls would make cls its own ancestor (cls itself
// included), following stored superclasses at most 64 levels.
bool NOTsuperclassCycle(const CLASSREF& cls, const CLASSREF& super);
