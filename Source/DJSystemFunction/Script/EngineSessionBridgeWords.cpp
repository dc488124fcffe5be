/*
 * Carries out text words through the bridge: each branch checks its own arguments, answers a usage
 * error when they do not fit, and otherwise acts on the UI manager, the preferences or a deck's
 * player. frames, zoom, events and pref come first, then one shared deck lookup serves the
 * branches after it. A word that matches no branch is read as a controller event at the end. The
 * frame timer, the events switch and the controller are kept in the session, so they outlast the
 * call that set them.
 */
#include "EngineSession.h"

#include "EngineSessionWords.h"
#include "EngineSessionFrameTimer.h"

namespace vqxfrm
{

// words must hold at least the word itself, as words[0] is read without a check.
std::string EngineSession::bridgeWord (const std::vector<std::string>& words)
{
    const auto& word = words[0];
    double numbers[3] = { 0.0, 0.0, 0.0 };
    // Reads whole numbers into numbers and demands that nothing follows them: for code, first 2
    // and count 3 mean exactly five words. count may be at most 3, the size of the array. A
    // fraction fails because 2.5 differs from its floor 2; after a failure the array may be partly
    // filled.
    const auto numbersFrom = [&] (std::size_t first, std::size_t count) {
        if (words.size() != first + count)
            return false;
        for (std::size_t i = 0; i < count; ++i)
            if (! numberOf (words[first + i], numbers[i]) || numbers[i] != std::floor (numbers[i]))
                return false;
        return true;
    };
    if (word == "frames")
    {
        // The width used when "frames on" gives no number.
        double columns = 400.0;
        // The size test stands first so that words[1] and words[2] are read only when they exist.
        // A width goes with "on" alone: "frames on 800" passes, "frames off 800" is refused.
        if ((words.size() != 2 && words.size() != 3) || (words[1] != "on" && words[1] != "off")
            || (words.size() == 3 && (words[1] != "on" || ! numberOf (words[2], columns) || columns != std::floor (columns)
                                      || columns < 1.0 || columns > 8192.0)))
            return error ("usage: frames on [COLUMNS]|off");
        // Both forms drop the running timer: for "off" that is the whole job, and for "on" it
        // means that a repeated word starts over with the new width and a fresh timer.
        frameTimer.reset();
        if (words[1] == "on")
        {
            for (int deck = 0; deck < 2; ++deck)
                bridge->setWaveViewSize (deck, (int) columns);
            frameTimer = std::make_unique<FrameTimer> (*bridge->getUiManager().getZoomWaveUpdater());
        }
        pending.atOnce = true;
        return ok ("frames " + words[1]);
    }
    if (word == "zoom")
    {
        // Any other count of words leaves deck at -1, and the next test then stops before it reads
        // a number.
        const int deck = words.size() == 4 ? deckOf (words[1]) : -1;
        if (deck < 0 || ! numbersFrom (2, 2) || numbers[0] < 0.0 || numbers[0] > 1.0e6 || numbers[1] < 0.0 || numbers[1] > 8192.0)
            return error ("usage: zoom DECK V W (ms across the view at the plain tempo, slicer width in columns)");
        bridge->getPlayer (deck)->setZoomSettings ((int) numbers[0], (int) numbers[1]);
        pending.atOnce = true;
        return ok ("zoom " + words[1]);
    }
    if (word == "events")
    {
        if (words.size() != 2 || (words[1] != "on" && words[1] != "off"))
            return error ("usage: events on|off");
        eventsOn = words[1] == "on";
        pending.atOnce = true;
        return ok();
    }
    if (word == "pref")
    {
        // The setting's title may hold blanks: all words but the last. With
        // no number last, the words name a setting to read.
        std::string title;
        double value = 0.0;
        // Two words are needed so that the word pref itself is not taken for a title. A numeric
        // last word makes it a setting to write, handled further down.
        if (words.size() >= 2 && ! numberOf (words.back(), value))
        {
            for (std::size_t i = 1; i < words.size(); ++i)
                title += (i > 1 ? " " : "") + words[i];
            if (! PreferenceManager::titles().contains (juce::String (title)))
                return error ("no setting \"" + title + "\" (" + PreferenceManager::titles().joinIntoString (", ").toStdString() + ")");
            return ok (title + " " + std::to_string (PreferenceManager::sharedManager().intValue (juce::String (title))));
        }
        // The title ends before the last word: "pref A B 3" gives the title "A B" and the value 3.
        // With "pref 3" the title stays empty and the count test below answers with the usage.
        for (std::size_t i = 1; i + 1 < words.size(); ++i)
            title += (i > 1 ? " " : "") + words[i];
        if (words.size() < 3 || ! numberOf (words.back(), value) || value != std::floor (value))
            return error ("usage: pref NAME VALUE (" + PreferenceManager::titles().joinIntoString (", ").toStdString() + ")");
        if (! PreferenceManager::titles().contains (juce::String (title)))
            return error ("no setting \"" + title + "\" (" + PreferenceManager::titles().joinIntoString (", ").toStdString() + ")");
        // Asked only once the title is known to exist, so an unknown setting and an unfit value
        // get different answers.
        if (! PreferenceManager::accepts (juce::String (title), (int) value))
            return error (std::to_string ((int) value) + " is not a value of \"" + title + "\"");
        if (! PreferenceManager::sharedManager().setValue (juce::String (title), (int) value))
            return error ("\"" + title + "\" holds " + std::to_string ((int) value)
                          + " until the program ends: the settings file could not be written");
        return ok (title + " " + std::to_string ((int) value));
    }
    // A missing deck word and one that deckOf does not know both end as -1 with a null player, so
    // the branches below need a single null test for either case.
    const int deck = words.size() >= 2 ? deckOf (words[1]) : -1;
    auto* player = deck >= 0 ? bridge->getPlayer (deck) : nullptr;
    if (word == "code")
    {
        if (player == nullptr || ! numbersFrom (2, 3))
            return error ("usage: code DECK CODE VALUE PARAM");
        common::CommonMessage message (3, (std::int64_t) numbers[0], (std::int64_t) numbers[1], (std::int64_t) numbers[2]);
        player->handleCommonMessage (message);
        return ok();
    }
    if (word == "grid")
    {
        using Edit = djplay::UiPlayer::GridEdit;
        const std::vector<std::pair<std::string, Edit>> edits { { "double", Edit::doubleBpm }, { "halve", Edit::halveBpm },
                                                                { "reset", Edit::reset }, { "tap", Edit::tap },
                                                                { "set", Edit::setDownbeat } };
        // edits.end() stands both for an unknown edit and for a missing word, and words[2] is read
        // only when there are three words or more.
        const auto edit = words.size() >= 3 ? std::find_if (edits.begin(), edits.end(), [&] (const auto& e) { return e.first == words[2]; })
                                            : edits.end();
        double bpm = 0.0;
        // The end test must come first, since edit is dereferenced after it. tap is the one edit
        // with a further argument, hence four words instead of three below.
        const bool tap = edit != edits.end() && edit->second == Edit::tap;
        if (player == nullptr || edit == edits.end() || words.size() != (tap ? 4u : 3u) || (tap && ! numberOf (words[3], bpm)))
            return error ("usage: grid DECK double|halve|reset|tap BPM|set");
        // A tap goes through the bridge with the deck's number, the other edits straight to the
        // player. Zero is success here, the reverse of the deck calls behind deckWord, where zero
        // means refused.
        const int result = tap ? bridge->beatTap (deck, (float) bpm) : player->editGrid (edit->second);
        if (result != 0)
            return error ("the grid edit was refused");
        const auto& beats = player->getBeatPositions();
        // bpmX100 holds hundredths, so 12800 is shown as 128.00. Only the first beat is reported,
        // and an empty grid gives just "0 beats" because beats[0] must not be read then.
        return ok ("grid " + std::to_string (beats.size()) + " beats"
                   + (beats.empty() ? std::string() : ", " + juce::String (beats[0].bpmX100 / 100.0, 2).toStdString() + " BPM from "
                                                          + std::to_string (beats[0].timeMs) + " ms"));
    }
    if (word == "pad")
    {
        if (player == nullptr || words.size() != 4 || (words[3] != "down" && words[3] != "up") || ! numberOf (words[2], numbers[0])
            || numbers[0] < 1 || numbers[0] > 8 || numbers[0] != std::floor (numbers[0]))
            return error ("usage: pad DECK 1..8 down|up");
        // Pads count from 1 in the word and from 0 in the player: pad 3 is hot cue 2.
        if (words[3] == "down")
            player->hotCueOn ((int) numbers[0] - 1);
        else
            player->hotCueOff ((int) numbers[0] - 1);
        return ok();
    }
    if (word == "jog")
    {
        // The count is tested before words[2] is read; touch and release take three words, move a
        // fourth for the speed.
        const bool move = words.size() == 4 && words[2] == "move";
        if (player == nullptr || ! (move || (words.size() == 3 && (words[2] == "touch" || words[2] == "release")))
            || (move && ! numberOf (words[3], numbers[0])))
            return error ("usage: jog DECK touch|move SPEED|release (SPEED 1.0: normal play)");
        // The speed travels as whole thousandths: 1.0 becomes 1000 and -0.5 becomes -500. Rounding
        // keeps a decimal that is stored slightly low from losing a step.
        if (move)
            player->eventJogTouch (343, (int) std::lround (numbers[0] * 1000.0));
        else
            player->eventJogTouch (words[2] == "touch" ? 341 : 342, 0);
        return ok();
    }
    if (word == "needle")
    {
        if (player == nullptr || ! numbersFrom (2, 1) || numbers[0] < 0.0)
            return error ("usage: needle DECK MS");
        bridge->needleSearch (deck, (int) numbers[0]);
        return ok();
    }
    if (word == "looppad")
    {
        if (player == nullptr || words.size() < 3 || words.size() > 4 || ! numberOf (words[2], numbers[0]) || numbers[0] < 1
            || numbers[0] > 8 || numbers[0] != std::floor (numbers[0]))
            return error ("usage: looppad DECK 1..8 [BEATS|N/D] (without a length: press the pad)");
        const int pad = (int) numbers[0] - 1;
        if (words.size() == 4)
        {
            // "3/4" gives 3 and 4. Without a slash the whole text is the numerator over 1, so "2"
            // means 2/1.
            const auto text = juce::String (words[3]);
            const int numerator = text.upToFirstOccurrenceOf ("/", false, false).getIntValue();
            const int denominator = text.contains ("/") ? text.fromFirstOccurrenceOf ("/", false, false).getIntValue() : 1;
            // A code of 0 means that no such pad length exists; testing it here keeps other
            // lengths from reaching the narrowing casts below.
            if (djplay::UiPlayer::beatLengthToCode (numerator, denominator) == 0)
                return error ("a loop pad's length is one of 1/64 .. 1/2, 3/4, 1, 2, 4 .. 64 beats");
            player->setBeatLoopPadLength (pad, { (unsigned short) numerator, (unsigned short) denominator });
            return ok();
        }
        // Without a length the word acts as a press, and the index goes back to counting from 1:
        // pad 3 is the component "PAD3_BeatLoop".
        player->eventBool (*player->findComponent ("PAD" + juce::String (pad + 1) + "_BeatLoop"), true);
        return ok();
    }
    // ctl DECK NAME press|release|value V: a controller element's event.
    const bool valued = words.size() == 5 && words[3] == "value";
    // The word's own name is not compared, so whatever matched nothing above is judged by this
    // form. The text 0 is let through without a deck, for controls that belong to neither.
    if (words.size() < 4 || (deck < 0 && words[1] != "0") || ! (valued || (words.size() == 4 && (words[3] == "press" || words[3] == "release")))
        || (valued && ! numberOf (words[4], numbers[0])))
        return error ("usage: ctl DECK|0 NAME press|release|value V");
    if (controller == nullptr)
    {
        // A KZT-410 read from its mapping files: the events of its mapped
        // controls arrive as that controller's MIDI messages.
        controller = std::make_unique<djplay::MappedController> ("KZT-410", nullptr);
        controller->open();
    }
    // Controller decks count from 1, with 0 for no deck: deck index 1 becomes 2. A press is sent
    // as 1, a release as 0, and a value loses its fraction.
    const int number = deck < 0 ? 0 : deck + 1;
    const int value = valued ? (int) numbers[0] : (words[3] == "press" ? 1 : 0);
    if (! controller->playInput (number, words[2], valued, value))
    {
        // A control the map does not carry goes to its components directly.
        auto& registry = djplay::DeviceManager::getInstance();
        if (valued)
            registry.deliverValue (number, words[2], value);
        else
            registry.deliverButton (number, words[2], value);
    }
    // The answer is the same whether the map or the registry took the event.
    return ok();
}

} // namespace vqxfrm
