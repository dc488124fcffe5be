#include "SoundCloudClient.h"

#include "Source/streaming/StreamingService.h"

#include <algorithm>

namespace soundcloud
{

SoundCloudClient::SoundCloudClient (streaming::StreamingService* s) : service (s)
{
    if (service != nullptr)
        service->addListener (this);
}

SoundCloudClient::~SoundCloudClient()
{
    if (service != nullptr)
        service->removeListener (this);
}

void SoundCloudClient::addListener (Listener* listener)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void SoundCloudClient::removeListener (Listener* listener)
{
    const std::lock_guard<std::mutex> guard (lock);
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

template <typename Call>
void SoundCloudClient::tell (Call&& call)
{
    size_t index;
    {
        const std::lock_guard<std::mutex> guard (lock);
        index = listeners.size();
    }
    while (index > 0)
    {
        Listener* listener = nullptr;
        {
            const std::lock_guard<std::mutex> guard (lock);
            index = std::min (index, listeners.size());
            if (index == 0)
                return;
            listener = listeners[--index];
        }
        call (*listener);
    }
}

void SoundCloudClient::didLogin()
{
    const bool loggedIn = service != nullptr && service->isLoggedIn();
    tell ([loggedIn] (Listener& l) { l.loginStateChanged (loggedIn); });
}

void SoundCloudClient::didLoginError (streaming::SignInErrorType)
{
    tell ([] (Listener& l) { l.loginFailed ({}); });
}

void SoundCloudClient::didLogout()
{
    tell ([] (Listener& l) { l.loginStateChanged (false); });
}

} // namespace soundcloud
