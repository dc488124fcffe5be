/*
 * Shows a full-screen SoundCloud sign-in page with a banner, a sign-in button, a link to more
 * information and a close button. The page performs no log-in itself: it goes away and then posts
 * a notification for whoever listens to start one. The controls are created once when the view
 * loads, and the root view asks for their frames again on each layout pass.
 */
#include "SoundCloudLoginViewController.h"

#include "ShareImages.h"
#include "ShareRootView.h"

#include "ShareButton.h"

#include "Source/Platform/App/UrlOpener.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/screens/shell/AppFont.h"

namespace share
{

SoundCloudLoginViewController::SoundCloudLoginViewController()
{
    presentationStyle = PresentationStyle::fullScreen;
}

std::shared_ptr<ui::View> SoundCloudLoginViewController::loadView()
{
    return std::make_shared<ShareRootView<SoundCloudLoginViewController>> (*this, "SoundCloudLoginView");
}

void SoundCloudLoginViewController::viewDidLoad()
{
    ShareImages::registerAll();
    auto* root = getView();
    root->setBackgroundColour (juce::Colours::black);
    const double W = shareUsableWidth();

    banner = std::make_shared<ui::ImageView>();
    banner->image = ui::Image::named ("img_soundcloud_signin");
    banner->mode = ui::ImageView::Mode::aspectFit;
    banner->setBackgroundColour (juce::Colours::black);

    loginButton = std::make_shared<ui::Button>();
    loginButton->identifier = "SoundCloudSignIn";
    loginButton->setTitle ("Sign in to your SoundCloud account");
    loginButton->setTitleColour (juce::Colour (230, 230, 230));
    // The size shrinks with the screen but is capped: a usable width of 667 or more gives 15, and
    // 333.5 gives 7.5.
    loginButton->setFont (shell::AppFont::fontWithFontID (1, std::min (15.0, W * 15.0 / 667.0)));
    loginButton->setBackgroundColour (juce::Colour (254, 74, 0));
    loginButton->cornerRadius = 4.0;
    loginButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { login(); });

    learnMoreButton = std::make_shared<ui::Button>();
    learnMoreButton->identifier = "SoundCloudLearnMore";
    learnMoreButton->setTitle ("Learn more");
    learnMoreButton->setTitleColour (juce::Colour (180, 180, 180));
    learnMoreButton->setFont (shell::AppFont::fontWithFontID (1, std::min (16.0, W * 16.0 / 667.0)).withStyle (juce::Font::underlined));
    learnMoreButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { learnmore(); });

    closeButton = std::make_shared<ui::Button>();
    closeButton->identifier = "SoundCloudLoginClose";
    closeButton->setImage (ui::Image::named ("btn_brws_navi_cancel_1nrm_"));
    closeButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { close(); });

    // The list type is spelled out because the banner and the buttons are pointers to different
    // classes, from which no common element type could be deduced.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>> { banner, loginButton, learnMoreButton, closeButton })
        root->addSubview (v);
}

// Horizontal measures scale from a layout 667 wide, while the buttons' heights and vertical
// positions are fixed. At 667 the sign-in button runs from 316 to 583.
void SoundCloudLoginViewController::viewWillLayoutSubviews()
{
    const double W = shareUsableWidth(), L = 0.0;
    // The height comes from the image, so viewDidLoad must have set it before the first layout.
    // The registered banner is 200 high, which at a width of 667 places it from 29 to 229, above
    // the buttons at 258.
    const auto bannerHeight = banner->image->size().height;
    banner->setFrame ({ L, W * 29.0 / 667.0, getView()->width() - L, bannerHeight });
    loginButton->setFrame ({ L + W * 316.0 / 667.0, 258.0, W * 267.0 / 667.0, 33.0 });
    learnMoreButton->setFrame ({ L + W * 44.0 / 667.0, 258.0, W * 110.0 / 667.0, 20.0 });
    closeButton->setFrame ({ L + W * 624.0 / 667.0, 5.0, 26.0, 22.0 });
}

// The completion handler captures nothing, so it doesn't depend on this controller still existing
// when the dismissal ends.
void SoundCloudLoginViewController::login()
{
    // The log-in starts only once the screen has gone.
    dismiss (true, [] { platform::NotificationCenter::defaultCenter().post (kLoginNotification); });
}

void SoundCloudLoginViewController::learnmore()
{
    platform::UrlOpener::open (kLearnMoreUrl);
}

// Leaves without posting the notification, so closing the page doesn't ask for a log-in.
void SoundCloudLoginViewController::close()
{
    dismiss (true);
}

} // namespace share
