// log.h — info, warning and error lines, written to every registered sink: stderr by default,
// a trace (stdout or a file, prefixed with the frame number) in the runner, a capture in tests.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };
const char* LogLevelName(LogLevel level);

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view message) = 0;
};

class Log {
public:
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    // True when an info line would reach anyone (a trace, a test capture, a verbose stderr):
    // callers that build trace text check it first, so untraced runs allocate nothing.
    static bool Tracing();

    static void AddSink(LogSink* sink);
    static void RemoveSink(LogSink* sink);
    // The default stderr sink prints warnings and errors; info lines only when verbose.
    static void SetStderrLevel(LogLevel minimum);
};

// Collects every line while it lives; for tests.
class LogCapture : public LogSink {
public:
    struct Entry {
        LogLevel level;
        std::string message;
    };
    LogCapture() { Log::AddSink(this); }
    ~LogCapture() override { Log::RemoveSink(this); }
    void Write(LogLevel level, std::string_view message) override {
        entries.push_back({level, std::string(message)});
    }
    bool Contains(std::string_view text) const;
    int Count(std::string_view text) const;  // lines containing text
    std::vector<Entry> entries;
};

// Writes "[frame N] level: message" lines to a file or stdout (path "-").
class TraceSink : public LogSink {
public:
    explicit TraceSink(const std::string& path);
    ~TraceSink() override;
    void Write(LogLevel level, std::string_view message) override;
    bool ok() const { return file_ != nullptr; }

private:
    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
};

}  // namespace engine
