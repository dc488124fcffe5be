/*
 * Builds a two-part page whose constructor fills a label and a text view once, while all placement
 * is left to the layout pass, which can be repeated at any size.
 */
#include "AboutView.h"

#include "Source/ComLib/DB/main/Browser/BundleFiles.h"
#include "Source/screens/shell/AppFont.h"

#include <algorithm>

namespace settings
{
namespace
{
const juce::Colour kAboutText (100, 100, 100), kAboutBackground (225, 225, 225);
constexpr int kAboutNoticeFile = 0;
constexpr double kAboutTopInset = 22.0;
} // namespace

AboutView::AboutView (ui::Rect frame) : ui::View (frame)
{
    setBackgroundColour (kAboutBackground);
    copyrightLabel = std::make_shared<ui::Label>();
    copyrightLabel->identifier = "AboutCopyright";
    copyrightLabel->setTextColour (kAboutText);
    copyrightLabel->setBackgroundColour (kAboutBackground);
    copyrightLabel->setFont (shell::AppFont::fontWithFontID (3, 14.0));
    copyrightLabel->setJustification (juce::Justification::centred);
    copyrightLabel->setText (kCopyright);
    addSubview (copyrightLabel);

    licenseTextView = std::make_shared<ui::TextView>();
    licenseTextView->identifier = "AboutLicence";
    licenseTextView->setTextColour (kAboutText);
    licenseTextView->setBackgroundColour (kAboutBackground);
    licenseTextView->setFont (shell::AppFont::fontWithFontID (3, 12.0));
    if (const auto bytes = db::BundleFiles::bundleFile (kAboutNoticeFile))
        licenseTextView->setText (juce::String::fromUTF8 (static_cast<const char*> (bytes->getData()), (int) bytes->getSize()));
    addSubview (licenseTextView);
    // Must come after both views are made, since the layout dereferences them.
    layoutSubviews();
}

void AboutView::layoutSubviews()
{
    // No safe-area insets on the desktop; the text view keeps its own fixed
    // 8-point top inset.
    const double usable = width();
    // Capped at 30, the label ends at 52 at the lowest, clear of the text view at 60.
    const double labelHeight = std::min (30.0, copyrightLabel->intrinsicSize().height);
    copyrightLabel->setFrame ({ 0.0, kAboutTopInset, usable, labelHeight });
    // A width of 0 would give -30, so both sizes stop at 0.
    licenseTextView->setFrame ({ 15.0, 60.0, std::max (0.0, usable - 30.0), std::max (0.0, height() - 60.0) });
}

} // namespace settings
