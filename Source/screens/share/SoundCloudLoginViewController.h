#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/Platform/UI/ViewController.h"

namespace share
{

// The full-screen invitation to sign in to SoundCloud that the browser
// presents on "BrowseNotificationShowSoundCloudLogin": the sign-in button
// closes the screen and, once it has gone, posts
// "BrowseNotificationLoginSoundCloud"; "Learn more" opens the creators'
// page for DJs in the desktop browser; the close button only closes.
//
// Threads: the main thread only.
class SoundCloudLoginViewController : public ui::ViewController
{
public:
    static constexpr const char* kLoginNotification = "BrowseNotificationLoginSoundCloud";
    // The creators' page for DJs.
    static constexpr const char* kLearnMoreUrl = "https://creators.soundcloud.com/dj";

    SoundCloudLoginViewController();

    void login();
    void learnmore();
    void close();

    void viewWillLayoutSubviews();

    std::shared_ptr<ui::ImageView> banner;
    std::shared_ptr<ui::Button> loginButton, learnMoreButton, closeButton;

protected:
    std::shared_ptr<ui::View> loadView() override;
    void viewDidLoad() override;
};

} // namespace share
