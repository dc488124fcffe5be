#include "DeviceObject.h"

#include <algorithm>

namespace djplay
{

DeviceObject::DeviceObject (int objectDeck, const juce::String& objectName, int objectType)
    : deck (objectDeck), name (objectName), type (objectType)
{
}

DeviceObject::~DeviceObject()
{
    if (parent != nullptr)
    {
        auto& siblings = parent->children;
        if (const auto found = std::find (siblings.begin(), siblings.end(), this); found != siblings.end())
            siblings.erase (found);
        parent = nullptr;
    }
    auto gone = std::move (children);
    children.clear();
    for (auto* child : gone)
    {
        child->parent = nullptr;
        if (child->ownedByParent)
            delete child;
    }
}

void DeviceObject::addChild (DeviceObject* child, bool owned)
{
    child->parent = this;
    child->ownedByParent = owned;
    children.push_back (child);
}

void DeviceObject::eventBool (DeviceObject&, bool) {}
void DeviceObject::eventInt (DeviceObject&, int) {}
void DeviceObject::eventDelta (DeviceObject&, int) {}
void DeviceObject::eventDouble (DeviceObject&, double) {}
void DeviceObject::eventVariant (DeviceObject&, const juce::String&, const DeviceVariant&) {}
void DeviceObject::eventCount (DeviceObject&, int) {}
void DeviceObject::outputOnOff (int, const juce::String&, bool) {}
void DeviceObject::outputBlink (int, const juce::String&, bool, int, int, int, int) {}
void DeviceObject::outputValue (int, const juce::String&, std::uint8_t) {}
void DeviceObject::outputLongValue (int, const juce::String&, std::int64_t) {}
void DeviceObject::setOutputLevel (int, const juce::String&, bool, std::uint8_t) {}
void DeviceObject::getOutputLevel (int, const juce::String&, bool, std::uint8_t&) {}
void DeviceObject::setProperty (int, const juce::String&, const juce::String&, const DeviceVariant&) {}
void DeviceObject::getProperty (int, const juce::String&, const juce::String&, DeviceVariant&) {}

bool DeviceObject::isTakeOver()
{
    return false;
}

} // namespace djplay
