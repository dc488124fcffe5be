#include "JogMainViewController.h"

#include "DeckDJSystemNotifyUpdateGUI.h"
#include "DeckDJSystemUpdateWave.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/screens/shell/Palette.h"

#include <mutex>

namespace deck
{

const juce::Colour JogMainViewController::defaultDeck1Colour = shell::Palette::deck1;
const juce::Colour JogMainViewController::defaultDeck2Colour = shell::Palette::deck2;

// The screen's root view: its layout pass computes the geometry before any
// subview is laid out (the children lay out after their parent).
class JogMainViewController::RootView : public ui::View
{
public:
    explicit RootView (JogMainViewController& screen) : owner (screen) {}

    void layoutSubviews() override { owner.computeGeometry(); }
    juce::String typeName() const override { return "DeckScreen"; }

private:
    JogMainViewController& owner;
};

JogMainViewController::JogMainViewController() = default;

JogMainViewController::~JogMainViewController()
{
    if (&shell::SizeCompatibility::geometry() == &geometry_)
        shell::SizeCompatibility::useGeometry (nullptr);
}

std::shared_ptr<JogMainViewController> JogMainViewController::sharedInstance()
{
    static std::mutex classLock;
    static std::shared_ptr<JogMainViewController> instance;
    const std::lock_guard<std::mutex> hold (classLock);
    if (instance == nullptr)
        instance.reset (new JogMainViewController());
    return instance;
}

bool JogMainViewController::connectFennick()
{
    return sharedInstance()->ConnectDeviceType_ == 3;
}

std::shared_ptr<ui::View> JogMainViewController::loadView()
{
    return std::make_shared<RootView> (*this);
}

void JogMainViewController::viewDidLoad()
{
    auto root = view();
    root->identifier = "DeckScreen";
    root->setBackgroundColour (shell::Palette::grey15);
    // Black fills over the left and right safe-area insets.
    for (auto* fill : { &outSafeAreaLeftView, &outSafeAreaRightView })
    {
        *fill = std::make_shared<ui::View>();
        (*fill)->setBackgroundColour (shell::Palette::black);
        (*fill)->userInteractionEnabled = false;
        root->addSubview (*fill);
    }
    outSafeAreaLeftView->identifier = "OutSafeAreaLeft";
    outSafeAreaRightView->identifier = "OutSafeAreaRight";
}

void JogMainViewController::setSafeAreaInsets (double top, double left, double bottom, double right)
{
    insetTop = top;
    insetLeft = left;
    insetBottom = bottom;
    insetRight = right;
    if (auto* root = getView())
        root->setNeedsLayout();
}

void JogMainViewController::computeGeometry()
{
    auto* root = getView();
    if (root == nullptr)
        return;
    const double longSide = std::max (root->width(), root->height());
    const double shortSide = std::min (root->width(), root->height());
    safeAreaTop = insetTop;
    safeAreaLeft = insetLeft;
    safeAreaBottom = insetBottom;
    safeAreaRight = insetRight;

    geometry_.safeArea = safeAreaTop > 0.0 || safeAreaLeft > 0.0;
    geometry_.safeAreaLeft = safeAreaLeft;
    geometry_.safeAreaTop = safeAreaTop;
    geometry_.screenSize = { longSide - safeAreaLeft - safeAreaRight, shortSide - safeAreaTop - safeAreaBottom };
    const double width = geometry_.screenSize.width, height = geometry_.screenSize.height;
    if (width < height * 16.0 / 9.0)
    {
        geometry_.mainScreenWidth = width;
        geometry_.mainScreenHeight = width * 9.0 / 16.0;
    }
    else
    {
        geometry_.mainScreenWidth = height * 16.0 / 9.0;
        geometry_.mainScreenHeight = height;
    }
    m_Hwidth = m_HdataWidth = (float) (width - width * 100.0 / 667.0);
    m_Jwidth = m_JdataWidth = (float) (width * 225.0 / 667.0);
    shell::SizeCompatibility::useGeometry (&geometry_);

    outSafeAreaLeftView->setFrame ({ 0.0, 0.0, safeAreaLeft, shortSide });
    outSafeAreaRightView->setFrame ({ longSide - safeAreaRight, 0.0, safeAreaRight, shortSide });
}

void JogMainViewController::createWaveViews()
{
    if (zoomWaves.HorizontalWaveView_ != nullptr || ! geometry_.isLaidOut())
        return;
    auto panel = std::make_shared<HorizontalWaveView> (zoomWaves, DeckBtnGrid);
    panel->identifier = "HorizontalWaveView";
    panel->setFrame (shell::SizeCompatibility::RectMake_SafeArea (0.0f, 87.0f, 667.0f, 218.0f, { 667.0, 375.0 }));
    panel->setHidden (DisplayMode_ != 1);
    getView()->addSubview (panel);
    panel->createView();
    zoomWaves.HorizontalWaveView_ = panel;
    DeckBtnGrid.setHorizontalView (panel.get());
}

void JogMainViewController::shareData (const juce::String& url)
{
    pendingSharedFiles.add (url);
    vqxfrm::LogSink::write ("shared file kept for the library: " + url.toStdString());
}

// ---- engine events -------------------------------------------------------
// The deck views that act on these come with their own screens; until then
// each event goes on to the command screen when one runs.

#define DJ_PASS_ON(call)              \
    if (commandDelegate != nullptr)   \
        commandDelegate->call;

void JogMainViewController::loadedTrackChanged (int deck, const AudioID& id, const juce::String& url) { DJ_PASS_ON (loadedTrackChanged (deck, id, url)) }
void JogMainViewController::updateSliderPos (int slider, float pos) { DJ_PASS_ON (updateSliderPos (slider, pos)) }
void JogMainViewController::updateDeckButtonState (int deck, int buttonId, int state) { DJ_PASS_ON (updateDeckButtonState (deck, buttonId, state)) }
void JogMainViewController::updateDeckButtonPressed (int deck, int buttonId, bool pressed) { DJ_PASS_ON (updateDeckButtonPressed (deck, buttonId, pressed)) }
void JogMainViewController::updatePadButtonPressed (int deck, int padEventId) { DJ_PASS_ON (updatePadButtonPressed (deck, padEventId)) }
void JogMainViewController::updateJogZoomWaveView (int deck, bool show) { DJ_PASS_ON (updateJogZoomWaveView (deck, show)) }
void JogMainViewController::notifyUpdatePadFx (int deck)
{
    DeckDJSystemNotifyUpdateGUI::updatePadFx (zoomWaves, deck);
    DJ_PASS_ON (notifyUpdatePadFx (deck))
}
void JogMainViewController::notifySyncWaveRange (int deck)
{
    DeckDJSystemNotifyUpdateGUI::syncWaveRange (zoomWaves, deck);
    DJ_PASS_ON (notifySyncWaveRange (deck))
}
void JogMainViewController::notifyUpdateBeatGrid (int deck) { DJ_PASS_ON (notifyUpdateBeatGrid (deck)) }
void JogMainViewController::notifyChangeRecordingState (bool recording, const juce::String& filePath, int result) { DJ_PASS_ON (notifyChangeRecordingState (recording, filePath, result)) }
void JogMainViewController::notifyUpdateRecordingTime (int ms) { DJ_PASS_ON (notifyUpdateRecordingTime (ms)) }
void JogMainViewController::updateLoopPoint (int deck, int in, int out, int total, bool active, int numerator, int denominator) { DJ_PASS_ON (updateLoopPoint (deck, in, out, total, active, numerator, denominator)) }
void JogMainViewController::updateCurrentCuePoint (int deck, int in, int out, int total) { DJ_PASS_ON (updateCurrentCuePoint (deck, in, out, total)) }
void JogMainViewController::updateHotCue (int deck, int hotCue, int in, int out, int colour) { DJ_PASS_ON (updateHotCue (deck, hotCue, in, out, colour)) }
void JogMainViewController::updatePhrase (int deck, bool clear, int count, int genre, int phraseId, int startPos, int songEndPos) { DJ_PASS_ON (updatePhrase (deck, clear, count, genre, phraseId, startPos, songEndPos)) }
void JogMainViewController::updatePointSync (int masterDeck, int masterPointMs, int slaveDeck, int slavePointMs) { DJ_PASS_ON (updatePointSync (masterDeck, masterPointMs, slaveDeck, slavePointMs)) }
void JogMainViewController::notifyEndAutoCrossFaderControl() { DJ_PASS_ON (notifyEndAutoCrossFaderControl()) }
void JogMainViewController::notifyChangeConnectedDevice (const juce::String& name, bool connected) { DJ_PASS_ON (notifyChangeConnectedDevice (name, connected)) }
void JogMainViewController::notifyDetectOtherDevice (const juce::String& name) { DJ_PASS_ON (notifyDetectOtherDevice (name)) }
void JogMainViewController::notifyChangeAudioRouting() { DJ_PASS_ON (notifyChangeAudioRouting()) }
void JogMainViewController::notifyMidiNote (int elementCode, bool on, int player) { DJ_PASS_ON (notifyMidiNote (elementCode, on, player)) }
void JogMainViewController::notifyMidiCC (int elementCode, int value, int player) { DJ_PASS_ON (notifyMidiCC (elementCode, value, player)) }
void JogMainViewController::onZoom (int count, int shift0, const int* const* arrays0, int shift1, const int* const* arrays1)
{
    DeckDJSystemUpdateWave::onZoom (zoomWaves, arrays0, arrays1);
    DJ_PASS_ON (onZoom (count, shift0, arrays0, shift1, arrays1))
}
void JogMainViewController::onZoom (int deck, int shift, const int* const* arrays, int count)
{
    DeckDJSystemUpdateWave::onZoom (zoomWaves, deck, arrays);
    DJ_PASS_ON (onZoom (deck, shift, arrays, count))
}
void JogMainViewController::onZoomPos (int deck, const int* positions, int count) { DJ_PASS_ON (onZoomPos (deck, positions, count)) }
void JogMainViewController::notifyFWUpdateStatus (int status) { DJ_PASS_ON (notifyFWUpdateStatus (status)) }
void JogMainViewController::notifyFWUpdateProgress (float progress) { DJ_PASS_ON (notifyFWUpdateProgress (progress)) }
void JogMainViewController::notifyFWVersion (int version) { DJ_PASS_ON (notifyFWVersion (version)) }
void JogMainViewController::notifyPlayPositionEdgeReached (int deck) { DJ_PASS_ON (notifyPlayPositionEdgeReached (deck)) }

#undef DJ_PASS_ON

} // namespace deck
