#pragma once

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace cli {

struct Option;

/// "--name" flags and "--name VALUE" options in any order among positional
/// arguments; "--" ends the options. Unknown options throw UsageError.
class ArgParser {
public:
    ArgParser() = default;
    /// Declares every entry: those with an argument as options, the rest as flags.
    explicit ArgParser(std::span<const Option> options);

    ArgParser &flag(std::string name);
    ArgParser &option(std::string name);

    void parse(std::span<const std::string> args);

    bool has(const std::string &name) const;
    std::optional<std::string> value(const std::string &name) const;
    const std::vector<std::string> &positional() const { return m_positional; }

    /// The option's value as a whole number in [min, max]; UsageError otherwise.
    std::optional<long long> integer(const std::string &name, long long min, long long max) const;

private:
    std::set<std::string> m_flags;
    std::set<std::string> m_options;
    std::set<std::string> m_seenFlags;
    std::map<std::string, std::string> m_values;
    std::vector<std::string> m_positional;
};

} // namespace cli
