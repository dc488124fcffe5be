#include "PopHintView.h"

#include "Localize.h"

#include "Source/Platform/UI/Font.h"

#include <algorithm>
#include <cmath>

namespace shell
{

namespace
{
constexpr double kMargin = 10.0, kTitleSize = 15.0, kBodySize = 12.0, kIllustrationHeight = 90.0;

double textHeight (const juce::String& text, const juce::Font& font, double width)
{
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
    borderColour = juce::Colour (200, 200, 200);
    title = std::make_shared<ui::Label>();
    title->setFont (ui::Font::system (kTitleSize, true));
    title->setTextColour (juce::Colours::white);
    body = std::make_shared<ui::Label>();
    body->setFont (ui::Font::system (kBodySize));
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
    title->setText (Localize::localizedPopHintTitleString (tag));
    body->setText (Localize::localizedPopHintString (tag));
    const double inner = size.width - 2 * kMargin;
    title->setFrame ({ kMargin, 5.0, title->intrinsicSize().width, title->intrinsicSize().height });
    body->setFrame ({ kMargin, title->bottom() + 5.0, inner, textHeight (body->getText(), body->getFont(), inner) });
    const auto name = illustrationName (tag);
    img->image = name.isEmpty() ? ui::Image() : ui::Image::named (name);
    const double illustration = name.isEmpty() ? 0.0 : std::min (kIllustrationHeight, size.height / 3.0);
    img->setFrame ({ kMargin, body->bottom() + kMargin, inner, illustration });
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
