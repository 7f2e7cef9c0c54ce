#pragma once

#include "event_handler.h"
#include "recursive_string_map.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tracetest {

/// Thread-safe list of lines written by handlers, possibly from several threads.
class EventLog
{
public:
    void add(std::string line);
    std::vector<std::string> lines() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

/// Writes "<tag>|<event>|<formatted args>" for each event; returns `result`.
/// Its clone writes to the same log under the tag "<tag>'" (or there is no
/// clone when `cloneable` is false).
class RecordingHandler : public trace::event_handler_base
{
public:
    RecordingHandler(std::shared_ptr<EventLog> log, std::string tag, int result = 0, bool cloneable = true);
    int handle(const char* event, const char* format, va_list args) override;
    std::unique_ptr<trace::event_handler_base> clone() const override;

private:
    std::shared_ptr<EventLog> m_log;
    std::string m_tag;
    int m_result;
    bool m_cloneable;
};

/// Writes every visitor call as text: "enter k", "leave", "value k=v".
/// Declines to enter keys listed in `refuse`.
class LoggingVisitor : public recursive_string_map::visitor
{
public:
    std::vector<std::string> calls;
    std::vector<std::string> refuse;

    bool enter(std::string_view key) override;
    void leave() override;
    void value(std::string_view key, std::int32_t v) override;
    void value(std::string_view key, std::int64_t v) override;
    void value(std::string_view key, std::string_view v) override;
};

/// Answers "value_visitor_new" by handing out `visitor`, and logs the
/// "value_visitor_delete" it sees.
class VisitorHandler : public trace::event_handler_base
{
public:
    explicit VisitorHandler(recursive_string_map::visitor* visitor);
    int handle(const char* event, const char* format, va_list args) override;

    recursive_string_map::visitor* visitor;
    std::vector<void*> deleted;
};

} // namespace tracetest
