#pragma once

// The scripted session of the engine: two generated tracks (tests/data/
// session, written by tools/djsessiontracks) crossfaded while the mix is
// recorded, and the measurements made on the recording.

#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace sessiontest
{

inline juce::File dataFile (const char* name)
{
    return juce::File (DJ_SESSION_DATA).getChildFile (name);
}

// The session: A on side A, B on side B (the "Cross Fader Curve" setting
// 1: the curve (true, 18)), the
// recording started, A played, B (master tempo off) brought to A's tempo by
// `bTempoLine` and played, the crossfader held at 0, 0.5 and 1 for 8 s each.
inline std::string sessionScript (const juce::File& recording, const std::string& bTempoLine)
{
    return "load 1 " + dataFile ("session-a.flac").getFullPathName().toStdString() + " 120 0\n"
         + "load 2 " + dataFile ("session-b.flac").getFullPathName().toStdString() + " 126 0\n"
         + "xfassign 1 a\nxfassign 2 b\npref Cross Fader Curve 1\nxfader 0\n"
         + "record start " + recording.getFullPathName().toStdString() + "\n"
         + "deck1 play\ndeck2 mastertempo off\n" + bTempoLine + "\ndeck2 play\n"
         + "wait 8000\nxfader 0.5\nwait 8000\nxfader 1\nwait 8000\nrecord stop\nquit\n";
}

// Runs the application on the null output (real-time pace) with `script`.
inline testkit::ToolRun runSession (const testkit::TemporaryFolder& folder, const std::string& script)
{
    const auto file = folder.file ("session.txt");
    file.replaceWithText (script);
    return testkit::runTool (BRENMARDJ_PATH, { "--audio-device", "null", "--script", file.getFullPathName() }, 120000);
}

// The application on the null output with `arguments`, its commands given
// on its standard input as the test goes, so that a test can wait for what
// the application tells (a line, a reply) instead of a span of audio that a
// busy machine may not be done in.
class LiveRun
{
public:
    explicit LiveRun (const std::vector<std::string>& arguments = {}) : app (BRENMARDJ_PATH, withNullOutput (arguments)) {}

    // Hands the application `commands` (lines), carried out in turn after the
    // ones before.
    void send (const std::string& commands) { app.send (commands); }

    // Waits (at most 120 s) for a line that begins with `prefix`.
    bool waitForLine (const std::string& prefix) { return app.readLineStartingWith (prefix, 120000).has_value(); }

    // Gives `command` again until a line said up to its reply's last line
    // (the one that holds `lastLine`), events included, is one that `holds`
    // (at most 120 s): the state the command asks for has come.
    bool askUntil (const std::string& command, const std::string& lastLine, const std::function<bool (const std::string&)>& holds)
    {
        const auto until = juce::Time::getMillisecondCounter() + 120000;
        while (juce::Time::getMillisecondCounter() < until)
        {
            if (! app.send (command + "\n"))
                return false;
            bool held = false;
            for (;;)
            {
                const auto line = app.readLine (120000);
                if (! line.has_value())
                    return false;
                held = held || holds (*line);
                if (line->find (lastLine) != std::string::npos)
                    break;
            }
            if (held)
                return true;
        }
        return false;
    }

    // Asks `status` until a reply, or an event said with it, holds `text`.
    bool statusUntil (const std::string& text)
    {
        return askUntil ("status", " frames rendered", [&text] (const std::string& line) { return line.find (text) != std::string::npos; });
    }

    // Closes its input, which ends the application as `quit` does: how it
    // ended and everything it said.
    testkit::ToolRun finish()
    {
        const int exitCode = app.finish (120000);
        return { exitCode, app.transcript() };
    }

private:
    static std::vector<std::string> withNullOutput (const std::vector<std::string>& arguments)
    {
        std::vector<std::string> all { "--audio-device", "null", "--stdin" };
        all.insert (all.end(), arguments.begin(), arguments.end());
        return all;
    }

    testkit::ToolSession app;
};

inline std::vector<float> readLeft (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return std::vector<float> (audio.getReadPointer (0), audio.getReadPointer (0) + audio.getNumSamples());
}

// The amplitude (dBFS of the sine's peak) of the strongest component within
// `searchHz` of `hz` in x[start, start + length): a Hann-windowed transform
// evaluated at the exact frequency, so there is no bin scalloping.
inline double toneDb (const std::vector<float>& x, double startSeconds, double seconds, double hz, double searchHz = 3.0)
{
    const auto start = (std::size_t) (startSeconds * 44100.0);
    const auto length = std::min ((std::size_t) (seconds * 44100.0), x.size() - std::min (x.size(), start));
    if (length < 1000)
        return -400.0;
    std::vector<double> window (length);
    double windowSum = 0.0;
    for (std::size_t n = 0; n < length; ++n)
        windowSum += window[n] = 0.5 - 0.5 * std::cos (2.0 * M_PI * (double) n / (double) (length - 1));
    const auto amplitudeAt = [&] (double f) {
        std::complex<double> sum = 0.0, turn = std::polar (1.0, -2.0 * M_PI * f / 44100.0), phase = 1.0;
        for (std::size_t n = 0; n < length; ++n)
        {
            sum += x[start + n] * window[n] * phase;
            phase *= turn;
            if ((n & 1023) == 0)
                phase /= std::abs (phase);
        }
        return 2.0 * std::abs (sum) / windowSum;
    };
    double best = hz, bestAmplitude = 0.0;
    for (double step : { 0.5, 0.05, 0.005 })
    {
        const double centre = best;
        for (double f = centre - (step == 0.5 ? searchHz : step * 10.0); f <= centre + (step == 0.5 ? searchHz : step * 10.0); f += step)
            if (const double a = amplitudeAt (f); a > bestAmplitude)
            {
                bestAmplitude = a;
                best = f;
            }
    }
    return 20.0 * std::log10 (std::max (bestAmplitude, 1e-20));
}

// Click onsets (seconds) of the clicks at `hz`: a band-pass (RBJ, Q 4)
// envelope crossing half its loudest value after 100 ms below a quarter.
inline std::vector<double> clickOnsets (const std::vector<float>& x, double startSeconds, double seconds, double hz)
{
    const double w = 2.0 * M_PI * hz / 44100.0, alpha = std::sin (w) / (2.0 * 4.0);
    const double a0 = 1.0 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2.0 * std::cos (w) / a0, a2 = (1.0 - alpha) / a0;
    const auto start = (std::size_t) (startSeconds * 44100.0);
    const auto end = std::min (x.size(), start + (std::size_t) (seconds * 44100.0));
    std::vector<double> envelope;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, level = 0;
    for (std::size_t n = start; n < end; ++n)
    {
        const double y = b0 * x[n] + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x[n];
        y2 = y1;
        y1 = y;
        level = std::max (std::abs (y), level * 0.995); // ~4.5 ms release
        envelope.push_back (level);
    }
    double loudest = 0.0;
    for (double e : envelope)
        loudest = std::max (loudest, e);
    std::vector<double> onsets;
    std::size_t quietSince = 0;
    bool armed = false;
    for (std::size_t n = 0; n < envelope.size(); ++n)
    {
        if (envelope[n] < 0.25 * loudest)
        {
            if (! armed && n - quietSince >= 4410)
                armed = true;
        }
        else
            quietSince = n;
        if (armed && envelope[n] >= 0.5 * loudest)
        {
            onsets.push_back (startSeconds + (double) n / 44100.0);
            armed = false;
            quietSince = n;
        }
    }
    return onsets;
}

// The largest distance (seconds) from an onset of `follower` to the nearest
// onset of `leader`.
inline double worstDistance (const std::vector<double>& follower, const std::vector<double>& leader)
{
    double worst = 0.0;
    for (double t : follower)
    {
        double nearest = 1e9;
        for (double s : leader)
            nearest = std::min (nearest, std::abs (s - t));
        worst = std::max (worst, nearest);
    }
    return worst;
}

} // namespace sessiontest
