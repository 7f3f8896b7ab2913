// INSTFMT: the accessor of the methods of a class, over the class format base. Methods are
// grouped by item: item 0 the class itself (slot 5, name index slot 16), 1 to 8191 the lines of
// slot 4, 8193 up the override lines of slot 20, 16385 up the lines of slot 8 (each line row's
// column 3 holds its methods, column 4 its name index). Method index m is row m + 1 of the
// item's methods list: 1 name, 2 flags (bit 0 the client flag, bits 16 to 31 the publication
// kind), 3 code, 4 local variables, 5 description, 6 identifier. An item holds at most 501
// methods (0 to 500).
//
// The selected item and method are plain fields: reads of missing items or methods answer empty,
// writes with no method selected do nothing.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "library/classformat.h"
#include "library/methodindex.h"

class recdef;
class seqnrecbuf;
class strxxx;
struct CLASSREF;
struct RECREF;
struct fftdesc;

inline constexpr int INSTmaxMethod = 500;
// The variable groups a class stores, by their reference kinds.
inline constexpr int32_t INSTkindClassVars = 121;
inline constexpr int32_t INSTkindTaskVars = 125;
inline constexpr int32_t INSTkindInstanceVars = 126;
// Return types of a method (getReturnType).
inline constexpr int INSTerrReturnNoCalculation = 19815;
inline constexpr int INSTerrReturnTypesDiffer = 19816;
inline constexpr int INSTerrReturnNone = 19817;
inline constexpr int INSTerrNestedTooDeep = 1065;

// A method's code as stored (its method lines one after another) and, when asked, a copy of its
// local variables.
struct INSTcode {
    std::string bytes;
    recdef* variables = nullptr;  // owned
    INSTcode() = default;
    ~INSTcode();
    INSTcode(const INSTcode&) = delete;
    INSTcode& operator=(const INSTcode&) = delete;
};

// What INSTFMT::moveVariable is told and answers.
struct COPYmove {
    int32_t kind = 0;      // the group the variable goes to
    int32_t onlyFrom = 0;  // the group to take it from (0: any)
    bool create = false;   // add the variable to the group
    bool refuseDuplicate = false;
    seqnrecbuf* code = nullptr;  // the method being edited (its lines and locals)
    int item = 0;
    int method = -1;
    // Answers.
    int32_t number = 0;
    bool changed = false;
};

class INSTFMT : public APPFMT {
public:
    INSTFMT(tqappfile* library, int32_t number, int& error) : APPFMT(library, number, error) {}
    INSTFMT(const crb* source, tqappfile* context, int kind, int& error) : APPFMT(source, context, kind, error) {}
    INSTFMT(crb* record, bool owns, tqappfile* context, int& error) : APPFMT(record, owns, context, error) {}
    // The accessor of an instance's (or an instance level's) class.
    INSTFMT(const instlevel& level, int& error) : APPFMT(level, error) {}

    // A new, empty class record (of the model's class kind, else kind 7) entered into the class
    // cache as a cache-only class of the library, with the model's superclass and task class:
    // made names it. 0, or the error of making or entering it.
    static int instFmtFromRef(tqappfile* library, const CLASSREF* model, CLASSREF& made);

    // ---- position
    int item() const { return item_; }
    int method() const { return method_; }
    // A method index below 0 or above 500 selects none (-1).
    void setPosition(int item, int method);
    bool selectMethodByName(int item, const strxxx& name);
    bool selectMethodByIds(int item, int first, int second, bool* parens);
    bool selectMethodByNameValue(int item, const strxxx& name, int secondId, bool* parens);
    int32_t findMethodByName(int item, const strxxx& name);

    // ---- methods
    int32_t getMethodCount(int item);
    void getMethodName(int item, int method, strxxx& out);
    void getSelectedMethodName(strxxx& out) { getMethodName(item_, method_, out); }
    // Renames the selected method, keeping the item's name index in step: 0, or 1 when its list
    // cannot be had.
    int setMethodName(const strxxx& name);
    int setDefaultMethodName();
    bool isMethodEmpty(int item, int method, bool checkName);
    void clearMethod(int item, int method);
    // An unused method (or a new one) with a fresh identifier; -1 when the item is full.
    int allocateMethod(int item);
    void trimMethods(int item);
    void getMethodDesc(fldval& out);
    int setMethodDesc(fldval& value);
    int32_t getMethodId(int item, int method);
    void setMethodId(int item, int method, int32_t id);
    bool getMethodFlag(int item, int method);
    void setMethodFlag(int item, int method, bool on);
    int getPublicationKind(int item, int method, bool force);
    void setPublicationKind(int item, int method, int kind, bool force);
    bool isPublishable(int item, int method);
    int publicationIcon(int item, int method, int fallback);

    // Method 0 of every line item that has methods gets the default field method name of the
    // class kind (after its index is rebuilt); a kind without one does nothing.
    void setDefaultEventNames();
    // One item gets a first method with the default name (when beyond the line count and asked
    // to create, without methods, or with a single unnamed method). The selection stays.
    void ensureDefaultMethod(int item, bool createItem);
    // The list in slot 14 (older window classes' built-in toolbar lines); null when none.
    qlist* getSlot14List();

    // The client methods (flag bit 0) of every item along a superclass chain (this class first):
    // row i + 1 of the result for item i when any level contributed, column 1 the first and
    // column 2 the last level that did, column 3 + level that level's list of methods (1 name
    // without "()" and cut at the separator, 3 code, 4 variables, 7 and 8 the notation ids of the
    // name's parts, 9 the method number, 10 the item at that level). The caller owns the result.
    static qlist* collectFlaggedMethods(const std::vector<std::pair<tqappfile*, int32_t>>& chain);

    // ---- variable groups
    // The stored definition of the class (121), instance (126) or task (125) variables: a copy the
    // caller owns when asked (an empty one when none is stored), else the stored one or null.
    recdef* getClassVars(bool copy) { return getGroupVars(INSTkindClassVars, copy); }
    recdef* getInstanceVars(bool copy) { return getGroupVars(INSTkindInstanceVars, copy); }
    recdef* getTaskVars(bool copy) { return getGroupVars(INSTkindTaskVars, copy); }
    recdef* getGroupVars(int32_t kind, bool copy);
    // Stores a definition: without force nothing when it carries no change flag; the flag is
    // cleared and the record marked changed; a definition without columns is stored as an empty
    // value, any other as an owned copy (or the definition itself with take, which always passes
    // it on).
    void setClassVars(recdef* def, bool take, bool force) { setGroupVars(INSTkindClassVars, def, take, force); }
    void setInstanceVars(recdef* def, bool take, bool force) { setGroupVars(INSTkindInstanceVars, def, take, force); }
    void setTaskVars(recdef* def, bool take, bool force) { setGroupVars(INSTkindTaskVars, def, take, force); }
    void setGroupVars(int32_t kind, recdef* def, bool take, bool force);
    // Saving drops the cached definitions of the class variables it changed, so that their names
    // and types are read again from the class.
    int saveClass(bool now) override;

    // ---- copying methods and variables (the method layer does the work: exec/methodcopy.h)
    // Makes the target item's methods a copy of the source item's.
    void copyItemFrom(int targetItem, INSTFMT& source, int sourceItem);
    // Packs the methods of an item (all for method -1, else the one) with the variables they use
    // into a method block: 0, or the packing error. Unpacks one into an item: 0, 1 for an empty
    // block, 1109, or the unpacking error.
    int exportItem(std::string& block, int item, int method);
    int importItem(const std::string& block, int item, int method);
    // Copies the other class's three groups here and drops those the methods do not use.
    void copyVariablesFrom(INSTFMT& other);
    // Merges the other's class and instance variables into this class's (rename: a clashing name
    // gets a number; overwrite: this class's variable takes the other's definition), renumbering
    // the other's references; the variables added are reported to report when given.
    void mergeVariablesInto(INSTFMT& other, bool rename, bool overwrite, qlist* report);
    // Drops the variables of the asked groups that nothing references (renumbering when asked);
    // the same for the locals of every method.
    void removeUnusedVariables(bool renumber, bool taskGroup, bool classGroup, bool instanceGroup);
    void removeUnusedLocalVariables(bool renumber);
    // Whether a reference names the variable (kind 127: a local of method (item, method)).
    bool isVariableUsed(int32_t kind, int32_t number, int item, int method);
    // Every reference to a class or instance variable is written by name from now on.
    void unbindVariable(int32_t kind, int32_t number);
    // Creates the variable name in the group move.kind, moving a same-named variable of another
    // group into it (the type is the new variable's, or the moved one's): 0; 1547 for a
    // duplicate; 1 after a refusal or a No, and without the method layer; an add error.
    int moveVariable(const RECREF& ctx, const strxxx& name, fftdesc& type, COPYmove& move);
    // The methods of one item through a link table (klinktab): 0, 3 when cancelled, or a write
    // error.
    int remapItemLines(void* linkTable, int item, bool cancellable);

    // ---- code
    void readCode(INSTcode& code, bool withVariables);
    bool readCodeIfAny(int item, int method, INSTcode& code);
    void getCodeBytes(const unsigned char*& data, int32_t& length);
    int setLineData(const INSTcode& code, bool withVariables);

    // The stored form of the selected method's leading comment lines (command 145), in order;
    // with header (and a library) first a comment naming the class (text 25229).
    void readLeadingLines(int item, int method, bool header, std::string& out);
    // The type of what the selected method returns: the first variable reference of each of its
    // return lines (command 41) must agree. 0; 19815 a return line without a calculation; 19816
    // two return lines that disagree; 19817 no return line, or a last one without a reference.
    // className (when given) gets the class attribute of the variable (a list's schema class).
    int getReturnType(fftdesc& out, strxxx* className = nullptr);
    // Renumbers the references in every method's lines through the link table (the method-line
    // layer's remapping); the number of methods changed.
    int remapReferences(void* linkTable, bool flag) override;
    // The method lines of a class of an older library: calls naming methods by number get their
    // names (the method layer's rewrite). Always 0.
    int upgradeMethods(bool flag) override;

    // Runs the class method that a notation path names: by name, or by its id when name is null
    // (ids below 60 name no method). trailing holds the ids after the method's: none a plain call,
    // {9} the conditional form, {9, 11} or {10} a conditional form that only asks, {11} a plain
    // one that only asks. A form that only asks sets result to 1 without running; a conditional
    // call (or a "()" name) without parameters sets it to 0 without running. False when the path
    // names no method of the item; calls nest at most the notation layer's limit deep (1065).
    bool callMethodByIds(void* instance, int item, const strxxx* name, int methodId, const std::vector<int>& trailing,
                         bool hasParams, void* parameters, fldval& result);

    // The field event codes (1 to 105) the method handles: the codes listed by its lines of
    // command 257; every code when it has a line of command 258 or none of command 257.
    std::bitset<256> getHandledEvents(int item, int method);

    // ---- name indexes
    std::string getNameIndexData(int item);
    void rebuildIndexes(bool save) override;

private:
    // Runs the rewrite over the code of every method of every item; the number of methods changed.
    int rewriteCode(const std::function<bool(std::string& code)>& rewrite);
    qlist* methods(int item, bool forWriting);
    // The row of a method for writing (the list grown to it); null when there is none.
    qlist* methodRow(int item, int method, bool create);
    fldval* cell(int item, int method, int column, bool forWriting);
    methodindex loadIndex(int item);
    void storeIndex(int item, const methodindex& index);
    FMTmethodSource sourceOf(int item);

    int item_ = 0;
    int method_ = -1;
    bool classVarsChanged_ = false;
};
