/*
 * Runs child programs for tests over pipes, with standard output and error merged into one stream.
 * One path runs a program to its end under a deadline; the other keeps it alive as a session that
 * is written to and read line by line. A session holds a process id and two descriptors, with -1
 * for one it does not have. Bytes go from the pipe into a pending buffer, and only complete lines
 * move on to the transcript. Finishing closes the input, drains the output and reaps the child;
 * the destructor kills a child that is still held.
 */
#include "support/ToolProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testkit
{

ToolRun runTool (const juce::String& program, const juce::StringArray& arguments, int timeoutMs)
{
    ToolRun result;
    int out[2] = { -1, -1 };
    // Close-on-exec keeps the raw descriptors out of executed programs; the copies that dup2 makes
    // do not inherit the flag. A stray write end in another child would hold back the end of file
    // that the read loop waits for.
    if (::pipe2 (out, O_CLOEXEC) != 0)
        return result;
    std::vector<std::string> words { program.toStdString() };
    for (const auto& argument : arguments)
        words.push_back (argument.toStdString());
    // These pointers reach into the strings of `words`, which must not grow from here on.
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back (word.data());
    argv.push_back (nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
    {
        ::close (out[0]);
        ::close (out[1]);
        return result;
    }
    if (pid == 0)
    {
        // A process group of its own: on a timeout the program goes with
        // everything it started (an X server, the application under test).
        ::setpgid (0, 0);
        ::dup2 (out[1], STDOUT_FILENO);
        ::dup2 (out[1], STDERR_FILENO);
        ::execvp (argv[0], argv.data());
        ::_exit (127);
    }
    ::setpgid (pid, pid);
    ::close (out[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    bool timedOut = false;
    char buffer[65536];
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
        {
            timedOut = true;
            break;
        }
        pollfd ready { out[0], POLLIN, 0 };
        // Waits in slices of at most a second. A slice without data, or one cut short by a signal,
        // leaves `revents` at 0 and goes back to the deadline check.
        if (::poll (&ready, 1, (int) std::min<long long> (left, 1000)) < 0 && errno != EINTR)
            break;
        if (ready.revents == 0)
            continue;
        const auto got = ::read (out[0], buffer, sizeof (buffer));
        if (got > 0)
            result.output.append (buffer, (std::size_t) got);
        else if (got == 0 || errno != EINTR)
            break; // every writer is gone
    }
    if (timedOut)
    {
        ::kill (-pid, SIGKILL);
        // What the killed programs had written is still in the pipe.
        for (pollfd ready { out[0], POLLIN, 0 }; ::poll (&ready, 1, 100) > 0;)
        {
            // This drain ends at end of file or after 100 ms without data.
            const auto got = ::read (out[0], buffer, sizeof (buffer));
            if (got <= 0)
                break;
            result.output.append (buffer, (std::size_t) got);
        }
        result.output += "\n[" + program.toStdString() + " did not end within " + std::to_string (timeoutMs) + " ms: killed]\n";
    }
    ::close (out[0]);
    int status = 0;
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    // A timeout keeps the initial -1. A program ended by signal 11 gives 128 + 11 = 139.
    if (! timedOut)
        result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    return result;
}

// `execv` does no PATH search, so `program` must be a path here, unlike in runTool.
ToolSession::ToolSession (const std::string& program, const std::vector<std::string>& arguments,
                          const Environment& environment)
{
    int in[2] = { -1, -1 }, out[2] = { -1, -1 };
    if (::pipe2 (in, O_CLOEXEC) != 0)
        return;
    if (::pipe2 (out, O_CLOEXEC) != 0)
    {
        ::close (in[0]);
        ::close (in[1]);
        return;
    }
    // Everything the child needs is made before the fork.
    std::vector<char*> argv { const_cast<char*> (program.c_str()) };
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);
    pid = ::fork();
    if (pid == 0)
    {
        ::dup2 (in[0], STDIN_FILENO);
        ::dup2 (out[1], STDOUT_FILENO);
        ::dup2 (out[1], STDERR_FILENO);
        // Set in the child only, so the test's own environment stays as it was; the 1 replaces a
        // value that already exists.
        for (const auto& [name, value] : environment)
            ::setenv (name.c_str(), value.c_str(), 1);
        ::execv (program.c_str(), argv.data());
        ::_exit (127);
    }
    ::close (in[0]);
    ::close (out[1]);
    input = in[1];
    output = out[0];
    // A child that is gone must not end the test with SIGPIPE.
    std::signal (SIGPIPE, SIG_IGN);
}

ToolSession::~ToolSession()
{
    if (pid > 0)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }
    if (input >= 0)
        ::close (input);
    if (output >= 0)
        ::close (output);
}

bool ToolSession::send (const std::string& text)
{
    // Adds no newline, and succeeds only when a single write takes the whole text.
    return input >= 0 && ::write (input, text.data(), text.size()) == (ssize_t) text.size();
}

std::optional<std::string> ToolSession::readLine (int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        // Buffered lines come first, before the time check, so a timeout of 0 still returns them
        // but never touches the pipe. With "ab\ncd" pending, "ab" is returned and "cd" stays.
        if (const auto end = pending.find ('\n'); end != std::string::npos)
        {
            auto line = pending.substr (0, end);
            pending.erase (0, end + 1);
            lines += line + "\n";
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (until - std::chrono::steady_clock::now()).count();
        if (output < 0 || left <= 0)
            return std::nullopt;
        pollfd waiting { output, POLLIN, 0 };
        if (::poll (&waiting, 1, (int) left) <= 0)
            continue;
        char buffer[4096];
        const auto n = ::read (output, buffer, sizeof (buffer));
        if (n <= 0)
        {
            ::close (output);
            // Going round again ends in the `output < 0` check, since no complete line is left.
            output = -1;
            continue;
        }
        pending.append (buffer, (size_t) n);
    }
}

std::optional<std::string> ToolSession::readLineStartingWith (const std::string& prefix, int timeoutMs)
{
    // One deadline covers all the lines passed over: after 300 of 1000 ms, the next read gets 700.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (until - std::chrono::steady_clock::now()).count();
        auto line = readLine ((int) std::max<long long> (left, 0));
        if (! line || line->rfind (prefix, 0) == 0)
            return line;
    }
}

int ToolSession::finish (int timeoutMs)
{
    // End of file on its standard input is what tells the program to finish.
    if (input >= 0)
        ::close (input);
    input = -1;
    if (pid <= 0)
        return -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        // Its output is read meanwhile, so it never waits on a full pipe.
        while (readLine (0))
        {
        }
        int status = 0;
        if (::waitpid (pid, &status, WNOHANG) == pid)
        {
            // The child is reaped, so the destructor must not signal this id, which the system may
            // give to another process.
            pid = -1;
            while (readLine (50))
            {
            }
            return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        }
        if (std::chrono::steady_clock::now() >= until)
            return -1;
        readLine (20);
    }
}

} // namespace testkit
