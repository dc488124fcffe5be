/*
 * Connects the suggestion list to its sources of change: a finished build of related tracks, a
 * changed library row and a finished tempo search. The first is observed from viewDidLoad until
 * the destructor; the other two arrive through overridden handlers. Work that must change threads
 * goes through the view's onMainQueue, whose callback receives the view as an argument and so
 * needs no pointer to this controller.
 */
#include "SuggestionViewController.h"

#include "EditStateManager.h"

#include "Source/ComLib/DB/main/RelatedTracks/RelatedInfoManager.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"

namespace browser
{

void SuggestionViewController::viewDidLoad()
{
    PageBaseViewController::viewDidLoad();
    // A finished build of the related tracks (posted on the manager's
    // thread) builds the list again.
    platform::NotificationCenter::defaultCenter().addObserver (this, db::RelatedInfoManager::kNotificationFinished, nullptr,
                                                               [this] (const platform::Notification&) {
                                                                   suggestionView().onMainQueue ([] (ListPageView& view) { view.load(); });
                                                               });
    // Hands over the deck held so far, which is 1 if setDeckNumber has not run yet.
    suggestionView().setDeckNo (deck);
}

// The observer's lambda captures this, so the registration must not outlive the controller.
SuggestionViewController::~SuggestionViewController() { platform::NotificationCenter::defaultCenter().removeObserver (this); }

void SuggestionViewController::setDeckNumber (int number)
{
    deck = number;
    suggestionView().setDeckNo (number);
}

std::vector<std::shared_ptr<ui::View>> SuggestionViewController::navigationRightButtonItems()
{
    if (EditStateManager::sharedManager().isEditing())
        return { createDoneAddTrackButtonItem(), createCancelAddTrackButtonItem(), createPopHintButtonItem() };
    return { createCloseButtonItem(), createPopHintButtonItem() };
}

void SuggestionViewController::execUpdateMainDB (const platform::Notification& n)
{
    PageBaseViewController::execUpdateMainDB (n);
    // Without an id there is no track to look up, and only the base class's handling takes place.
    if (! n.userInfo.contains ("uniqueID"))
        return;
    // The id is read as 64 bits so that a large one is not cut to an int.
    const AudioID track { (std::int32_t) (int) n.userInfo["audioType"], (std::int64_t) n.userInfo["uniqueID"].operator juce::int64(), 1 };
    suggestionView().reloadAudioID (track);
    // A manager set on the view takes precedence; the shared one serves only when that is null.
    auto* manager = SuggestionView::relatedInfoManager();
    (manager != nullptr ? *manager : db::RelatedInfoManager::sharedInstance()).update (track);
}

void SuggestionViewController::onSuggestionTrackUpdated (const platform::Notification& n)
{
    // Read before the hop, so the queued lambda carries a plain int and no reference to the
    // notification.
    const int service = (int) n.userInfo[streaming::YvqStreamingManager::KeyServiceID];
    suggestionView().onMainQueue ([service] (ListPageView& view) {
        if (auto* suggestions = dynamic_cast<SuggestionView*> (&view))
            suggestions->load (service);
    });
}

} // namespace browser
