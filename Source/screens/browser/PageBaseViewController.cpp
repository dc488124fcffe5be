#include "PageBaseViewController.h"

#include "Source/Platform/UI/NavigationController.h"

namespace browser
{

class PageBaseViewController::PageView : public ui::View
{
public:
    explicit PageView (PageBaseView& contentIn) : content (contentIn) { setBackgroundColour (juce::Colours::black); }
    void layoutSubviews() override { content.setFrame ({ 0.0, 1.0, width(), std::max (0.0, height() - 1.0) }); }

private:
    PageBaseView& content;
};

PageBaseViewController::PageBaseViewController (std::shared_ptr<PageBaseView> content) : contents (std::move (content)) {}

PageBaseViewController::~PageBaseViewController() { platform::NotificationCenter::defaultCenter().removeObserver (this); }

std::shared_ptr<ui::View> PageBaseViewController::loadView()
{
    auto page = std::make_shared<PageView> (*contents);
    page->addSubview (contents);
    return page;
}

void PageBaseViewController::viewDidLoad()
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.addObserver (this, "BrowseNotificationLoadTrackChanged", nullptr,
                        [this] (const platform::Notification&) { contents->loadedTrackChanged(); });
    centre.addObserver (this, "PreferenceNotificationBrowseiCloudChanged", nullptr,
                        [this] (const platform::Notification&) { contents->load(); });
    centre.addObserver (this, "DBNotificationUpdateMainDB", nullptr,
                        [this] (const platform::Notification& n) { execUpdateMainDB (n); });
}

std::shared_ptr<ui::Button> PageBaseViewController::createCloseButtonItem()
{
    auto button = std::make_shared<ui::Button> (ui::Rect (0.0, 0.0, 44.0, 44.0));
    button->identifier = "BrowseClose";
    // A white cross of 14 points, drawn as is.
    button->setImage (ui::Image ({ 14.0, 14.0 }, [] (juce::Graphics& g, juce::Rectangle<float> area) {
        g.setColour (juce::Colours::white);
        g.drawLine ({ area.getTopLeft(), area.getBottomRight() }, 2.0f);
        g.drawLine ({ area.getBottomLeft(), area.getTopRight() }, 2.0f);
    }));
    button->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { execClose(); });
    return button;
}

void PageBaseViewController::execClose() { platform::NotificationCenter::defaultCenter().post ("BrowseNotificationClose"); }

std::vector<std::shared_ptr<ui::View>> PageBaseViewController::navigationRightButtonItems() { return { createCloseButtonItem() }; }

void PageBaseViewController::createAndAddRightButtonItems()
{
    if (navigation != nullptr)
        navigation->setRightBarItems (*this, navigationRightButtonItems());
}

} // namespace browser
