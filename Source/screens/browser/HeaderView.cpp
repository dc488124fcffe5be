/*
 * Builds the bar above a track list and passes its events on: typed text goes to the delegate, the
 * analyse button posts a notification, and the sort button presents a pop-up for the data source's
 * tab. A sort change comes back as a notification, not from the pop-up directly, so each living
 * bar tells its own delegate. The owner sets both pointers after construction, and they are
 * checked for null at each use.
 */
#include "HeaderView.h"

#include "BrowseParams.h"
#include "BrowserImages.h"
#include "SortPopup.h"

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/Image.h"
#include "Source/Platform/UI/NavigationController.h"

namespace browser
{

namespace
{
constexpr int kHeaderRecListTab = 9;

std::shared_ptr<ui::Button> barButton (const char* identifier, const char* image)
{
    auto button = std::make_shared<ui::Button>();
    button->identifier = identifier;
    button->setImage (ui::Image::named (image));
    return button;
}
} // namespace

HeaderView::HeaderView()
{
    // The images must be registered before barButton() looks them up by name.
    BrowserImages::registerAll();
    setBackgroundColour (juce::Colour (28, 28, 32));
    searchFilter = std::make_shared<SearchFilter>();
    searchFilter->identifier = "BrowseSearchBar";
    // The delegate is read when the text changes, not now, when it is still null.
    searchFilter->textDidChange = [this] (const juce::String& text) {
        if (delegate != nullptr)
            delegate->searchTextChanged (text);
    };
    addSubview (searchFilter);
    sortButton = barButton ("BrowseSort", "icon_brws_searchbar_sort_1nrm");
    sortButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { openSortPopup(); });
    addSubview (sortButton);
    analyzeButton = barButton ("BrowseAnalyze", "icon_brws_searchbar_analyze_1nrm");
    analyzeButton->addTarget (ui::Control::touchUpInside, [] (ui::Control&, ui::Control::Event) {
        platform::NotificationCenter::defaultCenter().post ("BrowseNotificationAnalyzeAllTracks");
    });
    addSubview (analyzeButton);
    platform::NotificationCenter::defaultCenter().addObserver (this, "BrowseNotificationSortTypeChanged", nullptr,
                                                               [this] (const platform::Notification&) {
                                                                   if (delegate != nullptr)
                                                                       delegate->didSortChange();
                                                               });
}

// The observer captures a bare `this`, so it may not outlive the bar.
HeaderView::~HeaderView() { platform::NotificationCenter::defaultCenter().removeObserver (this); }

void HeaderView::layoutSubviews()
{
    const auto& params = BrowseParams::sharedInstance();
    // Only x positions and widths scale. With a usable width of 1334, s is 2: the sort button
    // starts at left + 1158 and is 44 wide, but still 22 high.
    const double left = params.safeAreaL, s = params.usableWidth() / 667.0;
    searchFilter->setFrame ({ left + 8.0 * s, 6.0, 544.0 * s, 24.0 });
    sortButton->setFrame ({ left + 579.0 * s, 7.0, 22.0 * s, 22.0 });
    analyzeButton->setFrame ({ left + 628.0 * s, 6.5, 22.0 * s, 22.0 });
}

void HeaderView::willMoveToSuperview (ui::View* newSuperview)
{
    // A null superview means the bar is being removed. The data source has to be set before the
    // bar is added, or the sort button keeps its present state.
    if (newSuperview == nullptr || dataSource == nullptr)
        return;
    if (const auto tab = dataSource->currentTabType())
        sortButton->setEnabled (*tab != kHeaderRecListTab);
}

void HeaderView::openSortPopup()
{
    const auto tab = dataSource != nullptr ? dataSource->currentTabType() : std::nullopt;
    auto* owner = parentViewController();
    // A controller that already presents something gets no second pop-up, so repeated taps are
    // harmless.
    if (! tab.has_value() || owner == nullptr || owner->presentedViewController() != nullptr)
        return;
    auto list = std::make_shared<SortPopup> (*tab);
    auto navigation = std::make_shared<ui::NavigationController> (list);
    // A plain pointer: the list does not keep its navigation controller alive.
    list->container = navigation.get();
    navigation->navigationBar->setBackgroundColour (juce::Colour::greyLevel (185.0f / 255.0f));
    navigation->titleLabel->setTextColour (juce::Colours::black);
    navigation->titleLabel->setFont (juce::Font (17.0f, juce::Font::bold));
    navigation->presentationStyle = ui::ViewController::PresentationStyle::popover;
    // The height is the bar plus all the rows, so the list fits without scrolling.
    navigation->preferredContentSize = { 200.0, ui::NavigationController::kBarHeight + SortPopup::kRowHeight * SortPopup::kRowCount };
    navigation->popoverSourceView = sortButton.get();
    navigation->popoverSourceRect = sortButton->getBounds();
    // Held weakly, so sortPopup() turns null by itself once the pop-up has been released.
    popUp = navigation;
    owner->present (navigation, true);
}

} // namespace browser
