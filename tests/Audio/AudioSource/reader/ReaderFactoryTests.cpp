/*
 * Checks how a track location is turned into a reader. The single factories are first asked
 * directly, to pin down which names each accepts, and then through the registry, which asks its
 * factories until one returns a reader. Real files written to a temporary folder show that the
 * right reader class opens them and delivers the expected frames. Refusals are judged by the null
 * result, the text on stdout and the check log, and small fake factories show how the registry
 * treats duplicates, null and exceptions.
 */
#include "ReaderTestSupport.h"

#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Audio/AudioSource/reader/FileReader/FileReadAiff.h"
#include "Source/Audio/AudioSource/reader/FileReader/FileReadFlac.h"
#include "Source/Audio/AudioSource/reader/FileReader/FileReadWav.h"
#include "support/CheckLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace vqxfrm;
using namespace testfiles;

TEST (ReaderFactory, SuffixRulesIgnoreCaseAndCompareFromTheEnd)
{
    struct Case
    {
        const char* location;
        bool wav, aiff, flac;
    };
    // None of these files needs to exist, as the single factories decide by the name alone. "wave"
    // fails because the comparison runs from the end of the name, and a bare "wav" fails because
    // the dot belongs to the suffix.
    const Case cases[] = {
        { "/music/Track.WAV", true, false, false },
        { "/music/track.wav", true, false, false },
        { "/music/track.Wav", true, false, false },
        { "/music/track.wave", false, false, false },
        { "/music/track.aif", false, true, false },
        { "/music/track.AIFF", false, true, false },
        { "/music/track.flac", false, false, true },
        { "/music/track.FLA", false, false, true },
        { "/music/track.aac", false, false, false },
        { "wav", false, false, false },
        { "", false, false, false },
        { "ipod-library://item/item.mp3?id=42", false, false, false },
    };

    FileReadWavFactory wav;
    FileReadAiffFactory aiff;
    FileReadFlacFactory flac;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.location);
        // createReader hands over a raw pointer that the caller must own, so each result goes
        // straight into a smart pointer, including null for a refusal.
        std::unique_ptr<AbstractReader> w (wav.createReader (c.location));
        std::unique_ptr<AbstractReader> a (aiff.createReader (c.location));
        std::unique_ptr<AbstractReader> f (flac.createReader (c.location));
        EXPECT_EQ (w != nullptr, c.wav);
        EXPECT_EQ (a != nullptr, c.aiff);
        EXPECT_EQ (f != nullptr, c.flac);
    }
}

TEST (ReaderFactory, OpensEachFormatWithItsReader)
{
    TempFolder temp;
    const PcmFormat format { 48000, 2, 24 };
    // All three files hold the same samples, so one list of expected frames serves the three
    // readers. The mixed case of the file names repeats the suffix rule on real files.
    const auto samples = testSignal (format, 3000);
    writeBytes (temp.file ("a.WAV"), makeWav (format, samples));
    writeBytes (temp.file ("b.aif"), makeAiff (format, samples));
    ASSERT_TRUE (writeFlac (temp.file ("c.Flac"), format, samples));

    auto& factory = AudioReaderFactory::getInstance();
    EXPECT_EQ (&factory, &AudioReaderFactory::getInstance());

    AbstractReaderPtr wav (factory.createReaderFor (temp.file ("a.WAV").getFullPathName()));
    AbstractReaderPtr aiff (factory.createReaderFor (temp.file ("b.aif").getFullPathName()));
    AbstractReaderPtr flac (factory.createReaderFor (temp.file ("c.Flac").getFullPathName()));
    // The casts prove which class opened the file. Comparing frames alone would not show it, since
    // another reader able to decode the format would give the same result.
    EXPECT_NE (dynamic_cast<FileReadWav*> (wav.get()), nullptr);
    EXPECT_NE (dynamic_cast<FileReadAiff*> (aiff.get()), nullptr);
    EXPECT_NE (dynamic_cast<FileReadFlac*> (flac.get()), nullptr);

    const auto expected = expectedFrames (format, samples);
    for (auto* reader : { wav.get(), aiff.get(), flac.get() })
    {
        ASSERT_NE (reader, nullptr);
        // A count of 1 means the pointer held here is the single owner; a higher count would keep
        // the reader alive after the test lets go of it.
        EXPECT_EQ (reader->getReferenceCount(), 1);
        EXPECT_EQ (reader->getSamplingRate(), 48000);
        EXPECT_EQ (firstDifference (readAll (*reader), expected), -1);
    }
}

TEST (ReaderFactory, RefusedFilesYieldNullAfterTheReadersReport)
{
    TempFolder temp;
    // An empty file can be opened but not analysed, while the missing FLAC below already fails at
    // opening. The two stages print different lines, so the cases tell them apart.
    writeBytes (temp.file ("empty.wav"), {});
    const PcmFormat format { 44100, 2, 16 };
    writeBytes (temp.file ("wav-content.aiff"), makeWav (format, testSignal (format, 100)));

    struct Case
    {
        juce::String location;
        std::string printed;
        bool refusedByAll; // a fallback that sniffs content may still open a misnamed file
    };
    const Case cases[] = {
        { temp.file ("empty.wav").getFullPathName(), analyzeFailureLine (temp.file ("empty.wav").getFullPathName()), true },
        { temp.file ("missing.flac").getFullPathName(), openFailureLine (temp.file ("missing.flac").getFullPathName()), true },
        { temp.file ("wav-content.aiff").getFullPathName(), analyzeFailureLine (temp.file ("wav-content.aiff").getFullPathName()), false },
        { "", "", true },
    };

    for (const auto& c : cases)
    {
        // Capturing starts anew for each case and ends before the checks, so the text belongs to
        // one location and no failure message of the test itself gets into it.
        testing::internal::CaptureStdout();
        AbstractReaderPtr reader (AudioReaderFactory::getInstance().createReaderFor (c.location));
        const auto printed = testing::internal::GetCapturedStdout();
        if (c.refusedByAll)
        {
            EXPECT_FALSE (reader) << c.location;
        }
        // Holds for all cases: whatever else may open the misnamed file, the AIFF reader must not
        // accept WAV content.
        EXPECT_EQ (dynamic_cast<FileReadAiff*> (reader.get()), nullptr) << c.location;
        // Readers tried later (a fallback for any extension) may print too.
        EXPECT_EQ (printed.substr (0, c.printed.size()), c.printed) << c.location;
    }
}

namespace
{
// Refuses each location and counts how often it was asked, which makes the number of times it is
// registered visible from outside.
struct CountingFactory : IIndividualReaderFactory
{
    AbstractReader* createReader (const juce::String&) override
    {
        ++asked;
        return nullptr;
    }
    int asked = 0;
};
} // namespace

TEST (ReaderFactory, AddsEachFactoryOnceAndRefusesDeadOnes)
{
    testkit::CheckLog log;
    AudioReaderFactory registry;
    auto* counting = new CountingFactory();
    registry.addFactory (counting);
    // A second entry for the same pointer would make the single lookup below ask twice and leave
    // the count at 2 instead of 1.
    registry.addFactory (counting);
    EXPECT_EQ (registry.createReaderFor ("/nowhere/x.wav"), nullptr);
    // The counter is read through the raw pointer while the registry is still in scope. The test
    // does not delete the factory itself.
    EXPECT_EQ (counting->asked, 1);

    // Adding null must leave a check message instead of storing an entry that a later lookup would
    // call through.
    registry.addFactory (nullptr);
    EXPECT_TRUE (log.contains ("AudioReaderFactory - addFactory"));
}

TEST (ReaderFactory, AFactoryThatThrowsCountsAsRefusingAndTheNextOneIsTried)
{
    struct ThrowingFactory : public IIndividualReaderFactory
    {
        AbstractReader* createReader (const juce::String&) override { throw std::runtime_error ("decoder failed"); }
    };

    TempFolder temp;
    const PcmFormat format { 44100, 2, 16 };
    writeBytes (temp.file ("t.wav"), makeWav (format, testSignal (format, 500)));

    // The log has to exist before the lookup, because it is what shows that the exception was
    // noticed.
    testkit::CheckLog log;
    AudioReaderFactory registry;
    // The throwing factory goes in first so that it stands before the WAV factory. The message
    // checked at the end proves it was really asked; without that check the test would also pass
    // if the WAV factory had simply come first.
    registry.addFactory (new ThrowingFactory());
    registry.addFactory (new FileReadWavFactory());

    AbstractReaderPtr reader (registry.createReaderFor (temp.file ("t.wav").getFullPathName()));
    EXPECT_NE (dynamic_cast<FileReadWav*> (reader.get()), nullptr);
    EXPECT_TRUE (log.contains ("AudioReaderFactory - createReaderFor"));
}
