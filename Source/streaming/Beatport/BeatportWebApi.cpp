/*
 * Makes one blocking call out of the partner client's asynchronous queries. Each get creates a
 * listing, whose run sends the first query and waits on an event; replies enter through onReply,
 * and handle collects their models, then either asks for the next page or finishes. The listing's
 * lock guards the models and the complete flag, which also tells late replies that nobody is
 * waiting.
 */
#include "BeatportWebApi.h"

#include "Source/partner-client/Request.h"

#include <juce_events/juce_events.h>

#include <mutex>

namespace beatport::WebAPI
{

std::atomic<int> API::replyBoundMs { API::kDefaultReplyBoundMs };

namespace
{
// One listing in flight. It lives on the heap, one count for the caller and
// one for every query sent, so that a reply arriving after the caller gave
// up finds it alive; the caller copies the models out only when complete.
template <typename T>
struct Listing : juce::ReferenceCountedObject
{
    // Recursive because handle holds it while sending the next page, and a client that answers
    // inside query comes back into handle on the same thread.
    std::recursive_mutex lock;
    juce::Array<T> items;
    query::status status = query::ok;
    bool complete = false;
    int limit = 0;
    juce::String key; // the keyed form's member; empty for the paged form
    juce::WaitableEvent done { true };

    static void onReply (client* c, void* user, request* sent, query::status replyStatus, const char*, json* value,
                         const char* next, const char*, int, int, int, int)
    {
        auto* listing = static_cast<Listing*> (user);
        if (listing == nullptr)
            return;
        // Taken before the query's count is dropped: if the caller has already left, that count
        // may be the last, and the listing would be deleted before handle runs.
        const juce::ReferenceCountedObjectPtr<Listing> self (listing);
        listing->decReferenceCount(); // the query's count; self holds it meanwhile
        listing->handle (c, sent, replyStatus, value, next);
    }

    void handle (client* c, request* sent, query::status replyStatus, json* value, const char* next)
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        if (complete)
            return;
        if (replyStatus != query::ok)
        {
            finish (replyStatus);
            return;
        }
        const json* list = value;
        // A reply without the member gives no list, which ends as an empty result with status ok.
        if (key.isNotEmpty())
            list = value != nullptr ? json_get (value, key.toRawUTF8()) : nullptr;
        if (list != nullptr && (list->type == json::array || list->type == json::object))
            for (const auto* e = list->child; e != nullptr; e = e->next)
            {
                T model;
                model.read (e);
                items.add (model);
            }
        // The limit is tested between pages and nothing is cut off: with a limit of 60 and pages
        // of 50, the second page is still fetched and 100 models are returned.
        if (key.isEmpty() && next != nullptr && items.size() < limit && c != nullptr && sent != nullptr)
        {
            // Counted before the query is sent, since the reply may arrive inside query and give
            // this count back at once.
            incReferenceCount();
            c->query (&Listing::onReply, this, sent->clone (next).release());
            return;
        }
        finish (query::ok);
    }

    void finish (query::status s)
    {
        status = s;
        complete = true;
        done.signal();
    }

    void run (client* c, const juce::String& text, juce::Array<T>& out, query::status& outStatus, int boundMs)
    {
        incReferenceCount();
        c->query (&Listing::onReply, this, new request (text.toStdString()));
        // Waits without the lock, which the replies need in order to get through handle.
        const bool answered = done.wait (boundMs);
        const std::lock_guard<std::recursive_mutex> guard (lock);
        // An answer that completes between the time-out and the lock is refused as well, so a
        // timed-out caller's array stays as it was.
        if (! answered || ! complete)
        {
            // Later replies find the listing complete and drop what they bring.
            complete = true;
            outStatus = query::cannotConnect;
            return;
        }
        // When a later page fails, the models of the earlier pages are still added, alongside the
        // failure status.
        out.addArray (items);
        outStatus = status;
    }
};
} // namespace

juce::String API::makePath (const juce::String& parameters) const
{
    return parameters.isEmpty() ? path : path + "?" + parameters;
}

template <typename T>
void API::get (client* c, juce::Array<T>& items, query::status& status, const juce::String& parameters, int limit)
{
    const juce::ReferenceCountedObjectPtr<Listing<T>> listing (new Listing<T>());
    listing->limit = limit;
    listing->run (c, makePath (parameters), items, status, replyBoundMs.load (std::memory_order_relaxed));
}

// The limit stays 0 here; a non-empty key is what stops handle from following next-page links.
void API::get (client* c, juce::Array<Model::Track>& items, query::status& status, const juce::String& parameters,
               const juce::String& key)
{
    const juce::ReferenceCountedObjectPtr<Listing<Model::Track>> listing (new Listing<Model::Track>());
    listing->key = key;
    listing->run (c, makePath (parameters), items, status, replyBoundMs.load (std::memory_order_relaxed));
}

// The template's body is visible only here, so a model type used from elsewhere needs its own line
// below or the program won't link.
template void API::get<Model::Track> (client*, juce::Array<Model::Track>&, query::status&, const juce::String&, int);
template void API::get<Model::Genre> (client*, juce::Array<Model::Genre>&, query::status&, const juce::String&, int);
template void API::get<Model::Playlist> (client*, juce::Array<Model::Playlist>&, query::status&, const juce::String&, int);
template void API::get<Model::PlaylistTrack> (client*, juce::Array<Model::PlaylistTrack>&, query::status&,
                                              const juce::String&, int);

} // namespace beatport::WebAPI
