#pragma once

#include "DeviceManager.h"

#include <map>
#include <mutex>
#include <vector>

namespace djplay
{

// A controller driven by a script or a test instead of MIDI: it connects
// under a model name, sends element events through the device registry, and
// records every indicator output the bridge sends it.
//
// Threads: any thread but the audio thread; the record is locked.
class ScriptedController : public DeviceManager::Output
{
public:
    struct Output
    {
        int deviceNumber = 0;
        juce::String element, kind;
        int value = 0, extra = 0;
    };

    explicit ScriptedController (const juce::String& modelName);
    ~ScriptedController() override;

    void connect();
    void disconnect();
    const juce::String& getModelName() const noexcept { return model; }

    void press (int deviceNumber, const juce::String& element);
    void release (int deviceNumber, const juce::String& element);
    void value (int deviceNumber, const juce::String& element, int value);
    void difference (int deviceNumber, const juce::String& element, int value);
    void floatValue (int deviceNumber, const juce::String& element, double value);

    // A one-byte value of the map (for example "JogIndicatorInterval").
    void setMapValue (const juce::String& name, int value);
    // Jump protection on every element of the connection.
    void setJumpProtection (bool on);

    std::vector<Output> takeOutputs();
    // The last output to an element, or none (kind empty).
    Output lastOutput (int deviceNumber, const juce::String& element) const;

    void controllerOutput (int deviceNumber, const juce::String& element, const juce::String& kind, int value,
                           int extra) override;
    bool controllerValue (const juce::String& name, int& value) override;
    bool hasJumpProtection (int deviceNumber, const juce::String& element) override;

private:
    const juce::String model;
    mutable std::mutex lock;
    std::vector<Output> outputs;
    std::map<juce::String, int> mapValues;
    bool connected = false;
    bool jumpProtection = false;
};

} // namespace djplay
