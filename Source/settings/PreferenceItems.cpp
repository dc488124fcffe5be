/*
 * Turns one fixed table of settings rows into the dictionaries a settings page reads, and answers
 * questions about a title from the same table. The rows are the single source: the records, the
 * title list and the kind tests are all derived from them. Each derived structure is a
 * function-local static, built on first use and never changed afterwards, so it also holds on to
 * the texts that were looked up at that moment. Categories live in a small table of their own and
 * meet the rows only in the combined set that item() searches.
 */
#include "PreferenceItems.h"

#include "Source/Platform/Foundation/LocalizedString.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <vector>

namespace
{
// Selects how valueListOf fills a row's "ValueList", and is also what isSwitch and isList test.
// The control's class name plays no part in either, so a new row needs the right kind here as well
// as the right control name.
enum class Choices
{
    none,
    toggle,
    list,
    slider,
    topics // the hint list row's topic keys, kept as they are
};

// A text of the table: a text key, or (beginning with '=') a text shown as
// written; null or "" for none.
juce::String textOf (const char* text)
{
    // The null test has to come first, because the later tests read the first character. An empty
    // text returns here too, so the localised lookup is never asked for an empty key.
    if (text == nullptr || *text == 0)
        return {};
    // The marker itself is skipped: "=WAV" gives "WAV" in every language, while "SettingAudio"
    // goes on to the lookup below.
    if (*text == '=')
        return juce::String::fromUTF8 (text + 1);
    return platform::LocalizedString::get (juce::String::fromUTF8 (text));
}

// One line of the table, filled by position: a field added, removed or moved here means changing
// every row in rows(). The text pointers refer to string literals, so nothing has to free them.
struct Row
{
    // Serves as the dictionary key, the entry in titles() and the name callers ask for, so it has
    // to be unique and is never localised. The text the user sees is the label.
    const char* title;
    bool storesText;
    // Keeps the type of the literal written in the row: 0 makes an integer, 0.0 a double, and the
    // on and off constants a boolean. Changing the literal's form changes the type that readers of
    // "DefaultValue" receive.
    juce::var defaultValue;
    // When not null it takes the place of defaultValue in the record, so what such a row writes as
    // its default is not used.
    const char* defaultUrlKey; // a link row's URL, looked up as a text
    Choices choices;
    // The position of an entry becomes its key in "ValueList", so new choices belong at the end;
    // inserting one earlier would give numbers already stored another meaning. Left empty for
    // kinds that have no entries.
    std::vector<const char*> entries;
    const char* control;
    double headerHeight, rowHeight, footerHeight;
    const char* header;
    const char* footer;
    const char* label;
    bool blue;
    int style;
    const char* image;
};

// Shared by "PlayTime" and "StopTime". The keys are positions and not seconds: "1" is the
// half-second text, "2" the one-second text and "6" the five-second text. The table copies this
// vector when rows() first runs, so that first call must come after this file's globals have been
// initialised.
const std::vector<const char*> kTimes { "Settings_WordTime_0Sec", "Settings_WordTime_halfSec", "Settings_WordTime_1s",
                                        "Settings_WordTime_2s", "Settings_WordTime_3s", "Settings_WordTime_4s",
                                        "Settings_WordTime_5s" };

const std::vector<Row>& rows()
{
    using C = Choices;
    // The name none here is an empty text value, not a void one, so "DefaultValue" still has a
    // string type in rows without a default. It is separate from C::none, which says that a row
    // offers no choices.
    const juce::var on (true), off (false), none { juce::String() };
    // Never altered after it is built, which matters because rowOf keeps pointers to its elements.
    // The order of the rows is the order titles() reports.
    static const std::vector<Row> table {
        { "Auto Gain", false, on, nullptr, C::toggle, {}, "UISwitch", 22, 44, 22, "", "Settings_WordAutoGain", "SettingAutoGain", false, 0, nullptr },
        { "Master Vol.", false, 0.0, nullptr, C::none, {}, "MasterVolumeView", 44, 44, 22, "SettingMasterVolume", "Settings_WordMasterVolume", "", false, 0, nullptr },
        { "Audio Split", false, off, nullptr, C::toggle, {}, "UISwitch", 44, 44, 85, "SettingPreCueing", "Settings_Word1stSplit", "SettingSplitOutput", false, 0, nullptr },
        { "Headphone Volume", false, off, nullptr, C::slider, {}, "HeadphoneVolumeView", 0, 71, 0, "", "", "", false, 0, nullptr },
        { "Cue/Master ratio", false, 0.0, nullptr, C::slider, {}, "MixingView", 0, 71, 0, "", "", "", false, 0, nullptr },
        { "AudioDeviceSetup", false, none, nullptr, C::none, {}, "UIView", 0, 44, 0, "", "", "SettingAudioDeviceSetup", false, 1, nullptr },
        { "Quantize Size", false, 2, nullptr, C::list,
          { "Settings_QuantizeBeatOff", "Settings_QuantizeBeat1_8", "Settings_QuantizeBeat1_4", "Settings_QuantizeBeat1_2", "Settings_QuantizeBeat1" },
          "UITableView", 22, 44, 22, "", "Settings_WordQuantize", "SettingQuantize", false, 1, nullptr },
        { "Cross Fader Curve", false, 1, nullptr, C::list, { "SettingSharpIncrease", "SettingMiddleIncrease" },
          "UITableView", 22, 44, 22, "", "Settings_WordCrossfaderCurve", "SettingCrossFadeCurve", false, 1, nullptr },
        { "PlayTime", false, 0.0, nullptr, C::list, kTimes, "UITableView", 44, 44, 22, "SettingPlayPause", "Settings_WordStarttime", "SettingStartTimeEndTime", false, 1, nullptr },
        { "StopTime", false, 1.0, nullptr, C::list, kTimes, "UITableView", 22, 44, 22, "", "Settings_WordEndtime", "SettingEndTime", false, 1, nullptr },
        { "Sync", false, 0, nullptr, C::list, { "=PHRASE", "=HOT CUE" }, "UITableView", 44, 44, 22, "Settings_WordPointSyncAndCountDown",
          "Settings_WordSelectTargetOfPointSyncAndCountDown", "Settings_TargetOfPointSyncAndCountDown", false, 1, nullptr },
        { "Auto Cue", false, on, nullptr, C::toggle, {}, "UISwitch", 44, 44, 22, "SettingTrackLoading", "Settings_WordAutoGue", "SettingAutoCue", false, 0, nullptr },
        { "Load Lock", false, off, nullptr, C::toggle, {}, "UISwitch", 22, 44, 22, "", "Settings_WordLoadLock", "SettingLoadLock", false, 0, nullptr },
        { "EQ Parameter Reset", false, off, nullptr, C::toggle, {}, "UISwitch", 22, 44, 22, "", "Settings_WordEQReset", "SettingResetEQ", false, 0, nullptr },
        { "Tempo Detection Range", false, 1, nullptr, C::list, { "=48 - 95", "=70 - 180", "=108 - 215" },
          "UITableView", 44, 44, 22, "SettingAnalysis", "Settings_WordBPMRange", "SettingBPMRange", false, 1, nullptr },
        { "RecordFormat", false, 0, nullptr, C::list, { "=WAV", "=AAC" }, "UITableView", 44, 44, 22, "SettingRecording", "Settings_WordRecFormat", "Settings_RecFormat", false, 1, nullptr },
        { "Cover Art Mode", false, on, nullptr, C::toggle, {}, "UISwitch", 44, 44, 22, "SettingView", "Settings_WordCoverArtMode", "SettingCoverArtMode", false, 0, nullptr },
        { "Wave Color", false, 0, nullptr, C::list, { "RGB", "Blue", "Cover Art" }, "UITableView", 22, 44, 22, "", "Settings_WordWaveform", "SettingWave", false, 1, nullptr },
        { "Jog Animation", false, on, nullptr, C::toggle, {}, "UISwitch", 0, 44, 22, "", "Settings_WordJogRingAnimation", "Settings_JogRingAnimation", false, 0, nullptr },
        { "iCloud", false, on, nullptr, C::toggle, {}, "UISwitch", 22, 44, 22, "", "Settings_WordHideTracks", "Settings_HideTracks", false, 0, nullptr },
        { "Unit", false, 0, nullptr, C::list, { "=Beat", "=Bar" }, "UITableView", 22, 44, 22, "", "Settings_WordCountDown", "Settings_CountDown", false, 1, nullptr },
        { "KZT-FENNICK\xe3\x80\x80PAD", false, on, nullptr, C::toggle, {}, "UISwitch", 22, 44, 33, "", "Settings_WordKZT410PadAssignment",
          "Settings_KZT410PadAssignment", false, 0, nullptr },
        { "KZT-Tiko 4 CFX", false, 1, nullptr, C::toggle, {}, "UISwitch", 44, 44, 77, "SettingTiko4", "SettingEQModeComment", "SettingEQMode", false, 1, nullptr },
        { "Firmware Update for KZT-Tiko4", true, none, nullptr, C::none, {}, "UIAlertController", 22, 44, 1, "", "", "SettingFirmwareUpdate", true, 0, nullptr },
        { "BackSpinLength", false, 1, nullptr, C::list, { "Settings_BackSpinLengthShort", "Settings_BackSpinLengthNormal", "Settings_BackSpinLengthLong" },
          "UITableView", 44, 44, 22, "TutorialSetup_01Button02", "Settings_WordBackSpinLength", "Settings_BackSpinLength", false, 1, nullptr },
        { "Demo Mode", false, 3, nullptr, C::list,
          { "Settings_WordDemoModeDisable", "Settings_WordDemoModeDemo_1min", "Settings_WordDemoModeDemo_5min", "Settings_WordDemoModeDemo_10min" },
          "UITableView", 22, 44, 22, "", "Settings_WordDemoMode", "Settings_DemoMode", false, 1, nullptr },
        { "Firmware Update for KZT-Fennick", true, none, nullptr, C::none, {}, "UIAlertController", 22, 44, 33, "", "", "SettingFirmwareUpdate", true, 0, nullptr },
        { "Hints KZT410", true, none, "URLHintKZT410", C::none, {}, "UIApplication", 44, 44, 1, "SettingTips_Header", "", "SettingTipsKZT410", false, 0, nullptr },
        { "Hints Tiko4", true, none, nullptr, C::topics,
          { "SettingHintTiko1", "SettingHintTiko2", "SettingHintTiko3", "SettingHintTiko4", "SettingHintTiko5", "SettingHintTiko6", "SettingHintTiko7" },
          "WebLinkListView", 0, 44, 0, "", "", "SettingTipsTiko4", false, 0, nullptr },
        { "Qamo Web", true, none, "URLQamoWeb", C::none, {}, "UIApplication", 44, 44, 1, "SettingHelp", "", "Qamo", true, 0, nullptr },
        { "FAQ", true, none, "URLFAQWeb_iPhone", C::none, {}, "UIApplication", 0, 44, 0, "", "", "SettingFAQWeb", true, 0, nullptr },
        { "User Forum", true, none, "URLUserForum", C::none, {}, "UIApplication", 0, 44, 0, "", "", "Settings_Inquiry", true, 0, nullptr },
        { "Supported Hardware Tiko4", true, none, "URLTiko4Web", C::none, {}, "UIApplication", 44, 44, 1, "SettingSupportedHardware", "", "SettingTiko4Web", true, 0, nullptr },
        { "Supported Hardware Tiko3", true, none, "URLTiko3Web", C::none, {}, "UIApplication", 0, 44, 0, "", "", "SettingTiko3Web", true, 0, nullptr },
        { "Supported Hardware Fennick", true, none, "URLKZT410Web", C::none, {}, "UIApplication", 0, 44, 0, "", "", "TutorialSetup_01Button02", true, 0, nullptr },
        { "OtherApps Link2", true, none, "URL_TessaloomMobile", C::none, {}, "UIApplication", 44, 44, 1, "SettingOtherApps", "", "SettingOtherApps_tessaloom", false, 0,
          "icon_app_tessaloom" },
        { "OtherApps Link3", true, none, "URL_ZQMRec", C::none, {}, "UIApplication", 44, 44, 1, "SettingOtherApps", "", "SettingOtherApps_zqmrec", false, 0, "icon_app_zqmrec" },
        { "OtherApps Link4", true, none, "URL_Jexo", C::none, {}, "UIApplication", 44, 44, 1, "SettingOtherApps", "", "SettingOtherApps_jexo", false, 0, "icon_app_jexo" },
        { "About Qamo", true, none, nullptr, C::none, {}, "UIView", 22, 44, 33, "", "", "Settings_SoftwareLicense", false, 0, nullptr },
        { "Cue Point Jump", false, off, nullptr, C::toggle, {}, "UISwitch", 44, 44, 1, "SettingTrackLoading", "", "SettingAutoCue", false, 0, nullptr },
        { "Beatport", false, none, nullptr, C::none, {}, "UITableView", 44, 44, 22, "Settings_AccountInfo", "Settings_WordAccountInfoBeatport", "=Beatport", true, 0, nullptr },
        { "MixCloud", false, none, nullptr, C::none, {}, "UITableView", 0, 44, 22, "", "Settings_WordAccountInfoMixcloud", "=Mixcloud", true, 0, nullptr },
        { "SoundCloud", false, none, nullptr, C::none, {}, "UITableView", 0, 44, 22, "", "Settings_WordAccountInfoSoundCloud", "=SoundCloud", true, 0, nullptr },
    };
    return table;
}

struct Category
{
    const char* key;
    const char* label;
};

// The keys share one dictionary with the row titles, so a key must not equal any title in the
// table above. They are plain ASCII, which is why they are used without a UTF-8 conversion.
constexpr Category kCategories[] = { { "Audio", "SettingAudio" },          { "Detail", "Settings_Details" },
                                     { "BluetoothLE", "Settings_ConnectKZT410" }, { "Tutorial", "Settings_Tutorial" },
                                     { "Controller", "SettingController" }, { "Information", "SettingInformation" },
                                     { "Account", "Settings_Account" } };

// Builds the "ValueList" dictionary from the row's kind. For "Quantize Size" the keys run from "0"
// to "4", and its default of 2 picks the text of "Settings_QuantizeBeat1_4". A row without choices
// yields an empty dictionary instead of a void value, so a reader can go through it without a
// special case.
juce::var valueListOf (const Row& row)
{
    juce::DynamicObject::Ptr list (new juce::DynamicObject());
    // There is no default branch, so a compiler can warn when a new kind is added to the enum but
    // not handled here.
    switch (row.choices)
    {
        case Choices::toggle:
            list->setProperty ("0", "OFF");
            list->setProperty ("1", "ON");
            break;
        case Choices::slider:
            // These limits apply to every slider row, since a row has no fields for limits of its
            // own.
            list->setProperty ("minimum", -1.0);
            list->setProperty ("interval", 0.0);
            list->setProperty ("maximum", 1.0);
            break;
        case Choices::list:
        case Choices::topics:
            // Both kinds number their entries from 0 and differ only in the text: a topic stays a
            // raw key for its reader to resolve, whereas a list entry passes through textOf.
            for (std::size_t n = 0; n < row.entries.size(); ++n)
                list->setProperty (juce::String ((int) n),
                                   row.choices == Choices::topics ? juce::String (row.entries[n]) : textOf (row.entries[n]));
            break;
        case Choices::none:
            break;
    }
    // The returned value takes its own reference to the object, so the dictionary outlives the
    // local pointer.
    return list.get();
}

juce::var recordOf (const Row& row)
{
    juce::DynamicObject::Ptr made (new juce::DynamicObject());
    made->setProperty ("ValueType", row.storesText ? "string" : "number");
    made->setProperty ("DefaultValue", row.defaultUrlKey != nullptr ? juce::var (textOf (row.defaultUrlKey)) : row.defaultValue);
    made->setProperty ("ValueList", valueListOf (row));
    made->setProperty ("UIComponentType", row.control);
    made->setProperty ("HeaderHeight", row.headerHeight);
    made->setProperty ("RowHeight", row.rowHeight);
    made->setProperty ("FooterHeight", row.footerHeight);
    made->setProperty ("HeaderTitle", textOf (row.header));
    made->setProperty ("FooterTitle", textOf (row.footer));
    made->setProperty ("CellTitle", textOf (row.label));
    // Stored as eight hex digits with alpha first: "ff007aff" for the blue rows and "ff000000" for
    // the others.
    made->setProperty ("CellTextColor", (row.blue ? juce::Colour (0, 122, 255) : juce::Colours::black).toString());
    juce::Array<juce::var> images;
    // A null image leaves the array empty. Adding it regardless would produce one blank name,
    // which a reader could take for an image.
    if (row.image != nullptr)
        images.add (row.image);
    // The array is copied into the record here, so it has to be filled before this line.
    made->setProperty ("CellImage", images);
    made->setProperty ("CellStyle", row.style);
    return made.get();
}

// Holds categories and rows in one set. The initialiser runs once even if several threads arrive
// together; the others wait until it has finished.
const juce::NamedValueSet& items()
{
    static const auto all = []
    {
        juce::NamedValueSet made;
        for (const auto& category : kCategories)
        {
            juce::DynamicObject::Ptr record (new juce::DynamicObject());
            record->setProperty ("CellTitle", textOf (category.label));
            made.set (category.key, record.get());
        }
        // Rows go in after the categories, and setting an existing name replaces its value, so a
        // title equal to a category key would silently hide that category.
        for (const auto& row : rows())
            made.set (juce::Identifier (juce::String::fromUTF8 (row.title)), recordOf (row));
        return made;
    }();
    return all;
}

// Finds the table row behind a title, or null for an unknown one; the match is exact, including
// case. Categories are not in this map, so "Audio" gives null here although item() has a record
// for it. The pointers belong to the static table and must not be deleted.
const Row* rowOf (const juce::String& title)
{
    static const auto byTitle = []
    {
        std::map<juce::String, const Row*> made;
        for (const auto& row : rows())
            made[juce::String::fromUTF8 (row.title)] = &row;
        return made;
    }();
    const auto found = byTitle.find (title);
    return found != byTitle.end() ? found->second : nullptr;
}
} // namespace

juce::var PreferenceItems::item (const juce::String& title)
{
    // An Identifier must not be made from an empty text, so this case leaves before the lookup. A
    // title that is merely unknown gets its void value from the set itself.
    if (title.isEmpty())
        return {};
    // The copy returned still refers to the shared dictionary, so a caller that changed a property
    // would change it for every later reader. Treat the result as read-only.
    return items()[juce::Identifier (title)];
}

// Reads the table and not the combined set, which keeps the category keys out and needs no
// localised text.
const juce::StringArray& PreferenceItems::titles()
{
    static const auto all = []
    {
        juce::StringArray made;
        for (const auto& row : rows())
            made.add (juce::String::fromUTF8 (row.title));
        return made;
    }();
    return all;
}

const juce::StringArray& PreferenceItems::categoryKeys()
{
    static const auto all = []
    {
        juce::StringArray made;
        for (const auto& category : kCategories)
            made.add (category.key);
        return made;
    }();
    return all;
}

bool PreferenceItems::isItem (const juce::String& title)
{
    return rowOf (title) != nullptr;
}

bool PreferenceItems::isSwitch (const juce::String& title)
{
    const auto* row = rowOf (title);
    return row != nullptr && row->choices == Choices::toggle;
}

// "Beatport" shows why the kind is tested and not the control: it uses a "UITableView" but offers
// no choices, so it is not a list. The hint topics row is not one either, although it has numbered
// entries.
bool PreferenceItems::isList (const juce::String& title)
{
    const auto* row = rowOf (title);
    return row != nullptr && row->choices == Choices::list;
}
