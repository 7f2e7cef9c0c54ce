/*
 * Collects declared flag and option names. parse then walks the arguments once, sorting them into
 * positional arguments, seen flags and option values. has, value and integer only read what parse
 * stored.
 */
#include "ArgParser.h"

#include "Command.h"

#include <charconv>

namespace cli {

ArgParser::ArgParser(std::span<const Option> options)
{
    for (const Option &entry : options) {
        if (entry.argument.empty())
            flag(std::string(entry.name));
        else
            option(std::string(entry.name));
    }
}

ArgParser &ArgParser::flag(std::string name)
{
    m_flags.insert(std::move(name));
    return *this;
}

ArgParser &ArgParser::option(std::string name)
{
    m_options.insert(std::move(name));
    return *this;
}

void ArgParser::parse(std::span<const std::string> args)
{
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // Anything not starting with "--" is positional, including "-x" and a lone "-". So is
        // everything after "--".
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            m_positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg.substr(2);
        std::optional<std::string> inlineValue;
        // The split is at the first '=', so "--out=a=b" gives name "out" and value "a=b".
        if (auto eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        if (m_flags.contains(name)) {
            if (inlineValue)
                throw UsageError("option --" + name + " takes no value");
            m_seenFlags.insert(name);
        } else if (m_options.contains(name)) {
            if (inlineValue) {
                // A repeated option keeps its last value.
                m_values[name] = *inlineValue;
            } else {
                if (i + 1 >= args.size())
                    throw UsageError("option --" + name + " needs a value");
                // The next argument is taken even when it begins with "--", so "--out --x" sets
                // out to "--x".
                m_values[name] = args[++i];
            }
        } else {
            throw UsageError("unknown option --" + name);
        }
    }
}

bool ArgParser::has(const std::string &name) const
{
    // Options that received a value count as present too.
    return m_seenFlags.contains(name) || m_values.contains(name);
}

std::optional<std::string> ArgParser::value(const std::string &name) const
{
    auto it = m_values.find(name);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

std::optional<long long> ArgParser::integer(const std::string &name, long long min, long long max) const
{
    auto text = value(name);
    if (!text)
        return std::nullopt;
    long long result = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), result);
    // from_chars must consume the whole text, so "12x" and " 12" fail. So does a value too large
    // for long long. With min 1 and max 10, "11" throws as well.
    if (ec != std::errc() || end != text->data() + text->size() || result < min || result > max)
        throw UsageError("option --" + name + " needs a whole number from " + std::to_string(min) + " to "
                         + std::to_string(max) + ", not \"" + *text + "\"");
    return result;
}

} // namespace cli
