/*
 * Passes each log line to stderr, if its level reaches the threshold, and then to the registered
 * sinks in the order they were added. The sink list and threshold are one process-wide state that
 * is reached through State. Sinks are held as plain pointers and not owned, so each must be
 * removed before it is destroyed, as TraceSink does in its destructor.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/time.h"

namespace engine {
namespace {
struct LogState {
    std::vector<LogSink*> sinks;
    LogLevel stderrLevel = LogLevel::Warning;
};
LogState& State() {
    // Built on first use, so logging also works from the constructors of other static objects.
    static LogState state;
    return state;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    // The precision argument bounds the print because a string_view need not end in a null
    // character.
    if (level >= s.stderrLevel)
        std::fprintf(stderr, "%s: %.*s\n", LogLevelName(level), static_cast<int>(message.size()),
                     message.data());
    // A sink must not add or remove sinks from its Write, as that would invalidate this loop.
    for (LogSink* sink : s.sinks) sink->Write(level, message);
}

bool Log::Tracing() {
    const LogState& s = State();
    return !s.sinks.empty() || s.stderrLevel <= LogLevel::Info;
}

void Log::AddSink(LogSink* sink) {
    State().sinks.push_back(sink);
}
void Log::RemoveSink(LogSink* sink) {
    auto& v = State().sinks;
    v.erase(std::remove(v.begin(), v.end(), sink), v.end());
}
void Log::SetStderrLevel(LogLevel minimum) {
    State().stderrLevel = minimum;
}

bool LogCapture::Contains(std::string_view text) const {
    return Count(text) > 0;
}
int LogCapture::Count(std::string_view text) const {
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const Entry& e) {
        return e.message.find(text) != std::string::npos;
    }));
}

TraceSink::TraceSink(const std::string& path) {
    if (path == "-") {
        file_ = stdout;
    } else {
        file_ = std::fopen(path.c_str(), "w");
        ownsFile_ = true;
    }
    // A sink whose file did not open is never registered, so Write can rely on file_ being
    // non-null.
    if (file_) Log::AddSink(this);
}
TraceSink::~TraceSink() {
    if (!file_) return;
    Log::RemoveSink(this);
    if (ownsFile_)
        std::fclose(file_);
    else
        std::fflush(file_);
}
void TraceSink::Write(LogLevel level, std::string_view message) {
    std::fprintf(file_, "[frame %llu] %s: %.*s\n",
                 static_cast<unsigned long long>(Time::frameCount()), LogLevelName(level),
                 static_cast<int>(message.size()), message.data());
    std::fflush(file_);  // a trace is read while the game runs, or after it crashed
}

}  // namespace engine
