#pragma once

#include <cstddef>
#include <vector>

namespace testkit
{

// Test signals and measurements for audio tests. Signals are mono float
// sample arrays; interleave or duplicate them as a test needs.

constexpr double kInternalRate = 44100.0;

// A sine of `frequency` Hz at `amplitude` (linear), `length` samples long.
std::vector<float> sine (double frequency, double sampleRate, std::size_t length,
                         double amplitude = 0.5, double phase = 0.0);

// Clicks at `bpm` from sample `firstClick`: each click is `clickLength`
// samples of a decaying 2 kHz burst at `amplitude`, silence between.
std::vector<float> clickTrack (double bpm, double sampleRate, std::size_t length,
                               std::size_t firstClick = 0, double amplitude = 0.9,
                               std::size_t clickLength = 64);

// A drum click track: a kick (a sine sweeping from 150 Hz down to 50 Hz,
// decaying over about 60 ms) and a closed hat (a high-passed noise burst of
// about 40 ms) on every beat from sample `firstBeat`, each bar's first kick
// `accentDb` louder. Beat k starts at firstBeat + round(k * 60 / bpm * rate).
std::vector<float> drumClickTrack (double bpm, double sampleRate, std::size_t length, std::size_t firstBeat = 0,
                                   int beatsPerBar = 4, double accentDb = 2.0);

// Adds a kick (a 55 Hz sine from phase 0 decaying with 40 ms, `peak` at its
// start) over out[start .. end).
void addKick (std::vector<float>& out, std::size_t start, std::size_t end, double sampleRate, double peak);

// addKick on every beat at `bpm` from `firstKickMs`, silence elsewhere.
std::vector<float> kickTrack (double bpm, double sampleRate, std::size_t length, double firstKickMs, double peak);

// A track in sections, 264 beats from sample 0 (beat k at round(k * 60 / bpm
// * rate)): drums are a kick (55 Hz sine decaying with 40 ms, peak 0.4, each
// bar's first 2 dB up) and drumClickTrack's hat on every beat; bass is 0.35
// x 55 Hz + 0.175 x 110 Hz held per bar with 20 ms fades; the pad an A-minor
// triad (A3, C4, E4), partial h at 0.04 / h (h = 1 .. 6). Bars: intro 8
// drums, chorus 16 all, breakdown 8 pad and hat, build-up 8 drums and bass,
// chorus 16 all, outro 8 drums, 2 silent. 123.75 s at 128 BPM.
std::vector<float> sectionedTrack (double bpm, double sampleRate);
constexpr int kSectionedTrackBeats = 264;
// First beats (1-based) of the sections.
constexpr int kSectionedTrackSectionBeats[] = { 1, 33, 97, 129, 161, 225 };

// Sample positions of the beats of drumClickTrack.
std::vector<std::size_t> drumClickBeats (double bpm, double sampleRate, std::size_t length,
                                         std::size_t firstBeat = 0);

// Onsets of clicks: positions where the absolute level first rises above
// `threshold` after at least `minGap` samples below it.
std::vector<std::size_t> onsets (const std::vector<float>& signal, float threshold = 0.1f,
                                 std::size_t minGap = 1000);

// Frequency of the strongest spectral peak (Hann window, FFT of the largest
// power of two that fits, parabolic interpolation on log magnitude). Pass a
// stretch well after any fade-in.
double peakFrequency (const float* samples, std::size_t length, double sampleRate);
double peakFrequency (const std::vector<float>& signal, double sampleRate);

// The local frequency of a tone: the median of the intervals between its
// rising zero crossings (each placed by linear interpolation). A splice,
// click or fade moves the few intervals around it and leaves the median
// where the tone runs, where an FFT peak would be pulled by the phase jumps
// of a spliced signal. Pass a tone without strong harmonics; 0 when it has
// fewer than two crossings.
double medianCrossingFrequency (const float* samples, std::size_t length, double sampleRate);

// RMS level in dB full scale (a full-scale sine reads -3.01 dB).
double rmsDb (const float* samples, std::size_t length);
double rmsDb (const std::vector<float>& signal);

// Peak level in dB full scale.
double peakDb (const std::vector<float>& signal);

// Largest absolute difference between neighbouring samples: a click shows
// as a jump larger than the signal's own largest step.
float largestJump (const float* samples, std::size_t length);
float largestJump (const std::vector<float>& signal);

// Energy outside +-`bandwidth` Hz around `frequency`, relative to the total,
// in dB (a pure tone gives a large negative number).
double outOfBandDb (const std::vector<float>& signal, double sampleRate, double frequency,
                    double bandwidth);

// A chord pad in a key: the progression I-IV-V-I (major) or i-iv-v-i
// (minor) repeated, `chordSeconds` a chord. Each chord is a close triad of
// six-partial tones (partial h at 1/h) around A4 over the chord root two
// octaves lower, with 10 ms fades between chords; peak about `amplitude`.
// `keyRoot` counts semitones up from A (0 = A, 3 = C, ...); `referenceA` is
// the tuning of A4 in Hz.
std::vector<float> chordPad (int keyRoot, bool minor, double sampleRate, double seconds,
                             double referenceA = 440.0, double chordSeconds = 2.0,
                             double amplitude = 0.5);

// Pitch difference between two frequencies in cents.
double cents (double frequency, double reference);

// A song in four styles with known sections: ten sections of 8 bars (intro,
// build, drop, drop, breakdown, build, drop, drop, outro, outro), each with
// its own set of parts, then one silent bar. Beat k lies at round(k * 60 /
// bpm * rate); bar 1 begins at beat `pickupBeats`, the beats before it being
// the last beats of a bar (a pickup: hat and snare, with the style's kicks
// when `pickupKicks`). The styles differ in their drum patterns and sounds:
// four to the floor with off-beat hats (house), kicks on every beat with
// sixteenth hats and a rumble (techno), broken kicks (breaks), kicks on 1
// and 3 with a chord change every bar (pop).
enum class SongStyle
{
    house,
    techno,
    breaks,
    pop
};
struct SongTrack
{
    std::vector<float> signal;
    std::vector<int> sectionBeats; // first beat of each section, counted from 0 at sample 0
    std::vector<const char*> labels; // "intro", "build", "drop", "breakdown", "outro"
    int endBeat = 0;                  // the beat after the last section's last beat
};
SongTrack songTrack (SongStyle style, double bpm, double sampleRate, int pickupBeats = 0, bool pickupKicks = true);

} // namespace testkit
