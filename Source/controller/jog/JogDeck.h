#pragma once

#include "Source/DJ/DjPlayer/IControlClient.h"
#include "Source/DJ/DjPlayer/IControllerPerformance.h"

#include <atomic>
#include <cstdint>

namespace DjController
{

// What the jog processors command of a deck and read of its state: the
// deck's scratch, bend and position commands, its play mode, direction,
// tempo, position and length, and its controller-performance hook on which
// the chains run. The application and the offline renderer make one per
// deck from the deck's command face; tests may supply their own.
//
// Threads: the commands from the deck's audio thread (they act at once
// there); the hook's add and remove from the thread that builds a chain.
class JogDeck
{
public:
    virtual ~JogDeck() = default;

    // touching: the platter is held; speed 3.4028235e38 holds the position.
    virtual int scratch (vqxfrm::IControlClient* client, bool touching, float speed, bool exitBackCue) = 0;
    virtual int stopScratch (vqxfrm::IControlClient* client, bool flag) = 0;
    virtual int setBendDiff (vqxfrm::IControlClient* client, float bendRatioDiff) = 0;
    virtual int movePlayPositionMs (vqxfrm::IControlClient* client, int positionMs, bool play) = 0;

    // Bits 0x010 and 0x100 both set: a loaded deck that plays.
    virtual std::uint32_t getPlayMode() = 0;
    virtual bool isReversePlayMode() = 0;
    // The tempo ratio minus 1.
    virtual float getTempoRatioDiffPercent() = 0;
    virtual int getElapsedTimeMs() = 0;
    virtual int getAudioSourceLengthMs() = 0;

    virtual vqxfrm::IControllerPerformance* getControllerPerformance() = 0;
};

// The engine's list of decks as the jog processors see it: deck n (1 to 4)
// is entry n - 1. One list is installed for the process.
//
// Threads: the installed list is read from any thread (an acquire load of
// the pointer); it must outlive every chain built while it is installed.
class JogDeckList
{
public:
    virtual ~JogDeckList() = default;
    virtual int getDeckCount() const = 0;
    // Entry `index` (0-based), or null.
    virtual JogDeck* getDeck (int index) const = 0;

    static void setInstance (JogDeckList* list) noexcept;
    static JogDeckList* getInstance() noexcept;
    // Deck `number` (1 to 4) of the installed list, or null when the list is
    // shorter or none is installed.
    static JogDeck* findDeck (int number) noexcept;

private:
    // Release on install, acquire on read: a list made on one thread is
    // seen whole on the audio thread.
    static std::atomic<JogDeckList*> instance;
};

} // namespace DjController
