#pragma once

#include "Config.h"
#include "HttpClient.h"
#include "PartnerLog.h"

namespace beatport
{

// The finished configuration with the logger ("beatport") and the HTTP
// client built from it; each client owns one. With "debug_networking" the
// transport's text and header lines are logged at debug level as
// "CURL - {}", one line each, through the logger's redaction (the
// Authorization value, codes, tokens and states never appear).
//
// Threads: built and destroyed on the client's thread; the members are
// thread-safe.
class Services
{
public:
    explicit Services (const PartnerConfig& partner);

    Config config;
    PartnerLog::Logger logger;
    HttpClient http;
};

} // namespace beatport
