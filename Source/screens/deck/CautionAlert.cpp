/*
 * Turns a caution code or a free message into a modal alert and keeps the one on screen in a
 * single slot. Each public show call makes sure the slot exists, then hands a block to the main
 * thread, where the alert is built and passed to present. The slot's content is touched only
 * there, by present and by the button handlers, so it needs no lock; only the slot's creation is
 * guarded against several threads.
 */
#include "CautionAlert.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/screens/shell/Texts.h"

#include <mutex>

namespace deck
{

namespace
{
constexpr int kFirstCode = 1000;
constexpr int kNetworkCode = 1032;

// The text keys of the codes from 1000 on; an empty key: no text.
constexpr const char* kCautionKeys[] = {
    "CautionSlipwhileHotCueSampler",               // 1000
    "CautionSyncWhileAnalyzing",
    "CautionSlipWhileSlicer",
    "CautionControlWhileSlicer",
    "CautionLoadLock",
    "CautionControlWhileSlicer",                   // 1005
    "CautionSyncNoGrid",
    "CautionGrid",
    "CautionStopRecLackStorage",
    "CautionSyncoverTempoRange",
    "CautionSetCueBeforeZeroSec",                  // 1010
    "CautionLoadUnsupportFile",
    "Caution_UnableLoadFile",
    "CautionLoadIcloudTrack",
    "CautionAutomixNoAPlaylist",
    "Master Volume is disabled. Control the master volume with the connected DJ equipment.", // 1015
    "CautionConnectNetwork",
    "Caution_DemoTrack",
    "CautionConnectNetwork",
    "BPM_BpmRangeWord",
    "Caution_DemoTrack",                           // 1020
    "Caution_AleadyAddedFile",
    "Caution_NoTracksInAutomixPlaylist",
    "Caution_SkipBeatportTracksDuringRec",
    "Caution_UnablePlayBeatportTracksDuringRec",
    "Caution_SkipSoundCloudTracksDuringRec",       // 1025
    "Caution_UnablePlaySoundCloudTracksDuringRec",
    "Caution_DisconnectKZTTiko",
    "Caution_DisconnectKZT410",
    "",                                            // 1029 to 1031 have no text
    "",
    "",
    "",                                            // 1032: titled, below
    "Caution_BeatportLoad",
    "Caution_SoundCloudLoad",
    "Caution_StreamingServerNetworkError",         // 1035
};
// Counted from the table, so a key appended at its end is in range at once; a key inserted in the
// middle would shift the codes of all that follow.
constexpr int kCodeCount = (int) (sizeof (kCautionKeys) / sizeof (kCautionKeys[0]));

// Each caution shown is told in the log too (a start-up caution comes
// before a command session can ask for events).
void logShown (int code)
{
    vqxfrm::LogSink::write ("Deck screen: caution " + std::to_string (code));
}

// The slot is emptied before the action runs. An action may raise another caution, which on the
// main thread is presented at once; clearing afterwards would drop that new alert from the slot,
// and the next caution could not dismiss it.
std::function<void()> clearsSlotThen (std::function<void()> action)
{
    return [action = std::move (action)] {
        CautionAlert::cautionAlertSlot().alert = nullptr;
        if (action)
            action();
    };
}

// On the main thread: dismisses the caution on screen, shows `alert` and
// keeps it in the slot.
void present (std::shared_ptr<ui::AlertController> alert)
{
    auto& slot = CautionAlert::cautionAlertSlot();
    // The exchange empties the slot before the old alert is dismissed, so the slot does not name
    // an alert that is going away.
    if (auto shown = std::exchange (slot.alert, nullptr))
        shown->dismiss (false);
    ui::showAlertController (alert);
    slot.alert = std::move (alert);
}

// A block raised off the main thread runs after the caller has moved on, so it must own copies of
// what it uses.
void onMainThread (std::function<void()> block)
{
    if (platform::MainQueue::isMainThread())
        block();
    else
        platform::MainQueue::dispatchAsync (std::move (block));
}

std::shared_ptr<ui::AlertController> withOk (const CautionAlert::Text& text)
{
    auto alert = ui::AlertController::alert (text.title, text.message);
    alert->addAction ({ shell::Texts::get ("CommonButtunOK"), ui::AlertController::ActionStyle::cancel, clearsSlotThen ({}) });
    return alert;
}
} // namespace

CautionAlert::Slot& CautionAlert::cautionAlertSlot()
{
    // The lock serves only the first callers; once the pointer is published, the load below
    // returns without locking.
    static std::mutex creationLock;
    static std::atomic<Slot*> slot { nullptr };
    // Acquire/release: a caller that sees the slot sees it fully made.
    if (auto* made = slot.load (std::memory_order_acquire))
        return *made;
    const std::lock_guard<std::mutex> hold (creationLock);
    // Checked again under the lock, because another thread may have made the slot while this one
    // waited. Relaxed order is enough here, as the mutex already orders the two threads.
    if (slot.load (std::memory_order_relaxed) == nullptr)
        slot.store (new Slot(), std::memory_order_release); // lives for the process
    return *slot.load (std::memory_order_relaxed);
}

CautionAlert::Text CautionAlert::textOf (int code)
{
    // This code has to be caught before the table lookup, since it needs a title and its table
    // entry only keeps the later codes in place.
    if (code == kNetworkCode)
        return { shell::Texts::get ("CommonError"), shell::Texts::get ("CautionCheckSettingNetwork") };
    // Code 1009 gives index 9, the tempo-range text; 999 gives -1 and 1036 gives 36, the table's
    // size, and both return an empty title and message.
    const int index = code - kFirstCode;
    if (index < 0 || index >= kCodeCount || *kCautionKeys[index] == 0)
        return {};
    return { {}, shell::Texts::get (juce::String::fromUTF8 (kCautionKeys[index])) };
}

void CautionAlert::show (int code)
{
    logShown (code);
    // Creates the slot on the raising thread, before the block that uses it is queued.
    cautionAlertSlot();
    onMainThread ([code] { present (withOk (textOf (code))); });
}

void CautionAlert::show (int code, const juce::String& firstKey, const juce::String& secondKey,
                         std::function<void()> firstAction, std::function<void()> secondAction)
{
    logShown (code);
    cautionAlertSlot();
    // Captures by value: the keys and actions arrive as the caller's references and may be gone
    // when a queued block runs.
    onMainThread ([=] {
        const auto text = textOf (code);
        auto alert = ui::AlertController::alert (text.title, text.message);
        alert->addAction ({ shell::Texts::get (firstKey.isEmpty() ? juce::String ("CommonButtunCancel") : firstKey),
                            ui::AlertController::ActionStyle::cancel, clearsSlotThen (firstAction) });
        alert->addAction ({ shell::Texts::get (secondKey.isEmpty() ? juce::String ("CommonButtunOK") : secondKey),
                            ui::AlertController::ActionStyle::normal, clearsSlotThen (secondAction) });
        present (alert);
    });
}

// There is no code here, so unlike the two show calls this one writes nothing to the log.
void CautionAlert::showMessage (const juce::String& message)
{
    cautionAlertSlot();
    onMainThread ([message] { present (withOk ({ {}, message })); });
}

} // namespace deck
