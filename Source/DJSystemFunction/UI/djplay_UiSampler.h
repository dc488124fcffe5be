#pragma once

#include "djplay_SamplerControlComp.h"
#include "djplay_VirtualSlider.h"

#include "Source/controller/DeviceComponent.h"

#include <memory>
#include <vector>

namespace vqxfrm
{
class MultiTrackPlayerUnit;
}

namespace djplay
{

class UiManager;

// The sixteen sampler pads (8 per deck): a pad component per clip track,
// the controller pads "PAD%d_Sampler" (1..8 of decks 1 and 2) that start
// them and light 60 while their sample plays, the sampler volume, and the
// listeners told (deck, pad, playing) of every pad state change.
//
// Threads: message thread.
class UiSampler : public DeviceComponent, public SamplerControlComp::Listener
{
public:
    static constexpr int kNumPads = 16;
    static constexpr int kLit = 60;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void samplerPadChanged (int deck, int pad, bool playing) = 0;
    };

    explicit UiSampler (UiManager& owner);
    ~UiSampler() override;

    SamplerControlComp* getPad (int index) const noexcept;
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Starts pad (deck x 8 + pad) once its clip is ready.
    void playWhenReady (int padIndex);
    // The sampler channel's volume from the screens (0..1).
    void setVolume (double value);
    const VirtualSlider& getVolume() const noexcept { return volume; }
    // Loads a sample into a pad's slot 0 (an empty path only unloads); the
    // pad plays it once pressed and ready.
    void loadSample (int deck, int pad, const juce::String& path);

    void eventBool (DeviceObject& sender, bool state) override;
    void padStateChanged (SamplerControlComp& pad) override;

private:
    UiManager& owner;
    vqxfrm::MultiTrackPlayerUnit* engine = nullptr;
    std::vector<std::unique_ptr<SamplerControlComp>> pads;
    std::vector<std::unique_ptr<DeviceComponent>> controllerPads;
    std::vector<Listener*> listeners;
    VirtualSlider volume { 1.0, 0.0, 1.0 };
};

} // namespace djplay
