#include "Source/ComLib/DB/main/KeyNames.h"
#include "Source/ComLib/DB/main/TrackInfo.h"

#include <gtest/gtest.h>

#include <string>

TEST (KeyNames, WheelOrderAndOtherNotationsOfTheSameKey)
{
    const char* const wheel[24] = { "Abm", "B", "Ebm", "F#", "Bbm", "Db", "Fm", "Ab", "Cm", "Eb", "Gm", "Bb",
                                    "Dm",  "F", "Am",  "C",  "Em",  "G",  "Bm", "D",  "F#m", "A", "Dbm", "E" };
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ (db::keyNameToIndex (wheel[i]), i) << wheel[i];

    struct Case
    {
        const char* name;
        int position;
    };
    const Case others[] = { { "G#m", 0 },       { "G#min", 0 },  { "Ab minor", 0 }, { "Cb", 1 },     { "D#m", 2 },
                            { "Gb", 3 },        { "A#m", 4 },    { "C#", 5 },       { "c# major", 5 }, { "G#", 7 },
                            { "D#", 9 },        { "A#", 11 },    { "a minor", 14 }, { "Cmaj", 15 },  { "C#m", 22 },
                            { "E\xE2\x99\xAD", 9 }, { "F\xE2\x99\xAFm", 20 }, { "1A", 0 }, { "1B", 1 }, { "8B", 15 },
                            { "12A", 22 },      { "12B", 23 },   { " Am ", 14 } };
    for (const auto& c : others)
        EXPECT_EQ (db::keyNameToIndex (c.name), c.position) << c.name;

    for (const char* unknown : { "", "H", "Cx", "13A", "0B", "Am7", "C minor major", "m" })
        EXPECT_EQ (db::keyNameToIndex (unknown), -1) << unknown;
    EXPECT_EQ (db::keyNameToIndex (nullptr), -1);
}

TEST (TrackInfo, NoRecordUntilASourceAnswers)
{
    AudioID track;
    track.uniqueId = 7;
    EXPECT_EQ (db::getTrackInfo (track), nullptr);
    db::setTrackInfoSource ([] (const AudioID& id) {
        auto info = std::make_unique<db::TrackInfo>();
        info->keyName = "Em";
        info->beatCount = (std::int32_t) id.uniqueId;
        return info;
    });
    const auto info = db::getTrackInfo (track);
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->beatCount, 7);
    db::setTrackInfoSource ({});
    EXPECT_EQ (db::getTrackInfo (track), nullptr);
}
