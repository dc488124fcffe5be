#include "TransitionLedManager.h"

#include "DeviceComponent.h"

#include <atomic>
#include <mutex>

namespace djplay
{

namespace
{
// Acquire/release: a manager seen through the pointer is fully built.
std::atomic<TransitionLedManager*> instance { nullptr };
std::mutex instanceLock;
} // namespace

TransitionLedManager& TransitionLedManager::getInstance()
{
    if (auto* manager = instance.load (std::memory_order_acquire))
        return *manager;
    const std::lock_guard<std::mutex> held (instanceLock);
    if (instance.load (std::memory_order_relaxed) == nullptr)
        instance.store (new TransitionLedManager(), std::memory_order_release);
    return *instance.load (std::memory_order_relaxed);
}

TransitionLedManager::~TransitionLedManager()
{
    TransitionLedManager* self = this;
    instance.compare_exchange_strong (self, nullptr, std::memory_order_acq_rel);
}

void TransitionLedManager::setTarget (DeviceComponent* component)
{
    if (target != nullptr && target != component)
        BlinkManager::getInstance().removeBlink (target);
    target = component;
}

void TransitionLedManager::onBlink (const void* key, int state)
{
    if (key == nullptr || target == nullptr)
        return;
    const auto sendIfChanged = [this] (int value) {
        if (target->getIndicatorState() == DeviceComponent::kNothingRecorded || target->getLastValue() != value)
            target->outputValue (value);
    };
    if (state == 1)
    {
        sendIfChanged (level);
        auto next = (std::uint8_t) (level - step);
        if ((std::int8_t) next < 0 || next < bottomLevel)
            next = topLevel;
        else if (next > topLevel)
            next = bottomLevel;
        if (next == offLevel)
            next = topLevel;
        level = next;
    }
    else
        sendIfChanged (offLevel == 255 ? (std::uint8_t) (level - step / 2) : offLevel);
    phase = ! phase;
}

} // namespace djplay
