// Library items: one open library in the notation (item kind 9), a member of the libraries group
// (id 68 below the root). It answers the library's names, file figures, access settings, owner
// task and design settings, and leads to the library's classes grouped by kind.
//
// An item keeps its library as a pointer and asks the chain of open libraries before every use,
// so an item whose library closed reads empty or false and refuses every change. Changes made
// through the notation pass one check: a library opened without access (a negative access level)
// or a read-only class refuses them with error 1551.
#pragma once

#include <cstdint>
#include <vector>

#include "notation/item.h"

class tqappfile;
class strxxx;
class appinst;
class notationparams;

class libraryitem : public notationitem {
public:
    libraryitem(tqappfile* library, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);

    // The library while it is open, else null.
    tqappfile* library() const;

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    notationitem* makeChild(const RECREF& ctx, int16_t id) override;
    int contextOf(RECREF& out) override;

private:
    int ownProperty(int m1, int m2, int m3, notationparams& params, fldval& result);
    int settingsProperty(int m1, int m2, notationparams& params, fldval& result);
    int classGroup(int kind, int groupId, int m2, int m3, notationparams& params, fldval& result);

    tqappfile* library_;
};

// The plain group item with id 68 under a new root item.
notationitem* NOTlibrariesGroup();
// A library item; without a parent it hangs under a new libraries group.
notationitem* NOTnewLibraryItem(const RECREF& ctx, tqappfile* library, notationitem* parent, int16_t id);

// The library a library item holds while that library is open; null for a closed one, for any
// other item and for none.
tqappfile* NOTlibraryOfItem(notationitem* item);
// The library an object stands for while it is open (an open library object), else null.
tqappfile* NOTopenLibrary(const void* object);
// The class kind a class group id of a library holds (108 file classes ... 113 every kind,
// 954, 955); 0 for other ids.
int NOTclassGroupKind(int groupId);
// Whether a library may be changed through the notation; when not, error 1551 is set for it.
bool NOTlibraryMayChange(tqappfile* library);
// Whether a text is usable as a library's internal name.
bool NOTisLibraryName(const strxxx& name);
// Parameter n of a call as text in the internal character set.
void NOTparamText(const notationparams& params, int n, strxxx& out);
// The longest class name the class table holds.
inline constexpr int32_t NOTmaxNameLength = 255;
// Parameter n as a class or library name: false (and out empty) when the text is longer than a
// name can be, which must refuse the call rather than make or find a name cut short.
bool NOTparamName(const notationparams& params, int n, strxxx& out);
// Parameters first onward of a call as values of their own (construct values kept past the call).
std::vector<fldval> NOTparamValuesFrom(const notationparams& params, int first);
// Constructs the instance with every parameter of the call; a field-reference parameter of its
// construct refers to the field the caller named in its place.
void NOTconstructWithParams(appinst& instance, const notationparams& params);
// The running task (null: none).
void* NOTcurrentTask();
// The context record of a call (an empty one when the call came without).
const RECREF& NOTcallContext(const notationparams& params);
// Whether the running code is the design environment's: its library or one of its tasks.
bool NOTisIdeCaller(const RECREF* ctx);
