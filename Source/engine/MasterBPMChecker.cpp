/*
 * Picks the tempo deck in four steps per block: note which decks are audible and have a tempo, age
 * the hold counters, choose the first deck found in both lists, and steer the registered BPM
 * managers. A hold counter of -1 means it is not running; otherwise it is the number of samples
 * since the deck stopped qualifying. The order of the audible list is the priority, so entries are
 * appended at the end and removed without reordering.
 */
#include "MasterBPMChecker.h"

#include "DjSystem.h"

#include "Source/DJ/DjEffector/Quantize/BPMManager.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/mixer/DjMixerUnit.h"

#include <algorithm>

namespace vqxfrm
{

MasterBPMChecker::MasterBPMChecker (DjSystem* owner) : system (owner)
{
    setPlayConfigDetails (0, 0, 44100.0, 256);
    std::fill (std::begin (audibleHold), std::end (audibleHold), -1);
    std::fill (std::begin (tempoHold), std::end (tempoHold), -1);
    // Reserving here lets appendOnce, which refuses to grow a full list, work on the audio thread
    // without allocating.
    audibleDecks.reserve (kMaxDecks);
    decksWithTempo.reserve (kMaxDecks);
}

MasterBPMChecker::~MasterBPMChecker() = default;

void MasterBPMChecker::prepareToPlay (double sampleRate, int)
{
    std::fill (std::begin (audibleHold), std::end (audibleHold), -1);
    std::fill (std::begin (tempoHold), std::end (tempoHold), -1);
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    // At 48000 Hz this gives 192000 samples, and the tempo hold 480000.
    audibleHoldTime = static_cast<int> (kAudibleHoldSeconds * rate);
    tempoHoldTime = static_cast<int> (kTempoHoldSeconds * rate);
}

void MasterBPMChecker::addBpmManager (BPMManager* manager, int group)
{
    if (manager == nullptr)
        return;
    auto& list = group == 0 ? firstGroup : secondGroup;
    for (const auto& follower : list)
        if (follower.manager == manager)
            return;
    list.push_back ({ manager, nullptr, false });
}

void MasterBPMChecker::appendOnce (std::vector<int>& list, int deck) noexcept
{
    if (! contains (list, deck) && list.size() < list.capacity())
        list.push_back (deck);
}

void MasterBPMChecker::removeFirst (std::vector<int>& list, int deck) noexcept
{
    const auto found = std::find (list.begin(), list.end(), deck);
    if (found != list.end())
        list.erase (found); // keeps the order of the rest; never reallocates
}

bool MasterBPMChecker::contains (const std::vector<int>& list, int deck) noexcept
{
    return std::find (list.begin(), list.end(), deck) != list.end();
}

void MasterBPMChecker::follow (Follower& follower, ISyncMaster* master) noexcept
{
    auto& manager = *follower.manager;
    if (manager.getSource() == BPMManager::tapSource)
        return;
    // The told flag separates a follower never given a master from one given null, so the first
    // call always reaches setMaster. Later calls do so only when the clock changes.
    if (! follower.told || follower.followed != master)
        manager.setMaster (master);
    follower.followed = master;
    follower.told = true;
    manager.setSource (BPMManager::clockSource);
    manager.getClock().enableSync (true);
}

void MasterBPMChecker::goAutomatic (Follower& follower) noexcept
{
    auto& manager = *follower.manager;
    if (manager.getSource() == BPMManager::tapSource)
        return;
    manager.setSource (BPMManager::detectorSource);
    manager.getClock().enableSync (false);
}

void MasterBPMChecker::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    auto* mixer = system != nullptr ? system->getMixer() : nullptr;
    if (mixer == nullptr)
        return; // the audible test needs the mixer
    const int n = buffer.getNumSamples();
    // The counter arrays have kMaxDecks entries, so decks beyond that are not considered.
    const int decks = std::min (system->getNumDecks(), kMaxDecks);

    for (int i = 0; i < decks; ++i)
    {
        if (mixer->isChannelAudible (i))
        {
            audibleHold[i] = -1;
            appendOnce (audibleDecks, i);
        }
        else if (audibleHold[i] == -1)
            audibleHold[i] = 0;
    }

    for (int i = 0; i < decks; ++i)
    {
        auto* control = system->getDeckControl (i);
        auto* state = control != nullptr ? control->refDjPlayerState() : nullptr;
        if (state != nullptr && state->getPlainBpm (false) > 0.0f)
        {
            tempoHold[i] = -1;
            appendOnce (decksWithTempo, i);
        }
        else if (tempoHold[i] == -1)
            tempoHold[i] = 0;
    }

    for (int i = 0; i < decks; ++i)
        if (audibleHold[i] != -1)
        {
            // The current block counts before the test. At 44100 Hz with 256-sample blocks the
            // limit is 176400, so the deck leaves in its 690th silent block (690 * 256 = 176640).
            if (audibleHold[i] + n >= audibleHoldTime)
            {
                audibleHold[i] = -1;
                removeFirst (audibleDecks, i);
            }
            else
                audibleHold[i] += n;
        }

    for (int i = 0; i < decks; ++i)
        if (tempoHold[i] != -1)
        {
            if (tempoHold[i] + n >= tempoHoldTime)
            {
                tempoHold[i] = -1;
                removeFirst (decksWithTempo, i);
                // A deck still audible is appended again in the next block, behind the others, and
                // so loses its priority.
                if (contains (audibleDecks, i))
                {
                    removeFirst (audibleDecks, i);
                    audibleHold[i] = -1;
                }
            }
            else
                tempoHold[i] += n;
        }

    // With audible decks { 2, 0 } and tempo decks { 0, 1 }, deck 2 is passed over and deck 0
    // becomes master.
    int master = -1;
    for (const int deck : audibleDecks)
        if (contains (decksWithTempo, deck))
        {
            master = deck;
            break;
        }
    // Relaxed order is enough, because readers take only this number and no other data is
    // published with it.
    masterDeck.store (master, std::memory_order_relaxed);

    if (master >= 0)
    {
        auto* node = system->getDeckNode (master);
        ISyncMaster* clock = node != nullptr ? static_cast<ISyncMaster*> (*node) : nullptr;
        for (auto& follower : firstGroup)
            follow (follower, clock);
        for (auto& follower : secondGroup)
            if (secondGroupFollows)
                follow (follower, clock);
            else
                goAutomatic (follower);
    }
    else
    {
        for (auto& follower : firstGroup)
            goAutomatic (follower);
        for (auto& follower : secondGroup)
            goAutomatic (follower);
    }
}

} // namespace vqxfrm
