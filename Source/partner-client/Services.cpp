/*
 * Builds the logger and HTTP client from the configuration and, if asked to, passes curl's debug
 * output to the log.
 */
#include "Services.h"

#include <curl/curl.h>

namespace beatport
{

namespace
{
int logTransfer (void*, int type, char* data, std::size_t size, void* user)
{
    // In curl's enum the body data types follow CURLINFO_HEADER_OUT, so bodies are left out.
    if (type > CURLINFO_HEADER_OUT || size == 0)
        return 0;
    auto& logger = *static_cast<spdlog::logger*> (user);
    std::string_view text (data, size);
    while (! text.empty())
    {
        // A CR LF pair yields an empty piece between its two characters, which is skipped.
        const auto end = text.find_first_of ("\r\n");
        const auto line = text.substr (0, end);
        if (! line.empty())
            logger.debug ("CURL - {}", line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix (end + 1);
    }
    return (int) size;
}
} // namespace

Services::Services (const PartnerConfig& partner)
    : config (partner),
      logger (PartnerLog::getLogger ("beatport", PartnerLog::setupLogSinks (config))),
      http (config.str (Config::api_url), (long) config.getUint64 (Config::http_timeout, 600))
{
    if (config.getBool (Config::debug_networking))
        http.set_debug_callback (logTransfer, logger.get());
}

} // namespace beatport
