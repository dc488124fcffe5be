#pragma once

#include "DeviceMidiReceiver.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/ComLib/DB/main/Browser/BrowserRecords.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/View.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace browser
{

// The content view of a browser page: which tab, library mode and table
// type it shows, and the operations the root and the page controller call
// on any page, the controller's events among them (the base does nothing).
//
// Threads: the main thread.
class PageBaseView : public ui::View, public DeviceMidiReceiver
{
public:
    PageBaseView();

    // Atomic: the streaming notifications are filtered on their posting
    // threads.
    std::atomic<int> tabType { 0 };
    // 0 music library, 1 Beatport, 2 SoundCloud, 3 files.
    std::atomic<int> tabMode { 0 };
    int tableType = 1;
    std::uint64_t persistentID = 0;
    std::optional<juce::NamedValueSet> historyInfo;

    virtual void createSubViews() {}
    virtual void load() {}
    virtual void loadedTrackChanged() {}
    virtual void reloadAudioID (const AudioID& track) { juce::ignoreUnused (track); }
    virtual void reloadVisibleRows() {}
    virtual std::vector<db::BrowserItem> getListItem() { return {}; }
    virtual bool editing() const { return false; }
    virtual void startEdit() {}
    virtual void endEdit() {}
    virtual void cancelEdit() {}
    virtual void onShowPopHint() {}
    // A streaming request failed (the notification that said so).
    virtual void streamingError (const platform::Notification& n) { juce::ignoreUnused (n); }

    juce::String typeName() const override { return "PageBaseView"; }
};

} // namespace browser
