#pragma once

#include <cstdint>

namespace vqxfrm
{

// The process-wide set of liveness words that belong to live objects, kept
// outside the objects: a liveness test asks the set, so it never depends on
// the destructor's clearing of a word (a store into an object whose lifetime
// ends, which an optimising compiler may drop) and never reads the memory of
// an object that is gone.
//
// A fixed open table of word addresses in buckets of one cache line; an
// address lives in its home bucket or, when that is full, in one of the next.
// Nothing moves once entered, so a test only reads. Each thread keeps a small
// memo of the addresses it found entered, good until the next removal
// anywhere, so the objects it tests every block cost it no trip to the table.
//
// Threads: every function on any thread, the audio thread included: no lock,
// no allocation, a few atomic operations on one or two cache lines.
class LivenessRegistry
{
public:
    // Enters the word at `address` (once, however often it is entered). False
    // only when the table is full; the registry then says so (hasOverflowed).
    static bool enter (const void* address) noexcept;

    // Removes the word at `address`; nothing when it is not entered.
    static void remove (const void* address) noexcept;

    // True while the word at `address` is entered.
    static bool contains (const void* address) noexcept;

    // True once a word could not be entered because the table was full.
    static bool hasOverflowed() noexcept;

    // Words entered now (tests and diagnostics; counts the table).
    static int countEntered() noexcept;

    LivenessRegistry() = delete;
};

} // namespace vqxfrm
