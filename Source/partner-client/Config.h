#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace beatport
{

// What the application gives the client: an environment and settings by
// key ("api_url", "http_timeout", "debug_networking", ...).
struct PartnerConfig
{
    int environment = 1;
    std::map<std::string, std::string> values;
};

// Every tunable of the partner client, each with a built-in default that a
// PartnerConfig may override by key. Bad values throw from the constructor
// (std::out_of_range, or the standard conversion exceptions).
//
// Threads: built once; read-only afterwards, so any thread may read it.
class Config
{
public:
    enum Setting : int
    {
        client_version = 0,
        log_enable = 1,
        log_level = 2,
        stdout_log_level = 3,
        track_cache_size = 8,
        analytics_period = 9,
        database_size_limit = 12,
        api_url = 13,
        http_timeout = 14,
        http_low_speed_rate = 15,
        http_low_speed_timeout = 16,
        debug_networking = 17,
        max_concurrent_downloads = 18
    };

    explicit Config (const PartnerConfig& partner = {});

    bool getBool (Setting setting, bool fallback = false) const;
    int getInt (Setting setting, int fallback = 0) const;
    std::uint64_t getUint64 (Setting setting, std::uint64_t fallback = 0) const;
    const char* getText (Setting setting, const char* fallback = "") const;
    const std::string& str (Setting setting) const;

    // The API base URL of an environment (0 Beatport staging, 1 Beatport,
    // 2 Beatsource staging, 3 Beatsource), or "unset".
    static std::string environmentUrl (int environment);

private:
    std::map<Setting, bool> bools;
    std::map<Setting, std::int32_t> ints;
    std::map<Setting, std::uint64_t> numbers;
    std::map<Setting, std::string> texts;
};

} // namespace beatport
