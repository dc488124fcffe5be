/*
 * Wraps POSIX file calls and some random, time and name helpers as free functions without shared
 * state. The file and folder tests use lstat, so a symbolic link counts as neither, and
 * list_folder() and make_folder() inherit that. Failures come back as false, 0 or an empty result,
 * which for sizes and listings looks the same as something empty.
 */
#include "FileHelpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace beatport::os
{

namespace
{
// Seeded afresh for each call, so threads share no generator.
std::mt19937 seededGenerator()
{
    std::random_device device ("/dev/urandom");
    return std::mt19937 (device());
}

bool writeAll (int fd, const std::string& content)
{
    std::size_t done = 0;
    while (done < content.size())
    {
        // write() may take only part of the data or be interrupted by a signal, so the loop goes
        // on from `done`. A result of 0 counts as failure, which keeps the loop from spinning.
        const auto wrote = ::write (fd, content.data() + done, content.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += (std::size_t) wrote;
    }
    return true;
}
} // namespace

std::string join (const std::string& folder, const std::string& name) { return folder + "/" + name; }

bool make_folder (const std::string& path)
{
    if (::mkdir (path.c_str(), 0700) == 0)
        return true;
    // An existing path passes only when it is a real folder. Missing parents are not created.
    return errno == EEXIST && is_folder (path);
}

bool remove_file (const std::string& path) { return ::unlink (path.c_str()) == 0; }

std::size_t file_size (const std::string& path)
{
    struct stat info {};
    return ::stat (path.c_str(), &info) == 0 ? (std::size_t) info.st_size : 0;
}

bool read_file (const std::string& path, std::string& content)
{
    content.clear();
    FILE* file = std::fopen (path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char buffer[16384];
    for (std::size_t got; (got = std::fread (buffer, 1, sizeof (buffer), file)) > 0;)
        content.append (buffer, got);
    std::fclose (file);
    return true;
}

std::size_t write_file (const std::string& path, const std::string& content, bool viaTemporary)
{
    const auto target = viaTemporary ? path + ".tmp" : path;
    const int fd = ::open (target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    // A file that was there before keeps its mode otherwise.
    ::fchmod (fd, 0600);
    bool ok = writeAll (fd, content);
    // fsync and close stand left of the && so that both run even after a failed write. Syncing
    // before the rename keeps the final name from pointing at data that was not flushed.
    ok = ::fsync (fd) == 0 && ok;
    ok = ::close (fd) == 0 && ok;
    if (ok && viaTemporary)
        ok = ::rename (target.c_str(), path.c_str()) == 0;
    // With a temporary, an older file at `path` survives the failure; a direct write has already
    // truncated it, and it is removed here.
    if (! ok)
    {
        ::unlink (target.c_str());
        return 0;
    }
    // Empty content also yields 0, although the file has been written.
    return content.empty() ? 0 : content.size();
}

bool is_folder (const std::string& path)
{
    struct stat info {};
    return ! path.empty() && path.size() < 1024 && ::lstat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
}

bool is_file (const std::string& path)
{
    struct stat info {};
    return ! path.empty() && path.size() < 1024 && ::lstat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode);
}

std::vector<std::string> list_folder (const std::string& path, bool withFolders)
{
    std::vector<std::string> names;
    DIR* folder = ::opendir (path.c_str());
    if (folder == nullptr)
        return names;
    while (const dirent* entry = ::readdir (folder))
    {
        const std::string name = entry->d_name;
        const auto full = join (path, name);
        if (is_file (full) || (withFolders && (is_folder (full) || name == "." || name == "..")))
            names.push_back (name);
    }
    ::closedir (folder);
    return names;
}

std::string file_name (const std::string& path)
{
    const auto slash = path.rfind ('/');
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

std::string stem (const std::string& path)
{
    // Only the last extension goes: "a/17.482.ev.txt" gives "17.482.ev", and ".hidden" gives an
    // empty stem.
    auto name = file_name (path);
    const auto dot = name.rfind ('.');
    return dot == std::string::npos ? name : name.substr (0, dot);
}

bool ends_with (const std::string& text, const std::string& suffix)
{
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the suffix.
    return text.size() >= suffix.size() && text.compare (text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string uuid()
{
    auto generator = seededGenerator();
    std::uniform_int_distribution<int> digit (0, 15), variant (8, 11);
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 32; ++i)
    {
        // `i` counts hex digits, not characters, so the dashes give groups of 8-4-4-4-12. Digit 12
        // is the version and digit 16 the variant, one of 8, 9, a or b.
        if (i == 8 || i == 12 || i == 16 || i == 20)
            text += '-';
        text += i == 12 ? '4' : i == 16 ? hex[variant (generator)] : hex[digit (generator)];
    }
    return text;
}

long long random_number (long long low, long long high)
{
    auto generator = seededGenerator();
    // Both ends are included, and low must not exceed high.
    return std::uniform_int_distribution<long long> (low, high) (generator);
}

long long now()
{
    return std::chrono::duration_cast<std::chrono::seconds> (std::chrono::system_clock::now().time_since_epoch()).count();
}

void sleep_ms (long milliseconds) { std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds)); }

long long id_from_file_name (const std::string& name)
{
    const auto base = stem (name);
    long long id = 0;
    for (char c : base)
    {
        if (c < '0' || c > '9')
            break;
        // For "123_a.mp3" the stem "123_a" gives 1, 12, 123 and stops at the underscore. The
        // leading digits must fit in a long long.
        id = id * 10 + (c - '0');
    }
    return id;
}

} // namespace beatport::os
