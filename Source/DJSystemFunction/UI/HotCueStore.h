#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/Common/CommonMessage/CommonMessageQueue.h"
#include "Source/analysis/Files/sBeatInfo.h"

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace djplay
{

// Keeps the hot cues set on a deck in the track's analysis files, so that the
// next load of the track (on either deck) has them: library hot cues 1 to 3
// (pads 0 to 2) are the .DAT's hot cues 1 to 3, library hot cues 5 to 9
// (pads 3 to 7) the .EXT's hot cues 4 to 8. Every stored cue also gets an
// extended entry in the .EXT (made when a cue needs it: pads 3 to 7 and
// loops); a loop's entry carries flag bit 0, so its out time is read back as
// stored. A track without analysis files gets them when a cue is stored.
//
// The file work runs on the store's one worker thread, job after job in the
// order they were queued, so that the message thread never waits for the
// analysis lock that the analysis workers hold for whole files.
//
// The same worker writes an edited beat grid into the track's .DAT, in
// order with the hot cues.
//
// A load reads the track's stored cues straight from its files: it first
// waits (waitForTrack) for the jobs already queued for that track, so that a
// cue set just before the load comes with it.
//
// Threads: queue from the message thread (or any thread but the audio
// thread); the jobs and their `done` run on the worker; construction and
// destruction on the message thread (destruction finishes the queued jobs).
// waitForTrack on any thread but the audio thread and the worker.
class HotCueStore : private juce::Thread, private common::CommonMessageQueue
{
public:
    struct Job
    {
        AudioID track;
        juce::String location;
        int number = 0;          // library hot-cue number 1 .. 3, 5 .. 9
        bool remove = false;     // delete the stored cue (its points below)
        int inMs = -1, outMs = 0; // outMs <= 0: a cue point
        int colour = 255;        // 0 .. 7, 255 none
        // Not empty: the job writes this beat grid instead of a hot cue.
        std::vector<db::sBeatInfo> grid;
        // The worker's answer: 0 stored (or removed), negative on failure.
        std::function<void (int result)> done;
    };

    HotCueStore();
    ~HotCueStore() override;

    void queue (Job job);

    // Waits until no job queued for `track` (the same track: audio type and
    // unique id) is still to be carried out, at most `timeoutMs`: true when
    // none is left. A job's `done` may still be running on return.
    bool waitForTrack (const AudioID& track, int timeoutMs);

    // Callers inside waitForTrack now (tests).
    int countWaiting() const;

    // The file work of one job, on the calling thread (under the analysis
    // lock): 0 or a negative code of AnalysisFileCodes.h.
    static int carryOut (const Job& job);

    // The pad of a library hot-cue number, -1 for none; and back.
    static int padOfNumber (int number) noexcept;
    static int numberOfPad (int pad) noexcept;

private:
    void run() override;

    mutable std::mutex pendingLock;
    std::condition_variable pendingDone;
    // The track of every job queued and not yet carried out, in order.
    std::vector<AudioID> pending;
    int waiters = 0;
};

} // namespace djplay
