#pragma once

#include "../AbstractReader.h"
#include "../SampleRateConverter/SampleRateConverter.h"

#include <juce_core/juce_core.h>

#include <mutex>
#include <vector>

namespace vqxfrm
{

// One opened track shared by the owners that opened it: its location, its
// reader and, when the owners want another rate, the converter in front of
// it. Destroyed when the last owner detaches.
//
// Threads: owners attach and detach from their consumer threads under the
// set's lock; the reader and converter are held in counted holders and every
// use takes a further reference with the safe take.
class ReaderSet
{
public:
    juce::String location;
    AbstractReaderPtr reader;
    RefCountedObjExPtr<SampleRateConverter> converter;

    void addOwner (const void* owner);

    // Removes `owner`; true when no owner is left and the caller must delete
    // the set.
    bool removeOwner (const void* owner);

    // Releases the converter, then the reader.
    ~ReaderSet();

private:
    std::mutex ownersLock;
    std::vector<const void*> owners;
};

} // namespace vqxfrm
