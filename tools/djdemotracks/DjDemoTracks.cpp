// djdemotracks FOLDER DJANALYZE
//
// Makes the four demo tracks the application ships, with their analysis
// files and property list, into FOLDER (resources/bundle):
//   "Demo Track 1_01.mp3"                  122 BPM, A minor
//   "Demo Track 2_01.mp3"                  126 BPM, C major
//   "Steady Rise - Brenmar Generator.mp3"  124 BPM, E minor
//   "Low Tide - Brenmar Generator.mp3"     118 BPM, F major
// Each is 44,100 Hz stereo music of 25 bars: an intro of kick and hat
// (8 bars), a drop that adds the chord, sixteenth hats and a bass line (8),
// a breakdown of the chord alone (4) and an outro of kick and hat (5, a bar
// more than a phrase: the phrase analysis wants more than 95 beats), which
// the analysis finds as intro, chorus and outro. The kick is a decaying
// 55 Hz sine on every beat, the hat short noise between beats,
// the chord a sustained triad of the key with its root an octave below and
// the bass the root two octaves below on the off-beats. The audio is encoded
// as 48 kbit/s MP3 by the `ffmpeg` command (libmp3lame). Each MP3 is
// analysed by DJANALYZE (the djanalyze tool), song structure included, into
// a documents folder of its own; its two analysis files are copied as
// ANLZ000n.DAT and ANLZ000n.EXT, and DemoTracks.plist (an XML property
// list) records per track its unique id (1 to 4), BPM x 100, key, gain and
// peak as djanalyze measured them, title and duration. A track in which the
// analysis finds no phrases is a failure. The audio is the same on every
// run. Exits with 0, 1 with a line on standard error when a step fails, 2
// for a usage error.
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace
{
constexpr double kRate = 44100.0;

struct DemoTrack
{
    const char* fileName;
    const char* title;
    double bpm;
    double chordHz[3]; // the triad; its root is also played an octave below
};

const DemoTrack kTracks[4] = {
    { "Demo Track 1_01.mp3", "Demo Track 1", 122.0, { 220.00, 261.63, 329.63 } },                  // A C E
    { "Demo Track 2_01.mp3", "Demo Track 2", 126.0, { 261.63, 329.63, 392.00 } },                  // C E G
    { "Steady Rise - Brenmar Generator.mp3", "Steady Rise", 124.0, { 164.81, 196.00, 246.94 } },   // E G B
    { "Low Tide - Brenmar Generator.mp3", "Low Tide", 118.0, { 174.61, 220.00, 261.63 } },         // F A C
};

// One section of the song: its length in bars and the level of each part.
struct Section
{
    int bars;
    double kick, hat, sixteenths, chord, bass;
};

const Section kSong[] = {
    { 8, 1.0, 1.0, 0.0, 0.0, 0.0 }, // intro: the drums
    { 8, 1.0, 1.0, 1.0, 1.0, 1.0 }, // drop: everything
    { 4, 0.0, 0.0, 0.0, 1.0, 0.0 }, // breakdown: the chord alone
    { 5, 1.0, 1.0, 0.0, 0.0, 0.0 }, // outro: the drums
};

int songBars()
{
    int bars = 0;
    for (const auto& section : kSong)
        bars += section.bars;
    return bars;
}

const Section& sectionOfBar (int bar)
{
    for (const auto& section : kSong)
    {
        if (bar < section.bars)
            return section;
        bar -= section.bars;
    }
    return kSong[std::size (kSong) - 1];
}

juce::AudioBuffer<float> render (const DemoTrack& track)
{
    const double beatFrames = 60.0 * kRate / track.bpm;
    const int frames = (int) std::ceil (songBars() * 4 * beatFrames);
    juce::AudioBuffer<float> audio (2, frames);
    std::uint32_t noise = 0x2545F491u;
    // The parts' levels glide to the section's over about 5 ms, so that a
    // change of section does not click.
    double kick = 0.0, hat = 0.0, sixteenths = 0.0, chord = 0.0, bass = 0.0;
    const double glide = 1.0 - std::exp (-1.0 / (0.005 * kRate));
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / kRate;
        const double beat = i / beatFrames;
        const double phase = beat - std::floor (beat);
        const auto& section = sectionOfBar ((int) (beat / 4.0));
        kick += glide * (section.kick - kick);
        hat += glide * (section.hat - hat);
        sixteenths += glide * (section.sixteenths - sixteenths);
        chord += glide * (section.chord - chord);
        bass += glide * (section.bass - bass);

        const double sinceBeat = phase * beatFrames / kRate; // seconds
        double x = kick * 0.45 * std::exp (-sinceBeat * 18.0) * std::sin (2.0 * M_PI * 55.0 * sinceBeat);
        noise = noise * 1664525u + 1013904223u;
        const double white = (double) (noise >> 8) / 8388608.0 - 1.0;
        if (phase >= 0.5)
            x += hat * 0.06 * std::exp (-(phase - 0.5) * beatFrames / kRate * 60.0) * white;
        const double quarter = phase * 4.0 - std::floor (phase * 4.0);
        x += sixteenths * 0.03 * std::exp (-quarter * beatFrames / 4.0 / kRate * 90.0) * white;
        double triad = 0.5 * std::sin (2.0 * M_PI * track.chordHz[0] * 0.5 * t);
        for (const double hz : track.chordHz)
            triad += std::sin (2.0 * M_PI * hz * t);
        x += chord * 0.07 * triad;
        if (phase >= 0.5)
            x += bass * 0.25 * std::exp (-(phase - 0.5) * beatFrames / kRate * 8.0) * std::sin (2.0 * M_PI * track.chordHz[0] * 0.25 * t);
        audio.setSample (0, i, (float) x);
        audio.setSample (1, i, (float) x);
    }
    return audio;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), kRate, 2, 16, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

bool run (const juce::StringArray& command, juce::String& output)
{
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return false;
    output = process.readAllProcessOutput();
    return process.waitForProcessToFinish (120000) && process.getExitCode() == 0;
}

int fail (const juce::String& message)
{
    std::fprintf (stderr, "djdemotracks: %s\n", message.toRawUTF8());
    return 1;
}

juce::String plistEntry (const char* key, const char* type, const juce::String& value)
{
    return "\t\t<key>" + juce::String (key) + "</key>\n\t\t<" + type + ">" + value + "</" + type + ">\n";
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: djdemotracks FOLDER DJANALYZE\n");
        return 2;
    }
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto analyze = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    if (! folder.isDirectory() && ! folder.createDirectory())
        return fail ("cannot make " + folder.getFullPathName());
    juce::TemporaryFile work;
    const auto scratch = work.getFile();
    scratch.createDirectory();

    juce::String plist ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                        "<plist version=\"1.0\">\n<array>\n");
    for (int k = 0; k < 4; ++k)
    {
        const auto& track = kTracks[k];
        const auto wav = scratch.getChildFile ("track.wav");
        const auto mp3 = folder.getChildFile (track.fileName);
        const auto audio = render (track);
        if (! writeWav (wav, audio))
            return fail ("cannot write " + wav.getFullPathName());
        juce::String output;
        if (! run ({ "ffmpeg", "-y", "-loglevel", "error", "-i", wav.getFullPathName(), "-codec:a", "libmp3lame", "-b:a", "48k",
                     mp3.getFullPathName() }, output))
            return fail ("ffmpeg cannot encode " + mp3.getFullPathName());

        const auto documents = scratch.getChildFile ("Documents" + juce::String (k));
        const auto phrases = scratch.getChildFile ("phrases" + juce::String (k) + ".csv");
        if (! run ({ analyze.getFullPathName(), "--documents", documents.getFullPathName(), "--phrases", phrases.getFullPathName(),
                     mp3.getFullPathName() }, output))
            return fail ("djanalyze failed on " + mp3.getFullPathName());
        if (phrases.loadFileAsString().trim().isEmpty())
            return fail ("the analysis finds no phrases in " + mp3.getFullPathName());
        juce::StringArray fields;
        fields.addTokens (juce::StringArray::fromLines (output)[0], "\t", "");
        if (fields.size() < 7)
            return fail ("djanalyze printed no result for " + mp3.getFullPathName());

        const auto found = documents.findChildFiles (juce::File::findFiles, true, "ANLZ0000.*");
        for (const auto& file : found)
            if (! file.copyFileTo (folder.getChildFile ("ANLZ000" + juce::String (k + 1) + file.getFileExtension())))
                return fail ("cannot copy " + file.getFullPathName());
        if (found.size() != 2)
            return fail ("no analysis files for " + mp3.getFullPathName());

        const auto bpm = juce::roundToInt (fields[1].getDoubleValue() * 100.0);
        plist << "\t<dict>\n" << plistEntry ("uniqueID", "string", juce::String (k + 1))
              << plistEntry ("bpm", "integer", juce::String (bpm)) << plistEntry ("key", "string", fields[4] == "-" ? "" : fields[4])
              << plistEntry ("gain", "real", fields[5] == "-" ? "0" : fields[5]) << plistEntry ("peak", "real", fields[6])
              << plistEntry ("title", "string", track.title)
              << plistEntry ("duration", "real", juce::String (audio.getNumSamples() / kRate, 3))
              << "\t</dict>\n";
    }
    plist << "</array>\n</plist>\n";
    if (! folder.getChildFile ("DemoTracks.plist").replaceWithText (plist))
        return fail ("cannot write DemoTracks.plist");
    scratch.deleteRecursively();
    return 0;
}
