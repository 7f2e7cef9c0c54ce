/*
 * Keeps one optional slot per item index under a single mutex: producers fill slots with put from
 * any thread, and one writer walks the indexes in order, waiting on the condition variable until
 * the next slot is filled or close was called.
 */
#include "OrderedOutput.h"

namespace cli {

OrderedOutput::OrderedOutput(std::size_t count)
    : m_items(count)
{
}

void OrderedOutput::put(std::size_t index, std::string out, std::string err)
{
    {
        std::lock_guard lock(m_mutex);
        // at() throws std::out_of_range for an index not below the count given to the constructor.
        m_items.at(index) = Item{std::move(out), std::move(err)};
    }
    m_ready.notify_one();
}

void OrderedOutput::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_ready.notify_one();
}

void OrderedOutput::writeAll(std::ostream &out, std::ostream &err)
{
    for (std::size_t next = 0; next < m_items.size(); ++next) {
        Item item;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [&] { return m_items[next].has_value() || m_closed; });
            // Reached only after close: an item never put is skipped, and because the predicate
            // stays true, every later empty slot is skipped without waiting.
            if (!m_items[next])
                continue;
            item = std::move(*m_items[next]);
            m_items[next].reset();
        }
        // Each stream in one piece, so a reader sees whole lines.
        if (!item.out.empty())
            out << item.out << std::flush;
        if (!item.err.empty())
            err << item.err << std::flush;
    }
}

} // namespace cli
