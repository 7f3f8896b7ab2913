// The live-object registry: which tagged objects exist right now.
//
// Long-lived objects carry a four-character tag and a serial number; holders keep a (pointer,
// serial) pair and must learn whether the object is still there before they use it. Instead of
// reading a pointer that may dangle, every tagged object enters itself here when it is built and
// leaves when it is destroyed, and holders ask the registry, which never touches the object.
// The registry also gives each live object an opaque 32-bit id, for places (values, list cells,
// stored forms, messages) that must not carry an address. Ids are never 0 and are not reused
// while the program runs (until the 32-bit counter wraps).
//
// Thread safety: every function may be called from any thread.
#pragma once

#include <atomic>
#include <cstdint>

// A four-character tag packed into 32 bits, first character in the low byte.
constexpr uint32_t REGtag(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

// A program-wide serial counter: the first serial it hands out is 1, then 2, ...
class REGcounter {
public:
    uint32_t take() { return next_.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t last() const { return next_.load(std::memory_order_relaxed); }

private:
    std::atomic<uint32_t> next_{0};
};

// Enters an object, or re-tags one that is already in (a derived class naming itself): it keeps
// its id.
void REGenter(const void* object, uint32_t tag, uint32_t serial);
void REGleave(const void* object);

// Whether the object is live with this tag and, when serial is not 0, this serial.
bool REGisLive(const void* object, uint32_t tag, uint32_t serial = 0);
// The tag and serial of a live object; false when it is not live.
bool REGlookup(const void* object, uint32_t& tag, uint32_t& serial);

// The opaque id of a live object (0 when it is not live), and back (null when the object is gone
// or has another tag; a tag of 0 accepts any).
uint32_t REGidOf(const void* object);
void* REGfromId(uint32_t id, uint32_t tag = 0);

// The number of live objects (for tests and leak checks).
size_t REGcount();

// A held (pointer, serial) pair that answers the object only while it is still the same one.
template <class T>
class REGref {
public:
    REGref() = default;
    REGref(T* object, uint32_t tag) : object_(object), tag_(tag)
    {
        uint32_t t;
        if (!object || !REGlookup(object, t, serial_) || t != tag)
            object_ = nullptr;
    }
    T* get() const { return object_ && REGisLive(object_, tag_, serial_) ? object_ : nullptr; }
    uint32_t serial() const { return serial_; }

private:
    T* object_ = nullptr;
    uint32_t tag_ = 0;
    uint32_t serial_ = 0;
};
