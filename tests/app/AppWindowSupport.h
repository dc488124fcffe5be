#pragma once

// What the application's window tests share: a run of the application under
// xvfb-run in a folder of the test's own, and the shell functions its
// scripts wait with (on the application's own --verbose lines and status
// replies).

#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"
#include "support/ui/XvfbRunner.h"

namespace appwindow
{
// Runs `script` (bash, with $APP the application) under xvfb-run with a
// 1400 × 800 screen, in `folder`, with the settings and documents there.
inline testkit::ToolRun underXvfb (const testkit::TemporaryFolder& folder, const juce::String& script)
{
    const auto file = folder.file ("run.sh");
    file.replaceWithText ("set -u\ncd '" + folder.get().getFullPathName() + "'\nexport HOME='" + folder.get().getFullPathName()
                          + "' APP='" BRENMARDJ_PATH "'\n" + script,
                          false, false, "\n");
    return testkit::runTool ("xvfb-run", { "-a", "-s", juce::String ("-screen 0 ") + testkit::XvfbRunner::screen, "bash",
                                           file.getFullPathName() },
                             400000);
}

// Waits (at most 180 s) for the deck screen to lift its launch cover (the
// start-up tracks restored) and then for one more frame, in a run with
// --verbose and the frame functions below.
inline const char* const kWaitForDecks =
    "for i in $(seq 1 1800); do grep -q 'launch cover is lifted' out.txt && break; sleep 0.1; done\n"
    "drawn=$(frames)\nwaitForFrames $((drawn + 1))\n";

// Waits (at most 60 s) for the window's line in out.txt.
inline const char* const kWaitForWindow = "for i in $(seq 1 600); do grep -q 'Window open' out.txt && break; sleep 0.1; done\n";

// Shell functions over out.txt of a run with --verbose: `frames` counts the
// frames the window drew so far; `waitForFrames N` waits (at most 180 s)
// until it drew N.
inline const char* const kFrameFunctions =
    "frames() { grep -c 'Window drawn: frame' out.txt; }\n"
    "waitForFrames() { for i in $(seq 1 1800); do [ \"$(frames)\" -ge \"$1\" ] && return 0; sleep 0.1; done; return 1; }\n";

// Shell functions over the status replies of a run with a command screen
// on fd 3: `ask` sends a status and waits (at most 60 s) for its reply
// (every status reply names the crossfader); `said` is the last reply;
// `poll SECONDS CONDITION` asks until the condition holds of the reply, for
// at most SECONDS; `recordedFor MS` holds once the recorder reports MS.
inline const char* const kStatusFunctions =
    "ask() { n=$(grep -c 'xfader' out.txt); echo status >&3; for i in $(seq 1 1200); do [ \"$(grep -c 'xfader' out.txt)\" -gt \"$n\" ] && return 0; sleep 0.05; done; return 1; }\n"
    "said() { grep 'xfader' out.txt | tail -1; }\n"
    "poll() { end=$(( $(date +%s) + $1 )); shift; while [ \"$(date +%s)\" -lt \"$end\" ]; do ask || return 1; eval \"$1\" && return 0; sleep 0.05; done; return 1; }\n"
    "recordedFor() { ms=$(said | sed -n 's/.*; recording \\([0-9]*\\) ms.*/\\1/p'); [ -n \"$ms\" ] && [ \"$ms\" -ge \"$1\" ]; }\n";

} // namespace appwindow
