#pragma once

#include "ControllerPerformanceProcessor.h"

#include <array>
#include <memory>

namespace DjController
{

// The head of a jog processor chain: it owns the chain's members and passes
// every call on to the first of them, the time-stamp processor. A scratch
// chain is time stamps, smoothing, scratch; a search chain time stamps,
// smoothing, search.
//
// Threads: built and destroyed on the thread that opens the controller's
// map; calls pass on from the caller's thread (see TimeStampProcessor).
class JogChain final : public ControllerPerformanceProcessor
{
public:
    static constexpr int kMaxProcessors = 10;

    JogChain() = default;
    ~JogChain() override;

    // Appends and links a member; false (and the member deleted) beyond
    // kMaxProcessors.
    bool append (std::unique_ptr<IControllerPerformanceProcessor> processor);
    int getProcessorCount() const noexcept { return count; }
    IControllerPerformanceProcessor* getProcessor (int index) const noexcept
    {
        return index >= 0 && index < count ? processors[(std::size_t) index] : nullptr;
    }

private:
    int count = 0;
    std::array<IControllerPerformanceProcessor*, kMaxProcessors> processors {}; // owned
};

// Variant -1: the Bluetooth LE time stamps (bend hold 100 ms); 2: the USB
// time stamps (bend hold 56 ms); any other: the plain time stamps. Given
// bend ratio 1.5 and 2048 counts per rotation.
std::unique_ptr<JogChain> createScratchChain (int deck, int variant, double messageIntervalMs);
// Variant -1: the Bluetooth LE search time stamps; any other: the USB ones.
std::unique_ptr<JogChain> createSearchChain (int deck, int messageIntervalMs, int variant);

} // namespace DjController
