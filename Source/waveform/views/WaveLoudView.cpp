/*
 * Assembles a deck's overview from stacked child views and passes data and touches between them
 * and the outside. Analysis data goes to the strip and positions to the holder, while the marker
 * layer is built separately by createposUIView, so code that uses the markers has to allow for its
 * absence. Touches take the other direction: touch filters and clamps them, then needlePosition
 * informs the target and records the new position in the holder.
 */
#include "WaveLoudView.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/UI/Touch.h"

#include <algorithm>

namespace waveform
{

namespace
{

std::shared_ptr<ui::View> plainView (ui::Rect frame, juce::Colour colour)
{
    auto v = std::make_shared<ui::View> (frame);
    v->setBackgroundColour (colour);
    return v;
}

// The palette's hot-loop colour and hot-cue colours A..H.
const juce::Colour kHotLoopColour = juce::Colour (250, 140, 0);
const juce::Colour kHotCueColours[8] = {
    juce::Colour (255, 11, 0),   juce::Colour (69, 172, 219), juce::Colour (142, 220, 69), juce::Colour (170, 114, 255),
    juce::Colour (48, 210, 155), juce::Colour (248, 110, 29), juce::Colour (47, 96, 254),  juce::Colour (243, 230, 21),
};

} // namespace

WaveLoudView::WaveLoudView (ui::Rect frame) : ui::View (frame)
{
    const double w = frame.getWidth(), h = frame.getHeight();
    waveView = std::make_shared<WaveLoudWaveView> (ui::Rect { 0, 0, w, h });
    // The shading starts with no width and so covers nothing until it is given one. It ignores
    // interaction because it lies over the strip.
    LoudEndView_ = plainView ({ 0, 0, 0, h }, juce::Colours::black.withAlpha (0.6f));
    LoudEndView_->userInteractionEnabled = false;
    posView = std::make_shared<WaveLoudPosView> (ui::Rect { 0, 0, w, h });
    addSubview (waveView);
    addSubview (LoudEndView_);
    addSubview (posView);
}

void WaveLoudView::setFrame (ui::Rect newFrame)
{
    ui::View::setFrame (newFrame);
    // The children are made together in the constructor, so a null strip means none of them can be
    // laid out yet.
    if (waveView == nullptr)
        return;
    const double w = newFrame.getWidth(), h = newFrame.getHeight();
    waveView->setFrame ({ 0, 0, w, h });
    posView->setFrame ({ 0, 0, w, h });
    // A resize puts the shading back to zero width, so its width has to be set again afterwards.
    LoudEndView_->setFrame ({ 0, 0, 0, h });
}

void WaveLoudView::createposUIView()
{
    // Marker heights and offsets are taken from the frame as it is at this call, so the view needs
    // its size first.
    const double w = getFrame().getWidth(), h = getFrame().getHeight();
    posUIView_ = std::make_shared<ui::View> (ui::Rect { 0, 0, w, h });
    posUIView_->userInteractionEnabled = false;
    addSubview (posUIView_);

    LoopView_ = plainView ({ 0, 0, 0, h }, juce::Colour::fromFloatRGBA (1.0f, 163.0f / 255.0f, 0.0f, 0.3f));
    LoopView_->setHidden (true);
    // The backing spans -1 to 1 and the needle inside it -0.5 to 0.5, so both are centred on x =
    // 0. The needle is a child of its backing, so moving the backing moves both.
    PlayNeedleBackView_ = plainView ({ -1, 0, 2, h }, juce::Colours::black.withAlpha (0.3f));
    PlayNeedleView_ = plainView ({ 0.5, 0, 1, h }, juce::Colours::white);
    PlayNeedleBackView_->addSubview (PlayNeedleView_);
    BackgroundPlayNeedleBackView_ = plainView ({ -1, 0, 2, h }, juce::Colours::black.withAlpha (0.3f));
    BackgroundPlayNeedleView_ = plainView ({ 0.5, 0, 1, h }, juce::Colours::white.withAlpha (0.6f));
    BackgroundPlayNeedleBackView_->addSubview (BackgroundPlayNeedleView_);
    // Twelve points wide from -6, the marker has its tip over x = 0; its frame reaches one point
    // below the layer.
    WaveLoudCueMarker_ = std::make_shared<WaveLoudCueMarker> (ui::Rect { -6, h - 8, 12, 9 });
    WaveLoudCueMarker_->setHidden (true);
    WaveLoudPhraseMarker_ = std::make_shared<WaveLoudPhraseMarker> (ui::Rect { -6, h - 8, 9, 9 });
    WaveLoudPhraseMarker_->setHidden (true);

    const auto makeLabel = [h] (int i, juce::Colour colour) {
        auto label = std::make_shared<HotCueSringView> (ui::Rect { -4, h - 10, 8, 10 });
        // Index 2 looks up the key BasicHotCueC. A hot cue and a hot loop of the same index share
        // this text and differ only in colour.
        label->createHotCue (platform::LocalizedString::get ("BasicHotCue" + juce::String::charToString ((juce::juce_wchar) ('A' + i))), colour);
        label->setHidden (true);
        return label;
    };
    for (int i = 0; i < 8; ++i)
    {
        HotCueStringViews_[(std::size_t) i] = makeLabel (i, kHotCueColours[i]);
        HotCueLoopStringViews_[(std::size_t) i] = makeLabel (i, kHotLoopColour);
    }

    // Bottom to top: loop, phrase, cue, hot cues A-D, hot loops A-D, hot
    // cues E-H, hot loops E-H, background needle, play needle.
    posUIView_->addSubview (LoopView_);
    posUIView_->addSubview (WaveLoudPhraseMarker_);
    posUIView_->addSubview (WaveLoudCueMarker_);
    // The first pass takes indices 0 to 3 and the second 4 to 7; views added later lie on top
    // where labels overlap.
    for (int half = 0; half < 2; ++half)
    {
        for (int i = 4 * half; i < 4 * half + 4; ++i)
            posUIView_->addSubview (HotCueStringViews_[(std::size_t) i]);
        for (int i = 4 * half; i < 4 * half + 4; ++i)
            posUIView_->addSubview (HotCueLoopStringViews_[(std::size_t) i]);
    }
    posUIView_->addSubview (BackgroundPlayNeedleBackView_);
    posUIView_->addSubview (PlayNeedleBackView_);
}

void WaveLoudView::onLoud (int start, int end, const int* max, const int* min, const int* colour, const int* low,
                           const int* mid, const int* high, const std::int32_t* positions, int num, bool remain,
                           int fps, int len)
{
    waveView->onLoudWave (start, end, max, min, colour, low, mid, high);
    posView->onLoudPos (positions, num, remain, fps, len);
}

void WaveLoudView::onLoudPos (const std::int32_t* positions, int num, bool remain, int fps, int len)
{
    posView->onLoudPos (positions, num, remain, fps, len);
}

void WaveLoudView::onLoudPlayPos (std::int32_t position, std::int32_t bar, bool remain, int fps, int len)
{
    posView->onLoudPlayPos (position, bar, remain, fps, len);
}

void WaveLoudView::setTimeRemain (bool remain)
{
    posView->setTimeRemain (remain);
}

void WaveLoudView::variableValueInit()
{
    posView->resetMarkers();
    // The stored values are cleared even when no marker layer exists. The needles and the shading
    // are left as they are.
    if (posUIView_ == nullptr)
        return;
    LoopView_->setHidden (true);
    WaveLoudCueMarker_->setHidden (true);
    WaveLoudPhraseMarker_->setHidden (true);
    for (auto* labels : { &HotCueStringViews_, &HotCueLoopStringViews_ })
        for (auto& label : *labels)
            label->setHidden (true);
}

void WaveLoudView::needlePosition (bool searching, double x)
{
    if (needleTarget == nullptr)
        return;
    // The target takes two numberings: deck 1 or 2 here, but a zero-based index, tag - 1, for the
    // seek below. Ending a search only clears the flag and does not seek again.
    needleTarget->setNeedleSearching (tag == 1 ? 1 : 2, searching);
    if (! searching)
        return;
    const double width = getFrame().getWidth();
    // A touch at x = 100 in a view 400 wide seeks to 0.25; a view without width seeks to 0.
    needleTarget->needleSearchPlay (tag - 1, width > 0.0 ? x / width : 0.0);
    // The holder takes the touched x, in points and cut to a whole number, as its play position.
    // This also sets the bar to -1 and the rate and length to 0 until positions are next
    // delivered.
    posView->onLoudPlayPos ((std::int32_t) x, -1, false, 0, 0);
}

void WaveLoudView::touch (const ui::TouchSet& touches, bool searching)
{
    if (touches.size() != 1 || needleTarget == nullptr)
        return;
    const int deck = tag - 1;
    // Tags 1 and 2 pass as decks 0 and 1; an unset tag of 0 gives -1 and stops before the target
    // is asked.
    if ((deck != 0 && deck != 1) || ! needleTarget->isTrackLoaded (deck))
        return;
    // A drag may leave the view, so x is held to its edges. The holder has the same width as this
    // view, which keeps the fraction computed in needlePosition between 0 and 1.
    const double x = std::clamp (touches.front()->locationIn (this).x, 0.0, posView->getFrame().getWidth());
    needlePosition (searching, x);
}

} // namespace waveform
