/*
 * Lays out and fills one hint panel in two stages. The constructor builds three hidden subviews,
 * dispView gives them content and frames for the current tag, and showContents reveals them. The
 * tag must therefore be set before dispView, which looks up the title, text and illustration by
 * it. Each frame is stacked from the bottom of the one above, so the title is measured first, then
 * the text, then the picture.
 */
#include "PopHintView.h"

#include "AppFont.h"
#include "Localize.h"

#include "Source/Platform/UI/Screen.h"
#include "Source/screens/deck/JogMainViewController.h"

#include <algorithm>
#include <cmath>

namespace shell
{

namespace
{
constexpr double kMargin = 10.0, kTitleDesignSize = 20.0, kBodyDesignSize = 12.0, kDesignWidth = 667.0;
constexpr int kFontId = 1;

double textHeight (const juce::String& text, const juce::Font& font, double width)
{
    // Lays the text out word-wrapped at the given width, which is kept to at least 1 so that a
    // tiny or negative width still gives a valid layout. The height is rounded up so that a
    // fraction of a point does not cut the last line.
    juce::AttributedString attributed (text);
    attributed.setFont (font);
    attributed.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    layout.createLayout (attributed, (float) std::max (1.0, width));
    return std::ceil (layout.getHeight());
}
} // namespace

PopHintView::PopHintView()
{
    setBackgroundColour (juce::Colour (15, 15, 15));
    borderColour = juce::Colour (112, 112, 112);
    cornerRadius = 4.0;
    title = std::make_shared<ui::Label>();
    title->setTextColour (juce::Colours::white);
    title->setJustification (juce::Justification::centredLeft);
    body = std::make_shared<ui::Label>();
    body->setTextColour (juce::Colour (200, 200, 200));
    body->setNumberOfLines (0);
    body->setJustification (juce::Justification::topLeft);
    img = std::make_shared<ui::ImageView>();
    img->mode = ui::ImageView::Mode::aspectFit;
    for (const auto& v : { std::shared_ptr<ui::View> (title), std::shared_ptr<ui::View> (body), std::shared_ptr<ui::View> (img) })
    {
        v->setHidden (true);
        addSubview (v);
    }
}

// The design size is an upper limit, reached at 667 points: 20 at a usable width of 500 gives
// about 15, while at 800 it stays 20.
double PopHintView::fontSize (double designSize, double usableWidth)
{
    return std::min (designSize, usableWidth * designSize / kDesignWidth);
}

double PopHintView::illustrationHeight (long hintId)
{
    switch (hintId)
    {
        case 1129: return 170.0;
        case 611001:
        case 611002: return 127.0;
        case 112301: return 72.0;
        case 112302: return 117.0;
        default: return 0.0;
    }
}

juce::String PopHintView::illustrationName (long hintId)
{
    switch (hintId)
    {
        case 1129: return "img_pophint_illust1";
        case 611001: return "img_pophint_illust2";
        case 611002: return "img_pophint_illust3";
        case 112301: return "img_pophint_illust4";
        case 112302: return "img_pophint_illust5";
        default: return {};
    }
}

void PopHintView::dispView (ui::Size size)
{
    dispView (size.width, usableScreenWidth());
}

void PopHintView::dispView (double w, double usableWidth)
{
    title->setFont (AppFont::fontWithFontID (kFontId, fontSize (kTitleDesignSize, usableWidth)));
    title->setText (Localize::localizedPopHintTitleString (tag));
    title->setFrame ({ kMargin, 5.0, title->intrinsicSize().width, title->intrinsicSize().height });
    // A title wider than the panel widens the text under it.
    const double bodyWidth = title->width() > w ? title->width() : w - 2 * kMargin;
    body->setFont (AppFont::fontWithFontID (kFontId, fontSize (kBodyDesignSize, usableWidth)));
    body->setText (Localize::localizedPopHintString (tag));
    // With w at 200, a title 150 wide leaves the text 180 (200 less both margins), and a title 230
    // wide makes it 230 with no margin taken off. The height depends on this width and on the font
    // and text set just above, so those come first.
    body->setFrame ({ kMargin, title->bottom() + 2.0, bodyWidth, textHeight (body->getText(), body->getFont(), bodyWidth) });
    const auto name = illustrationName (tag);
    // An id without an illustration assigns an empty image, which also clears a picture left by an
    // earlier call.
    img->image = name.isEmpty() ? ui::Image() : ui::Image::named (name);
    img->setFrame ({ 15.0, body->bottom() + 10.0, w - 30.0, illustrationHeight (tag) });
}

double PopHintView::usableScreenWidth()
{
    const auto& screen = *deck::JogMainViewController::sharedInstance();
    return ui::Screen::mainScreenBounds().getWidth() - screen.safeAreaLeft - screen.safeAreaRight;
}

void PopHintView::showContents()
{
    for (auto* v : { (ui::View*) title.get(), (ui::View*) body.get(), (ui::View*) img.get() })
        v->setHidden (false);
}

void PopHintView::touchesBegan (const ui::TouchSet&)
{
    removeFromSuperview();
}

} // namespace shell
