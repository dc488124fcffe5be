#pragma once

#include "IAudioProcessUnit.h"
#include "Source/Common/Locks/PriorityInheritanceMutex.h"

#include <vector>

namespace vqxfrm
{

// A render hook: calls its clients, in order, once per graph block, before
// (pre-render) or after (post-render) the graph's nodes. Hook clients and the
// caller have no audio channels: for them a block is a tick. The caller owns
// its clients and deletes them, the last first, when it is deleted.
//
// Threads: addClient on the thread that builds the engine; prepareToPlay on
// the thread that prepares the graph; processBlock on the audio thread, which
// only tries the caller's lock and skips the clients for a block that meets
// it held (a client being added), so it never waits.
class ClientProcessorCaller : public IAudioProcessUnit
{
public:
    ClientProcessorCaller();
    ~ClientProcessorCaller() override;

    // Appends `unit` (index negative or past the end), puts it first (0) or
    // before the client at `index`. A dead unit, or one with audio channels,
    // is refused with the check message "addClient".
    void addClient (IAudioProcessUnit* unit, int index);

    int getNumClients();
    // The client at `index` in calling order, null outside the list.
    IAudioProcessUnit* getClient (int index);

    void prepareToPlay (double sampleRate, int blockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using IAudioProcessUnit::processBlock;

private:
    // Drops clients whose liveness word is gone (without deleting them),
    // forming the check message under `method`.
    void dropDeadClients (const char* method) noexcept;

    struct Client
    {
        IAudioProcessUnit* unit;
        // Found while the unit lived: the liveness test of a unit that died
        // reads its word without going through the dead object's type.
        const ExistenceConfirmable* liveness;
    };

    // Dropping a client on the audio thread never shrinks the storage.
    std::vector<Client> clients;
    bool locking = true;
    PriorityInheritanceMutex lock { PriorityInheritanceMutex::Kind::recursive };
};

} // namespace vqxfrm
