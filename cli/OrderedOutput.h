#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

/// Collects per-item output that arrives from worker threads in any order
/// and writes it in item order, each item as soon as all before it are in.
class OrderedOutput {
public:
    explicit OrderedOutput(std::size_t count);

    /// Item `index`'s standard output and error text. Any thread, once per item.
    void put(std::size_t index, std::string out, std::string err);
    /// Gives up waiting for items not put yet (the producers are done).
    void close();
    /// Writes the items in order as they become ready; returns once every
    /// item was written, or once the output was closed and the items put by
    /// then were written (those never put are left out). One thread.
    void writeAll(std::ostream &out, std::ostream &err);

private:
    struct Item {
        std::string out;
        std::string err;
    };
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<std::optional<Item>> m_items;
    bool m_closed = false;
};

} // namespace cli
