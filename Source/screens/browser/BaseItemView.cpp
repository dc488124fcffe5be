/*
 * Shows the track that suggestions are based on, which is the one on the deck opposite the target
 * deck. Choosing a target deck runs setItem, which finds the track through the loadedTrack reader,
 * looks up its database record and fills or blanks the strip. Remaining time arrives separately
 * through setRemainTime and is accepted only while a track is shown. Colours come from the deck
 * screen when it exists, and are read again on each layout.
 */
#include "BaseItemView.h"

#include "BrowseParams.h"
#include "BrowserListImages.h"
#include "LoadableCell.h"

#include "Source/ComLib/DB/main/Browser/ContentsLoader.h"
#include "Source/ComLib/DB/main/Browser/TrackInfoContainer.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/UI/Image.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/JogaView.h"

namespace browser
{

namespace
{
const juce::Colour kLight (230, 230, 230), kMid (128, 128, 128);
constexpr int kAudioTypeFile = 7, kAudioTypeLibrary = 1;

std::shared_ptr<CellLabel> makeLabel (double size, juce::Justification justification, juce::Colour colour)
{
    auto label = std::make_shared<CellLabel> (size, justification);
    label->setTextColour (colour);
    label->userInteractionEnabled = false;
    return label;
}
} // namespace

// Returns a reference to one shared reader, so assigning to it replaces the source of the loaded
// track for every strip. The default walks from the deck screen to the player's track record, and
// a gap anywhere on the way gives the same fallback identity.
std::function<AudioID (int)>& BaseItemView::loadedTrack()
{
    static std::function<AudioID (int)> reader = [] (int deckIndex) -> AudioID {
        const auto screen = deck::JogMainViewController::sharedInstance();
        auto* system = screen != nullptr ? screen->getDJSystemFunction_() : nullptr;
        auto* player = system != nullptr ? system->getPlayer (deckIndex) : nullptr;
        const auto* record = player != nullptr ? player->getTrackRecord() : nullptr;
        return record != nullptr ? record->id : AudioID { 0, 0, 1 };
    };
    return reader;
}

// Starts from the default colours and replaces each one separately, so a single missing label
// leaves only its own deck on the default.
std::pair<juce::Colour, juce::Colour> BaseItemView::deckColours()
{
    std::pair<juce::Colour, juce::Colour> colours { deck::JogMainViewController::defaultDeck1Colour,
                                                    deck::JogMainViewController::defaultDeck2Colour };
    const auto screen = deck::JogMainViewController::sharedInstance();
    if (screen == nullptr || screen->JogaView_ == nullptr)
        return colours;
    const auto& labels = screen->JogaView_->DeckNumberLabel_;
    if (labels[0] != nullptr)
        colours.first = labels[0]->getTextColour();
    if (labels[1] != nullptr)
        colours.second = labels[1]->getTextColour();
    return colours;
}

void BaseItemView::tintDeckButton()
{
    const auto [deck1, deck2] = deckColours();
    deckShiftImage1->tintColour = deck1;
    deckShiftImage2->tintColour = deck2;
}

AudioID BaseItemView::baseTrack (int deckNumber)
{
    // Target 1 reads index 1, which is deck 2; target 2 reads index 0, which is deck 1. An unset
    // reader gives the fallback identity.
    const auto& reader = loadedTrack();
    return reader ? reader (deckNumber == 1 ? 1 : 0) : AudioID { 0, 0, 1 };
}

BaseItemView::BaseItemView()
{
    // Runs before the images below are looked up by name.
    BrowserListImages::registerAll();
    artworkView = std::make_shared<ArtworkView>();
    artworkView->clear();
    addSubview (artworkView);
    titleLabel = makeLabel (17.0, juce::Justification::centredLeft, kLight);
    artistLabel = makeLabel (14.0, juce::Justification::centredLeft, kMid);
    timeLabel = makeLabel (14.0, juce::Justification::centred, kLight);
    bpmLabel = makeLabel (14.0, juce::Justification::centred, kLight);
    keyLabel = makeLabel (14.0, juce::Justification::centred, kLight);
    for (auto& label : { titleLabel, artistLabel, timeLabel, bpmLabel, keyLabel })
        addSubview (label);

    deckShiftButton = std::make_shared<ui::Button>();
    deckShiftButton->identifier = "BrowseSuggestionDeck";
    deckShiftButton->setBackgroundColour (juce::Colours::transparentBlack);
    deckShiftImage1 = std::make_shared<ui::ImageView>();
    deckShiftImage1->image = ui::Image::named ("img_brws_deckshift1");
    deckShiftImage2 = std::make_shared<ui::ImageView>();
    deckShiftImage2->image = ui::Image::named ("img_brws_deckshift2");
    deckShiftLabel1 = makeLabel (8.0, juce::Justification::centred, kMid);
    deckShiftLabel2 = makeLabel (8.0, juce::Justification::centred, kLight);
    for (auto& image : { deckShiftImage1, deckShiftImage2 })
    {
        // The images and labels on the button take no touches, leaving them to the button itself.
        image->userInteractionEnabled = false;
        deckShiftButton->addSubview (image);
    }
    deckShiftButton->addSubview (deckShiftLabel1);
    deckShiftButton->addSubview (deckShiftLabel2);
    // Stays hidden until onTikoConnected reports a connection.
    deckShiftButton->setHidden (true);
    deckShiftButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { onChangeDeckButtonPressed(); });
    addSubview (deckShiftButton);

    speakerImage = std::make_shared<ui::ImageView>();
    speakerImage->image = ui::Image::named ("icon_brws_suggestion_speaker");
    addSubview (speakerImage);
    isPlayingLabel = makeLabel (10.0, juce::Justification::centredLeft, kMid);
    remainHeaderLabel = makeLabel (10.0, juce::Justification::centred, kMid);
    bpmHeaderLabel = makeLabel (10.0, juce::Justification::centred, kMid);
    keyHeaderLabel = makeLabel (10.0, juce::Justification::centred, kMid);
    for (auto& label : { isPlayingLabel, remainHeaderLabel, bpmHeaderLabel, keyHeaderLabel })
        addSubview (label);
    remainHeaderLabel->setText ("REMAIN");
    bpmHeaderLabel->setText ("BPM");
    keyHeaderLabel->setText ("KEY");
    deckShiftLabel1->setText ("DECK");
    deck = 1;
}

// Refills the whole strip even when the number is unchanged, but does not tell the delegate; only
// the button press does that.
void BaseItemView::setDeckNumber (int number)
{
    deck = number;
    setItem();
}

juce::String BaseItemView::remainText (std::int64_t ms)
{
    // Both divisions drop the remainder: 185999 ms gives 3 minutes and 185 - 180 = 5 seconds,
    // shown as "03:05". Minutes are not wrapped into hours, so 6000000 ms reads "100:00".
    const auto minutes = ms / 60000, seconds = ms / 1000 - minutes * 60;
    return juce::String::formatted ("%02lld:%02lld", (long long) minutes, (long long) seconds);
}

// For example, 12850 becomes "128.50".
juce::String BaseItemView::bpmText (std::uint32_t hundredths) { return juce::String::formatted ("%.2f", hundredths * 0.01); }

void BaseItemView::setItem()
{
    const auto track = baseTrack (deck);
    const auto record = db::TrackInfoContainer::withAudioID (db::LBDBManager::sharedManager(), track);
    // Cleared up front, because a track of another audio type, or a library track without a media
    // item, sets no artwork below and would otherwise keep the previous picture.
    artworkView->clear();
    const bool loaded = track.uniqueId != 0;
    // Hiding timeLabel also closes the gate in setRemainTime, so late time reports are dropped
    // while no track is loaded. The title, artist, BPM and key labels stay visible and are emptied
    // instead.
    for (auto* view : { (ui::View*) speakerImage.get(), (ui::View*) artworkView.get(), (ui::View*) remainHeaderLabel.get(),
                        (ui::View*) bpmHeaderLabel.get(), (ui::View*) keyHeaderLabel.get(), (ui::View*) timeLabel.get() })
        view->setHidden (! loaded);
    if (loaded)
    {
        // The caption names the base track's deck while the button shows the target: with target 1
        // the text speaks of deck 2 and the button reads "1".
        isPlayingLabel->setText (platform::LocalizedString::get (deck == 1 ? "Suggestion_TrackOnDeck2" : "Suggestion_TrackOnDeck1"));
        deckShiftLabel2->setText (deck == 1 ? "1" : "2");
        tintDeckButton();
        titleLabel->setText (record.title());
        artistLabel->setText (record.artist());
        // A file's artwork comes from its database record, a library track's from the first media
        // item found for its id.
        if (track.audioType == kAudioTypeFile)
            artworkView->setFileInfo (record, 1);
        else if (track.audioType == kAudioTypeLibrary)
        {
            db::ContentsLoader contents (db::LBDBManager::sharedManager());
            if (const auto items = contents.getMPMediaItem ((std::uint64_t) track.uniqueId); items && ! items->empty())
                artworkView->setItem (items->front(), 1);
        }
    }
    else
    {
        titleLabel->setText ({});
        artistLabel->setText ({});
        isPlayingLabel->setText ({});
    }
    // Tested apart from loaded: a track that is loaded but not analysed keeps its title and the
    // captions, with BPM and key left blank.
    if (record.isValid() && record.analyzed())
    {
        bpmLabel->setText (bpmText (record.bpm()));
        keyLabel->setText (record.key());
    }
    else
    {
        bpmLabel->setText ({});
        keyLabel->setText ({});
    }
    setNeedsLayout();
}

void BaseItemView::setRemainTime (std::int64_t remainMs, int deckNo)
{
    // With target 1, a report for deck 1 is ignored and one for deck 2 is shown.
    if (deckNo == deck || timeLabel->isHidden())
        return;
    timeLabel->setText (remainText (remainMs));
}

void BaseItemView::onChangeDeckButtonPressed()
{
    // The strip already shows the new base track when the delegate is told, and the delegate
    // receives the new number.
    setDeckNumber (deck == 1 ? 2 : 1);
    if (delegate != nullptr)
        delegate->onDeckChanged (deck);
}

void BaseItemView::layoutSubviews()
{
    // Positions are given in the design width's units. The scale s applies to x, and to those
    // widths multiplied by it, while y and heights stay fixed. With s = 1.5 and a left inset of
    // 40, the title starts at 40 + 64 * 1.5 = 136 and is 220 * 1.5 = 330 wide.
    const double s = LoadableCell::usableWidth() / LoadableCell::kDesignWidth;
    const double left = BrowseParams::sharedInstance().safeAreaL;
    const auto place = [s, left] (ui::View& view, double x, double y, double w, double h) { view.setFrame ({ left + x * s, y, w, h }); };
    place (*artworkView, 12.0, 6.0, 38.0, 38.0);
    place (*speakerImage, 64.0, 8.0, 12.0 * s, 12.0);
    place (*isPlayingLabel, 79.0, 7.0, 207.0 * s, 14.0);
    place (*titleLabel, 64.0, 24.0, 220.0 * s, 21.0);
    place (*artistLabel, 304.0, 25.5, 126.0 * s, 18.0);
    // Each entry holds a caption, its value label, and the x and width they share, so the two stay
    // aligned in one column.
    const std::tuple<CellLabel*, CellLabel*, double, double> columns[] = { { remainHeaderLabel.get(), timeLabel.get(), 445.0, 56.0 },
                                                                           { bpmHeaderLabel.get(), bpmLabel.get(), 516.0, 46.0 },
                                                                           { keyHeaderLabel.get(), keyLabel.get(), 580.0, 35.0 } };
    for (const auto& [caption, value, x, w] : columns)
    {
        place (*caption, x, 7.0, w * s, 14.0);
        place (*value, x, 25.5, w * s, 18.0);
    }
    // The button keeps its 40 by 40 size at any scale, which lets the labels inside it use fixed
    // frames.
    place (*deckShiftButton, 621.0, 6.5, 40.0, 40.0);
    // Both images take the button's bounds, so its frame has to be set first.
    deckShiftImage1->setFrame (deckShiftButton->getBounds());
    deckShiftImage2->setFrame (deckShiftButton->getBounds());
    deckShiftLabel1->setFrame ({ 0.0, 2.0, 40.0, 8.0 });
    deckShiftLabel2->setFrame ({ 0.0, 20.0, 40.0, 8.0 });
    // Repeated here so that deck colours changed since the last fill are picked up.
    tintDeckButton();
    titleLabel->addGradientMask();
    artistLabel->addGradientMask();
}

} // namespace browser
