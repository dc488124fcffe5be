#include "ScriptedController.h"

namespace djplay
{

ScriptedController::ScriptedController (const juce::String& modelName) : model (modelName) {}

ScriptedController::~ScriptedController()
{
    if (connected)
        DeviceManager::getInstance().clearDevices();
}

void ScriptedController::connect()
{
    connected = true;
    DeviceManager::getInstance().connect (model, this);
}

void ScriptedController::disconnect()
{
    connected = false;
    DeviceManager::getInstance().disconnect (model);
}

void ScriptedController::press (int deviceNumber, const juce::String& element)
{
    DeviceManager::getInstance().deliverButton (deviceNumber, element, 1);
}

void ScriptedController::release (int deviceNumber, const juce::String& element)
{
    DeviceManager::getInstance().deliverButton (deviceNumber, element, 0);
}

void ScriptedController::value (int deviceNumber, const juce::String& element, int v)
{
    DeviceManager::getInstance().deliverValue (deviceNumber, element, v);
}

void ScriptedController::difference (int deviceNumber, const juce::String& element, int v)
{
    DeviceManager::getInstance().deliverDifference (deviceNumber, element, v);
}

void ScriptedController::floatValue (int deviceNumber, const juce::String& element, double v)
{
    DeviceManager::getInstance().deliverFloat (deviceNumber, element, v);
}

void ScriptedController::setMapValue (const juce::String& name, int v)
{
    const std::lock_guard<std::mutex> held (lock);
    mapValues[name] = v;
}

void ScriptedController::setJumpProtection (bool on)
{
    const std::lock_guard<std::mutex> held (lock);
    jumpProtection = on;
}

bool ScriptedController::hasJumpProtection (int, const juce::String&)
{
    const std::lock_guard<std::mutex> held (lock);
    return jumpProtection;
}

std::vector<ScriptedController::Output> ScriptedController::takeOutputs()
{
    const std::lock_guard<std::mutex> held (lock);
    return std::exchange (outputs, {});
}

ScriptedController::Output ScriptedController::lastOutput (int deviceNumber, const juce::String& element) const
{
    const std::lock_guard<std::mutex> held (lock);
    for (auto it = outputs.rbegin(); it != outputs.rend(); ++it)
        if (it->deviceNumber == deviceNumber && it->element == element)
            return *it;
    return {};
}

void ScriptedController::controllerOutput (int deviceNumber, const juce::String& element, const juce::String& kind, int v,
                                           int extra)
{
    const std::lock_guard<std::mutex> held (lock);
    outputs.push_back ({ deviceNumber, element, kind, v, extra });
}

bool ScriptedController::controllerValue (const juce::String& name, int& v)
{
    const std::lock_guard<std::mutex> held (lock);
    const auto found = mapValues.find (name);
    if (found == mapValues.end())
        return false;
    v = found->second;
    return true;
}

} // namespace djplay
