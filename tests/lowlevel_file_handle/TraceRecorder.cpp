/*
 * Captures trace events for tests. A handler, held through a scopedHandler that the recorder owns,
 * appends the name of each "scope_enter" event to scopes. It answers "value_visitor_new" by
 * handing out the recorder's counter. The counter walks a nested key map and adds every "+" value
 * found under object_count/<name> to objectCount. Because the header declares m_counter before
 * m_installed, the counter exists before the handler can hand it out. Destruction runs in reverse,
 * so the handler goes before the counter.
 */
#include "TraceRecorder.h"

#include <cstring>

namespace lftest {

// m_path holds the keys from the root down to the current node, and only values exactly two levels
// under "object_count" are counted. For example, the path {"object_count","file"} with op "+" and
// value 3 adds 3 to objectCount["file"]. Other ops, 64-bit values and string values are ignored.
class TraceRecorder::counter : public recursive_string_map::visitor {
public:
    explicit counter(std::map<std::string, int> &totals)
        : m_totals(totals)
    {
    }
    bool enter(std::string_view key) override
    {
        // Returning true always descends into every child, so no part of the map is skipped.
        m_path.emplace_back(key);
        return true;
    }
    void leave() override { m_path.pop_back(); }
    void value(std::string_view op, std::int32_t v) override
    {
        if (op == "+" && m_path.size() == 2 && m_path[0] == "object_count")
            m_totals[m_path[1]] += v;
    }
    void value(std::string_view, std::int64_t) override { }
    void value(std::string_view, std::string_view) override { }

private:
    std::map<std::string, int> &m_totals;
    std::vector<std::string> m_path;
};

class TraceRecorder::handler : public trace::event_handler_base {
public:
    handler(TraceRecorder &owner)
        : m_owner(owner)
    {
    }
    // The variadic arguments depend on the event: a scope name for scope_enter, and an out-pointer
    // to fill for value_visitor_new. Every other event is left untouched, and all events return 0.
    int handle(const char *event, const char *, va_list args) override
    {
        if (std::strcmp(event, "scope_enter") == 0)
            m_owner.scopes.emplace_back(va_arg(args, const char *));
        else if (std::strcmp(event, "value_visitor_new") == 0)
            *va_arg(args, recursive_string_map::visitor **) = m_owner.m_counter.get();
        return 0;
    }

private:
    TraceRecorder &m_owner;
};

// m_counter is built first because the handler hands out m_counter.get(); objectCount is bound by
// reference and must outlive the counter.
TraceRecorder::TraceRecorder()
    : m_counter(std::make_unique<counter>(objectCount))
    , m_installed(std::make_unique<trace::scopedHandler>(std::make_unique<handler>(*this)))
{
}

// Defaulted here, where counter and handler are complete types, because unique_ptr needs the full
// type to destroy them.
TraceRecorder::~TraceRecorder() = default;

} // namespace lftest
