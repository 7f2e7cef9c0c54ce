/*
 * Recording helpers for the trace tests. EventLog is a mutex-guarded list of lines that handlers
 * on several threads share through a shared_ptr. RecordingHandler formats each event as
 * "tag|event|text" and returns a fixed result. Its clone shares the same log and adds a prime to
 * the tag. LoggingVisitor writes each visitor call as text, and VisitorHandler answers the visitor
 * events.
 */
#include "RecordingHandler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tracetest {

void EventLog::add(std::string line)
{
    std::lock_guard lock(m_mutex);
    m_lines.push_back(std::move(line));
}

std::vector<std::string> EventLog::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

// cloneable false makes clone() return null.
RecordingHandler::RecordingHandler(std::shared_ptr<EventLog> log, std::string tag, int result, bool cloneable)
    : m_log(std::move(log))
    , m_tag(std::move(tag))
    , m_result(result)
    , m_cloneable(cloneable)
{
}

int RecordingHandler::handle(const char* event, const char* format, va_list args)
{
    // Output longer than 255 characters is cut short by vsnprintf.
    char text[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // This consumes args, so every handler in a chain needs its own copy.
    std::vsnprintf(text, sizeof text, format, args);
#pragma GCC diagnostic pop
    m_log->add(m_tag + "|" + event + "|" + text);
    return m_result;
}

std::unique_ptr<trace::event_handler_base> RecordingHandler::clone() const
{
    if (!m_cloneable)
        return nullptr;
    // The clone writes to the same log, and can itself be cloned again, adding another prime.
    return std::make_unique<RecordingHandler>(m_log, m_tag + "'", m_result, true);
}

bool LoggingVisitor::enter(std::string_view key)
{
    // Keys in refuse are logged as refused, and false is returned.
    if (std::find(refuse.begin(), refuse.end(), key) != refuse.end()) {
        calls.push_back("refuse " + std::string(key));
        return false;
    }
    calls.push_back("enter " + std::string(key));
    return true;
}

void LoggingVisitor::leave()
{
    calls.push_back("leave");
}

void LoggingVisitor::value(std::string_view key, std::int32_t v)
{
    calls.push_back("value " + std::string(key) + "=" + std::to_string(v));
}

void LoggingVisitor::value(std::string_view key, std::int64_t v)
{
    // The L suffix marks the 64-bit overload in the log.
    calls.push_back("value " + std::string(key) + "=" + std::to_string(v) + "L");
}

void LoggingVisitor::value(std::string_view key, std::string_view v)
{
    calls.push_back("value " + std::string(key) + "='" + std::string(v) + "'");
}

VisitorHandler::VisitorHandler(recursive_string_map::visitor* v)
    : visitor(v)
{
}

int VisitorHandler::handle(const char* event, const char*, va_list args)
{
    // The first argument is a pointer: a slot that receives the visitor for value_visitor_new, or
    // the pointer to record for value_visitor_delete; other events are ignored.
    void* p = va_arg(args, void*);
    if (std::strcmp(event, "value_visitor_new") == 0)
        *static_cast<recursive_string_map::visitor**>(p) = visitor;
    else if (std::strcmp(event, "value_visitor_delete") == 0)
        deleted.push_back(p);
    return 0;
}

} // namespace tracetest
