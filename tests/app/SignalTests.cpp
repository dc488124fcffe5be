#include "SessionTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
// The application as a child whose output goes to `log`; -1 when it did not
// start. With `input` its standard input reads from that descriptor; with
// `fileSizeLimit` no file it writes may grow past that many bytes (a write
// beyond fails as on a full disk).
pid_t startApplication (const std::vector<std::string>& arguments, const juce::File& log, int input = -1,
                        rlim_t fileSizeLimit = RLIM_INFINITY)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    const int fd = ::open (log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2 (fd, STDOUT_FILENO);
    ::dup2 (fd, STDERR_FILENO);
    if (input >= 0)
        ::dup2 (input, STDIN_FILENO);
    if (fileSizeLimit != RLIM_INFINITY)
    {
        // A write past the limit then fails with EFBIG instead of the signal.
        std::signal (SIGXFSZ, SIG_IGN);
        const rlimit limit { fileSizeLimit, fileSizeLimit };
        ::setrlimit (RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv { const_cast<char*> (BRENMARDJ_PATH) };
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);
    ::execv (BRENMARDJ_PATH, argv.data());
    ::_exit (127);
}

// The exit status, or -1 when it had not ended after `seconds`.
int waitForExit (pid_t pid, int seconds)
{
    for (int i = 0; i < seconds * 100; ++i)
    {
        int status = 0;
        if (::waitpid (pid, &status, WNOHANG) == pid)
            return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    ::kill (pid, SIGKILL);
    ::waitpid (pid, nullptr, 0);
    return -1;
}
} // namespace

// SIGTERM while both decks play, a sampler clip loops and the mix is
// recorded: the recording is finished (result 8) into a valid file and the
// application exits with 0 (and, built with the sanitizers, clean).
TEST (Application, SigtermFinishesTheRecordingAndExitsCleanly)
{
    testkit::TemporaryFolder folder;
    const auto recording = folder.file ("mix.wav");
    const auto log = folder.file ("log.txt");
    const auto a = sessiontest::dataFile ("session-a.flac").getFullPathName().toStdString();
    const auto b = sessiontest::dataFile ("session-b.flac").getFullPathName().toStdString();
    folder.file ("script.txt").replaceWithText ("load 1 " + a + " 120\nload 2 " + b + " 126\n"
                                                "sampler load 1 1 " + b + "\nsampler mode 1 1 loop\nsampler launch 1\n"
                                                "xfader 0.5\nrecord start " + recording.getFullPathName().toStdString() + "\n"
                                                "deck1 play\ndeck2 play\nwait 1500\nstatus\nwait 60000\n");
    const pid_t pid = startApplication ({ "--audio-device", "null", "--script", folder.file ("script.txt").getFullPathName().toStdString() },
                                        log);
    ASSERT_GT (pid, 0);

    // Until the first wait has passed and the state was told.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    while (! log.loadFileAsString().contains ("ok deck1 playing") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    const auto before = log.loadFileAsString();
    ASSERT_TRUE (before.contains ("ok deck1 playing")) << before;
    EXPECT_TRUE (before.contains ("deck2 playing")) << before;
    EXPECT_FALSE (before.contains ("error:")) << before;

    ::kill (pid, SIGTERM);
    const int status = waitForExit (pid, 60);
    const auto output = log.loadFileAsString();
    EXPECT_EQ (status, 0) << output;
    EXPECT_TRUE (output.contains ("ok recording result 8,")) << output;
    EXPECT_TRUE (output.contains ("BrenmarDJ stopped.")) << output;

    const auto mix = sessiontest::readLeft (recording);
    EXPECT_GT (mix.size(), (std::size_t) 44100) << output;
    float loudest = 0.0f;
    for (float x : mix)
        loudest = std::max (loudest, std::abs (x));
    EXPECT_GT (loudest, 0.05f) << "the recording holds the mix";
}

// A recording that fails partway (here its file may not grow past 256 KiB,
// as on a full disk) is told at once, as a line of its own, while nothing
// else is asked; `record stop` then tells the same result.
TEST (Application, ARecordingThatFailsPartwayIsToldAtOnce)
{
    testkit::TemporaryFolder folder;
    const auto recording = folder.file ("mix.wav");
    const auto log = folder.file ("log.txt");
    int commands[2] = { -1, -1 };
    ASSERT_EQ (::pipe (commands), 0);
    const pid_t pid = startApplication ({ "--audio-device", "null", "--stdin" }, log, commands[0], 256 * 1024);
    ::close (commands[0]);
    ASSERT_GT (pid, 0);
    const auto send = [&] (const std::string& text) {
        return ::write (commands[1], text.data(), text.size()) == (ssize_t) text.size();
    };
    const auto waitForLog = [&] (const juce::String& text) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (! log.loadFileAsString().contains (text) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        return log.loadFileAsString().contains (text);
    };

    ASSERT_TRUE (send ("record start " + recording.getFullPathName().toStdString() + "\n"));
    EXPECT_TRUE (waitForLog ("ok recording " + recording.getFullPathName())) << log.loadFileAsString();
    // Nothing more is sent until the failure has been told.
    EXPECT_TRUE (waitForLog ("error: recording result 10, ")) << log.loadFileAsString();
    const auto told = log.loadFileAsString();
    EXPECT_TRUE (told.contains ("ms written (stopped: a write failed or the file went)")) << told;
    EXPECT_TRUE (send ("record stop\nquit\n"));
    ::close (commands[1]);
    EXPECT_EQ (waitForExit (pid, 60), 0) << log.loadFileAsString();
    const auto output = log.loadFileAsString();
    EXPECT_TRUE (output.fromFirstOccurrenceOf ("error: recording result 10, ", false, false)
                     .contains ("error: recording result 10, ")) << output;
    EXPECT_LE (recording.getSize(), 256 * 1024);
}
