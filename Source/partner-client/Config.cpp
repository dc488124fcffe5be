/*
 * Holds the settings in one map per value type and answers typed lookups from them. The
 * constructor writes the built-in defaults, derives the API address from the environment, and last
 * applies the partner's text values, using a key table that gives the setting and the conversion
 * for a key. A getter finds only settings kept in the maps it searches and otherwise returns a
 * fallback, so asking for a setting with the wrong type gives the fallback and no error.
 */
#include "Config.h"

#include <stdexcept>

namespace beatport
{

namespace
{
enum class Kind
{
    text,
    boolean,
    level,
    number
};

struct Key
{
    Config::Setting setting;
    Kind kind;
};

// A setting without a row here, such as track_cache_size, keeps its default whatever the partner
// sends.
const std::map<std::string, Key>& keyTable()
{
    static const std::map<std::string, Key> table {
        { "client_version", { Config::client_version, Kind::text } },
        { "log_enable", { Config::log_enable, Kind::boolean } },
        { "log_level", { Config::log_level, Kind::level } },
        { "api_url", { Config::api_url, Kind::text } },
        { "http_timeout", { Config::http_timeout, Kind::number } },
        { "http_low_speed_rate", { Config::http_low_speed_rate, Kind::number } },
        { "http_low_speed_timeout", { Config::http_low_speed_timeout, Kind::number } },
        { "debug_networking", { Config::debug_networking, Kind::boolean } },
        { "max_concurrent_downloads", { Config::max_concurrent_downloads, Kind::number } },
    };
    return table;
}

const std::map<std::string, std::uint64_t>& levelTable()
{
    static const std::map<std::string, std::uint64_t> table {
        { "off", 0 }, { "critical", 1 }, { "error", 2 }, { "warning", 3 }, { "info", 4 }, { "debug", 5 }, { "trace", 6 }
    };
    return table;
}

std::uint64_t parseUnsigned (const std::string& text)
{
    std::size_t used = 0;
    // stoull accepts a minus sign and wraps, turning "-1" into 18446744073709551615, so a leading
    // minus is refused before the conversion.
    if (! text.empty() && text[0] == '-')
        throw std::invalid_argument ("stoull");
    const auto value = std::stoull (text, &used, 10);
    // stoull stops at the first character that is no digit: "600s" would pass as 600, but used is
    // 3 and the size is 4, so it throws. Empty text and overflow already throw inside stoull.
    if (used != text.size())
        throw std::invalid_argument ("stoull");
    return value;
}
} // namespace

Config::Config (const PartnerConfig& partner)
{
    texts[client_version] = "0.0.0";
    bools[log_enable] = false;
    numbers[log_level] = 1;
    numbers[stdout_log_level] = 6;
    numbers[track_cache_size] = 20;
    numbers[analytics_period] = 100;
    // 50 * 1024 * 1024.
    numbers[database_size_limit] = 52428800;
    numbers[http_timeout] = 600;
    numbers[http_low_speed_rate] = 1000;
    numbers[http_low_speed_timeout] = 10;
    bools[debug_networking] = false;
    numbers[max_concurrent_downloads] = 4;
    // Must come before the loop, so that an api_url among the partner's values replaces the
    // environment's address.
    texts[api_url] = environmentUrl (partner.environment);

    for (const auto& [key, value] : partner.values)
    {
        const auto found = keyTable().find (key);
        // Unknown keys are skipped without an error, while a bad value under a known key throws
        // and no Config is built.
        if (found == keyTable().end())
            continue;
        const auto setting = found->second.setting;
        switch (found->second.kind)
        {
            case Kind::text: texts[setting] = value; break;
            case Kind::boolean:
                if (value != "true" && value != "false")
                    throw std::out_of_range ("Partner config boolean not true or false");
                bools[setting] = value == "true";
                break;
            // Level names are stored as numbers, "warning" as 3; at() throws std::out_of_range for
            // a name that is not in the table.
            case Kind::level: numbers[setting] = levelTable().at (value); break;
            case Kind::number: numbers[setting] = parseUnsigned (value); break;
        }
    }
}

std::string Config::environmentUrl (int environment)
{
    switch (environment)
    {
        case 0: return "https://api.staging.beatport.com/v4";
        case 1: return "https://api.beatport.com/v4";
        case 2: return "https://api.staging.beatsource.com/v4";
        case 3: return "https://api.beatsource.com/v4";
        default: return "unset";
    }
}

bool Config::getBool (Setting setting, bool fallback) const
{
    const auto found = bools.find (setting);
    return found != bools.end() ? found->second : fallback;
}

int Config::getInt (Setting setting, int fallback) const
{
    if (const auto found = ints.find (setting); found != ints.end())
        return found->second;
    // Numeric settings filled by the constructor are found here, for example http_timeout, which
    // gives 600 by default.
    if (const auto found = numbers.find (setting); found != numbers.end())
        return (int) found->second;
    return fallback;
}

std::uint64_t Config::getUint64 (Setting setting, std::uint64_t fallback) const
{
    const auto found = numbers.find (setting);
    return found != numbers.end() ? found->second : fallback;
}

// The pointer leads into this object's own map, so it must not be used after the Config is
// destroyed.
const char* Config::getText (Setting setting, const char* fallback) const
{
    const auto found = texts.find (setting);
    return found != texts.end() ? found->second.c_str() : fallback;
}

const std::string& Config::str (Setting setting) const
{
    // Static, so that the reference returned for a missing setting stays valid after the call.
    static const std::string empty;
    const auto found = texts.find (setting);
    return found != texts.end() ? found->second : empty;
}

} // namespace beatport
