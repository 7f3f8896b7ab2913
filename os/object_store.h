// os/object_store: the objects behind drawing handles, for the code of os/
// only. Objects are shared: the store holds one reference per live handle and
// every device context that selects an object holds another. An object's
// fields do not change after creation, except a palette's entries and a
// bitmap's pixels and holder.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "os/objects.h"
#include "os/surface.h"

namespace os {

struct Object {
    explicit Object(ObjectKind k) : kind(k) {}
    virtual ~Object() = default;
    const ObjectKind kind;
};
using ObjectRef = std::shared_ptr<Object>;

struct PenObject : Object {
    PenObject() : Object(ObjPen) {}
    PenInfo info;
};

struct BrushObject : Object {
    BrushObject() : Object(ObjBrush) {}
    BrushInfo info;
    std::shared_ptr<const Surface> pattern;  // BrushPattern only
};

struct BitmapObject : Object {
    explicit BitmapObject(SurfaceRef s) : Object(ObjBitmap), surface(std::move(s)) {}
    SurfaceRef surface;
    std::atomic<const void*> holder{nullptr};  // the context it is selected into
};

struct PaletteObject : Object {
    PaletteObject() : Object(ObjPalette) {}
    std::mutex lock;
    std::vector<Color> entries;
};

// Registers an object and gives its handle (0 when the table is full).
Handle registerObject(ObjectRef obj);
ObjectRef lookupObject(Handle h);
template <class T>
std::shared_ptr<T> lookupAs(Handle h, ObjectKind k)
{
    ObjectRef o = lookupObject(h);
    if (!o || o->kind != k)
        return nullptr;
    return std::static_pointer_cast<T>(o);
}
// The handle of an object that is still registered, else 0 (for answering
// "what was selected before").
Handle handleOf(const Object* obj);

// The 1 x 1 monochrome bitmap a memory context starts with; shared by all
// of them and never deleted.
Handle defaultBitmap();

// Stock fonts come from the font module.
ObjectRef makeStockFont(int n);

}  // namespace os
