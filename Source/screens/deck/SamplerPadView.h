#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"

#include <memory>

namespace deck
{

class JogMainViewController;

// The sampler panel's answers to its pads.
class SamplerPadViewDelegate
{
public:
    virtual ~SamplerPadViewDelegate() = default;
    // The pad was pressed (0 for pad 1 up to 7 for pad 8).
    virtual void didOnSamplerIndex (int padIndex) = 0;
    // Its replace button was pressed (edit mode).
    virtual void didOnReplaceIndex (int padIndex) = 0;
};

// One of the sampler panel's eight pads: a face whose colour shows the play
// state, the sample's name over it, a touch surface over the whole pad and,
// in edit mode only, a replace button along its lower edge. A touch down
// on the pad or on the replace button tells the delegate; a release does
// nothing (a pad is a trigger).
//
// Laid out on a 78 × 76 base in the horizontal-waveform layout, 53 × 44
// otherwise.
//
// Threads: the main thread only.
class SamplerPadView : public ui::View
{
public:
    static constexpr int kPadCount = 8;
    static const juce::Colour onColor, offColor;

    SamplerPadView (JogMainViewController& screen, int padIndex);

    void createView();
    // The deck screen's pressed look on a button of the panel or a pad: on
    // at touch down, off at every release.
    static void addPressedLook (JogMainViewController& screen, ui::Button& button);
    // Lays the pad out in its frame for the display mode.
    void resizeObject (ui::Rect frame);
    void onSampler();
    void onReplace();
    void enterEditMode();
    void exitEditMode();
    // Shows a sample's name (faded at the end when it is too long).
    void showName (const juce::String& name);
    // The face lit (playing) or not.
    void setLit (bool lit);

    int getPadIndex() const noexcept { return padIndex; }
    bool isLit() const;
    bool isEditing() const noexcept { return editing; }

    SamplerPadViewDelegate* delegate = nullptr;
    std::shared_ptr<ui::View> samplerBackView;
    std::shared_ptr<ui::Label> samplerName;
    std::shared_ptr<ui::Button> replaceButton, SamplerButton;
    std::shared_ptr<ui::ImageView> replaceButtonIcon;

    juce::String typeName() const override { return "SamplerPadView"; }

private:
    bool wide() const;
    void placeName();

    JogMainViewController& jmvc;
    const int padIndex;
    bool editing = false;
};

} // namespace deck
