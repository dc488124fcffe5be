/*
 * Passes a URL between two processes as the whole content of one stream connection, whose end is
 * the sender closing it. The constructor sets up the socket and starts run() only if every step
 * succeeded; run() then serves connections one after another until the destructor stops it. send()
 * is the other end and needs no object, only the same path.
 */
#include "OpenUrlChannel.h"

#include "Source/Platform/Foundation/SecretStore.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform
{

namespace
{
bool addressOf (const juce::File& file, sockaddr_un& address)
{
    const auto path = file.getFullPathName().toStdString();
    std::memset (&address, 0, sizeof (address));
    address.sun_family = AF_UNIX;
    // One byte stays free for the terminating zero that the memset above left: with Linux's
    // 108-byte sun_path, 107 bytes fit and 108 are refused rather than cut.
    if (path.size() >= sizeof (address.sun_path))
        return false;
    std::memcpy (address.sun_path, path.c_str(), path.size());
    return true;
}

} // namespace

OpenUrlChannel::OpenUrlChannel (juce::File file, std::function<void (const juce::String&)> onUrlIn)
    : socketFile (std::move (file)), onUrl (std::move (onUrlIn))
{
    sockaddr_un address {};
    if (! SecretStore::makePrivateFolder (socketFile.getParentDirectory()) || ! addressOf (socketFile, address))
        return;
    descriptor = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return;
    ::unlink (address.sun_path);
    // The mode is narrowed between bind and listen, because connections are refused until listen
    // and so none can arrive under the wider default mode.
    if (::bind (descriptor, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::chmod (address.sun_path, 0600) != 0 || ::listen (descriptor, 4) != 0)
    {
        ::close (descriptor);
        // Makes isListening() false and keeps the destructor from closing the descriptor a second
        // time.
        descriptor = -1;
        return;
    }
    thread = std::thread ([this] { run(); });
}

OpenUrlChannel::~OpenUrlChannel()
{
    // The join comes before the close so that run() never polls a closed descriptor; an idle
    // listener sees the flag within one 100 ms poll.
    stopping.store (true, std::memory_order_relaxed);
    if (thread.joinable())
        thread.join();
    if (descriptor >= 0)
    {
        ::close (descriptor);
        ::unlink (socketFile.getFullPathName().toRawUTF8());
    }
}

void OpenUrlChannel::run()
{
    while (! stopping.load (std::memory_order_relaxed))
    {
        pollfd waiting { descriptor, POLLIN, 0 };
        if (::poll (&waiting, 1, 100) <= 0)
            continue;
        const int connection = ::accept4 (descriptor, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;

        ucred peer {};
        socklen_t size = sizeof (peer);
        // For any other user the read loop and the callback are both skipped, and the connection
        // is just closed.
        const bool sameUser = ::getsockopt (connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
        timeval timeout { 2, 0 };
        ::setsockopt (connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof (timeout));

        std::string text;
        char chunk[1024];
        // Reading may pass the limit by one chunk, at most 8192 + 1024 bytes, which is how the
        // check below recognises an overlong text and drops it instead of passing on a shortened
        // one.
        while (sameUser && text.size() <= (size_t) kMaxUrlBytes)
        {
            const auto got = ::recv (connection, chunk, sizeof (chunk), 0);
            if (got <= 0)
                break;
            text.append (chunk, (size_t) got);
        }
        ::close (connection);
        while (! text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (sameUser && ! text.empty() && text.size() <= (size_t) kMaxUrlBytes && text.find ('\n') == std::string::npos)
            onUrl (juce::String::fromUTF8 (text.data(), (int) text.size()));
    }
}

bool OpenUrlChannel::send (const juce::File& file, const juce::String& url)
{
    sockaddr_un address {};
    const auto text = url.toStdString();
    if (text.empty() || text.size() > (size_t) kMaxUrlBytes || ! addressOf (file, address))
        return false;
    const int connection = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0)
        return false;
    bool ok = ::connect (connection, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
    std::size_t sent = 0;
    while (ok && sent < text.size())
    {
        // A stream socket may take only part of the text, hence the loop; MSG_NOSIGNAL turns a
        // peer that has closed into an error return instead of a SIGPIPE.
        const auto wrote = ::send (connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        ok = wrote > 0;
        sent += ok ? (std::size_t) wrote : 0;
    }
    ::close (connection);
    return ok;
}

} // namespace platform
