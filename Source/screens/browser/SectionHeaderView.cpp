/*
 * Shows a section's header from two public fields, sectionType and numOfRows, which
 * layoutSubviews() turns into the icon, the title and the open or close image. A change to either
 * field therefore shows only after the next layout. A press goes to the delegate with the section
 * type and leaves numOfRows as it is. The indicator is apart from this: showIndicator() alone
 * changes its visibility.
 */
#include "SectionHeaderView.h"

#include "BrowseParams.h"
#include "BrowserListImages.h"

#include "Source/screens/shell/AppFont.h"

namespace browser
{
namespace
{
constexpr double kSectionDesignWidth = 667.0;
constexpr double kSectionIconSize = 24.0, kSectionIndicatorSize = 20.0;
// Both arrays are indexed by section type and must keep the same order and length as the `type <
// 4` bound in iconNameOf() and titleOf().
const char* const kSectionIcons[] = { "icon_brws_media_qamo", "icon_brws_media_mymusic", "icon_brws_media_beatport", "icon_brws_media_SoundCloud" };
const char* const kSectionTitles[] = { "Qamo", "MyMusic", "Beatport", "SoundCloud" };
} // namespace

SectionHeaderView::SectionHeaderView()
{
    BrowserListImages::registerAll();
    setBackgroundColour (juce::Colours::black);
    band = std::make_shared<ui::View>();
    band->setBackgroundColour (juce::Colour (48, 48, 56));
    addSubview (band);
    iconImage = std::make_shared<ui::ImageView>();
    addSubview (iconImage);
    sectionTitleLabel = std::make_shared<ui::Label>();
    sectionTitleLabel->setTextColour (juce::Colour (230, 230, 230));
    sectionTitleLabel->setFont (shell::AppFont::fontWithFontID (1, BrowseParams::sharedInstance().scaledFontSize (17.0)));
    addSubview (sectionTitleLabel);
    summarizeButton = std::make_shared<ui::Button>();
    summarizeButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { onButtonPressed(); });
    addSubview (summarizeButton);
    indicator = std::make_shared<ui::View>();
    indicator->setHidden (true);
    addSubview (indicator);
}

juce::String SectionHeaderView::iconNameOf (int type) { return type >= 0 && type < 4 ? kSectionIcons[type] : ""; }
juce::String SectionHeaderView::titleOf (int type) { return type >= 0 && type < 4 ? kSectionTitles[type] : ""; }

void SectionHeaderView::onButtonPressed()
{
    if (delegate != nullptr)
        delegate->onSectionButtonPressed (sectionType);
}

void SectionHeaderView::showIndicator (bool show)
{
    if (! show && ! indicatorAnimating)
        return;
    indicatorAnimating = show;
    indicator->setHidden (! show);
}

void SectionHeaderView::layoutSubviews()
{
    const auto& params = BrowseParams::sharedInstance();
    const double usable = params.usableWidth();
    // Horizontal positions are laid out for a usable width of 667 and stretched from there: at
    // 1334 the scale is 2 and the icon starts 36 points after the left safe area. Icon sizes and
    // top margins stay fixed.
    const double scale = usable / kSectionDesignWidth;
    iconImageName = iconNameOf (sectionType);
    iconImage->image = iconImageName.isNotEmpty() ? ui::Image::named (iconImageName) : ui::Image();
    sectionTitleLabel->setText (titleOf (sectionType));
    iconImage->setFrame ({ params.safeAreaL + 18.0 * scale, 5.0, kSectionIconSize, kSectionIconSize });
    // At width 667 without safe areas the label runs from 56 to 623, just short of the button at
    // 629.
    sectionTitleLabel->setFrame ({ iconImage->getFrame().getRight() + 14.0 * scale, 0.0,
                                   std::max (0.0, width() - 100.0 - params.safeAreaL - params.safeAreaR), height() });
    buttonImageName = numOfRows != 0 ? "icon_brws_playlist_close" : "icon_brws_playlist_open";
    summarizeButton->setBackgroundImage (ui::Image::named (buttonImageName));
    summarizeButton->setFrame ({ params.safeAreaL + 629.0 * scale, 5.0, kSectionIconSize, kSectionIconSize });
    // One point stays free above and below, where the black background shows as a dividing line.
    band->setFrame ({ 0.0, 1.0, width(), std::max (0.0, height() - 2.0) });
    // Placed from the button's frame, so the button must be laid out first. At scale 1 without
    // safe areas it starts at 629 - 10 - 20 = 599.
    indicator->setFrame ({ summarizeButton->getFrame().getX() - 10.0 - kSectionIndicatorSize, (height() - kSectionIndicatorSize) / 2.0,
                           kSectionIndicatorSize, kSectionIndicatorSize });
}

} // namespace browser
