#include "JogChain.h"

#include "Integral3.h"
#include "ScanProcessor.h"
#include "ScratchProcessor.h"
#include "SmoothProcessor.h"
#include "TimeStampProcessor.h"

namespace DjController
{

JogChain::~JogChain()
{
    // The time-stamp processor goes first: it leaves the deck's hook before
    // the members it calls are gone.
    for (int i = 0; i < count; ++i)
        delete processors[(std::size_t) i];
}

bool JogChain::append (std::unique_ptr<IControllerPerformanceProcessor> processor)
{
    if (count >= kMaxProcessors)
        return false;
    auto* added = processor.release();
    if (count == 0)
        setNext (added);
    else
        processors[(std::size_t) count - 1]->setNext (added);
    processors[(std::size_t) count++] = added;
    return true;
}

std::unique_ptr<JogChain> createScratchChain (int deck, int variant, double messageIntervalMs)
{
    using Variant = TimeStampProcessor::Variant;
    auto chain = std::make_unique<JogChain>();
    const auto timeStamps = variant == -1 ? Variant::bleScratch : variant == 2 ? Variant::usbScratch : Variant::plain;
    auto timeStampProcessor = std::make_unique<TimeStampProcessor> (timeStamps, deck, messageIntervalMs);
    auto* timeStampsInChain = timeStampProcessor.get();
    chain->append (std::move (timeStampProcessor));
    chain->append (std::make_unique<SmoothProcessor> (std::make_unique<Integral3>()));
    auto scratch = std::make_unique<ScratchProcessor> (deck, variant == -1 ? 100 : 56);
    scratch->setBendRatio (1.5);
    scratch->setCountPerRotate (2048);
    chain->append (std::move (scratch));
    timeStampsInChain->attachToDeck();
    return chain;
}

std::unique_ptr<JogChain> createSearchChain (int deck, int messageIntervalMs, int variant)
{
    using Variant = TimeStampProcessor::Variant;
    auto chain = std::make_unique<JogChain>();
    auto timeStampProcessor = std::make_unique<TimeStampProcessor> (variant == -1 ? Variant::bleSearch : Variant::usbSearch,
                                                                    deck, (double) messageIntervalMs);
    auto* timeStampsInChain = timeStampProcessor.get();
    chain->append (std::move (timeStampProcessor));
    chain->append (std::make_unique<SmoothProcessor> (std::make_unique<Integral3>()));
    auto scan = std::make_unique<ScanProcessor> (deck);
    scan->setCountPerRotate (2048);
    chain->append (std::move (scan));
    timeStampsInChain->attachToDeck();
    return chain;
}

} // namespace DjController
