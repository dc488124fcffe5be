/*
 * Builds one pad from stacked views and forwards its touches by pad index to the delegate; it
 * plays nothing and picks no sample itself. createView() must run before the edit mode, name and
 * lit calls, which use its views unchecked. Layout depends on the pad's size, the screen's display
 * mode and the edit flag, and it all passes through placeName(), so resizing and switching edit
 * mode give consistent results.
 */
#include "SamplerPadView.h"

#include "DeckButton_Common.h"
#include "JogMainViewController.h"

#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/waveform/render/ImageMask.h"

namespace deck
{

const juce::Colour SamplerPadView::onColor (214, 156, 255);
const juce::Colour SamplerPadView::offColor (155, 58, 224);

void SamplerPadView::addPressedLook (JogMainViewController& screen, ui::Button& button)
{
    // DeckBtnCommon is looked up at each touch, so it may still be null when the handlers are
    // attached. The screen is captured by reference and must outlive the button's use.
    button.addTarget (ui::Control::touchDown, [&screen] (ui::Control& c, ui::Control::Event) {
        if (screen.DeckBtnCommon != nullptr)
            screen.DeckBtnCommon->btnTouchDwon (c);
    });
    button.addTarget (ui::Control::touchUpInside | ui::Control::touchUpOutside | ui::Control::touchCancel,
                      [&screen] (ui::Control& c, ui::Control::Event) {
                          if (screen.DeckBtnCommon != nullptr)
                              screen.DeckBtnCommon->btnTouchUp (c);
                      });
}

SamplerPadView::SamplerPadView (JogMainViewController& screen, int index) : jmvc (screen), padIndex (index) {}

void SamplerPadView::createView()
{
    // Subviews are added from back to front: face, touch surface, name, replace button. The face
    // and the name take no touches, so a press on the text still reaches SamplerButton.
    samplerBackView = std::make_shared<ui::View>();
    samplerBackView->setBackgroundColour (offColor);
    samplerBackView->clipsToBounds = true;
    samplerBackView->userInteractionEnabled = false;
    addSubview (samplerBackView);

    SamplerButton = std::make_shared<ui::Button>();
    SamplerButton->addTarget (ui::Control::touchDown, [this] (ui::Control&, ui::Control::Event) { onSampler(); });
    addPressedLook (jmvc, *SamplerButton);
    addSubview (SamplerButton);

    samplerName = std::make_shared<ui::Label>();
    samplerName->setTextColour (juce::Colours::black);
    samplerName->setJustification (juce::Justification::centred);
    samplerName->setNumberOfLines (0);
    samplerName->userInteractionEnabled = false;
    addSubview (samplerName);

    // Above the pad's button: it takes the touches inside its own strip.
    replaceButton = std::make_shared<ui::Button>();
    replaceButton->setHidden (true);
    replaceButton->addTarget (ui::Control::touchDown, [this] (ui::Control&, ui::Control::Event) { onReplace(); });
    addPressedLook (jmvc, *replaceButton);
    replaceButtonIcon = std::make_shared<ui::ImageView>();
    replaceButtonIcon->image = ui::Image::named ("icon_selectarrow_down10_bk");
    replaceButtonIcon->userInteractionEnabled = false;
    replaceButton->addSubview (replaceButtonIcon);
    addSubview (replaceButton);
}

bool SamplerPadView::wide() const
{
    return jmvc.DisplayMode_ == 1;
}

void SamplerPadView::resizeObject (ui::Rect frame)
{
    // A layout call before createView() is ignored, and the frame is not kept for later.
    if (samplerBackView == nullptr)
        return;
    setFrame (frame);
    const ui::Rect bounds { 0.0, 0.0, frame.getWidth(), frame.getHeight() };
    samplerBackView->setFrame (bounds);
    samplerBackView->cornerRadius = 3.0;
    SamplerButton->setFrame (bounds);
    placeName();
}

// Places the name and the replace strip for the current mode. It must run again whenever the size,
// the display mode or `editing` changes.
void SamplerPadView::placeName()
{
    const bool w = wide();
    const ui::Size base { w ? 78.0 : 53.0, w ? 76.0 : 44.0 };
    // The pad's own size is the base: design rectangles scale with it.
    const double sx = width() / base.width, sy = height() / base.height;
    // A narrow pad of 106 by 44 gives sx 2 and sy 1, so the name's edit frame of 53 by 34 becomes
    // 106 by 34.
    const auto scaled = [sx, sy] (double x, double y, double wd, double ht) { return ui::Rect { x * sx, y * sy, wd * sx, ht * sy }; };
    // Just the narrow layout shortens the name for the replace strip; the wide one keeps the full
    // pad height in edit mode too.
    samplerName->setFrame (editing && ! w ? scaled (0.0, 0.0, 53.0, 34.0) : scaled (0.0, 0.0, base.width, base.height));
    const float size = w ? 12.0f : 10.0f;
    samplerName->setFont (shell::SizeCompatibility::FontSize ("HelveticaNeue-Medium", size).value_or (juce::Font (size)));
    replaceButton->setFrame (w ? scaled (0.0, 52.5, 78.0, 22.0) : scaled (0.0, 30.0, 53.0, 14.0));
    // These offsets are relative to the replace button and centre the icon in it: (78 - 12) / 2 =
    // 33 and (22 - 12) / 2 = 5 when wide, 21.5 and 2 when narrow.
    replaceButtonIcon->setFrame (w ? ui::Rect { 33.0 * sx, 5.0 * sy, 12.0 * sx, 12.0 * sy } : ui::Rect { 21.5 * sx, 2.0 * sy, 10.0 * sx, 10.0 * sy });
    // Applied last, after the frame and the font have been set; showName() applies it again for a
    // new text.
    waveform::ImageMask::textGradation (samplerName.get());
}

void SamplerPadView::onSampler()
{
    if (delegate != nullptr)
        delegate->didOnSamplerIndex (padIndex);
}

void SamplerPadView::onReplace()
{
    if (delegate != nullptr)
        delegate->didOnReplaceIndex (padIndex);
}

void SamplerPadView::enterEditMode()
{
    editing = true;
    replaceButton->setHidden (false);
    placeName();
}

void SamplerPadView::exitEditMode()
{
    editing = false;
    replaceButton->setHidden (true);
    placeName();
}

void SamplerPadView::showName (const juce::String& name)
{
    samplerName->setText (name);
    waveform::ImageMask::textGradation (samplerName.get());
}

void SamplerPadView::setLit (bool lit)
{
    samplerBackView->setBackgroundColour (lit ? onColor : offColor);
}

bool SamplerPadView::isLit() const
{
    // The face colour is the sole record of the lit state, so onColor and offColor must differ and
    // other code must not recolour the face.
    return samplerBackView != nullptr && samplerBackView->getBackgroundColour() == onColor;
}

} // namespace deck
