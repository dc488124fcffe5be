#include "AudioReaderFactory.h"

#include "Source/Common/Tools/CheckMessage.h"

namespace vqxfrm
{

AudioReaderFactory& AudioReaderFactory::getInstance()
{
    // A function-local static is initialised exactly once, and every other
    // first caller blocks until that has finished, so no thread sees a
    // partly registered list. The holder owns one count for the program's
    // life, so no other holder's release can delete the instance.
    static const RefCountedObjExPtr<AudioReaderFactory> instance = []
    {
        auto* factory = new AudioReaderFactory();
        factory->registerDefaultFactories();
        return RefCountedObjExPtr<AudioReaderFactory> (factory);
    }();
    return *instance.get();
}

AudioReaderFactory::~AudioReaderFactory()
{
    for (int i = count.load (std::memory_order_acquire) - 1; i >= 0; --i)
        delete factories[(size_t) i].exchange (nullptr, std::memory_order_acq_rel);
    count.store (0, std::memory_order_release);
}

void AudioReaderFactory::addFactory (IIndividualReaderFactory* factory)
{
    if (! ExistenceConfirmable::confirm (factory))
    {
        VQX_CHECK_FAILED ("addFactory");
        return;
    }

    const std::lock_guard<std::mutex> lock (addLock);
    const int n = count.load (std::memory_order_relaxed);
    for (int i = 0; i < n; ++i)
        if (factories[(size_t) i].load (std::memory_order_relaxed) == factory)
            return;

    if (n >= kMaxFactories)
    {
        VQX_CHECK_FAILED ("addFactory");
        delete factory;
        return;
    }

    factories[(size_t) n].store (factory, std::memory_order_relaxed);
    count.store (n + 1, std::memory_order_release);
}

AbstractReader* AudioReaderFactory::createReaderFor (const juce::String& location)
{
    const int n = count.load (std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
    {
        auto* factory = factories[(size_t) i].load (std::memory_order_relaxed);
        if (! ExistenceConfirmable::confirm (factory))
        {
            VQX_CHECK_FAILED ("createReaderFor");
            continue;
        }

        AbstractReader* reader = nullptr;
        try
        {
            reader = factory->createReader (location);
            if (reader == nullptr)
                continue;

            if (reader->open (location))
                return reader;
        }
        catch (...)
        {
            // A reader that throws while opening (a decoder library, an
            // allocation) counts as refusing the file; the next factory tries.
            VQX_CHECK_FAILED ("createReaderFor");
        }

        // Never referenced: deleted directly, not through a count release.
        delete reader;
    }
    return nullptr;
}

} // namespace vqxfrm
