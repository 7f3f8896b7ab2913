// external/cbguard: how a host operation becomes a callback slot.
//
// A component is outside code: it may hand a slot a null where the host needs an object, or a
// call may fail deep in the host. A slot must answer its neutral result (0, false, null) in both
// cases and never let a C++ exception out. CBguard<F> makes such a slot from a host function F:
// reference parameters become pointers that must not be null, a null device context is refused,
// and with Strict every other pointer parameter must be non-null too (lax slots pass nulls on,
// for operations where null means "none" or "the whole area").
#pragma once

#include <type_traits>

#include "external/compapi.h"

namespace os {
class Dc;
}

namespace cbslot {

template <typename T>
struct arg {
    using type = T;
    static constexpr bool pointer = false;
    static constexpr bool required = false;
    static bool present(const type&) { return true; }
    static T take(type v) { return v; }
};

template <typename T>
struct arg<T*> {
    using type = T*;
    static constexpr bool pointer = true;
    static constexpr bool required = std::is_same_v<std::remove_cv_t<T>, os::Dc>;
    static bool present(type p) { return p != nullptr; }
    static T* take(type p) { return p; }
};

template <typename T>
struct arg<T&> {
    using type = T*;
    static constexpr bool pointer = true;
    static constexpr bool required = true;
    static bool present(type p) { return p != nullptr; }
    static T& take(type p) { return *p; }
};

template <typename R>
R neutral()
{
    if constexpr (!std::is_void_v<R>)
        return R{};
}

template <bool Strict, typename A>
bool accepts(typename arg<A>::type v)
{
    if constexpr (arg<A>::required || (Strict && arg<A>::pointer))
        return arg<A>::present(v);
    else
        return true;
}

template <auto F, bool Strict, typename Sig>
struct guard;

template <auto F, bool Strict, typename R, typename... A>
struct guard<F, Strict, R (*)(A...)> {
    static R call(typename arg<A>::type... a) noexcept
    {
        if (!(accepts<Strict, A>(a) && ...))
            return neutral<R>();
        try {
            if constexpr (std::is_void_v<R>)
                F(arg<A>::take(a)...);
            else
                return F(arg<A>::take(a)...);
        } catch (...) {
        }
        return neutral<R>();
    }
};

template <auto F, bool Strict, typename R, typename... A>
struct guard<F, Strict, R (*)(A...) noexcept> : guard<F, Strict, R (*)(A...)> {
};

template <typename F>
ECOslot slotOf(F* f)
{
    return reinterpret_cast<ECOslot>(f);
}

// A slot that refuses null pointers, and one that passes them on.
template <auto F>
ECOslot strict()
{
    return slotOf(&guard<F, true, decltype(F)>::call);
}
template <auto F>
ECOslot lax()
{
    return slotOf(&guard<F, false, decltype(F)>::call);
}

// One filled slot of a table.
struct entry {
    int slot;
    ECOslot fn;
};

}  // namespace cbslot

// Fills table[slot] for each entry (defined in callbacks.cpp).
void CALLBACKfill(ECOslot* table, int slots, const cbslot::entry* entries, int count);

// The fillers of the tables, one per file.
void CALLBACKfillGeneral(ECOslot* table);
void CALLBACKfillGdi(ECOslot* table);
void CALLBACKfillWnd(ECOslot* table);
void CALLBACKfillValue(ECOslot* table);
void CALLBACKfillList(ECOslot* table);
void CALLBACKfillPicture(ECOslot* table);
void CALLBACKfillCrb(ECOslot* table);
void CALLBACKfillPrint(ECOslot* table);
void CALLBACKfillFile(ECOslot* table);
void CALLBACKfillSql(ECOslot* table);
void CALLBACKfillWindowExt(ECOslot* table);
