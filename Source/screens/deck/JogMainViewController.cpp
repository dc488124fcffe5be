/*
 * Runs the deck screen from creation to termination: it registers the stored settings' defaults,
 * builds the view tree, fits it to the device and reacts to appearance and application events.
 * Work is split by what is known at the time. viewDidLoad() makes empty containers, and the first
 * layout pass with a real size fixes the geometry, then fills the containers and applies the
 * stored display mode. One-time flags guard these steps, because layout and appearance calls
 * repeat. The accessors at the end reach the players and the mixer through DJSystemFunction_ and
 * cope with its absence.
 */
#include "JogMainViewController.h"

#include "DeckDJSystemNotifyUpdateGUI.h"
#include "DeckDJSystemUpdateWave.h"
#include "DeckButton_DisplayMode.h"
#include "DeckImages.h"
#include "DeckStateFormat.h"
#include "JogHeaderView.h"
#include "JogaView.h"
#include "PopupDisplaySelectBtn.h"
#include "VerticalWaveView.h"
#include "layouts/JogTikocView.h"
#include "JogFennickcView.h"
#include "layouts/JogcView.h"

#include "Source/streaming/Facade/YvqStreamingManager.h"
#include "Source/Common/Tools/LogSink.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiMixer.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/Foundation/ApplicationNotifications.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/analysis/Pipeline/AnalyzerCallback.h"
#include "Source/screens/shell/Palette.h"
#include "Source/screens/shell/SystemVolumeObserver.h"
#include "Source/settings/PreferenceManager.h"
#include "Source/waveform/views/WaveLoudView.h"

#include <algorithm>
#include <mutex>

namespace deck
{

const juce::Colour JogMainViewController::defaultDeck1Colour = shell::Palette::deck1;
const juce::Colour JogMainViewController::defaultDeck2Colour = shell::Palette::deck2;

namespace
{
// These intervals are in seconds: 0.1 gives ten state checks a second and 0.05 gives twenty level
// meter updates.
constexpr double kTimerStartDelay = 0.1;
constexpr double kStateConfirmInterval = 0.1;
constexpr double kLevelMeterInterval = 0.05;
constexpr double kJogRotationInterval = 0.0167;
// Indexed by deck index, 0 for deck 1 and 1 for deck 2.
const char* const kFxPadKeys[2] = { "DECK1_FX_PAD", "DECK2_FX_PAD" };

juce::String loc (const char* key)
{
    return platform::LocalizedString::get (key);
}

// The count of live dictionaries that JUCE checks at exit is made while the
// program starts, before the settings store and the screen that hold
// dictionaries for the life of the process, so it is checked after they are
// gone.
[[maybe_unused]] const bool dictionaryCountFirst = [] {
    juce::DynamicObject::Ptr made (new juce::DynamicObject());
    return made != nullptr;
}();
} // namespace

// The screen's root view: its layout pass runs the screen's layout steps
// before any subview is laid out (the children lay out after their parent).
class JogMainViewController::RootView : public ui::View
{
public:
    explicit RootView (JogMainViewController& screen) : owner (screen) {}

    void layoutSubviews() override
    {
        // The order matters: the first call fixes the geometry that the second one builds the
        // contents with. Both run on every layout pass and rely on their own flags to do the work
        // once.
        owner.viewWillLayoutSubviews();
        owner.viewDidLayoutSubviews();
    }
    void touchesBegan (const ui::TouchSet& touches) override { owner.touchesBegan (touches); }
    void touchesEnded (const ui::TouchSet& touches) override { owner.touchesEnded (touches); }
    void touchesCancelled (const ui::TouchSet& touches) override { owner.touchesCancelled (touches); }
    juce::String typeName() const override { return "DeckScreen"; }

private:
    JogMainViewController& owner;
};

// A full-screen clear view behind a pull-down: a touch on it closes the
// pull-down.
class JogMainViewController::Backdrop : public ui::View
{
public:
    explicit Backdrop (std::function<void()> onTouch) : touched (std::move (onTouch)) {}
    void touchesBegan (const ui::TouchSet&) override
    {
        if (touched)
            touched();
    }
    juce::String typeName() const override { return "PullDownBackdrop"; }

private:
    std::function<void()> touched;
};

// The clock gives wall time in seconds with fractions, so 1500 ms reads as 1.5. The usage time is
// computed from differences of these values.
JogMainViewController::JogMainViewController()
    : currentTime ([] { return (double) juce::Time::currentTimeMillis() / 1000.0; })
{
}

JogMainViewController::~JogMainViewController()
{
    // The delegate is cleared only while it is still this screen, so another object that has taken
    // the role since keeps it.
    if (auto* streaming = streaming::YvqStreamingManager::existingManager(); streaming != nullptr && streaming->getDelegate() == this)
        streaming->setDelegate (nullptr);
    platform::NotificationCenter::defaultCenter().removeObserver (this);
    analyzer::AnalyzerCallback::getInstance().removeDelegate (this);
    // The size helper holds a pointer to geometry_, a member of this object. It has to be
    // withdrawn before the member goes.
    if (&shell::SizeCompatibility::geometry() == &geometry_)
        shell::SizeCompatibility::useGeometry (nullptr);
}

std::shared_ptr<JogMainViewController> JogMainViewController::sharedInstance()
{
    // The screen lives until JUCE shuts down (with the other objects deleted
    // at shutdown), so its views, fonts and images go before the program's
    // static objects and JUCE's own checks at exit.
    struct Holder : juce::DeletedAtShutdown
    {
        std::shared_ptr<JogMainViewController> screen;
        // A reference to the static pointer below, so that the destructor can reset it and no
        // stale holder address stays behind.
        Holder*& slot;
        explicit Holder (Holder*& where) : slot (where) {}
        ~Holder() override { slot = nullptr; }
    };
    static std::mutex classLock;
    static Holder* holder = nullptr;
    const std::lock_guard<std::mutex> hold (classLock);
    if (holder == nullptr)
    {
        holder = new Holder (holder);
        // Runs with classLock held. std::mutex is not recursive, so the constructor must not call
        // sharedInstance() or connectFennick().
        holder->screen.reset (new JogMainViewController());
    }
    return holder->screen;
}

// Goes through sharedInstance(), so asking this question creates the screen if there is none yet.
bool JogMainViewController::connectFennick()
{
    return sharedInstance()->ConnectDeviceType_ == 3;
}

std::shared_ptr<ui::View> JogMainViewController::loadView()
{
    return std::make_shared<RootView> (*this);
}

//==============================================================================
juce::DynamicObject::Ptr JogMainViewController::loopPadDictionary()
{
    // Each call makes a new object. The decks and the registered defaults therefore never share
    // one, and a change to one deck's pads leaves the others as they are.
    juce::DynamicObject::Ptr pads (new juce::DynamicObject());
    const char* const lengths[] = { "Beat1Slash16", "Beat1Slash8", "Beat1Slash4", "Beat1Slash2", "Beat1", "Beat2", "Beat4", "Beat8" };
    for (int i = 0; i < 8; ++i)
        pads->setProperty ("Loop" + juce::String (i + 1), loc (lengths[i]));
    return pads;
}

// The two tables are read in parallel: pad n takes entry n - 1 of each. Pads 5 and 6 are both the
// echo and differ in their value, Beat1Slash4 against Beat1Slash2. Three effect names are plain
// text and do not go through the localised strings.
juce::DynamicObject::Ptr JogMainViewController::fxPadDictionary()
{
    juce::DynamicObject::Ptr pads (new juce::DynamicObject());
    const juce::String effects[] = { loc ("FXRoll"), "SWEEP", loc ("FXFlanger"), "V.BRAKE", loc ("FXEcho"), loc ("FXEcho"), loc ("FXReverb"), "R.ECHO" };
    const char* const values[] = { "Beat1Slash2", "Percent80", "Beat16Slash1", "Beat3Slash4", "Beat1Slash4", "Beat1Slash2", "Percent60", "Beat1Slash2" };
    for (int i = 0; i < 8; ++i)
    {
        pads->setProperty ("Fx" + juce::String (i + 1), effects[i]);
        pads->setProperty ("FxVal" + juce::String (i + 1), loc (values[i]));
    }
    return pads;
}

// The key spellings, odd ones included, have to match the places that read them. viewDidLoad(),
// for example, asks for DECK1_HORAIZONTAL_WAVE, so a respelling here alone would leave that read
// without its default.
juce::NamedValueSet JogMainViewController::registeredDefaults()
{
    juce::NamedValueSet d;
    d.set ("STANDALONE_DISPLAY_MODE", 0);
    d.set ("FENNICK_DISPLAY_MODE", 1);
    for (const juce::String deck : { "DECK1_", "DECK2_" })
    {
        d.set (deck + "TIME_MODE", false);
        d.set (deck + "MASETR_TEMPO", true);
        d.set (deck + "VERTICAL_WAVE", 2500);
        d.set (deck + "HORAIZONTAL_WAVE", 4500);
        d.set (deck + "JOG_WAVE", 4500);
        d.set (deck + "TEMPO_BPM_EDIT_VIEW", 0);
        d.set (deck + "PERFORMANCE_PANELE1", -1);
        d.set (deck + "FENNICK_LOOP_MODE1", 2);
        d.set (deck + "LOOP_BEAT", loc ("Beat4"));
        d.set (deck + "LOOP", juce::var (loopPadDictionary().get()));
        d.set (deck + "XY_FX", 0);
        d.set (deck + "XY_CFX", 0);
        d.set (deck + "FX_PAD", juce::var (fxPadDictionary().get()));
        d.set (deck + "SAMPLERPACK", 0);
        d.set (deck + "TRIMKNOB", 0.0);
        d.set (deck + "TIKO_PRFMVOL", 0);
        d.set (deck + "TIKO_PRFM_TRIM", false);
    }
    d.set ("DECK_SAMPLERVOLUME", 1.0);
    d.set ("FILTER MIX", "FILTER MIX");
    return d;
}

void JogMainViewController::registerDefaultsAndPads()
{
    LoopDict1_ = juce::var (loopPadDictionary().get());
    LoopDict2_ = juce::var (loopPadDictionary().get());
    FxPadDict1_ = juce::var (fxPadDictionary().get());
    FxPadDict2_ = juce::var (fxPadDictionary().get());
    auto& defaults = platform::UserDefaults::standard();
    // A deep copy, so later edits of FxPadDict1_ do not reach the saved one.
    saveFxPadDict1_ = FxPadDict1_.clone();
    // Comes before the loop below, which reads two of the keys registered here.
    defaults.registerDefaults (registeredDefaults());

    // Pads saved when there were six gain pads 7 and 8; the dictionary is
    // stored back either way.
    for (const char* key : kFxPadKeys)
    {
        const auto stored = defaults.objectForKey (key);
        // The entries are copied into a new object, so the one handed out by the settings store is
        // not altered. A stored value that is no dictionary leaves the copy empty, and then only
        // pads 7 and 8 get filled.
        juce::DynamicObject::Ptr pads (new juce::DynamicObject());
        if (auto* object = stored.getDynamicObject())
            for (const auto& entry : object->getProperties())
                pads->setProperty (entry.name, entry.value);
        // The test looks at the effect name alone, and the name and value are written as a pair. A
        // dictionary holding Fx1 to Fx6 ends up with the localised FXReverb at Percent60 on pad 7
        // and R.ECHO at Beat1Slash2 on pad 8.
        if (! pads->hasProperty ("Fx7"))
        {
            pads->setProperty ("Fx7", loc ("FXReverb"));
            pads->setProperty ("FxVal7", loc ("Percent60"));
        }
        if (! pads->hasProperty ("Fx8"))
        {
            pads->setProperty ("Fx8", "R.ECHO");
            pads->setProperty ("FxVal8", loc ("Beat1Slash2"));
        }
        defaults.setObject (juce::var (pads.get()), key);
    }
}

// The order counts: the defaults are registered before any setting is read, and createViews()
// makes JogaView_ before the time modes are handed to it. Nothing here has a size yet, so contents
// wait for the layout pass.
void JogMainViewController::viewDidLoad()
{
    DeckImages::registerAll();
    WakeUpTime_ = currentTime();
    registerDefaultsAndPads();
    DeckBtnDisplayMode = std::make_shared<DeckButton_DisplayMode> (*this);
    createViews();
    createDeckButtons();

    auto& defaults = platform::UserDefaults::standard();
    JogaView_->setPlayTimeRemain (1, defaults.boolForKey ("DECK1_TIME_MODE"));
    JogaView_->setPlayTimeRemain (2, defaults.boolForKey ("DECK2_TIME_MODE"));
    // A starting value. The stored display mode is applied at the end of the first sized layout
    // pass, once there are panels to switch between.
    DisplayMode_ = 0;
    HorizontalZoomWaveTime1_ = defaults.integerForKey ("DECK1_HORAIZONTAL_WAVE");
    HorizontalZoomWaveTime2_ = defaults.integerForKey ("DECK2_HORAIZONTAL_WAVE");
    VerticalZoomWaveTime1_ = defaults.integerForKey ("DECK1_VERTICAL_WAVE");
    VerticalZoomWaveTime2_ = defaults.integerForKey ("DECK2_VERTICAL_WAVE");
    JogZoomWaveTime1_ = defaults.integerForKey ("DECK1_JOG_WAVE");
    JogZoomWaveTime2_ = defaults.integerForKey ("DECK2_JOG_WAVE");

    // Paired with removeDelegate() in the destructor.
    analyzer::AnalyzerCallback::getInstance().addDelegate (this);
    isJogAnimation_ = PreferenceManager::sharedManager().isOnJogAnimation();
    observeNotifications();
}

// Makes the containers without frames or contents. resizeObject() and viewDidLayoutSubviews()
// supply those once the geometry is known.
void JogMainViewController::createViews()
{
    auto root = view();
    root->identifier = "DeckScreen";
    root->setBackgroundColour (shell::Palette::grey15);

    JogHeaderView_ = std::make_shared<JogHeaderView> (*this);
    JogHeaderView_->identifier = "JogHeaderView";
    JogaView_ = std::make_shared<JogaView> (*this);
    JogaView_->identifier = "JogaView";
    const auto blackView = [] (const char* name) {
        auto v = std::make_shared<ui::View>();
        v->identifier = name;
        v->setBackgroundColour (shell::Palette::black);
        return v;
    };
    JogbView_ = blackView ("JogbView");
    JogcView_ = std::make_shared<JogcView> (*this);
    JogTikocView_ = std::make_shared<JogTikocView> (*this);
    JogTikocView_->setBackgroundColour (shell::Palette::black);
    JogTikocView_->setHidden (true);
    JogFennickcView_ = std::make_shared<JogFennickcView> (*this);
    JogFennickcView_->setBackgroundColour (shell::Palette::black);
    JogFennickcView_->setHidden (true);
    HorizontalWaveView_ = blackView ("HorizontalWaveView");
    VerticalWaveView_ = blackView ("VerticalWaveView");
    JogHeaderView_->setBackgroundColour (shell::Palette::grey15);
    JogaView_->setBackgroundColour (shell::Palette::grey15);

    PerformPullDownBackView_ = std::make_shared<Backdrop> ([this] { PerformPullDownBackView_->setHidden (true); });
    DisplaySelectPullDownBackView_ = std::make_shared<Backdrop> ([this] { closeDisplaySelectPullDown(); });
    for (auto* backdrop : { &PerformPullDownBackView_, &DisplaySelectPullDownBackView_ })
        (*backdrop)->setHidden (true);
    DisplaySelectPullDownBackView_->identifier = "DisplaySelectPullDownBack";

    // Bottom to top.
    for (const auto& v : { JogcView_, std::shared_ptr<ui::View> (JogTikocView_), std::shared_ptr<ui::View> (JogFennickcView_), HorizontalWaveView_, VerticalWaveView_, std::shared_ptr<ui::View> (JogaView_),
                           std::shared_ptr<ui::View> (JogHeaderView_), JogbView_, PerformPullDownBackView_, DisplaySelectPullDownBackView_ })
        root->addSubview (v);

    // Not added to the root here. viewWillLayoutSubviews() adds it after the other views, so that
    // it covers them.
    dummyLaunchView_ = std::make_shared<ui::View>();
    dummyLaunchView_->setBackgroundColour (shell::Palette::black);
    dummyLaunchView_->identifier = "DummyLaunch";
}

// The handlers capture `this` and are registered under it, so the single removeObserver() call in
// the destructor drops them together.
void JogMainViewController::observeNotifications()
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    const auto on = [&] (const char* name, std::function<void()> handler) {
        centre.addObserver (this, name, nullptr, [handler] (const platform::Notification&) { handler(); });
    };
    on ("PreferenceNotificationDeckCuePointJumpChanged", [this] { pointSyncChange(); });
    on (platform::applicationDidBecomeActiveNotification, [this] { activeNotification(); });
    on (platform::applicationWillEnterForegroundNotification, [this] { foregroundNotification(); });
    on (platform::applicationDidEnterBackgroundNotification, [this] { backgrounNotification(); });
    on (platform::applicationWillResignActiveNotification, [this] { resignActiveNotification(); });
    on (platform::applicationWillTerminateNotification, [this] { terminateNotification(); });
    observePanelNotifications();
}

//==============================================================================
void JogMainViewController::setSafeAreaInsets (double top, double left, double bottom, double right)
{
    // The insets are only noted here. The first sized layout pass copies them into the geometry
    // once, so they have to be set before that pass to have an effect.
    insetTop = top;
    insetLeft = left;
    insetBottom = bottom;
    insetRight = right;
    if (auto* root = getView())
        root->setNeedsLayout();
}

void JogMainViewController::viewWillLayoutSubviews()
{
    auto* root = getView();
    // A pass without a real size is let through untouched, without setting geometryDone, so the
    // geometry is not fixed from a zero width or height.
    if (root == nullptr || geometryDone || root->width() <= 0.0 || root->height() <= 0.0)
        return;
    geometryDone = true;
    const double rootWidth = root->width(), rootHeight = root->height();
    safeAreaTop = insetTop;
    safeAreaLeft = insetLeft;
    safeAreaBottom = insetBottom;
    safeAreaRight = insetRight;

    bottomInsetView = std::make_shared<ui::View> (ui::Rect { 0.0, rootHeight - safeAreaBottom, rootWidth, safeAreaBottom });
    outSafeAreaLeftView = std::make_shared<ui::View> (ui::Rect { 0.0, 0.0, safeAreaLeft, rootHeight });
    outSafeAreaRightView = std::make_shared<ui::View> (ui::Rect { rootWidth - safeAreaRight, 0.0, safeAreaRight, rootHeight });
    for (auto* fill : { &bottomInsetView, &outSafeAreaLeftView, &outSafeAreaRightView })
    {
        (*fill)->setBackgroundColour (shell::Palette::black);
        (*fill)->userInteractionEnabled = false;
        root->addSubview (*fill);
    }
    outSafeAreaLeftView->identifier = "OutSafeAreaLeft";
    outSafeAreaRightView->identifier = "OutSafeAreaRight";

    // Long and short side are sorted out first, so a root of 375 × 667 gives the same landscape
    // geometry as one of 667 × 375.
    const double longSide = std::max (rootWidth, rootHeight), shortSide = std::min (rootWidth, rootHeight);
    geometry_.safeArea = safeAreaTop > 0.0 || safeAreaLeft > 0.0;
    geometry_.safeAreaLeft = safeAreaLeft;
    geometry_.safeAreaTop = safeAreaTop;
    // The usable area without the insets. A root of 812 × 375 with 44 on the left and right and 21
    // at the bottom gives 724 × 354.
    geometry_.screenSize = { longSide - safeAreaLeft - safeAreaRight, shortSide - safeAreaTop - safeAreaBottom };
    const double width = geometry_.screenSize.width, height = geometry_.screenSize.height;
    // Divided as float and then widened, which differs slightly from 16.0 / 9.0 worked out in
    // double.
    const double sixteenNinths = (double) (16.0f / 9.0f);
    // Fits the largest 16:9 area into the usable screen. For 724 × 354 the height decides, as 354
    // × 16 / 9 is about 629, so the main area is 629 × 354. For 640 × 400 the width decides and it
    // becomes 640 × 360.
    if (width < height * sixteenNinths)
    {
        geometry_.mainScreenWidth = width;
        geometry_.mainScreenHeight = width * 0.5625;
    }
    else
    {
        geometry_.mainScreenWidth = height * sixteenNinths;
        geometry_.mainScreenHeight = height;
    }
    // From here on the size helper works with this geometry. The frames set in
    // viewDidLayoutSubviews() depend on it, so it has to be handed over before that step.
    shell::SizeCompatibility::useGeometry (&geometry_);

    outSafeAreaLeftView1 = std::make_shared<ui::View> (ui::Rect { 0.0, 0.0, safeAreaLeft, 0.232 * geometry_.screenSize.height });
    outSafeAreaRightView1 = std::make_shared<ui::View> (ui::Rect { rootWidth - safeAreaRight, 0.0, safeAreaRight, 0.232 * geometry_.mainScreenHeight });
    for (auto* fill : { &outSafeAreaLeftView1, &outSafeAreaRightView1 })
    {
        (*fill)->setBackgroundColour (shell::Palette::grey15);
        (*fill)->userInteractionEnabled = false;
        // Added after the black side fills, so these grey pieces lie over their upper parts.
        root->addSubview (*fill);
    }
    dummyLaunchView_->setFrame (root->getBounds());
    root->addSubview (dummyLaunchView_);
}

void JogMainViewController::viewDidLayoutSubviews()
{
    // Until the geometry is fixed there is nothing to scale the frames with, so the contents wait
    // for a later pass.
    if (! geometryDone)
        return;
    if (! contentsDone)
    {
        // Set before the work starts, so a layout pass set off by the building itself cannot build
        // everything a second time.
        contentsDone = true;
        ++contentBuildCount;
        // Has to come first: the height F read below is the one this call gives to
        // VerticalWaveView_.
        resizeObject();
        view()->setBackgroundColour (shell::Palette::black);
        const double W = geometry_.screenSize.width, H = geometry_.screenSize.height;
        const double F = VerticalWaveView_->height();
        // The usable wave lengths, with margins scaled from the 667 × 375 base. At exactly that
        // size, with F at 218, they come to 567 for the horizontal wave, 208 and 241 for the two
        // vertical ones and 225 for the jog.
        m_Hwidth = m_HdataWidth = (float) (W - W * 100.0 / 667.0);
        m_Vwidth = m_VdataWidth = (float) (F - H * 10.0 / 375.0);
        m_VTikowidth = m_VTikodataWidth = (float) (F + H * 23.0 / 375.0);
        m_Jwidth = m_JdataWidth = (float) (W * 225.0 / 667.0);
        JogHeaderView_->createView();
        JogaView_->createView();
        createSidePanelContents();
        centrePanel()->createView();
        JogTikocView_->createView();
        createJogViews();
        createWaveViews();
        createPerformancePanels();
        JogFennickcView_->createView();
        colorSetting (1);
        colorSetting (2);
    }
    if (! layoutModeDone)
    {
        layoutModeDone = true;
        // 1 selects the horizontal waves and 2 the vertical ones. Any other stored number, the
        // default 0 included, selects the jog display.
        const auto stored = platform::UserDefaults::standard().integerForKey ("STANDALONE_DISPLAY_MODE");
        if (stored == 1)
            DeckBtnDisplayMode->btnHorizontalWaveDidPush();
        else if (stored == 2)
            DeckBtnDisplayMode->btnVerticalWaveDidPush();
        else
            DeckBtnDisplayMode->btnJogDidPush();
    }
}

// Divides the 375 design rows from top to bottom: header 0 to 30, JogaView_ 30 to 87, the
// display-mode views 87 to 305, the centre panel 305 to 375. Views with the same frame are
// alternatives, so visibility decides which one is seen. JogTikocView_ is lower and starts at 338.
void JogMainViewController::resizeObject()
{
    const auto safe = [] (float x, float y, float w, float h) {
        return shell::SizeCompatibility::RectMake_SafeArea (x, y, w, h, { 667.0, 375.0 });
    };
    for (auto& v : { HorizontalWaveView_, VerticalWaveView_, JogbView_ })
        v->setFrame (safe (0, 87, 667, 218));
    JogHeaderView_->setFrame (safe (0, 0, 667, 30));
    JogaView_->setFrame (safe (0, 30, 667, 57));
    JogcView_->setFrame (safe (0, 305, 667, 70));
    JogTikocView_->setFrame (safe (0, 338, 667, 37));
    JogFennickcView_->setFrame (safe (0, 305, 667, 70));
    resizeSidePanels();
    if (auto* root = getView())
    {
        // The backdrops take the root's full bounds and not the safe area, so a touch at the very
        // edge closes a pull-down too.
        PerformPullDownBackView_->setFrame (root->getBounds());
        DisplaySelectPullDownBackView_->setFrame (root->getBounds());
    }
}

void JogMainViewController::closeDisplaySelectPullDown()
{
    // The backdrop goes at once, so touches reach the screen again while the pull-down is still
    // fading.
    DisplaySelectPullDownBackView_->setHidden (true);
    if (JogHeaderView_ == nullptr || JogHeaderView_->PopupDisplaySelectBtn_ == nullptr)
        return;
    auto popup = JogHeaderView_->PopupDisplaySelectBtn_;
    // The blocks hold their own shared pointer, which keeps the pull-down alive until the fade
    // ends. Afterwards it is hidden with its alpha back at 1.
    ui::View::animate (0.15, 0.0, ui::View::Curve::linear, [popup] { popup->setAlpha (0.0); },
                       [popup] (bool) {
                           popup->setHidden (true);
                           popup->setAlpha (1.0);
                       });
}

//==============================================================================
// Appearance and life cycle.

void JogMainViewController::coverArtBlink()
{
    // Can be called at any time and repeatedly: it starts the blinking hint on decks without a
    // track, takes it off loaded decks and leaves a running blink as it is.
    if (! informationBarBuilt())
        return;
    for (int d = 0; d < 2; ++d)
    {
        auto& hint = JogaView_->CoverArtAnimation_[(size_t) d];
        if (DeckStateFormat::isLoaded (playMode (d)))
        {
            hint->removeAllAnimations();
            hint->removeFromSuperview();
            continue;
        }
        // The hint was taken out of its label when a track was loaded, so it is put back for an
        // empty deck.
        if (hint->superview() == nullptr)
            JogaView_->TapLoadLabel_[(size_t) d]->addSubview (hint);
        // A second chain on the same view would compete with the first for its alpha.
        if (hint->hasAnimations())
            continue;
        hint->setAlpha (1.0);
        // Down to 0 and back, endlessly: each leg restarts the next.
        auto weak = std::weak_ptr<ui::View> (hint);
        auto leg = std::make_shared<std::function<void (double)>>();
        // The leg refers to itself weakly, as a strong pointer inside its own closure would never
        // be released. blinkLegs is the owner, so resetting that entry ends the chain.
        const std::weak_ptr<std::function<void (double)>> weakLeg = leg;
        *leg = [weak, weakLeg] (double target) {
            auto view = weak.lock();
            if (view == nullptr)
                return;
            ui::View::animate (1.0, 0.0, ui::View::Curve::easeOut, [view, target] { view->setAlpha (target); },
                               [weakLeg, target] (bool finished) {
                                   // After a leg to 0.0 the next goes to 1.0, and the other way
                                   // round, one second each. A leg that was broken off reports
                                   // false and starts no successor.
                                   if (auto next = weakLeg.lock(); next != nullptr && finished)
                                       (*next) (target > 0.5 ? 0.0 : 1.0);
                               });
        };
        blinkLegs[(size_t) d] = leg;
        (*leg) (0.0);
    }
}

bool JogMainViewController::informationBarBuilt() const
{
    // JogaView_ exists from viewDidLoad() on, but its hints can still be missing when an
    // appearance or application event comes before the first layout. The callers check this before
    // they touch the hints.
    return JogaView_ != nullptr && JogaView_->CoverArtAnimation_[0] != nullptr;
}

void JogMainViewController::viewWillAppear (bool)
{
    view()->setBackgroundColour (shell::Palette::black);
    coverArtBlink();
    restartTitleScrolls();
}

void JogMainViewController::viewDidAppear (bool)
{
    if (informationBarBuilt())
        for (int d = 0; d < 2; ++d)
            if (DeckStateFormat::isLoaded (playMode (d)))
            {
                JogaView_->CoverArtAnimation_[(size_t) d]->removeAllAnimations();
                JogaView_->CoverArtAnimation_[(size_t) d]->removeFromSuperview();
            }
    // The timer pointers stay null during the start delay, so timersPending is what stops a second
    // appearance within that 0.1 s from scheduling another pair.
    if (StateConfirmTimer_ == nullptr && ! timersPending)
    {
        timersPending = true;
        ui::Clock::shared().callAfter (kTimerStartDelay, [this] {
            StateConfirmTimer_ = ui::Timer::scheduled (kStateConfirmInterval, true, [this] (ui::Timer&) { confirmTimer(); });
            LevelMeterTimer_ = ui::Timer::scheduled (kLevelMeterInterval, true, [this] (ui::Timer&) { levelMeterTimer(); });
        });
    }
    // What follows is for the first appearance alone. Returning from another screen ends here.
    if (appearedOnce)
        return;
    appearedOnce = true;
    raiseQuestionnaireCounter();
    shell::SystemVolumeObserver::sharedManager().checkVolumeAndShowMessageIfNeed();
    if (DisplayMode_ == 0 && JogaView_ != nullptr)
        JogaView_->createWave();
    startupRestore();
}

void JogMainViewController::viewWillDisappear (bool)
{
    if (! informationBarBuilt())
        return;
    for (int d = 0; d < 2; ++d)
        if (! DeckStateFormat::isLoaded (playMode (d)))
        {
            // The leg is dropped before the animation is removed, so that the completion block
            // finds no successor to start. The alpha goes back to 1.0 because the blink may have
            // stopped halfway.
            blinkLegs[(size_t) d].reset();
            JogaView_->CoverArtAnimation_[(size_t) d]->removeAllAnimations();
            JogaView_->CoverArtAnimation_[(size_t) d]->setAlpha (1.0);
        }
}

void JogMainViewController::activeNotification()
{
    ui::Clock::shared().callAfter (0.1, [this] {
        // The mode is read after the delay, so a switch made in the meantime counts. The zoom
        // waves are started for the modes other than the jog display, and
        // resignActiveNotification() stops them.
        if (DisplayMode_ != 0)
            startZoomWaveUpdate();
        platform::NotificationCenter::defaultCenter().post ("RequestStartAudioSession");
    });
}

void JogMainViewController::foregroundNotification()
{
    coverArtBlink();
    // Leaves one of the three views visible: mode 1 the horizontal waves, mode 2 the vertical
    // ones, any other mode JogbView_.
    for (auto& v : { JogbView_, HorizontalWaveView_, VerticalWaveView_ })
        if (v != nullptr)
            v->setHidden (v != (DisplayMode_ == 1 ? HorizontalWaveView_ : DisplayMode_ == 2 ? VerticalWaveView_ : JogbView_));
    // Opens a new usage span when neither deck is playing. With a deck playing, the old start is
    // kept, so time spent playing in the background counts as use.
    if (! DeckStateFormat::isPlaying (playMode (0)) && ! DeckStateFormat::isPlaying (playMode (1)))
        WakeUpTime_ = currentTime();
}

void JogMainViewController::backgrounNotification()
{
    if (informationBarBuilt())
        for (int d = 0; d < 2; ++d)
            if (! DeckStateFormat::isLoaded (playMode (d)))
            {
                blinkLegs[(size_t) d].reset();
                JogaView_->CoverArtAnimation_[(size_t) d]->removeAllAnimations();
                JogaView_->CoverArtAnimation_[(size_t) d]->setAlpha (1.0);
            }
    // Closes the usage span under the same condition as the one that opens it in
    // foregroundNotification(). Started at 100 s and sent back idle at 160 s, it adds 60 s. A
    // return at 500 s then starts afresh, so the pause is left out.
    if (! DeckStateFormat::isPlaying (playMode (0)) && ! DeckStateFormat::isPlaying (playMode (1)))
        LauncningTime_ += currentTime() - WakeUpTime_;
    // Settings are written out now, as the system may end a background process without further
    // notice.
    platform::UserDefaults::standard().synchronize();
}

void JogMainViewController::resignActiveNotification()
{
    stopZoomWaveUpdate();
    nowPlayingHandOver();
}

void JogMainViewController::terminateNotification()
{
    LauncningTime_ += currentTime() - WakeUpTime_;
    // The conversion to int cuts off the fraction: 90 s are 1.5 minutes and are reported as 1.
    lastLaunchMinutes_ = (int) (LauncningTime_ * (1.0 / 60.0));
    vqxfrm::LogSink::write ("usage: Launch Min " + std::to_string (lastLaunchMinutes_));
    saveUsageEvent ("Launch Min", {}, {}, lastLaunchMinutes_);
    platform::UserDefaults::standard().synchronize();
}

//==============================================================================
void JogMainViewController::btnAutoMixDidPush()
{
    vqxfrm::LogSink::write ("<< btnAutoMixDidPush >>");
    presentAutomixMenu();
}

void JogMainViewController::presentBrowse (int deckNumber, bool fromDevice)
{
    // The browser is made on first use and then kept. Without a `make` hook it stays null and the
    // call does nothing.
    if (BrowseMain_ == nullptr && browserHooks.make)
        BrowseMain_ = browserHooks.make();
    // Nothing opens over another presented screen, nor twice.
    if (BrowseMain_ == nullptr || presentedViewController() != nullptr)
        return;
    // Prepared on every opening, since the kept browser may last have served the other deck.
    if (browserHooks.prepare)
        browserHooks.prepare (*BrowseMain_, deckNumber, fromDevice);
    // Said once the browser has slid in (a test waits for it).
    present (BrowseMain_, true, [] { vqxfrm::LogSink::write ("Deck screen: the browser is open"); });
}

// Turns a fraction of the track into a position in milliseconds: 0.25 of a 240000 ms track gives
// 60000. Without a deck state the length stays at -1 and is clamped below, so the position is 0.
void JogMainViewController::needleSearchPlay (int deckIndex, double fraction)
{
    if (DJSystemFunction_ == nullptr)
        return;
    std::int64_t length = -1;
    if (deckIndex >= 0)
        if (auto* state = deckState (deckIndex))
            length = std::max<std::int32_t> (0, state->getAudioSourceLengthMs());
    DJSystemFunction_->needleSearch (deckIndex, (int) ((double) std::max<std::int64_t> (length, 0) * fraction));
}

void JogMainViewController::createWaveViews()
{
    // Builds once, and not before the geometry is laid out, because the frames below are scaled
    // with it.
    if (zoomWaves.HorizontalWaveView_ != nullptr || ! geometry_.isLaidOut())
        return;
    // Each panel takes the place of its layout's stand-in view, in the
    // stacking order too (under the pull-downs' backdrops), so the
    // display-mode switch shows and hides it.
    auto* root = getView();
    const auto replaceStandIn = [root] (std::shared_ptr<ui::View>& standIn, const std::shared_ptr<ui::View>& panel) {
        const auto& stack = root->subviews();
        const auto at = std::find (stack.begin(), stack.end(), standIn);
        const int place = at != stack.end() ? (int) (at - stack.begin()) : (int) stack.size();
        if (standIn != nullptr)
            standIn->removeFromSuperview();
        root->insertSubview (panel, place);
        // The argument is a reference to the screen's own member, so HorizontalWaveView_ or
        // VerticalWaveView_ now names the real panel.
        standIn = panel;
    };
    const auto frame = shell::SizeCompatibility::RectMake_SafeArea (0.0f, 87.0f, 667.0f, 218.0f, { 667.0, 375.0 });

    auto panel = std::make_shared<HorizontalWaveView> (zoomWaves, DeckBtnGrid);
    panel->identifier = "HorizontalWaveView";
    panel->setFrame (frame);
    panel->setHidden (DisplayMode_ != 1);
    replaceStandIn (HorizontalWaveView_, panel);
    panel->createView();
    for (auto* zoomView : { panel->ZoomTwinView_.get(), panel->TikoZoomTwinView_.get() })
        zoomView->setFrameSource (&zoomWaves);
    zoomWaves.HorizontalWaveView_ = panel;
    // A raw pointer. The panel is kept alive by the shared pointers in zoomWaves and in the
    // screen's own member.
    DeckBtnGrid.setHorizontalView (panel.get());

    auto vertical = std::make_shared<VerticalWaveView> (zoomWaves, DeckBtnGrid);
    vertical->identifier = "VerticalWaveView";
    vertical->setFrame (frame);
    vertical->setHidden (DisplayMode_ != 2);
    replaceStandIn (VerticalWaveView_, vertical);
    vertical->createView();
    for (auto* zoomView : { vertical->ZoomTwinView_.get(), vertical->TikoZoomTwinView_.get() })
        zoomView->setFrameSource (&zoomWaves);
    zoomWaves.VerticalWaveView_ = vertical;
    zoomWaves.VerticalZoomTwinView_ = vertical->ZoomTwinView_;
    zoomWaves.VerticalTikoZoomTwinView_ = vertical->TikoZoomTwinView_;
    DeckBtnGrid.setVerticalView (vertical.get());
}

//==============================================================================
djplay::UiPlayer* JogMainViewController::player (int deckIndex) const
{
    // Null as long as DJSystemFunction_ is not set. deckState() and playMode() build on this and
    // pass the absence on.
    return DJSystemFunction_ != nullptr ? DJSystemFunction_->getPlayer (deckIndex) : nullptr;
}

vqxfrm::IDjPlayerState* JogMainViewController::deckState (int deckIndex) const
{
    auto* p = player (deckIndex);
    return p != nullptr ? p->getState() : nullptr;
}

vqxfrm::DjMixerUnit* JogMainViewController::mixer() const
{
    if (DJSystemFunction_ == nullptr)
        return nullptr;
    // Two steps can fail, a missing UiMixer as well as a missing system, and both give null, so
    // callers have a single check to make.
    auto* uiMixer = DJSystemFunction_->getUiManager().getMixer();
    return uiMixer != nullptr ? uiMixer->getMixerUnit() : nullptr;
}

std::uint32_t JogMainViewController::playMode (int deckIndex) const
{
    auto* state = deckState (deckIndex);
    // Without a deck state the mode is 0, which lets callers hand the result straight to the
    // DeckStateFormat tests without a null check.
    return state != nullptr ? state->getPlayMode() : 0;
}

} // namespace deck
