/*
 * Keeps an ordered list of processors and passes prepare and process calls to each in turn. Both
 * calls first drop the entries whose unit has died, so the loops that follow reach only units that
 * passed the liveness test. The list is changed and walked under one lock, which the audio side
 * only tries.
 */
#include "ClientProcessorCaller.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <mutex>

namespace vqxfrm
{

ClientProcessorCaller::ClientProcessorCaller() : IAudioProcessUnit (BusesProperties()) {}

ClientProcessorCaller::~ClientProcessorCaller()
{
    for (auto it = clients.rbegin(); it != clients.rend(); ++it)
        delete it->unit;
}

void ClientProcessorCaller::addClient (IAudioProcessUnit* unit, int index)
{
    if (! ExistenceConfirmable::confirm (unit) || unit->getTotalNumInputChannels() > 0
        || unit->getTotalNumOutputChannels() > 0)
    {
        VQX_CHECK_FAILED ("addClient");
        return;
    }

    std::unique_lock<PriorityInheritanceMutex> guard (lock, std::defer_lock);
    if (locking)
        guard.lock();

    const Client client { unit, static_cast<const ExistenceConfirmable*> (unit) };
    // With three clients, index 1 inserts between the first and the second, while -1 or 3 appends.
    if (index < 0 || index >= (int) clients.size())
        clients.push_back (client);
    else
        clients.insert (clients.begin() + index, client);
}

int ClientProcessorCaller::getNumClients()
{
    const std::lock_guard<PriorityInheritanceMutex> guard (lock);
    return (int) clients.size();
}

IAudioProcessUnit* ClientProcessorCaller::getClient (int index)
{
    const std::lock_guard<PriorityInheritanceMutex> guard (lock);
    // The lock covers only the lookup; the returned unit still belongs to this caller.
    return index >= 0 && index < (int) clients.size() ? clients[(size_t) index].unit : nullptr;
}

void ClientProcessorCaller::dropDeadClients (const char* method) noexcept
{
    // The index moves on only past a live entry: erasing shifts the next client into slot i, and
    // that one must be tested too.
    for (size_t i = 0; i < clients.size();)
    {
        if (ExistenceConfirmable::confirmExistence (clients[i].liveness))
        {
            ++i;
            continue;
        }
        CheckMessage::report (__FILE__, method);
        clients.erase (clients.begin() + (std::ptrdiff_t) i); // never shrinks the storage
    }
}

void ClientProcessorCaller::prepareToPlay (double sampleRate, int blockSize)
{
    std::unique_lock<PriorityInheritanceMutex> guard (lock, std::defer_lock);
    if (locking)
        guard.lock();

    setRateAndBufferSizeDetails (sampleRate, blockSize);
    dropDeadClients ("prepareToPlay");
    for (auto& client : clients)
    {
        // Set before preparing, so a client that asks for its own sample rate or block size inside
        // prepareToPlay gets the new values.
        client.unit->setRateAndBufferSizeDetails (sampleRate, blockSize);
        client.unit->prepareToPlay (sampleRate, blockSize);
    }
}

void ClientProcessorCaller::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    {
        std::unique_lock<PriorityInheritanceMutex> guard (lock, std::defer_lock);
        if (! locking || guard.try_lock())
        {
            dropDeadClients ("processBlock");
            for (auto& client : clients)
                client.unit->processBlock (buffer, midi);
        }
    }

    // Reached whether or not the clients ran, and after the lock is released, so nothing they
    // wrote into the buffer goes any further.
    if (! buffer.hasBeenCleared())
        buffer.clear();
}

} // namespace vqxfrm
