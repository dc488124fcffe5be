#pragma once

#include "ShareButton.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/Platform/UI/NavigationController.h"

namespace share
{

// The share menu of one recording: per service (0 Mixcloud, 1 SoundCloud)
// a logo button that opens the uploaded mix's page (or the upload page when
// there is none), an upload button that pushes the share edit page, and a
// link button shown only while the library holds an address; a last button
// hands the recording file itself to other applications. Presented full
// screen inside a navigation controller (openShareMenu).
//
// The menu that loaded its view last is the shared instance: the upload
// flow refreshes it, the edit page reads its recording.
//
// Threads: the main thread only.
class ShareMainViewController : public ui::ViewController
{
public:
    ShareMainViewController();
    ~ShareMainViewController() override;

    static std::shared_ptr<ShareMainViewController> sharedInstance();
    // The shared instance if one exists (never makes one).
    static ShareMainViewController* existingInstance();

    // Opens the share menu of the recording from `presenter` (the recordings
    // list's share button); the menu it presents.
    static std::shared_ptr<ShareMainViewController> openShareMenu (ui::ViewController& presenter, const AudioID& recording);
    // Whether a presented controller is a share menu's navigation controller
    // (the deck screen keeps the controller's knob off it).
    static bool isShareScreen (const ui::ViewController& presented);

    void setAudioID (const AudioID& id);
    const AudioID& audioID() const { return recording; }
    const juce::String& recFileName() const { return title; }

    void refreshView();
    void showURL (int tag);
    void fileUpload (int tag);
    void fileShareBetweenApps (int tag);
    void closeThisView();

    void viewWillLayoutSubviews();
    // Each appearance in the navigation controller: the title, the bar and
    // the link buttons.
    void willAppear();

    std::shared_ptr<ShareButton> mCButton, mCUploadButton, mCShareButton, sCButton, sCUploadButton, sCShareButton, otherButton;
    std::shared_ptr<ui::View> separator1, separator2;
    std::shared_ptr<ui::Button> doneButton;
    // The navigation controller the menu sits in (set by openShareMenu).
    std::weak_ptr<ui::NavigationController> navigationHolder;

protected:
    std::shared_ptr<ui::View> loadView() override;
    void viewDidLoad() override;

private:
    ui::NavigationController* navigation() const;

    // Until set: audio type 1, kind 1, unique id 0, which matches no row.
    AudioID recording { 1, 0, 1 };
    juce::String title;
};

} // namespace share
