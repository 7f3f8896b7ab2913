// Instances in the notation: the item that stands for an instance or one of its superclass
// levels (kind 52), the item that stands for a member name that is not a notation name (kind
// 53: a method of the object, reached by its name), the properties and methods every instance
// answers before its derived kind does, and the report of a method that nothing handles.
//
// An instance item holds (level, serial) and never keeps the instance alive: every use asks the
// registry first (INSTgetFromObject), so an item whose instance closed answers only what needs
// no instance. A member-name item owns its name and, while it is used to step through an
// instance's method names, the name list it steps through.
#pragma once

#include <cstdint>
#include <memory>

#include "notation/item.h"
#include "values/fldval.h"

class appinst;
class instlevel;
class INSTwatcher;
class namelist;

inline constexpr int32_t NOTkindInstance = 52;
inline constexpr int NOTerrMethodNotFound = 25207;
inline constexpr int NOTerrMethodNotFoundInternal = 125207;

class instanceitem : public notationitem {
public:
    instanceitem(instlevel* level, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);

    // The level while it is live with the recorded serial, else null.
    instlevel* level() const;
    uint32_t levelSerial() const { return levelSerial_; }

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    bool getObjectRef(void** instance, CLASSREF* cls, bool flag) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    int contextOf(RECREF& out) override;
    int headingGroup() override;
    notationitem* headingPlace() override;

protected:
    // For items that stand for an instance in a place of their own (a menu on a window's bar).
    instanceitem(int32_t kind, instlevel* level, notationitem* parent, int16_t id, uint32_t* serialOut);
    bool writeChainItems(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used,
                         uint8_t& count) override;

private:
    instlevel* level_;
    uint32_t levelSerial_;
};

class membernameitem : public notationitem {
public:
    explicit membernameitem(const fldval& name, uint32_t* serialOut = nullptr);
    ~membernameitem() override;

    const fldval& name() const { return name_; }
    // The list the item steps through (taken over), and handing it on to the next item.
    void setList(namelist* list, int32_t row);
    namelist* takeList(int32_t& row);

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    void getValue(const RECREF& ctx, fldval& result, bool& separator, bool& quote, bool withObjectNames) override;
    bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used) override;

private:
    fldvalbuf name_;
    std::unique_ptr<namelist> list_;
    int32_t row_ = 0;
};

// While a call reaches a table instance through the item of its list, that item stands for the
// instance: $cinst in the table class's methods is the list (its properties, rows and cells and
// the table properties). The instance keeps a copy of the item as its root item for the call and
// gets the one before back at the end, unless it closed meanwhile. Other instances are left as
// they are.
class instrootscope {
public:
    instrootscope(void* instance, notationitem* item);
    ~instrootscope();
    instrootscope(const instrootscope&) = delete;
    instrootscope& operator=(const instrootscope&) = delete;

private:
    appinst* instance_ = nullptr;
    void* previous_ = nullptr;
    notationitem* own_ = nullptr;
    std::unique_ptr<INSTwatcher> watch_;
};

// The level's class method numbered m1 run in place of the built-in id m1: only for ids of 60 and
// above, a level with a class and a call that may not use internal ids. True when it ran.
bool INSTrunOverride(instlevel& level, notationitem* item, int m1, int m2, int m3, notationparams& params,
                     fldval& result);
// Whether the object instance an item stands for has a method of the notation id in its class or
// a superclass (line 0): such a method is the object's own, also where the id is a step that
// names something of the running method ($session, $statement).
bool INSTobjectOwnsMethodId(notationitem* item, int id);
// The level an instance item (kind 52, or an item derived from it) holds while it is live; null
// otherwise.
instlevel* INSTgetFromObject(notationitem* item);
// A reference item for an instance or level: for an instance with a live root item, a clone of
// it; otherwise a new instance item. The id is set when given, the parent linked when given.
notationitem* INSTnewItemRef(instlevel* level, notationitem* parent, int16_t id);
// Runs the method a name names on a line of an instance level (0: the class's own methods), called
// on owner with the parameter block's parameters; an instance not ready for use runs nothing and
// counts as handled. True when handled.
bool INSTrunNamedMethod(instlevel& level, notationitem* owner, const fldval& name, int line, int m1,
                        notationparams& params, fldval& result);
// The methods group ($methods) of a line of an instance: line 0 the instance's own methods, a
// field's number on its window the methods of the field's line, found at the level that defines
// them (a superclass's for an inherited field). Item is the step the group follows; 1 when answered.
int INSTlineMethodsGroup(instlevel& level, int line, notationitem* item, int m1, int m2, int m3,
                         notationparams& params, fldval& result);
// The properties and methods of an instance (a level: only the level's); 1 when answered. The
// handler of the instance's derived kind (NOTservices::instanceAttribute) is asked first.
int INSTattribute(instlevel& level, notationitem* item, int m1, int m2, int m3, notationparams& params, fldval& result);
// A property of the instance itself asked without a path (id, then 0, 0): false when the
// instance is not ready for use.
bool INSTgetAttribute(appinst& instance, int id, const RECREF* variables, fldval** values, int32_t count,
                      fldval& result);
// The next member-name item of the instance an object item stands for (after previous, or the
// first); null at the end.
notationitem* INSTnextMethodNameItem(notationitem* objectItem, notationitem* previous);
// An object instance (kind 11) asked for a notation name of 60 or above that neither its class
// nor the instance answers: nothing else would, so the name is reported as a method the object
// does not have (not answered as an empty value) and true is answered; the result is empty.
// Construct and destruct, which an object may leave to the instance base, and the members of
// an object reference are not reported.
bool INSTreportUnknownMember(instlevel& level, notationitem* item, int m1, int m2, int m3,
                             const notationparams& params, fldval& result);
// Reports a method that nothing handled (error 25207, or 125207 when the calling library asks
// for internal errors), unless an error is pending or the thread asked for quiet.
void NOTreportMethodNotFound(notationitem* item, const strxxx* reason, int m1, const notationparams& params);
