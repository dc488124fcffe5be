#pragma once

#include "Config.h"

#include <spdlog/spdlog.h>

#include <memory>
#include <string>

namespace beatport
{

// The client's named loggers. With "log_enable" every logger writes to the
// engine's log sink (vqxfrm::LogSink), each line passed through the sink's
// redaction so that no token, code or state reaches a log; without it, to a
// sink that drops everything. Once the log-sink output exists, every logger
// created afterwards uses it; a logger's level is fixed when it is created.
//
// Threads: any thread; the registry has its own lock and the sinks are
// thread-safe.
class PartnerLog
{
public:
    using Logger = std::shared_ptr<spdlog::logger>;

    // Makes sure the sink the configuration asks for exists; returns the
    // "log_level" number (0 off ... 6 trace).
    static int setupLogSinks (const Config& config);
    // The logger of that name: the existing one untouched, or a new one
    // with the threshold of `level`.
    static Logger getLogger (const std::string& name, int level);
};

} // namespace beatport
