// The deck screen's side of putting a track on a deck and taking it off:
// the load request (with the streamed track's fetch), the display cleared
// for it, the header logo, the engine's report of the deck's new track (or
// of its emptying) with the automix's continuation, the download display
// and the restore of the decks' last tracks at start-up.

#include "JogMainViewController.h"

#include "BpmEditView.h"
#include "CautionAlert.h"
#include "DeckStateFormat.h"
#include "HorizontalWaveView.h"
#include "JogHeaderView.h"
#include "JogaView.h"
#include "PerformanceEQView.h"
#include "StreamingProgressView.h"
#include "layouts/JogbView.h"
#include "layouts/JogcView.h"

#include "Source/ComLib/DB/main/Browser/TrackInfoContainer.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/main/LibraryTables.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/settings/QuestionnaireGuidance.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"
#include "Source/Common/Tools/LogSink.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_CrossFaderComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiMixer.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/KeyedArchiver.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/mixer/DjMixerUnit.h"
#include "Source/screens/shell/Palette.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/settings/PreferenceManager.h"
#include "Source/waveform/render/ImageMask.h"
#include "Source/waveform/views/DeckLoadAnimation.h"
#include "Source/waveform/views/WaveLoudView.h"
#include "Source/waveform/views/WaveLoudWaveView.h"

#include <algorithm>

namespace deck
{

namespace
{
constexpr int kCautionAutomixLoadFailed = 1012;
constexpr int kCautionUnableLoadFile = 1012;
// lateArrival only forces the crossfade when the heard deck has at most this much of its track
// left, just under ten seconds.
constexpr std::int64_t kLateArrivalMs = 9999;
constexpr int kNoPlayerRange = 10;
const juce::Colour kPlaceholderArt { 36, 36, 36 };

const char* songInfoKey (int deckNumber)
{
    return deckNumber == 1 ? "DECK1_SONGINFO" : "DECK2_SONGINFO";
}

// A null record counts as not streamed, so callers may pass an empty deck's record straight in.
bool isStreamed (const db::BrowseSongInfo* song)
{
    return song != nullptr
        && (song->audioID.audioType == db::kAudioTypeBeatport || song->audioID.audioType == db::kAudioTypeSoundCloud);
}

// The streaming side's service number of a streamed track.
int serviceOf (const db::BrowseSongInfo& song)
{
    // Any type other than Beatport gives 0, a local track's too, so the answer means something
    // only after isStreamed has said yes; the callers test that first.
    return song.audioID.audioType == db::kAudioTypeBeatport ? 1 : 0;
}

// The whole mode value is compared, not a mask of it, so a mode with any further bit set does not
// count as playing.
bool isPlayingMode (std::uint32_t mode)
{
    return mode == 0x110u || mode == 0x10110u;
}

// A rectangle of the information bar's title row, on its 667 × 65 base.
ui::Rect onTitleRow (double x, double y, double w, double h)
{
    return shell::SizeCompatibility::RectMake_XY ((float) x, (float) y, (float) w, (float) h, { 667.0, 65.0 }, true, true);
}

// The streaming facade, with the deck screen as its deck delegate (none
// while the streaming side is not set up).
streaming::YvqStreamingManager* streamingFor (JogMainViewController& screen)
{
    auto* facade = streaming::YvqStreamingManager::existingManager();
    // The delegate is set on use rather than once at start, because the facade may come into being
    // after this screen. Going through this function before each request keeps its deck callbacks
    // coming here.
    if (facade != nullptr && facade->getDelegate() != &screen)
        facade->setDelegate (&screen);
    return facade;
}

// Artwork that only a file on this machine gives: a remote address would
// be fetched on the main thread, so it is not read here.
juce::Image localArtwork (const juce::String& address)
{
    juce::File file;
    if (address.startsWithIgnoreCase ("file://"))
        file = juce::URL (address).getLocalFile();
    else if (juce::File::isAbsolutePath (address))
        file = juce::File (address);
    // A remote, empty or relative address leaves the file unset, and a missing file ends the same
    // way: an invalid image comes back, which the caller must test with isValid.
    return file.existsAsFile() ? juce::ImageFileFormat::loadFrom (file) : juce::Image();
}

// The artwork scaled down to the jog's cover view when it is larger.
juce::Image fittedArtwork (const juce::Image& artwork, ui::Size target)
{
    // With a zero target every image would count as too large. The jog's cover has no size until
    // its view exists, so both callers check the size before they come here.
    if (artwork.getWidth() <= target.width && artwork.getHeight() <= target.height)
        return artwork;
    return waveform::ImageMask::imageResize (ui::Image (artwork, 1.0), target).rasterize (1.0);
}
} // namespace

//==============================================================================
// Records.

std::shared_ptr<db::BrowseSongInfo> JogMainViewController::demoSongInfo (int deckNumber)
{
    // The deck number is part of the identity, so each deck has its own demo track.
    const AudioID demo { (std::int32_t) db::kAudioTypeDemoTrack, deckNumber, 1 };
    // The library's row gives the demo track's title and file; without a
    // library the record holds the identity only.
    const auto database = juce::File (platform::DirectoryPath::directoryPath (platform::appDirDatabase)).getChildFile ("main.db");
    // The file is looked for first, so the library manager is not asked for a row when there is no
    // database on disk.
    if (database.existsAsFile())
        if (const auto row = db::TrackInfoContainer::withAudioID (db::LBDBManager::sharedManager(), demo); row.isValid())
        {
            auto song = std::make_shared<db::BrowseSongInfo> (db::BrowseSongInfo::fromTrackInfo (row));
            // The identity is set again after the copy from the row, so the record carries exactly
            // the one that was looked up, whatever the row filled in.
            song->audioID = demo;
            return song;
        }
    auto song = std::make_shared<db::BrowseSongInfo>();
    song->audioID = demo;
    return song;
}

// Gives null both when nothing was stored for the deck and when the archive lacks the audio type,
// the field startupRestore decides by. It then takes the demo track.
std::shared_ptr<db::BrowseSongInfo> JogMainViewController::storedSongInfo (int deckNumber)
{
    const auto archive = platform::UserDefaults::standard().stringForKey (songInfoKey (deckNumber));
    const platform::KeyedUnarchiver coder (archive);
    if (archive.isEmpty() || ! coder.containsValue ("_audioType_"))
        return nullptr;
    return std::make_shared<db::BrowseSongInfo> (db::BrowseSongInfo::initWithCoder (coder));
}

//==============================================================================
// Loading.

bool JogMainViewController::selectSongReflectFromBrowse (int deckNumber, std::shared_ptr<db::BrowseSongInfo> song, bool playFlag)
{
    // True also means that a streamed track's fetch was only asked for, so the hooks below run at
    // the user's choice and not at the end of the download. The start-up restore and
    // loadStreamingFile call selectSongReflect directly, so neither is reported to the automix as
    // a manual load nor counted for the rating.
    const bool started = selectSongReflect (deckNumber, std::move (song), playFlag);
    if (started)
    {
        if (automixHooks.playing && automixHooks.playing() && automixHooks.manualLoad)
            automixHooks.manualLoad (deckNumber);
        if (loadHooks.countSongForRating)
            loadHooks.countSongForRating();
    }
    return started;
}

// Clears the deck, then either asks for a streamed track's fetch and stops there, or hands the
// track to the engine. False means a bad deck number or a refused load; true means accepted or
// being fetched. The deck's display is completed later by trackLoaded. A null song is allowed: it
// clears the deck's stored entry and goes to the engine with an empty identity and path.
bool JogMainViewController::selectSongReflect (int deckNumber, std::shared_ptr<db::BrowseSongInfo> song, bool playFlag)
{
    if (deckNumber != 1 && deckNumber != 2)
        return false;
    const int d = deckNumber - 1;
    // The pointer stays valid although this call drops the deck's current record, because the
    // shared pointer taken by value here holds the song until the end, even when the same record
    // is loaded again.
    deckUnloadToLoad (deckNumber, song.get(), false);
    if (tutorialView_ == nullptr && ! isStartupLoad)
        settings::QuestionnaireGuidance::offer();
    // The new song is passed directly, since the deck's own record has just been cleared and is
    // not set until the engine has accepted the load. The other deck's record is still the current
    // one.
    if (deckNumber == 1)
        loadSongTypeJudgment (song.get(), SongInfo2_.get());
    else
        loadSongTypeJudgment (SongInfo1_.get(), song.get());

    // Nothing below runs for a track that must be fetched first: it is not stored for the next
    // start, the engine is not asked and the deck keeps no record. That happens when
    // loadStreamingFile comes through here again and the facade no longer asks for a download.
    if (isStreamed (song.get()) && isNeedDownload (serviceOf (*song), song, deckNumber, playFlag))
        return true;
    // A fetch asked for earlier on this deck is given up, as its arrival would go through
    // loadStreamingFile and replace the track chosen now.
    if (auto* facade = streamingFor (*this))
        facade->cancelDownloadIfNeed (song, deckNumber);

    auto& defaults = platform::UserDefaults::standard();
    if (song != nullptr)
    {
        platform::KeyedArchiver coder;
        song->encodeWithCoder (coder);
        defaults.setObject (coder.archivedText(), songInfoKey (deckNumber));
    }
    else
        defaults.removeObjectForKey (songInfoKey (deckNumber));

    bool& autoPlay = pick (d, autoPlayFlag1_, autoPlayFlag2_);
    autoPlay = playFlag;
    // The mode passed to the engine is 0 outside an automix; within one it is 2 when the track is
    // to play at once and 1 when it is not.
    int mode = 0;
    if (automixHooks.playing && automixHooks.playing())
    {
        if (! isPlayingMode (playMode (d)))
            autoPlay = false;
        mode = autoPlay ? 2 : 1;
    }

    const AudioID id = song != nullptr ? song->audioID : AudioID {};
    const juce::String path = song != nullptr ? song->filePath : juce::String();
    // Starts as refused, so having neither the hook nor the system function ends in the same
    // failure path as an engine that says no.
    int result = -1;
    if (engineLoad)
        result = engineLoad (d, id, path, mode);
    else if (DJSystemFunction_ != nullptr)
        result = DJSystemFunction_->selectSongReflect (d, id, path, mode);
    if (result == -1)
    {
        // The second clearing differs by its last argument: it takes the title away again, shows
        // the tap-to-load label and lifts the launch cover, which would otherwise wait for a
        // report that does not come.
        deckUnloadToLoad (deckNumber, song.get(), true);
        // An automix cannot go on without its next track, so a refused load ends it after the
        // caution.
        if (automixHooks.playing && automixHooks.playing())
        {
            CautionAlert::show (kCautionAutomixLoadFailed);
            if (automixHooks.stop)
                automixHooks.stop();
        }
        return false;
    }

    if (song != nullptr && song->artworkImage.isValid())
        if (const auto size = jogCoverArtSize (deckNumber); size.width > 0.0 && size.height > 0.0)
            song->artworkImage = fittedArtwork (song->artworkImage, size);
    // The record becomes the deck's only now, after the engine's acceptance, so a refused track
    // leaves none behind. The local pointer is empty from here on.
    pick (d, SongInfo1_, SongInfo2_) = std::move (song);
    return true;
}

// More than a question: when the answer is true, the download has already been requested. Code
// that only wants to know, such as deckUnloadToLoad, asks the facade's function of the same name
// instead.
bool JogMainViewController::isNeedDownload (int serviceID, const std::shared_ptr<db::BrowseSongInfo>& song, int deckNumber, bool playFlag)
{
    auto* facade = streamingFor (*this);
    if (facade == nullptr || song == nullptr || ! facade->isNeedDownload (serviceID, *song, deckNumber))
        return false;
    facade->requestDownlaod (serviceID, song, deckNumber, playFlag);
    return true;
}

void JogMainViewController::loadStreamingFile (unsigned playerNumber, const std::shared_ptr<const db::BrowseSongInfo>& song, bool playFlag)
{
    // The song is copied because the caller's record is const, while a load may replace its
    // artwork with a smaller one and keeps the record as the deck's own.
    selectSongReflect ((int) playerNumber, song != nullptr ? std::make_shared<db::BrowseSongInfo> (*song) : nullptr, playFlag);
}

void JogMainViewController::liftLaunchCover (int deckNumber)
{
    // Deck 2 is restored last, so deck 1 may lift the cover only when nothing is to come for deck
    // 2. Later calls find no cover and do nothing, which lets each load path call this freely.
    if (dummyLaunchView_ == nullptr || (deckNumber == 1 && ! isNoneStartupSongInfo2_))
        return;
    dummyLaunchView_->removeFromSuperview();
    dummyLaunchView_ = nullptr;
    vqxfrm::LogSink::write ("Deck screen: the launch cover is lifted");
}

// Puts one deck back to its empty look before a load, and again with loadFailed set when the
// engine refuses. The song is only read, for the title, the length and the fetch display; it may
// be null. What is hidden or reset here, trackLoaded brings back once the engine reports the
// track.
void JogMainViewController::deckUnloadToLoad (int deckNumber, const db::BrowseSongInfo* song, bool loadFailed)
{
    const int d = deckNumber == 1 ? 0 : 1;
    const auto i = (std::size_t) d;
    if (auto* p = player (d); p != nullptr && DeckStateFormat::isLoaded (playMode (d)))
        p->unloadTrack();

    if (informationBarBuilt())
    {
        auto& bar = *JogaView_;
        // Four of the views are hidden outright, while the remaining-time caption goes by its
        // alpha because it has a second condition.
        const auto showTitleRow = [&] (bool shown) {
            for (auto* v : { (ui::View*) bar.MusicLabel_[i].get(), (ui::View*) bar.BorderVertical_[i].get(),
                             (ui::View*) bar.TimeLabel_[i].get(), (ui::View*) bar.RemainBtn_[i].get() })
                v->setHidden (! shown);
            // The caption shows only in the remaining-time mode.
            bar.RemainTimeLabel_[i]->setAlpha (shown && bar.PlayTimeRemain (deckNumber) ? 1.0 : 0.0);
        };
        const auto showFetch = [&] (bool shown) { showStreamingFetch (deckNumber, shown, false); };
        // There are three outcomes: a song with a title shows the title row, a failed load shows
        // the tap-to-load label, and an untitled or null song shows neither.
        const bool titled = ! loadFailed && song != nullptr && song->title.isNotEmpty();
        bar.TapLoadLabel_[i]->setHidden (! loadFailed);
        showTitleRow (titled);
        if (titled)
        {
            bar.MusicLabel_[i]->setText (song->title);
            // The library's length is in seconds, so 215.5 becomes 215500 ms. It serves until
            // trackLoaded puts the engine's own length in its place.
            pick (d, TotalPlayTime1_, TotalPlayTime2_) = (std::int64_t) (song->duration * 1000.0);
            // A local track takes the fetch display away and one still to be fetched puts it up. A
            // streamed track that needs no download leaves it as it is; the end of a download
            // hides it.
            if (! isStreamed (song))
                showFetch (false);
            else if (auto* facade = streamingFor (*this); facade != nullptr && facade->isNeedDownload (serviceOf (*song), *song, deckNumber))
                showFetch (true);
        }
        else
            showFetch (false);

        bar.KeyLabel_[i]->setText ({});
        bar.KeyLabel_[i]->setHidden (true);
        bar.MusicScrollLabel_[i]->setText ({});
        bar.MusicScrollLabel_[i]->setHidden (true);
        bar.CoverArtBtn_[i]->setFrame (onTitleRow (d == 0 ? 45.0 : 397.0, 0.0, 225.0, 35.0));
        waveform::ImageMask::textGradation (bar.MusicLabel_[i].get());
    }
    // The old track's overview stays out of sight until trackLoaded shows it again, or until the
    // end of a download does.
    if (auto& overview = pick (d, LoudView1_, LoudView2_))
        overview->setHidden (true);

    if (jogWheels() != nullptr)
    {
        const bool compact = ConnectDeviceType_ == 1 || ConnectDeviceType_ == 2;
        const double side = compact ? 350.0 : 336.0;
        showPlaceholderArt (deckNumber, waveform::ImageMask::createNonCoverArtImage (
                                            kPlaceholderArt, { side, side },
                                            ui::Image::named (compact ? "img_tiko_artwork_logo_gr" : "img_artwork_logo_gr")));
    }
    // Dropped only after the title row has been filled, and without harm to the song passed in,
    // which the caller holds itself.
    pick (d, SongInfo1_, SongInfo2_) = nullptr;

    // Until the artwork of the new track has given its colour, everything tinted for the deck goes
    // back to the deck's default: jog rings, crossfader, load animation and the stored colour.
    const juce::Colour deckColour = d == 0 ? defaultDeck1Colour : defaultDeck2Colour;
    showDeckColour (deckNumber, deckColour);
    DeckLoadAnimation_->setWaveCoverArtColor (d, deckColour);
    pick (d, coverArtColor1_, coverArtColor2_) = deckColour;
    redrawCrossFaderFill (d);
    readBeats (d);

    if (auto* panel = zoomWaves.HorizontalWaveView_.get())
    {
        if (zoomWaves.GridViewDisp[i])
        {
            panel->GridView_[i]->image = ui::Image::named ("btn_general_1nrm");
            panel->GridLabel_[i]->setTextColour (shell::Palette::grey112);
            for (auto* v : { (ui::View*) panel->GridSetView_[i].get(), (ui::View*) panel->GridSetBtn_[i].get(),
                             (ui::View*) panel->GridResetView_[i].get(), (ui::View*) panel->GridResetBtn_[i].get() })
                v->setHidden (true);
        }
        // Done whether or not the grid buttons were open, so the reset button starts out
        // transparent the next time they are shown.
        panel->GridResetView_[i]->setAlpha (0.0);
        panel->GridResetBtn_[i]->setAlpha (0.0);
    }
    zoomWaves.GridViewDisp[i] = false;
    enableBpmEdit (deckNumber, false);
    colorSetting (deckNumber);

    // The views are looked up when the delay is over, not now, so those present at that moment are
    // cleared. Both decks' views are included.
    ui::Clock::shared().callAfter (0.05, [this] {
        for (auto* view : zoomViews())
            view->onZoomClear();
    });

    // Only a failure lifts the cover here; after an accepted load the load animation does it, or
    // trackEmptied when the engine could not open the track.
    if (loadFailed)
        liftLaunchCover (deckNumber);
}

void JogMainViewController::loadSongTypeJudgment (const db::BrowseSongInfo* song1, const db::BrowseSongInfo* song2)
{
    if (JogHeaderView_ != nullptr && JogHeaderView_->Maker_ != nullptr)
        JogHeaderView_->Maker_->image = ui::Image::named (headerLogoName (song1, song2));
}

juce::String JogMainViewController::headerLogoName (const db::BrowseSongInfo* song1, const db::BrowseSongInfo* song2)
{
    // A deck's service: 0 local (or no record), else its audio type.
    const auto serviceOfDeck = [] (const db::BrowseSongInfo* song) {
        return isStreamed (song) ? song->audioID.audioType : 0;
    };
    const auto first = serviceOfDeck (song1), second = serviceOfDeck (song2);
    // A service's logo shows when it is the only one on the decks. Beatport with a local track
    // gives Beatport, Beatport on both gives Beatport, and Beatport with SoundCloud gives 0 and so
    // the default logo.
    const auto shown = first == 0 ? second : (second == 0 || second == first ? first : 0);
    if (shown == db::kAudioTypeBeatport)
        return "img_logo_beatport_header";
    if (shown == db::kAudioTypeSoundCloud)
        return "img_logo_SoundCloud_header";
    return "img_logo_qamo_header";
}

//==============================================================================
// The engine's report of a deck's track.

void JogMainViewController::trackLoaded (int index, const AudioID& id)
{
    const int d = index == 0 ? 0 : 1;
    const int deckNumber = d + 1;
    const auto i = (std::size_t) d;
    auto& song = pick (d, SongInfo1_, SongInfo2_);
    pick (d, lblScrollTime1_, lblScrollTime2_) = 0.0;
    // The deck's bands back to the centre when the setting asks for it
    // (not with a compact controller, which has its own).
    if (PreferenceManager::sharedManager().isOnEQParameterReset() && ! TikoConnect_)
        if (auto* eq = eqPanel (deckNumber))
            eq->resetEQParameter();

    if (informationBarBuilt())
    {
        auto& bar = *JogaView_;
        for (auto* v : { (ui::View*) bar.BorderVertical_[i].get(), (ui::View*) bar.MusicLabel_[i].get(), (ui::View*) bar.TimeLabel_[i].get(),
                         (ui::View*) bar.RemainBtn_[i].get(), (ui::View*) bar.KeyLabel_[i].get() })
            v->setHidden (false);
        bar.TapLoadLabel_[i]->setHidden (true);
        bar.RemainTimeLabel_[i]->setAlpha (bar.PlayTimeRemain (deckNumber) ? 1.0 : 0.0);
        const auto title = song != nullptr ? song->title : juce::String();
        auto& label = *bar.MusicLabel_[i];
        auto& scroll = *bar.MusicScrollLabel_[i];
        label.setText (title);
        scroll.setText (title);
        // The previous title's rolling is stopped before the frame is read, so the scrolling label
        // is placed from the label's resting position.
        label.removeAllAnimations();
        scroll.removeAllAnimations();
        const auto frame = label.getFrame();
        // The scrolling copy is as wide as its whole title, while it keeps the position and height
        // of the visible label.
        scroll.setFrame ({ frame.getX(), frame.getY(), scroll.intrinsicSize().width, frame.getHeight() });
        // The button shrinks from the 225 wide it had during loading. Deck 1 keeps its left edge
        // at 45; deck 2 keeps its right edge, as 397 + 225 and 494.5 + 127.5 both give 622.
        bar.CoverArtBtn_[i]->setFrame (onTitleRow (d == 0 ? 45.0 : 494.5, 0.0, 127.5, 30.0));
        // The bar is tested again and the labels are fetched anew, because the bar may have been
        // taken down within the half second. The references above must not be captured here.
        ui::Clock::shared().callAfter (0.5, [this, d] {
            if (! informationBarBuilt())
                return;
            waveform::ImageMask::textRollGradation (*JogaView_->MusicLabel_[(std::size_t) d], *JogaView_->MusicScrollLabel_[(std::size_t) d],
                                                    pick (d, lblScrollTime1_, lblScrollTime2_), 0.0);
        });
    }

    // The deck's colour from the artwork (a remote artwork address is not
    // read here: that would hold up the screen).
    bool hasArtwork = song != nullptr && song->artworkImage.isValid();
    // Artwork already in the record comes first, and the file is read only without it. The image
    // read is kept in the record, so it need not be read again for this track.
    if (! hasArtwork && song != nullptr && song->artworkPath.isNotEmpty())
        if (auto art = localArtwork (song->artworkPath); art.isValid())
        {
            const auto size = jogCoverArtSize (deckNumber);
            // Without a laid-out cover view there is no size to fit to, so the artwork is kept at
            // its full size.
            song->artworkImage = size.width > 0.0 && size.height > 0.0 ? fittedArtwork (art, size) : art;
            hasArtwork = true;
        }
    // The load animation makes the deck's colour and the art it puts on the
    // jog from the artwork.
    const juce::Colour colour = DeckLoadAnimation_->getCoverArtColor (hasArtwork ? song->artworkImage : juce::Image(), deckNumber);
    pick (d, coverArtColor1_, coverArtColor2_) = colour;
    colorSetting (deckNumber);
    redrawCrossFaderFill (d);

    if (auto& overview = pick (d, LoudView1_, LoudView2_))
    {
        // While the fetch display is up the overview stays hidden; the end of the download swaps
        // the two.
        if (! streamingFetchShown (deckNumber))
            overview->setHidden (false);
        if (overview->LoudEndView_ != nullptr)
            overview->LoudEndView_->setAlpha (0.6);
    }
    prepareLoadAnimation (deckNumber);

    auto* state = deckState (d);
    // The engine's length replaces the library's. A negative length, or no deck state to ask,
    // gives 0.
    pick (d, TotalPlayTime1_, TotalPlayTime2_) = state != nullptr ? std::max<std::int32_t> (0, state->getAudioSourceLengthMs()) : 0;
    if (zoomWaves.GridViewDisp[i])
        DeckBtnGrid.btnGridDidPush (deckNumber);
    // The beats are read before the BPM buttons are set, because a track without beats leaves
    // those buttons disabled.
    readBeats (d);
    enableBpmEdit (deckNumber, ! beats[i].empty());
    DeckBtnGrid.gridEditConfirm (deckNumber);

    if (auto* library = db::DatabaseIF::getInstance())
        library->requestStoredAnalysis (id, song != nullptr ? song->filePath : juce::String());
    remoteControllerAddSongInfo (deckNumber);
    flashPlayButton (deckNumber, true);

    ui::Clock::shared().callAfter (0.1, [this, d] {
        // The load animation lifts the launch cover.
        DeckLoadAnimation_->loadAnimation (d);
        if (informationBarBuilt())
        {
            JogaView_->CoverArtAnimation_[(std::size_t) d]->removeAllAnimations();
            JogaView_->CoverArtAnimation_[(std::size_t) d]->removeFromSuperview();
        }
    });
    // A crossfader an automatic crossfade had locked is the user's again,
    // with the transition button as the user set it.
    if (auto* panel = centrePanel(); panel != nullptr && panel->CrossFader_ != nullptr && ! panel->CrossFader_->userInteractionEnabled)
    {
        unlockCrossFader();
        checkTransitionButton (userSettingDefault);
    }

    if (automixHooks.playing && automixHooks.playing())
        continueAutomix (d, id);

    // One timer serves both decks, so it is started only when none is running and at least one
    // deck holds a track.
    if (JogRotationTimer_ == nullptr && (DeckStateFormat::isLoaded (playMode (0)) || DeckStateFormat::isLoaded (playMode (1))))
        startJogRotationTimer();
}

// Decides what a new track means for a running automix. During the first loads it sets up the
// crossfader and starts deck 1; later it starts a delayed crossfade, or lets lateArrival force
// one. The two flags carry this state from one report to the next, so their order of change
// matters.
void JogMainViewController::continueAutomix (int d, const AudioID& id)
{
    // Runs before this deck's mix length is replaced, and not during the first loads, when there
    // is no playing track to leave yet.
    if (! isAutomixFirstLoad_)
        lateArrival();
    pick (d, mixLengthForDeck1, mixLengthForDeck2) = automixHooks.nextMixLength ? automixHooks.nextMixLength() : 0;
    if (! needDelyTransition_)
        isAutomixFirstLoad_ = false;
    else
    {
        needDelyTransition_ = false;
        if (isAutomixFirstLoad_)
        {
            // The first tracks of an automix: deck 1's report starts it
            // when nothing is heard yet; the crossfader goes to the side of
            // the delayed transition.
            auto* unit = mixer();
            // With both channels silent, only deck 1's report starts playback. If deck 2 reports
            // first, the flag cleared above is set again, so that deck 1's report still comes
            // through this branch.
            if (unit != nullptr && ! unit->isChannelAudible (0) && ! unit->isChannelAudible (1))
            {
                if (d == 0)
                {
                    if (auto* p = player (0); p != nullptr && ! isPlayingMode (playMode (0)))
                        p->eventPlay();
                }
                else
                    needDelyTransition_ = true;
            }
            // The fader ends at one side: 1 for a transition toward deck 2, -1 for one toward deck
            // 1.
            const float side = delyTransitionDirect_ != 0 ? 1.0f : -1.0f;
            if (DJSystemFunction_ != nullptr)
                if (auto* uiMixer = DJSystemFunction_->getUiManager().getMixer(); uiMixer != nullptr && uiMixer->getCrossFader() != nullptr)
                    uiMixer->getCrossFader()->setValue (side, false);
            redrawCrossFaderFill (0);
            // If deck 2 reports first, the master becomes deck 1 and the first-load state lasts;
            // deck 1's report then finds the master set and ends it. If deck 1 reports first, the
            // delay is already cleared, and deck 2's report ends the state in the branch above.
            if (automixMasterDeck_ == 0)
                automixMasterDeck_ = 1;
            else
                isAutomixFirstLoad_ = false;
        }
        else
        {
            // One deck already plays: the crossfade toward the new track
            // starts now.
            const int beats = delyTransitionDirect_ != 0 ? mixLengthForDeck1 : mixLengthForDeck2;
            if (automixHooks.applyTransition)
                automixHooks.applyTransition();
            // The length is that of the deck being left: a transition toward deck 2 takes deck 1's
            // mix length, as lateArrival also does.
            if (automixHooks.startAutoCrossFaderControl)
                automixHooks.startAutoCrossFaderControl (-1, delyTransitionDirect_, beats);
        }
    }
    if (automixHooks.mixPoint)
        automixHooks.mixPoint (id, d, automixHooks.timingType ? automixHooks.timingType() : 0);
}

// Handles a next track that is ready only when the heard one is nearly over: it works out a tempo
// match and starts the crossfade at once. It does nothing unless the heard deck is really playing,
// the other holds a track and no end step of the automix is under way.
void JogMainViewController::lateArrival()
{
    // The deck heard now is deck 2 while the crossfader is at its middle or
    // right, else deck 1.
    float crossFader = 0.0f;
    if (DJSystemFunction_ != nullptr)
        if (auto* uiMixer = DJSystemFunction_->getUiManager().getMixer(); uiMixer != nullptr && uiMixer->getCrossFader() != nullptr)
            crossFader = (float) uiMixer->getCrossFader()->getSlider().getValue();
    const int playing = crossFader >= 0.0f ? 1 : 0, incoming = 1 - playing;
    auto* playingState = deckState (playing);
    if (playingState == nullptr || ! isPlayingMode (playingState->getPlayMode()) || player (incoming) == nullptr
        || ! DeckStateFormat::isLoaded (playMode (incoming)) || autoMixPlayingEndStep_ != 0)
        return;
    // With a length of 240000 ms, an elapsed time of 231000 leaves 9000 and the crossfade goes
    // ahead; at 230000 the remaining 10000 is over the limit and the normal course is kept.
    const std::int64_t remaining = std::max<std::int32_t> (0, playingState->getAudioSourceLengthMs())
                                 - (std::int64_t) playingState->getElapsedTimeMs (false);
    if (remaining > kLateArrivalMs)
        return;

    const auto& incomingSong = pick (incoming, SongInfo1_, SongInfo2_);
    auto* library = db::DatabaseIF::getInstance();
    // The library's BPM is in hundredths, as the factor of 100 on the playing deck's BPM shows. An
    // unknown BPM is -1, which makes the limit below negative, so no tempo match is made.
    const float b = incomingSong != nullptr && library != nullptr ? (float) library->getBpm (incomingSong->audioID) : -1.0f;
    const float p = playingState->getOutputBpm (false);
    const float difference = b - 100.0f * p;
    if (std::abs (difference) < 0.1f * b)
    {
        auto* incomingPlayer = player (incoming);
        const int range = incomingPlayer != nullptr ? incomingPlayer->getTempoRange() : kNoPlayerRange;
        // The difference as a share of the incoming deck's tempo range. For 12800 against a
        // playing 124.0 it is 400, under the limit of 1280; with a range of 10 the value is 400 /
        // (128 × 10) = 0.3125.
        tempoSliderValuePerAutomix = difference / (b * 0.01f * (float) range);
    }
    pick (playing, hasSendFlag1_, hasSendFlag2_) = true;
    // The user's choice is noted before the automix changes the transition; trackLoaded puts it
    // back when it unlocks the crossfader.
    userSettingDefault = transitionSelected();
    if (automixHooks.transitionOn && automixHooks.transitionOn())
    {
        if (automixHooks.applyTransition)
            automixHooks.applyTransition();
    }
    else if (automixHooks.transitionOnOff)
        automixHooks.transitionOnOff (false);
    if (automixHooks.startAutoCrossFaderControl)
        automixHooks.startAutoCrossFaderControl (-1, incoming, pick (playing, mixLengthForDeck1, mixLengthForDeck2));
}

// The counterpart of trackLoaded: drops the waveforms, loop points and editing that belonged to
// the track now gone. It leaves the song record and the title row alone, which deckUnloadToLoad
// takes care of.
void JogMainViewController::trackEmptied (int index)
{
    const int d = index == 0 ? 0 : 1;
    showJogZoomWave (d, false);
    pick (d, lblScrollTime1_, lblScrollTime2_) = 0.0;
    zoomWaves.isDisplayPhrase[(std::size_t) d] = false;
    if (auto& overview = pick (d, LoudView1_, LoudView2_))
    {
        overview->variableValueInit();
        if (overview->waveView != nullptr)
            overview->waveView->clearWaveData();
    }
    for (auto* view : zoomViews())
        view->variableValueInit (d + 1);
    // (The held XY effect of the performance panel comes with the panel.)
    pick (d, LoopInTime1_, LoopInTime2_) = -1;
    pick (d, LoopOutTime1_, LoopOutTime2_) = -1;
    enableBpmEdit (d + 1, false);
    flashPlayButton (d + 1, false);
    // A start-up track that the engine could not open still lifts the
    // launch cover (nothing else would).
    liftLaunchCover (d + 1);
}

//==============================================================================
// Download display.

bool JogMainViewController::streamingFetchShown (int deckNumber) const
{
    // The label's own visibility is the only record of a running fetch display, so
    // showStreamingFetch must stay the one place that changes it.
    return informationBarBuilt() && ! JogaView_->StreamingLoadPercentLabel_[deckNumber == 1 ? 0 : 1]->isHidden();
}

// The overview and the fetch display share the deck's attention, so the download callbacks swap
// them. deckUnloadToLoad passes false for withOverview, as it hides the overview itself whatever
// the fetch display does.
void JogMainViewController::showStreamingFetch (int deckNumber, bool shown, bool withOverview)
{
    const int d = deckNumber == 1 ? 0 : 1;
    if (auto& overview = pick (d, LoudView1_, LoudView2_); overview != nullptr && withOverview)
        overview->setHidden (shown);
    if (informationBarBuilt())
    {
        JogaView_->StreamingLoadPercentLabel_[(std::size_t) d]->setHidden (! shown);
        JogaView_->StreamingLoadProgressView_[(std::size_t) d]->setHidden (! shown);
    }
}

void JogMainViewController::willStartDownloadWithPlayerNumber (unsigned playerNumber)
{
    showStreamingFetch ((int) playerNumber, true, true);
}

void JogMainViewController::didEndDonwloadWithPlayerNumber (unsigned playerNumber)
{
    showStreamingFetch ((int) playerNumber, false, true);
}

void JogMainViewController::progressWithPlayerNumber (unsigned playerNumber, double progress)
{
    if (! informationBarBuilt())
        return;
    const auto i = (std::size_t) (playerNumber == 1 ? 0 : 1);
    // Progress is a fraction and the percentage is cut, not rounded: 0.427 shows 42%, and 100%
    // appears only at the full 1.0.
    JogaView_->StreamingLoadPercentLabel_[i]->setText (juce::String ((int) (progress * 100.0)) + "%");
    JogaView_->StreamingLoadProgressView_[i]->setProgress (progress);
}

//==============================================================================
// Start-up restore.

void JogMainViewController::startupRestore()
{
    // A load asked for before the screen first appeared (a command given at
    // start) wins: its deck keeps that track.
    bool kept[2];
    // Both decks are judged before either is loaded, so that a restore on one cannot be taken for
    // a load the user asked for.
    for (int d : { 0, 1 })
        kept[d] = pick (d, SongInfo1_, SongInfo2_) != nullptr || DeckStateFormat::isLoaded (playMode (d));
    // The launch cover waits for deck 2's restored track; with deck 2 kept
    // deck 1's lifts it, with neither restored nothing is waited for.
    if (kept[1])
        isNoneStartupSongInfo2_ = true;
    // With both decks kept the loop below loads nothing, so no report would lift the cover. Deck
    // 2's number is passed because it is not held back by the wait for deck 2.
    if (kept[0] && kept[1])
        liftLaunchCover (2);

    // While this is set selectSongReflect does not offer the questionnaire, so it has to stay set
    // until both decks, with their fallbacks, are done.
    isStartupLoad = true;
    for (int deckNumber : { 1, 2 })
    {
        if (kept[deckNumber - 1])
            continue;
        auto song = storedSongInfo (deckNumber);
        // Streamed and other non-restorable kinds give way to the demo track.
        const auto type = song != nullptr ? song->audioID.audioType : 0;
        // A missing record was given type 0 above and so falls under the same rule as the listed
        // kinds: all of them get the deck's demo track.
        const bool restorable = ! (song == nullptr || type == 0 || type == 2 || type == 3 || type == 4 || type == 6);
        if (! restorable)
            song = demoSongInfo (deckNumber);
        if (! selectSongReflect (deckNumber, song, false))
        {
            // A stored track that could not be loaded (its file is gone): the
            // deck refused it, which the caution of a refused load says.
            if (restorable && DJSystemFunction_ != nullptr)
                DJSystemFunction_->getUiManager().showCaution (kCautionUnableLoadFile);
            else if (restorable)
                CautionAlert::show (kCautionUnableLoadFile);
            // Tried after any refusal, also when the demo track was itself the one refused; in
            // that case no caution was shown. The result only decides the wording of the log.
            const bool demoLoaded = selectSongReflect (deckNumber, demoSongInfo (deckNumber), false);
            vqxfrm::LogSink::write ("Deck screen: deck " + std::to_string (deckNumber) + "'s last track could not be loaded; "
                                    + (demoLoaded ? "the demo track is loaded instead" : "nor could the demo track"));
        }
    }
    isStartupLoad = false;
}

//==============================================================================
// The deck views a load changes.

ui::Size JogMainViewController::jogCoverArtSize (int deckNumber) const
{
    // A zero size stands for no jog wheels or no cover view, and callers must test for it before
    // scaling. The deck number has to be 1 or 2, as it is used as an index after taking off 1.
    auto* wheels = jogWheels();
    const auto& art = wheels != nullptr ? wheels->CoverArtJog_[(std::size_t) (deckNumber - 1)] : nullptr;
    return art != nullptr ? ui::Size { art->getFrame().getWidth(), art->getFrame().getHeight() } : ui::Size();
}

void JogMainViewController::showPlaceholderArt (int deckNumber, const ui::Image& placeholder)
{
    if (auto* wheels = jogWheels())
        for (auto* art : { &wheels->CoverArtJog_, &wheels->MonoCoverArtJog_ })
            if (auto& view = (*art)[(std::size_t) (deckNumber - 1)])
                view->image = placeholder;
}

void JogMainViewController::showDeckColour (int deckNumber, juce::Colour colour)
{
    if (auto* wheels = jogWheels())
        for (auto* ring : { &wheels->JogInnerRing_, &wheels->JogOuterRing_, &wheels->JogRingMarker_ })
            if (auto& view = (*ring)[(std::size_t) (deckNumber - 1)])
                view->tintColour = colour;
    if (auto* panel = centrePanel())
        deckNumber == 1 ? panel->setCrossFaderColor1_ (colour) : panel->setCrossFaderColor2_ (colour);
}

void JogMainViewController::prepareLoadAnimation (int deckNumber)
{
    // The cover is shrunk to a fifth now, ahead of the load animation that trackLoaded starts a
    // tenth of a second later.
    if (auto* wheels = jogWheels())
        if (auto& mono = wheels->MonoCoverArtJog_[(std::size_t) (deckNumber - 1)])
            mono->setTransform (juce::AffineTransform::scale (0.2f));
}

void JogMainViewController::flashPlayButton (int deckNumber, bool flashing)
{
    auto* panel = centrePanel();
    if (panel == nullptr)
        return;
    // Through the panel's own start and stop, which keep the flag its play
    // handler checks before stopping the flashing.
    if (deckNumber == 1)
        flashing ? panel->startFlashingLeftPlayButton() : panel->stopFlashingLeftPlayButton();
    else
        flashing ? panel->startFlashingRightPlayButton() : panel->stopFlashingRightPlayButton();
}

void JogMainViewController::redrawCrossFaderFill (int deckIndex)
{
    // Takes the deck's index, 0 or 1, unlike the neighbouring helpers that take the deck number.
    if (auto* panel = centrePanel(); panel != nullptr && panel->CrossFader_ != nullptr)
        DeckSliderCommon.sliderColorMeter (3, deckIndex, (float) panel->CrossFader_->getValue());
}

void JogMainViewController::unlockCrossFader()
{
    // After an automatic crossfade the user has the crossfader, its jump
    // zones and the transition buttons back.
    if (auto* panel = centrePanel())
        for (auto* control : { (ui::View*) panel->CrossFader_.get(), (ui::View*) panel->crossFaderJumpBtn1_.get(),
                               (ui::View*) panel->crossFaderJumpBtn2_.get() })
            if (control != nullptr)
                control->userInteractionEnabled = true;
    // The transition buttons come in two sets, chosen by this flag, and both must be given back.
    for (bool edit : { false, true })
        for (auto* control : transitionButtons (edit))
            control->userInteractionEnabled = true;
}

bool JogMainViewController::transitionSelected() const
{
    // Without the centre panel or its button the transition counts as off.
    auto* panel = centrePanel();
    return panel != nullptr && panel->TransitionBtn_ != nullptr && panel->TransitionBtn_->isSelected();
}

void JogMainViewController::enableBpmEdit (int deckNumber, bool enabled)
{
    if (auto& panel = deckNumber == 1 ? BpmEditView1_ : BpmEditView2_)
        panel->setBtnsEnable (enabled);
}

} // namespace deck
