#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

/// A folder of this process's own, removed when the process exits; targets
/// write their input there when the code under test reads files.
const std::string &scratchFolder();

/// Writes `size` bytes over the file `path` (created or cut to length).
void writeFile(const std::string &path, const std::uint8_t *data, std::size_t size);

/// Stops the run with `what` on stderr: libFuzzer saves the input as a
/// reproducer, as for a crash.
[[noreturn]] void fail(std::string_view what);

/// Reads the input from its front: fixed-size values, then what is left.
class InputReader {
public:
    InputReader(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    /// The next byte, 0 once the input is used up.
    std::uint8_t byte();
    /// A value in [low, high] made from the next bytes.
    int intIn(int low, int high);
    float floatIn(float low, float high);
    /// Up to `length` of the next bytes as text.
    std::string text(std::size_t length);

    const std::uint8_t *rest() const { return m_data; }
    std::size_t restSize() const { return m_size; }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
};

} // namespace fuzz
