/*
 * Changes header properties of one recording file. All option values are parsed first. The file is
 * then opened without being created, and the broken mark is either cleared by --repair or causes a
 * refusal. Next the text, direction and importance properties are set, and the result is checked
 * against the fixed header slot widths. A single flush writes it all. Every refusal throws before
 * the flush is reached.
 */
#include "ArgParser.h"
#include "Command.h"
#include "RecordingJson.h"
#include "auFormat.h"
#include "xavRecording.h"

#include <optional>

namespace cli {

namespace {

// "none" gives an explicit empty direction, which differs from leaving --direction out.
std::optional<direction_t> parseDirection(const std::string &text)
{
    if (text == "in")
        return incoming;
    if (text == "out")
        return outgoing;
    if (text == "none")
        return std::nullopt;
    throw UsageError("--direction takes in, out or none, not \"" + text + "\"");
}

bool parseYesNo(const std::string &option, const std::string &text)
{
    if (text == "yes")
        return true;
    if (text == "no")
        return false;
    throw UsageError("--" + option + " takes yes or no, not \"" + text + "\"");
}

// The text options and the property each one sets.
struct TextOption {
    const char *name;
    // Returns the property inside the given recording that this option writes.
    prop<std::string> &(*target)(xavRecording &);
};

const TextOption kTextOptions[] = {
    { "notes", [](xavRecording &r) -> prop<std::string> & { return r.user.notes; } },
    { "cid-name", [](xavRecording &r) -> prop<std::string> & { return r.decoding.cidName; } },
    { "cid", [](xavRecording &r) -> prop<std::string> & { return r.decoding.incomingCID; } },
    { "incoming-dtmf", [](xavRecording &r) -> prop<std::string> & { return r.decoding.incomingDTMF; } },
    { "outgoing-dtmf", [](xavRecording &r) -> prop<std::string> & { return r.decoding.outgoingDTMF; } },
    { "number", [](xavRecording &r) -> prop<std::string> & { return r.decoding.number; } },
    { "address", [](xavRecording &r) -> prop<std::string> & { return r.addressLookup.address; } },
};

// The header slots have fixed widths and the library cuts what does not fit;
// a cut number or address would be lost without a word, so it is refused.
void requireFits(xavRecording &recording)
{
    using namespace au::xavv1;
    const std::size_t numberWidth = slot(tag::number).width;
    // A number longer than the slot's width in bytes is refused here instead of being cut.
    if (recording.decoding.number.get().size() > numberWidth)
        throw OperationFailed("the number takes more than the " + std::to_string(numberWidth)
            + " bytes its header field holds; nothing was written");
    // The address slot holds the important and timestamped markers encoded together with the
    // address text, so all three are measured.
    const std::size_t addressBytes
        = encodeMarked({ recording.user.important.get(), recording.user.timestamped.get(),
                           recording.addressLookup.address.get() })
              .size();
    const std::size_t addressWidth = slot(tag::address).width;
    if (addressBytes > addressWidth)
        throw OperationFailed("the address with its markers takes " + std::to_string(addressBytes)
            + " bytes, more than the " + std::to_string(addressWidth)
            + " its header field holds; nothing was written");
}

} // namespace

int runEdit(const ArgParser &parser)
{
    if (parser.positional().size() != 1)
        throw UsageError("expected one recording file");

    // Every value is checked before the file is touched.
    std::optional<std::optional<direction_t>> direction;
    // The outer optional says whether --direction was given; the inner one holds nullopt for
    // "none".
    if (auto text = parser.value("direction"))
        direction = parseDirection(*text);
    std::optional<bool> important;
    if (auto text = parser.value("important"))
        important = parseYesNo("important", *text);
    const bool repair = parser.has("repair");
    // Each text option counts as a change once it is present, even with an empty value. --repair
    // is tested separately, so it can be given alone.
    bool anyChange = direction || important;
    for (const auto &option : kTextOptions)
        anyChange = anyChange || parser.has(option.name);
    if (!anyChange && !repair)
        throw UsageError("nothing to change: give at least one property option or --repair");

    // Refuses to create the file should it vanish before the flush.
    xavRecording recording(parser.positional().front(), xavRecording::missingFile::refuse);
    requireExistingFile(recording);
    // --repair clears the broken mark; otherwise a broken file is refused with the library's
    // format error before anything is set.
    if (repair)
        recording.internals.broken.set(false);
    else if (recording.internals.broken.get())
        throw baseRecording::formatViolation();

    for (const auto &option : kTextOptions) {
        if (auto text = parser.value(option.name))
            option.target(recording).set(*text);
    }
    if (direction)
        recording.decoding.direction.set(*direction);
    if (important)
        recording.user.important.set(*important);
    // Runs after the new values are set, so it measures what the flush would write.
    requireFits(recording);
    recording.file.flush();
    return kExitSuccess;
}

} // namespace cli
