#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace djplay
{

// The network side of a firmware update: fetching the update list from the
// firmware server and downloading a listed archive, extracting it into the
// download folder (emptied first) and choosing the connected model's image.
// Only https addresses are used; certificates are verified (Url settings);
// a status other than 200 is a failed request.
//
// The blocking forms run on any thread but the audio thread. A client runs
// one request of the asynchronous forms on a thread of its own and delivers
// the outcome on the message thread, unless the client is gone by then; the
// destructor ends a running transfer and waits for its thread.
class FirmwareUpdateClient
{
public:
    static constexpr const char* kListPath = "/hw-firm/firm_update_info.txt";
    static constexpr std::size_t kMaxListBytes = 1 << 16;
    static constexpr std::size_t kMaxArchiveBytes = 16 << 20;

    struct ListResult
    {
        bool failed = true; // no answer, refused, or a status other than 200
        juce::MemoryBlock data;
    };

    enum class Outcome
    {
        success = 0,
        notFoundFile = 1000,
        failedUncompress = 1001,
        notFoundUncompressFile = 1002,
        failedDownload = 1007,
        noUsableAddress = 1008
    };

    struct Download
    {
        Outcome outcome = Outcome::failedDownload;
        juce::File image;
        juce::String identifier;
    };

    // "kzt410", "kzttiko4", or empty for another name.
    static juce::String identifierFor (const juce::String& modelName);
    static bool isUsableAddress (const juce::String& url);

    // GET of the list path on `server` ("https://host[:port]"); an empty or
    // non-https server fails without a request.
    // `abort`, when set by another thread, ends the transfer at once.
    static ListResult fetchList (const juce::String& server, const std::atomic<bool>* abort = nullptr);
    // Downloads `url` to a temporary file, extracts it into `folder` and
    // picks the image whose name holds the identifier of `modelName`.
    static Download downloadFirmware (const juce::String& url, const juce::String& modelName,
                                      const juce::File& folder, const std::atomic<bool>* abort = nullptr);

    FirmwareUpdateClient() = default;
    ~FirmwareUpdateClient();

    void startListFetch (const juce::String& server, std::function<void (ListResult)> done);
    void startDownload (const juce::String& url, const juce::String& modelName, const juce::File& folder,
                        std::function<void (Download)> done);

private:
    void startWork (std::function<std::function<void()> (const std::atomic<bool>*)> work);

    std::thread worker;
    // Cleared by the destructor before it joins, so an outcome posted after
    // that is dropped.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    // Set by the destructor: the running transfer ends at once.
    std::atomic<bool> abort { false };
};

} // namespace djplay
