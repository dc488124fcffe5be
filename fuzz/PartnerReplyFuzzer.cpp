// Feeds arbitrary bytes to the partner client as a track metadata reply
// (saved as a `tracks` row in a database in memory, as a full track and as
// a preview), as an error reply's text, and as an event file.

#include "Source/partner-client/AssetDatabase.h"
#include "Source/partner-client/AssetManager.h"
#include "Source/partner-client/DataStore.h"
#include "Source/partner-client/EventStore.h"
#include "Source/partner-client/HttpClient.h"
#include "Source/partner-client/Json.h"
#include "Source/partner-client/PartnerLog.h"

#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static auto logger = beatport::PartnerLog::getLogger ("beatport", 0);
    static beatport::DataStore store (logger, ":memory:", 52428800);
    static beatport::TrackStatements statements (store);
    const std::string text (reinterpret_cast<const char*> (data), size);

    for (bool fullTrack : { true, false })
    {
        beatport::json_unique_ptr root (beatport::json_parse (text.c_str()));
        if (root == nullptr)
            break;
        try
        {
            statements.save_metadata (1 + (long long) fullTrack, root.get(), fullTrack);
        }
        catch (const std::runtime_error&)
        {
        }
    }

    beatport::Response reply;
    reply.status = 404;
    reply.status_text = "Not Found";
    reply.body = text;
    (void) beatport::AssetManager::error_text (reply);

    std::string uri, payload, problem;
    beatport::EventStore::read_event (text, uri, payload, problem);
    return 0;
}
