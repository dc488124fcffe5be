/*
 * Turns the engine's callbacks into text lines of the form "event NAME values" and hands them to
 * event(), which keeps them in the events list. Decks arrive counted from 0 and are written
 * counted from 1. Three callbacks do more than log: loadedTrackChanged stores the location that
 * the load words wait for, updateSliderPos feeds the transition, and notifyMidiNote switches it.
 */
#include "EngineSession.h"

#include "EngineSessionWords.h"

namespace vqxfrm
{

void EngineSession::event (const std::string& text)
{
    // With events off the text is dropped, but the callers' other work, such as storing the loaded
    // location, still happens.
    if (eventsOn)
        events.push_back ("event " + text);
}

void EngineSession::loadedTrackChanged (int deck, const AudioID& id, const juce::String& url)
{
    // loadedUrls is indexed for decks 0 and 1 only. A report for another deck is still logged. The
    // location is stored exactly as reported, because the loads' waiting conditions compare it for
    // equality.
    if (deck >= 0 && deck < 2)
        loadedUrls[deck] = url;
    event ("loadedTrackChanged " + std::to_string (deck + 1) + " type " + std::to_string (id.audioType) + " "
           + (url.isEmpty() ? std::string ("none") : locationName (url).toStdString()));
}

void EngineSession::updateSliderPos (int slider, float pos)
{
    // The position is logged with four decimals and passed on to the transition unrounded.
    event ("updateSliderPos " + std::to_string (slider) + " " + fixed (pos, 4));
    // The controller's crossfader feeds the transition as the screen's does;
    // with a window the deck screen feeds it, before passing the event on.
    if (slider == djplay::CrossFaderComp::kSliderId && bridge != nullptr && ! screenLoader)
        if (auto* transition = bridge->getUiManager().getTransition())
            transition->crossFaderMoved (pos);
}

void EngineSession::updateDeckButtonState (int deck, int buttonId, int state)
{
    event ("updateDeckButtonState " + std::to_string (deck + 1) + " " + std::to_string (buttonId) + " " + std::to_string (state));
}

void EngineSession::updateDeckButtonPressed (int deck, int buttonId, bool pressed)
{
    event ("updateDeckButtonPressed " + std::to_string (deck + 1) + " " + std::to_string (buttonId) + (pressed ? " yes" : " no"));
}

void EngineSession::updatePadButtonPressed (int deck, int padEventId)
{
    event ("updatePadButtonPressed " + std::to_string (deck + 1) + " " + std::to_string (padEventId));
}

void EngineSession::updateJogZoomWaveView (int deck, bool show)
{
    event ("updateJogZoomWaveView " + std::to_string (deck + 1) + (show ? " yes" : " no"));
}

void EngineSession::notifyEndAutoCrossFaderControl()
{
    event ("notifyEndAutoCrossFaderControl");
}

void EngineSession::notifySyncWaveRange (int deck)
{
    event ("notifySyncWaveRange " + std::to_string (deck + 1));
}

void EngineSession::notifyUpdateBeatGrid (int deck)
{
    // Without a bridge or a player the list is empty and the event tells 0 beats.
    const auto* player = bridge != nullptr ? bridge->getPlayer (deck) : nullptr;
    const auto beats = player != nullptr ? player->getBeatPositions() : std::vector<db::sBeatInfo>();
    // The first beat's time is added only when there is one, as front() must not be called on an
    // empty list. A grid of 200 beats on deck 0 that starts at 350 ms gives "notifyUpdateBeatGrid
    // 1 200 beats from 350 ms".
    event ("notifyUpdateBeatGrid " + std::to_string (deck + 1) + " " + std::to_string (beats.size()) + " beats"
           + (beats.empty() ? std::string() : " from " + std::to_string (beats.front().timeMs) + " ms"));
}

void EngineSession::updateLoopPoint (int deck, int in, int out, int total, bool active, int numerator, int denominator)
{
    // Deck 0 with in 4000, out 6000, total 180000, active and 1 over 2 gives "updateLoopPoint 1
    // 4000 6000 180000 active 1/2". The numbers are written as they come, without a check of the
    // fraction or the order of the points.
    event ("updateLoopPoint " + std::to_string (deck + 1) + " " + std::to_string (in) + " " + std::to_string (out) + " "
           + std::to_string (total) + (active ? " active " : " inactive ") + std::to_string (numerator) + "/"
           + std::to_string (denominator));
}

void EngineSession::updateCurrentCuePoint (int deck, int in, int out, int total)
{
    event ("updateCurrentCuePoint " + std::to_string (deck + 1) + " " + std::to_string (in) + " " + std::to_string (out) + " "
           + std::to_string (total));
}

void EngineSession::updateHotCue (int deck, int hotCue, int in, int out, int colour)
{
    event ("updateHotCue " + std::to_string (deck + 1) + " " + std::to_string (hotCue) + " " + std::to_string (in) + " "
           + std::to_string (out) + " " + std::to_string (colour));
}

void EngineSession::updatePhrase (int deck, bool clear, int count, int genre, int phraseId, int startPos, int songEndPos)
{
    // The word clear appears only when the flag is set, so the numbers after the deck shift by one
    // word between the two forms.
    event ("updatePhrase " + std::to_string (deck + 1) + (clear ? " clear " : " ") + std::to_string (count) + " "
           + std::to_string (genre) + " " + std::to_string (phraseId) + " " + std::to_string (startPos) + " "
           + std::to_string (songEndPos));
}

void EngineSession::notifyChangeConnectedDevice (const juce::String& name, bool connected)
{
    event ("notifyChangeConnectedDevice " + name.toStdString() + (connected ? " yes" : " no"));
}

void EngineSession::notifyMidiNote (int elementCode, bool on, int player)
{
    // Each note is logged, on or off. Only the on of element 6 goes further, so a press and its
    // release toggle the transition once, whichever player is given.
    event ("notifyMidiNote " + std::to_string (elementCode) + (on ? " on " : " off ") + std::to_string (player));
    // The controller's transition button switches the transition.
    if (elementCode == 6 && on && bridge != nullptr)
        if (auto* transition = bridge->getUiManager().getTransition())
            transition->setOnOff (! transition->isOn());
}

void EngineSession::notifyPlayPositionEdgeReached (int deck)
{
    event ("notifyPlayPositionEdgeReached " + std::to_string (deck + 1));
}

} // namespace vqxfrm
