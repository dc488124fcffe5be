/*
 * Builds the share menu, wraps it in a navigation controller and routes its buttons to the stored
 * page, the upload page or the hand-over to other applications. Seven buttons come from one table
 * whose tag travels with the tap and picks the service. Loading the view makes a menu the shared
 * instance, and each appearance sets up the bar again and rereads the stored addresses, so a
 * finished upload shows its link button. The recording should be set before the menu is presented,
 * as openShareMenu does, because the title and the lookups depend on it.
 */
#include "ShareMainViewController.h"

#include "ShareImages.h"
#include "ShareRootView.h"

#include "ShareBetweenApps.h"
#include "ShareEditViewController.h"
#include "ShareLibrary.h"

#include "Source/Platform/App/UrlOpener.h"
#include "Source/screens/shell/AppFont.h"
#include "Source/screens/shell/Texts.h"

#include <juce_events/juce_events.h>

#include <mutex>

namespace share
{

namespace
{
// Guards the pointer below, not the menu it points to.
std::mutex instanceLock;
std::shared_ptr<ShareMainViewController> instance; // the menu that loaded last

// The menu holds JUCE's images and fonts: it goes when JUCE shuts down,
// before JUCE counts the objects left over.
void keep (std::shared_ptr<ShareMainViewController> menu)
{
    struct Emptier : juce::DeletedAtShutdown
    {
        ~Emptier() override
        {
            const std::lock_guard<std::mutex> guard (instanceLock);
            instance.reset();
        }
    };
    // A function static, so one emptier is made on the first call however many menus follow. JUCE
    // deletes it at shutdown, which is why it is a bare new without an owner here.
    static auto* const emptier = new Emptier();
    juce::ignoreUnused (emptier);
    // The caller must already hold instanceLock, since this function doesn't take it and the mutex
    // isn't recursive. A previous menu with no other owner is destroyed right here under that
    // lock, so its destruction must not ask for the instance.
    instance = std::move (menu);
}
} // namespace

ShareMainViewController::ShareMainViewController()
{
    presentationStyle = PresentationStyle::fullScreen;
}

ShareMainViewController::~ShareMainViewController() = default;

std::shared_ptr<ShareMainViewController> ShareMainViewController::sharedInstance()
{
    const std::lock_guard<std::mutex> guard (instanceLock);
    // A menu made here has the default recording and no navigation controller until someone sets
    // them.
    if (instance == nullptr)
        keep (std::make_shared<ShareMainViewController>());
    return instance;
}

// The pointer carries no ownership: a menu that loads later replaces the instance and may end the
// life of this one.
ShareMainViewController* ShareMainViewController::existingInstance()
{
    const std::lock_guard<std::mutex> guard (instanceLock);
    return instance.get();
}

std::shared_ptr<ShareMainViewController> ShareMainViewController::openShareMenu (ui::ViewController& presenter,
                                                                                 const AudioID& id)
{
    auto menu = std::make_shared<ShareMainViewController>();
    menu->setAudioID (id);
    auto navigation = std::make_shared<ui::NavigationController> (menu);
    navigation->presentationStyle = PresentationStyle::fullScreen;
    // Held weakly by the menu, because the navigation controller owns the menu and a strong
    // pointer back would keep both alive for good.
    menu->navigationHolder = navigation;
    // The pages of the navigation controller hear of each appearance here.
    navigation->willShowViewController = [] (ui::NavigationController&, ui::ViewController& shown, bool)
    {
        // The page types have no common willAppear to call, so the cast picks the right one; pages
        // of other types are passed over.
        if (auto* shownMenu = dynamic_cast<ShareMainViewController*> (&shown))
            shownMenu->willAppear();
        else if (auto* page = dynamic_cast<ShareEditViewController*> (&shown))
            page->willAppear();
    };
    presenter.present (navigation, true);
    return menu;
}

// Looks at the bottom of the stack, not the top, so the answer stays true while the edit page is
// pushed over the menu.
bool ShareMainViewController::isShareScreen (const ui::ViewController& presented)
{
    const auto* navigation = dynamic_cast<const ui::NavigationController*> (&presented);
    return navigation != nullptr && ! navigation->viewControllers().empty()
        && dynamic_cast<const ShareMainViewController*> (navigation->viewControllers().front().get()) != nullptr;
}

void ShareMainViewController::setAudioID (const AudioID& id)
{
    recording = id;
    // This is the class's own string, which hides the base class's title. It is read once here,
    // and refreshView doesn't read it again.
    title = ShareLibrary::title (id);
}

std::shared_ptr<ui::View> ShareMainViewController::loadView()
{
    return std::make_shared<ShareRootView<ShareMainViewController>> (*this, "ShareMainView");
}

void ShareMainViewController::viewDidLoad()
{
    ShareImages::registerAll();
    {
        const std::lock_guard<std::mutex> guard (instanceLock);
        // Needs the menu to be owned by a shared_ptr already, as shared_from_this requires. The
        // braces release the lock before the controls are built.
        keep (std::static_pointer_cast<ShareMainViewController> (shared_from_this()));
    }
    auto root = getView();
    root->setBackgroundColour (juce::Colours::black);

    struct Made
    {
        // A reference to the member itself, so that the loop below stores each new button in the
        // menu's own field.
        std::shared_ptr<ShareButton>& field;
        const char* image;
        const char* titleKey;
        void (ShareMainViewController::*action) (int);
        int tag;
        const char* identifier;
    };
    const Made made[] = {
        { mCButton, "icon_brws_mixcloud", nullptr, &ShareMainViewController::showURL, 0, "ShareMixcloudOpen" },
        { mCUploadButton, nullptr, "Rec_UploadMixcloud", &ShareMainViewController::fileUpload, 0, "ShareMixcloudUpload" },
        { mCShareButton, "icon_brws_share", "Rec_ShareLink", &ShareMainViewController::fileShareBetweenApps, 0, "ShareMixcloudLink" },
        { sCButton, "icon_brws_soundcloud", nullptr, &ShareMainViewController::showURL, 1, "ShareSoundCloudOpen" },
        { sCUploadButton, nullptr, "Rec_UploadSoundCloud", &ShareMainViewController::fileUpload, 1, "ShareSoundCloudUpload" },
        { sCShareButton, "icon_brws_share", "Rec_ShareLink", &ShareMainViewController::fileShareBetweenApps, 1, "ShareSoundCloudLink" },
        { otherButton, "icon_brws_share_ios", "Rec_ShareOthers", &ShareMainViewController::fileShareBetweenApps, 2, "ShareOthers" },
    };
    for (const auto& m : made)
    {
        m.field = std::make_shared<ShareButton>();
        m.field->tag = m.tag;
        m.field->identifier = m.identifier;
        if (m.image != nullptr)
            m.field->setImage (ui::Image::named (m.image));
        if (m.titleKey != nullptr)
            m.field->setTitle (shell::Texts::get (m.titleKey));
        // The action and tag are copied into the handler because the table is gone once this
        // method returns. The SoundCloud upload button, for example, ends up calling fileUpload
        // (1).
        m.field->addTarget (ui::Control::touchUpInside,
                            [this, action = m.action, tag = m.tag] (ui::Control&, ui::Control::Event) { (this->*action) (tag); });
        root->addSubview (m.field);
    }
    separator1 = std::make_shared<ui::View>();
    separator2 = std::make_shared<ui::View>();
    for (const auto& separator : { separator1, separator2 })
    {
        separator->setBackgroundColour (juce::Colour (46, 46, 50));
        root->addSubview (separator);
    }

    // Not added to the root view: willAppear puts it in the navigation bar.
    doneButton = std::make_shared<ui::Button> (ui::Rect (0.0, 0.0, 60.0, 32.0));
    doneButton->identifier = "ShareMenuDone";
    doneButton->setTitle (shell::Texts::get ("CommonButtunDone"));
    doneButton->setTitleColour (juce::Colour (103, 92, 255));
    doneButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { closeThisView(); });
}

// Null when the menu was not opened through openShareMenu or the controller has gone, so callers
// test the result.
ui::NavigationController* ShareMainViewController::navigation() const
{
    return navigationHolder.lock().get();
}

void ShareMainViewController::willAppear()
{
    // Asks for the view first, since loading it creates the Done button handed to the bar below.
    view();
    // The qualifier is needed: a bare title would overwrite the recording's file name, which
    // fileUpload and recFileName use.
    ViewController::title = shell::Texts::get ("Rec_ShareTitle");
    if (auto* nav = navigation())
    {
        nav->setRightBarItems (*this, { doneButton });
        if (nav->navigationBar != nullptr)
            nav->navigationBar->setBackgroundColour (juce::Colour (28, 28, 32));
        if (nav->titleLabel != nullptr)
        {
            nav->titleLabel->setTextColour (juce::Colours::white);
            nav->titleLabel->setFont (shell::AppFont::fontWithFontID (1, shareFontSize (17.0)));
        }
    }
    refreshView();
}

void ShareMainViewController::refreshView()
{
    // Without buttons the view hasn't loaded yet. Nothing is lost by returning, as willAppear
    // refreshes again.
    if (mCShareButton == nullptr)
        return;
    mCShareButton->setHidden (ShareLibrary::uploadedAddress (recording, 0).isEmpty());
    sCShareButton->setHidden (ShareLibrary::uploadedAddress (recording, 1).isEmpty());
}

void ShareMainViewController::showURL (int tag)
{
    if (tag != 0 && tag != 1)
        return;
    const auto stored = ShareLibrary::uploadedAddress (recording, tag);
    if (stored.isEmpty())
    {
        fileUpload (tag);
        return;
    }
    // The desktop browser stands in for the in-app browser.
    platform::UrlOpener::open (tag == 0 ? ShareLibrary::mixcloudPageUrl (stored) : stored);
}

void ShareMainViewController::fileUpload (int tag)
{
    auto page = std::make_shared<ShareEditViewController>();
    // The tag on the page's root view carries the chosen service, 0 or 1.
    page->view()->tag = tag;
    page->navigationHolder = navigationHolder;
    // Cuts the extension at the last dot: "Set.01.wav" gives "Set.01", and a name without a dot
    // stays whole. For ".wav" nothing would remain, so the full name is kept.
    page->preEditTitle = title.upToLastOccurrenceOf (".", false, false).isEmpty() ? title
                                                                                  : title.upToLastOccurrenceOf (".", false, false);
    if (auto* nav = navigation())
    {
        nav->pushViewController (page, true);
        // The page has its own Cancel: the bar shows no back button.
        nav->backButton->setHidden (true);
    }
}

void ShareMainViewController::fileShareBetweenApps (int tag)
{
    // Tags 0 and 1 share the stored link; any other tag, such as the last button's 2, shares the
    // recording file.
    if (tag == 0 || tag == 1)
        ShareBetweenApps::linkShareBetweenApps (tag, ShareLibrary::uploadedAddress (recording, tag), *this);
    else
        ShareBetweenApps::fileShareBetweenApps (ShareLibrary::recordingFile (recording).getFullPathName(), *this);
}

void ShareMainViewController::closeThisView()
{
    // The navigation controller is what was presented, so it is the one to dismiss; a menu without
    // one dismisses itself.
    if (auto* nav = navigation())
        nav->dismiss (true);
    else
        dismiss (true);
}

void ShareMainViewController::viewWillLayoutSubviews()
{
    const double W = shareUsableWidth(), L = 0.0;
    // Positions are given for a layout 667 wide. Only x and width scale with the usable width: at
    // 1334 the first logo button runs from 146 to 356, while its y of 107 and height of 40 stay.
    // The SoundCloud row lies 76.5 below the Mixcloud row.
    const auto place = [W, L] (ui::View& v, double x, double y, double w, double h)
    { v.setFrame ({ L + W * x / 667.0, y, W * w / 667.0, h }); };
    place (*mCButton, 73, 107, 105, 40);
    place (*mCUploadButton, 190, 107, 228, 40);
    place (*mCShareButton, 430, 107, 164, 40);
    place (*separator1, 73, 165, 521, 0.5);
    place (*sCButton, 73, 183.5, 105, 40);
    place (*sCUploadButton, 190, 183.5, 228, 40);
    place (*sCShareButton, 430, 183.5, 164, 40);
    place (*separator2, 73, 241.5, 521, 0.5);
    place (*otherButton, 249, 260, 169, 40);
}

} // namespace share
