// The engine's events that the deck screen acts on itself: a deck's new
// track or emptying, the beat grid, the controller's demo-mode control and
// a second compact controller, the audio route, the track edge during a
// lesson, and the jog layout's zoom waveform over the overview.

#include "JogMainViewController.h"

#include "DeckDJSystemNotifyMidi.h"
#include "DeckDJSystemUpdateWave.h"
#include "HorizontalWaveView.h"
#include "JogaView.h"
#include "StreamingProgressView.h"

#include "Source/engine/DjEngineIF.h"

#include "Source/Audio/AudioDevice/MultiRouteAudioIODevice.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/screens/shell/Texts.h"
#include "Source/settings/PreferenceManager.h"
#include "Source/waveform/views/WaveLoudView.h"

#include <atomic>

namespace deck
{

namespace
{
bool isCompactController (const juce::String& name)
{
    return name == "KZT-Tiko4" || name == "BRENMAR KZT-Tiko3";
}
} // namespace

void JogMainViewController::loadedTrackChanged (int deck, const AudioID& id, const juce::String& url)
{
    // A report without an identity or a location is an emptied deck, even
    // when a record was stored for it.
    if (id.uniqueId != 0 && url.isNotEmpty())
        trackLoaded (deck, id);
    else
        trackEmptied (deck);
    if (loadHooks.browserTrackChanged)
        loadHooks.browserTrackChanged (deck, id);
    if (commandDelegate != nullptr)
        commandDelegate->loadedTrackChanged (deck, id, url);
}

void JogMainViewController::readBeats (int deckIndex)
{
    auto* p = player (deckIndex);
    if (deckIndex != 0 && deckIndex != 1)
        return;
    std::vector<std::uint64_t> entries;
    if (p != nullptr)
        for (const auto& beat : p->getBeatPositions())
            entries.push_back (beat.toWord());
    // The jog timer walks the list between events; the fences order the
    // replacement after its reads (it runs on this thread too).
    std::atomic_thread_fence (std::memory_order_seq_cst);
    beats[(std::size_t) deckIndex] = std::move (entries);
    std::atomic_thread_fence (std::memory_order_seq_cst);
}

void JogMainViewController::notifyUpdateBeatGrid (int deck)
{
    if (deck == 0 || deck == 1)
    {
        DeckBtnGrid.gridEditConfirm (deck + 1);
        readBeats (deck);
        // An empty list leaves the BPM edit buttons as they were.
        if (! beats[(std::size_t) deck].empty())
            enableBpmEdit (deck + 1, true);
    }
    if (commandDelegate != nullptr)
        commandDelegate->notifyUpdateBeatGrid (deck);
}

std::vector<waveform::WaveZoomTwinView*> JogMainViewController::zoomViews() const
{
    std::vector<waveform::WaveZoomTwinView*> views;
    for (auto* view : { zoomWaves.JogZoomTwinView_.get(), zoomWaves.VerticalZoomTwinView_.get(), zoomWaves.VerticalTikoZoomTwinView_.get() })
        if (view != nullptr)
            views.push_back (view);
    if (auto* panel = zoomWaves.HorizontalWaveView_.get())
        for (auto* view : { panel->ZoomTwinView_.get(), panel->TikoZoomTwinView_.get() })
            if (view != nullptr)
                views.push_back (view);
    return views;
}

void JogMainViewController::updateJogZoomWaveView (int deck, bool show)
{
    showJogZoomWave (deck, show);
    if (commandDelegate != nullptr)
        commandDelegate->updateJogZoomWaveView (deck, show);
}

void JogMainViewController::showJogZoomWave (int deck, bool show)
{
    if (deck == 0 || deck == 1)
    {
        const auto i = (std::size_t) deck;
        auto overview = deck == 0 ? LoudView1_ : LoudView2_;
        const bool jogLayout = DisplayMode_ == 0;
        bool fade = true;
        if (show && jogLayout)
            startZoomWaveUpdate();
        else
        {
            stopZoomWaveUpdate();
            // A looping deck keeps its zoom waveform in the jog layout.
            fade = ! (jogLayout && zoomWaves.isLooping (deck));
        }
        if (fade)
        {
            const double alpha = show && jogLayout ? 0.0 : 1.0;
            std::vector<std::shared_ptr<ui::View>> views { overview };
            if (informationBarBuilt())
            {
                views.push_back (JogaView_->ZoomViewCover_[i]);
                // While a fetch is shown (the overview hidden) its display
                // goes with the overview.
                if (overview != nullptr && overview->isHidden())
                {
                    views.push_back (JogaView_->StreamingLoadPercentLabel_[i]);
                    views.push_back (JogaView_->StreamingLoadProgressView_[i]);
                }
            }
            ui::View::animate (0.25, [views, alpha] {
                for (const auto& v : views)
                    if (v != nullptr)
                        v->setAlpha (alpha);
            });
        }
    }
}

void JogMainViewController::zoomWaveViewMove (bool move)
{
    // Only flags change; the animation block keeps the original's timing.
    ui::View::animate (0.25, 0.0, ui::View::Curve::linear, [this, move] {
        isWaveViewMove1_ = move && ! SlicerOn1_;
        isWaveViewMove2_ = move && ! SlicerOn2_;
    });
}

void JogMainViewController::notifyDetectOtherDevice (const juce::String& name)
{
    if (isCompactController (name))
    {
        auto alert = ui::AlertController::alert ({}, shell::Texts::get ("Caution_UnableConnectToTiko"));
        alert->addAction ({ shell::Texts::get ("CommonButtunOK"), ui::AlertController::ActionStyle::normal, {} });
        ui::showAlertController (alert);
    }
    if (commandDelegate != nullptr)
        commandDelegate->notifyDetectOtherDevice (name);
}

void JogMainViewController::notifyMidiCC (int elementCode, int value, int player)
{
    // Kind 0 is the browse knob's turn; kind 1 the controller's demo-mode
    // control: 0, 16, 32 or 48 for modes 0 to 3.
    DeckDJSystemNotifyMidi::notifyMidiCC (*this, elementCode, value, player);
    if (elementCode == 1 && (value == 0 || value == 16 || value == 32 || value == 48))
    {
        platform::UserDefaults::standard().setInteger (value / 16, "Demo Mode");
        PreferenceManager::sharedManager().setValue ("Demo Mode", value / 16);
    }
    if (commandDelegate != nullptr)
        commandDelegate->notifyMidiCC (elementCode, value, player);
}

void JogMainViewController::notifyChangeAudioRouting()
{
    AudioOutputCh4_ = false;
    juce::String name;
    if (auto* engine = djengine::DjEngineIF::getInstance(); engine != nullptr)
        if (auto* manager = engine->getDeviceManager())
            if (auto* device = dynamic_cast<vqxfrm::MultiRouteAudioIODevice*> (manager->getCurrentAudioDevice()))
                name = device->getName();
    audioDeviceName_ = name;
    if (name.isNotEmpty() && DJSystemFunction_ != nullptr)
    {
        std::vector<djplay::UiManager::AudioRoutingInfo> routing;
        DJSystemFunction_->getUiManager().getAudioRoutingInfo (routing);
        AudioOutputCh4_ = routing.size() > 3;
    }
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.post ("DeviceNotificationAudioDeviceNameChanged");
    centre.post ("PreferenceNotificationAudioSplitChanged");
    if (commandDelegate != nullptr)
        commandDelegate->notifyChangeAudioRouting();
}

void JogMainViewController::notifyPlayPositionEdgeReached (int deck)
{
    // During a lesson the deck starts over at the track's start.
    if (tutorialView_ != nullptr && DJSystemFunction_ != nullptr)
        DJSystemFunction_->needleSearch (deck, 0);
    if (commandDelegate != nullptr)
        commandDelegate->notifyPlayPositionEdgeReached (deck);
}

} // namespace deck
