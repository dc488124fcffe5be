#include "MidiOutputHelper.h"

namespace djplay
{

MidiOutputHelper::MidiOutputHelper (platform::MidiOutputPort& out, std::vector<std::uint8_t> keepAlive,
                                    bool skip, int periodMs)
    : juce::Thread ("MidiOutputHelper"), output (out), keepAliveMessage (std::move (keepAlive)),
      skipQueueAfterKeepAlive (skip), keepAlivePeriod ((std::uint32_t) std::max (0, periodMs))
{
}

MidiOutputHelper::~MidiOutputHelper()
{
    sending.store (0, std::memory_order_relaxed);
    signalThreadShouldExit();
    wakeEvent.signal();
    // Waits without limit: the thread ends within one cycle (at most 16 ms,
    // or 100 ms after the final message) and waits for nobody.
    waitForThreadToExit (-1);
}

void MidiOutputHelper::setInterval (int milliseconds) noexcept
{
    interval.store (milliseconds >= 1 && milliseconds <= 16 ? milliseconds : 1, std::memory_order_relaxed);
}

void MidiOutputHelper::start()
{
    startThread (juce::Thread::Priority::high);
}

bool MidiOutputHelper::replaces (const std::vector<std::uint8_t>& queued, const std::uint8_t* incoming,
                                 int size) noexcept
{
    if (queued.empty() || size <= 0)
        return false;
    const bool queuedSysex = queued[0] == 0xF0, incomingSysex = incoming[0] == 0xF0;
    if (queuedSysex != incomingSysex)
        return false;
    if (! queuedSysex)
        return queued.size() >= 2 && size >= 2 && queued[0] == incoming[0] && queued[1] == incoming[1];
    // Every byte between the queued message's F0 and its last byte.
    const int last = (int) queued.size() - 1;
    if (size < last)
        return false;
    for (int i = 1; i < last; ++i)
        if (queued[(size_t) i] != incoming[i])
            return false;
    return true;
}

void MidiOutputHelper::enqueue (const std::uint8_t* data, int size, const juce::String& name, int priority)
{
    if (size <= 0)
        return;
    const std::lock_guard<std::recursive_mutex> held (queueLock);
    queue.remove_if ([&] (const Entry& entry) { return replaces (entry.message, data, size); });
    queue.push_back ({ std::vector<std::uint8_t> (data, data + size), name, priority });
    // list::sort is stable.
    queue.sort ([] (const Entry& a, const Entry& b) { return a.priority > b.priority; });
}

std::vector<MidiOutputHelper::Entry> MidiOutputHelper::pending() const
{
    const std::lock_guard<std::recursive_mutex> held (queueLock);
    std::vector<Entry> entries;
    if (inFlight)
        entries.push_back (*inFlight);
    entries.insert (entries.end(), queue.begin(), queue.end());
    return entries;
}

void MidiOutputHelper::run()
{
    while (! threadShouldExit())
    {
        wakeEvent.wait ((double) interval.load (std::memory_order_relaxed));
        if (threadShouldExit())
            return;

        bool sentKeepAlive = false;
        if (! keepAliveMessage.empty() && keepAliveEnabled.load (std::memory_order_relaxed))
        {
            const auto now = juce::Time::getMillisecondCounter();
            // lastKeepAlive starts at 0: the first cycle sends one.
            if (now - lastKeepAlive > keepAlivePeriod || lastKeepAlive == 0)
            {
                if (sending.load (std::memory_order_relaxed) == 1)
                {
                    output.sendMessageNow (keepAliveMessage.data(), (int) keepAliveMessage.size());
                    sentKeepAlive = true;
                }
                lastKeepAlive = now;
            }
        }
        if (sentKeepAlive && skipQueueAfterKeepAlive)
            continue;

        {
            const std::lock_guard<std::recursive_mutex> held (queueLock);
            if (queue.empty())
                continue;
            inFlight = std::move (queue.front());
            queue.pop_front();
        }
        if (sending.load (std::memory_order_relaxed) == 1)
            output.sendMessageNow (inFlight->message.data(), (int) inFlight->message.size());
        const bool wasFinal = inFlight->priority == kFinalPriority;
        {
            const std::lock_guard<std::recursive_mutex> held (queueLock);
            inFlight.reset();
        }
        if (wasFinal)
        {
            while (! threadShouldExit())
                wakeEvent.wait (100.0);
            return;
        }
    }
}

} // namespace djplay
