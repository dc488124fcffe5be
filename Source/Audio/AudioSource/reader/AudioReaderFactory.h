#pragma once

#include "AbstractReader.h"
#include "IIndividualReaderFactory.h"

#include <array>
#include <atomic>
#include <mutex>

namespace vqxfrm
{

// The process-wide reader factory: asks its individual factories, in the
// order they were registered, for a reader of a location and returns the
// first reader that opens.
//
// Threads: getInstance and createReaderFor may be called from any thread at
// any time, also concurrently with the very first getInstance: the instance
// is built, with the default factories registered, before any caller sees it.
// addFactory may be called from any thread; a factory added while another
// thread is inside createReaderFor is seen by that thread's next call.
class AudioReaderFactory : public virtual ExistenceConfirmable, public RefCountedObjEx
{
public:
    // Upper bound of registered factories; the list is a fixed array so that
    // readers never meet a list that is being reallocated.
    static constexpr int kMaxFactories = 32;

    // The single factory, created (with the default factories registered in
    // their fixed order) on first use and destroyed at program exit.
    static AudioReaderFactory& getInstance();

    ~AudioReaderFactory() override;

    // Appends `factory` unless it is already registered. The list owns its
    // factories. A factory that fails the liveness check is not added.
    void addFactory (IIndividualReaderFactory* factory);

    // An open reader for `location` with a reference count of 0, or null when
    // no factory produced a reader that opens.
    AbstractReader* createReaderFor (const juce::String& location);

    // For a registry that is not the process-wide one (tests).
    AudioReaderFactory() = default;

    // Registers the default individual factories in their fixed order. Called
    // once, by the constructor of the process-wide instance.
    void registerDefaultFactories();

private:
    std::array<std::atomic<IIndividualReaderFactory*>, kMaxFactories> factories {};
    // Entries [0, count) are set. Release on append, acquire on read, so a
    // reader that sees the count also sees the factory stored before it.
    std::atomic<int> count { 0 };
    std::mutex addLock; // serialises appenders only; readers take no lock

    JUCE_DECLARE_NON_COPYABLE (AudioReaderFactory)
};

} // namespace vqxfrm
