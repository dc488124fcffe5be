/*
 * Hands out named spdlog loggers that write to one of two shared sinks, one forwarding lines to
 * LogSink and one dropping them. setupLogSinks has to run before getLogger for output to appear,
 * because a logger keeps the sink it was created with. A message must pass the logger's level and
 * then the sink's.
 */
#include "PartnerLog.h"

#include "Source/Common/Tools/LogSink.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/null_sink.h>

#include <map>
#include <mutex>

namespace beatport
{

namespace
{
class LogSinkOutput final : public spdlog::sinks::base_sink<std::mutex>
{
protected:
    void sink_it_ (const spdlog::details::log_msg& message) override
    {
        spdlog::memory_buf_t formatted;
        formatter_->format (message, formatted);
        std::string line (formatted.data(), formatted.size());
        // Strips the line end that spdlog's formatter adds by default.
        while (! line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        vqxfrm::LogSink::write (vqxfrm::LogSink::redact (line));
    }

    void flush_() override {}
};

// Guards the registry and both sink pointers.
std::mutex registryLock;
std::map<std::string, PartnerLog::Logger> registry;
std::shared_ptr<spdlog::sinks::sink> outputSink, nullSink;
} // namespace

int PartnerLog::setupLogSinks (const Config& config)
{
    const std::lock_guard<std::mutex> lock (registryLock);
    if (config.getBool (Config::log_enable))
    {
        if (outputSink == nullptr)
            outputSink = std::make_shared<LogSinkOutput>();
        // Turns the scale round: 6 becomes spdlog's 0, trace, and 0 becomes 6, off. This runs on
        // each enabled call, so loggers already using the sink follow the change.
        outputSink->set_level ((spdlog::level::level_enum) (6 - config.getInt (Config::stdout_log_level, 6)));
    }
    else if (nullSink == nullptr)
        nullSink = std::make_shared<spdlog::sinks::null_sink_mt>();
    return config.getInt (Config::log_level, 1);
}

PartnerLog::Logger PartnerLog::getLogger (const std::string& name, int level)
{
    const std::lock_guard<std::mutex> lock (registryLock);
    // An existing logger is returned as it is, so `level` counts only for a new name.
    if (const auto found = registry.find (name); found != registry.end())
        return found->second;
    if (outputSink == nullptr && nullSink == nullptr)
        nullSink = std::make_shared<spdlog::sinks::null_sink_mt>();
    auto logger = std::make_shared<spdlog::logger> (name, outputSink != nullptr ? outputSink : nullSink);
    logger->set_level ((spdlog::level::level_enum) (6 - std::min (std::max (level, 0), 6)));
    registry[name] = logger;
    return logger;
}

} // namespace beatport
