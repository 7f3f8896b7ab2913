// Notation items: one step of a "$" path each, linked from the last step to the first.
//
// A path in memory is a chain of items; each item owns its parent (the step before it), so
// deleting the last item deletes the whole chain. Every item carries a serial number from one
// program-wide counter (starting at 12345678, wrapping to 1, never 0) and enters the live-object
// registry under the tag "ITEM" while it exists. Holders that do not own an item keep the pair
// (pointer, serial) and ask NOTisLiveItem before each use; a parent link is trusted the same way,
// so a chain whose parent died behind its back simply ends there and nothing ever reads freed
// memory.
//
// The twelve operations every item class answers are the virtuals below, in their fixed order;
// item classes override what they know and leave the rest to the base, which hands unknown calls
// to the common handler (names.h). A few more virtuals are seams for item classes of the layers
// above (libraries, classes, instances, variables, data files, list lines): the base asks them
// instead of looking inside items it cannot know.
//
// Items belong to the thread that builds them; nothing here takes a lock.
#pragma once

#include <cstdint>

#include "core/registry.h"
#include "core/strings.h"

class fldval;
class qlist;
class notationparams;
struct RECREF;
struct CLASSREF;

inline constexpr uint32_t NOTitemTag = REGtag("ITEM");

// Item kinds the base and its neighbours test.
inline constexpr int32_t NOTkindPlain = 0;
inline constexpr int32_t NOTkindRoot = 1;
inline constexpr int32_t NOTkindSystem = 2;
inline constexpr int32_t NOTkindName = 4;
inline constexpr int32_t NOTkindIndex = 5;
inline constexpr int32_t NOTkindComputedName = 6;
inline constexpr int32_t NOTkindCall = 7;
inline constexpr int32_t NOTkindValue = 8;
inline constexpr int32_t NOTkindLibrary = 9;
inline constexpr int32_t NOTkindClass = 11;
inline constexpr int32_t NOTkindVariable = 26;
inline constexpr int32_t NOTkindDataFile = 30;
inline constexpr int32_t NOTkindMemberName = 53;
inline constexpr int32_t NOTkindListLine = 57;
// A field of an open window (the window layer's item).
inline constexpr int32_t NOTkindLiveField = 25;

// Token kinds of stored notation (tokenwriter.h).
inline constexpr int NOTtokenId = 0;
inline constexpr int NOTtokenText = 1;
inline constexpr int NOTtokenName = 4;
inline constexpr int NOTtokenComputedName = 5;
inline constexpr int NOTtokenCall = 6;
inline constexpr int NOTtokenIndex = 7;
inline constexpr int NOTtokenMemberName = 8;
inline constexpr int NOTtokenTreeNode = 9;

class notationitem {
public:
    // An item of a kind with an id under an optional parent (which it then owns). A null child
    // list takes the id's default list (childlists.h). serialOut, when given, gets the serial.
    notationitem(int32_t kind, notationitem* parent, int16_t id, uint16_t* children = nullptr,
                 uint32_t* serialOut = nullptr);
    notationitem(const notationitem&) = delete;
    notationitem& operator=(const notationitem&) = delete;

    // ---- the twelve operations
    // 0: deletes the live parent chain too; the serial becomes 0 and the item leaves the registry.
    virtual ~notationitem();
    // 1: a new item of the same kind and id, without parent, with the common child list; the
    // implicit and by-value flags are copied, the OS-text flag is not.
    virtual notationitem* duplicate(uint32_t* serialOut);
    // 2: same kind, same id, and either both without a live parent or both parents the same.
    virtual bool isSameItem(const RECREF& ctx, notationitem* other);
    // 3: the variable the item stands for: (kind, number) in ctx and true; the base stands for none.
    virtual bool getVariableRef(bool checkContext, bool requireImplicitParents, bool rejectSpecial, RECREF& ctx,
                                int32_t& kind, int16_t& number);
    // 4: the object instance the item stands for (its instance header) and class; the base stands
    // for none. Asked with a null instance, it tells whether the item stands for an object at all.
    virtual bool getObjectRef(void** instance, CLASSREF* cls, bool flag);
    // An item that stands for an object takes any child id and any member name, since object
    // classes define their own methods: operation 4 asked with a null instance. A kind whose
    // members are a component's answers for itself.
    virtual bool acceptsAnyChild() { return getObjectRef(nullptr, nullptr, false); }
    // 5: a property read or method call with up to three ids; answers 1 when it answered.
    virtual int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result);
    // 6: a plain child (kind 0) with the id and its default child list.
    virtual notationitem* makeChild(const RECREF& ctx, int16_t id);
    // 7: the item's text: its name for an item with an id (separator, no quoting), else the
    // answer of method 1 (separator, quoting).
    virtual void getValue(const RECREF& ctx, fldval& result, bool& separator, bool& quote, bool withObjectNames);
    // 8: whether the item can be used without resolution.
    virtual bool isValid(bool flag);
    // 9: one step of path resolution (resolve.cpp).
    virtual notationitem* resolveNext(const RECREF& ctx, notationitem*& soFar, int& error, strxxx& errorText);
    // 10: the item's own token (an id token, or its text).
    virtual bool writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used);
    // 11: the design environment's check of a path; true here.
    virtual bool checkUse(const RECREF& ctx, strxxx& message);

    // ---- seams for item classes of the layers above
    // The context record of an item that stands for a library, class or instance: 1 when it
    // gives one in out (the walk stops there), 2 when the walk stops with the default record
    // (a library that was closed), 0 when the item is not such an item.
    virtual int contextOf(RECREF& out);
    // The data file of a data file item (kind 30): the file while it is open, else null with
    // decided set all the same.
    virtual void* dataFileOf(bool& decided);
    // The list and line of a list line item (kind 57); null for other items.
    virtual qlist* listLineOf(int32_t& line);
    // Binds a variable item (kind 26) of kind 125 or 126 again to the same variable of the new
    // context's owning instance; false when the item is not such a variable.
    virtual bool rebindVariable(const RECREF& newContext);
    // The group below the root that an item heading its chain is a member of (an open window
    // handed on as a reference is a member of $windows), or 0: its tokens and its full name then
    // start with the root and that group, so that both read back to the item.
    virtual int headingGroup();
    // The item of the place an item heading its chain is reached from, when that is not its group
    // (a new item with its whole path, which the caller deletes), or null.
    virtual notationitem* headingPlace();

    // ---- fields
    int32_t kind() const { return kind_; }
    uint32_t serial() const { return serial_; }
    int16_t id() const { return id_; }
    void setId(int16_t id) { id_ = id; }
    uint16_t* children() const { return children_; }
    void setChildren(uint16_t* list);
    notationitem* parentLink() const { return parent_; }
    uint32_t parentSerial() const { return parentSerial_; }
    bool implicit() const { return implicit_ != 0; }
    bool byValue() const { return byValue_ != 0; }
    bool osText() const { return osText_ != 0; }
    void setImplicit(bool on) { implicit_ = on; }
    void setByValue(bool on) { byValue_ = on; }
    // The flags a duplicate carries over: implicit and by value (not the OS-text flag).
    void giveFlagsTo(notationitem& copy) const
    {
        copy.setImplicit(implicit());
        copy.setByValue(byValue());
    }
    void setOsText(bool on) { osText_ = on; }

    // ---- chain operations
    // The parent when it is live, else null.
    notationitem* parent() const { return parentIsLive() ? parent_ : nullptr; }
    bool parentIsLive() const;
    // A deep copy of the item and its live parents with new serials; null (nothing left) when a
    // copy fails.
    notationitem* clone(uint32_t* serialOut = nullptr);
    // Links another parent; with deleteOld the old live chain is deleted up to (not including)
    // the new parent. The same parent again changes nothing.
    void setParent(notationitem* parent, bool deleteOld);
    // Deletes items from first upward until stop or the end of the live chain; each link is cut
    // before its item is deleted.
    static void deleteChainUpTo(notationitem* stop, notationitem* first);
    // The item itself or its first live ancestor with an id in [low, high] / of a kind; null.
    notationitem* findAncestor(int low, int high);
    notationitem* findByKind(int32_t kind);
    bool isChainValid(bool flag);
    bool isUnresolvedChain();
    // Kind 0, id 0, no live parent: the value that ends a member iteration.
    bool isEmptyPlain() const;
    // The item of the chain whose parent is step (walking up from this item); null when none.
    notationitem* childOf(notationitem* step);
    // The top of the live chain.
    notationitem* top();

    // The context record: the current library by default, or what the first library, class or
    // instance item up the chain gives. With switchTask the thread first goes to its default task.
    void getContextRecord(RECREF& out, bool switchTask);
    // The data file the chain names (a data file item, or id 65 for the thread's current one).
    void* findDataFile();
    // Hangs a data file item for the file into the chain unless the chain already names it.
    void bindDataFile(void* file);

    // The path text of the chain (itempath.cpp).
    void fullPath(const RECREF& ctx, fldval& result, bool withObjectNames, bool includeImplicit, bool clearFirst);
    void getTextValue(const RECREF& ctx, fldval& result, bool quote, bool withObjectNames);
    // The stored form of the chain at buffer + used: one variable token when it stands for a
    // variable (asked only with first set), else a token group (126, 0, count) and each item's
    // token, first step first. Without a buffer only used grows; on failure used is unchanged.
    bool writeChainTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used, bool first);

    // Calls a property or method on the chain (invoke.cpp): the names below the first object
    // become its leading ids. Answers slot 5's status.
    int invoke(int m1, int m2, int m3, const RECREF& ctx, int32_t valueType, int valueSubtype, const void* parameters,
               int32_t count, fldval& result, bool withObjectNames);
    int invokeWithParams(int m1, int m2, int m3, notationparams& params, fldval& result);

    // The common properties and methods (names.cpp).
    int commonMethod(int m1, int m2, int m3, notationparams& params, fldval& result);

    // Resolves the chain that ends at this item (resolve.cpp). result is always an item the
    // caller owns: a new empty plain item on failure.
    bool resolveChain(const RECREF& ctx, notationitem*& result, int& error, strxxx& errorText);

    // A plain child after the id test: unless the item is 13 or 57 or stands for an object, an id
    // that its child list does not hold is refused (null).
    notationitem* createChild(const RECREF& ctx, int16_t id, bool check);

protected:
    // The base operations of slot 9 and the names group (resolve.cpp, names.cpp).
    notationitem* baseResolveNext(const RECREF& ctx, notationitem*& soFar, int& error, strxxx& errorText);
    int namesGroup(int m2, int m3, notationparams& params, fldval& result);
    // The tokens of the chain down to this item, root first; count counts them.
    virtual bool writeChainItems(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used,
                                 uint8_t& count);
    // Writes an item token of a kind with data in the item's flags; with text, in the OS set when
    // the item asks, else the internal one.
    bool putOwnToken(int32_t capacity, uint8_t* buffer, int32_t& used, int kind, const void* data, int32_t length);
    bool putOwnText(int32_t capacity, uint8_t* buffer, int32_t& used, int kind, const fldval& text);

private:
    int32_t kind_;
    uint32_t serial_;
    uint16_t* children_;
    notationitem* parent_;
    uint32_t parentSerial_ = 0;
    int16_t id_;
    uint8_t implicit_ = 0;
    uint8_t byValue_ = 0;
    uint8_t osText_ = 0;
};

// The item test: a live item with this serial (not 0).
bool NOTisLiveItem(const void* item, uint32_t serial);
// The item test without serial.
bool NOTisItem(const void* item);

// The serial counter (for tests: set the last serial handed out).
uint32_t NOTlastSerial();
void NOTsetLastSerial(uint32_t serial);

// The steps that name something of the running method's context (61, 62, 77, 84, 86, 88, 89,
// 983, 1007): unresolved they are not valid, resolved they replace the result so far.
bool NOTisContextStepId(int id);

// A new plain item (kind 0) with the id under an optional parent.
notationitem* NOTnewPlainItem(int16_t id, notationitem* parent = nullptr);

// The name of an id (text 26000 + id up to the first ":"; whole when there is none or it is
// first); answers the length. The description: the text after the first ":", with every "~"
// replaced by the locale's replacement character.
int NOTgetItemName(int id, strxxx& out);
// Answers as the notation gives them: a boolean, and the empty item reference.
void NOTsetBool(fldval& result, bool on);
void NOTsetEmptyRef(fldval& result);
// A property whose value is an item reference: whether the name after it is asked of the item it
// refers to (its name, its properties and members) rather than of the property itself (its
// description, type, assignment and availability, ids 2 to 11).
bool NOTfollowsReference(int m2);
// Asks the item a reference value refers to for (m1, m2); an empty reference answers an empty
// value.
int NOTcallReferred(fldval& reference, int m1, int m2, notationparams& params, fldval& result);
void NOTgetItemDescription(int id, strxxx& out);
void NOTgetItemText(int id, strxxx& out);
// The locale's replacement of "~" in descriptions and its name separator.
unsigned char NOTtildeChar();
unsigned char NOTseparatorChar();
