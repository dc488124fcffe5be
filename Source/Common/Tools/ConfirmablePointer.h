#pragma once

#include "ExistenceConfirmable.h"

namespace vqxfrm
{

// A pointer kept across the lifetime of the object it designates (a
// registered listener, slave or master), together with the object's liveness
// base taken while the object was known live. isLive() then tests the object
// without reading it: converting a derived pointer to the virtual liveness
// base would read an object that may be gone.
//
// Converts to and compares with the plain pointer, so lists of them read as
// lists of pointers. Threads: as the list that holds it.
template <typename T>
class ConfirmablePointer
{
public:
    ConfirmablePointer() noexcept = default;

    // `object` must be live (or null) here.
    ConfirmablePointer (T* object) noexcept // NOLINT: stands for the pointer
        : object (object), liveness (object)
    {
    }

    bool isLive() const noexcept { return ExistenceConfirmable::confirmExistence (liveness); }

    T* get() const noexcept { return object; }
    operator T*() const noexcept { return object; }
    T* operator->() const noexcept { return object; }

    friend bool operator== (const ConfirmablePointer& a, const ConfirmablePointer& b) noexcept { return a.object == b.object; }
    friend bool operator== (const ConfirmablePointer& a, const T* b) noexcept { return a.object == b; }
    friend bool operator== (const ConfirmablePointer& a, T* b) noexcept { return a.object == b; }

private:
    T* object = nullptr;
    const ExistenceConfirmable* liveness = nullptr;
};

} // namespace vqxfrm
