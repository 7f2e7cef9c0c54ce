#pragma once

#include "auFormat.h"

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

/// The logger header's slots in one table: each row gives a slot's label
/// forms, width, value coding, default, value set and the values it holds.
/// The codec (defaults, decoding, formatting, placing) and the recording
/// object (loading, writing, committing) both walk it, so a slot's rules live
/// in its row. Internal to the recording library.
namespace au::xavv1::slotTable {

// How a slot's text becomes its values and back. A coding takes the row's
// values as references, in the order the row names them.
struct textCoding {
    static constexpr valueType type = valueType::string;
    static void decode(std::string_view text, std::string &v) { v = text; }
    static std::string format(const std::string &v) { return v; }
};
/// A level such as "-3.5dB": kept as the logger wrote it.
struct realCoding : textCoding {
    static constexpr valueType type = valueType::real;
};
struct integerCoding {
    static constexpr valueType type = valueType::integer;
    static void decode(std::string_view text, int &v) { v = decodeInteger(text); }
    static std::string format(int v) { return encodeInteger(v); }
};
struct booleanCoding {
    static constexpr valueType type = valueType::boolean;
    static void decode(std::string_view text, bool &v) { v = decodeBoolean(text); }
    static std::string format(bool v) { return encodeBoolean(v); }
};
struct directionCoding {
    static constexpr valueType type = valueType::optionalDirection;
    static void decode(std::string_view text, std::optional<direction_t> &v) { v = decodeDirection(text); }
    static std::string format(std::optional<direction_t> v) { return encodeDirection(v); }
};
struct e164Coding {
    static constexpr valueType type = valueType::e164Number;
    static void decode(std::string_view text, std::string &v) { v = decodeE164(text); }
    static std::string format(const std::string &v) { return v; }
};
/// The calendar part of a time that the `time` slot completes.
struct dateCoding {
    static constexpr valueType type = valueType::date;
    static void decode(std::string_view text, CVEKDateTime &v) { decodeDate(text, v); }
    static std::string format(const CVEKDateTime &v) { return encodeDate(v); }
};
/// The clock part of the time the `date` slot holds.
struct timeCoding {
    static constexpr valueType type = valueType::time;
    static void decode(std::string_view text, CVEKDateTime &v) { decodeTime(text, v); }
    static std::string format(const CVEKDateTime &v) { return encodeTime(v); }
};
struct datetimeCoding {
    static constexpr valueType type = valueType::datetime;
    static void decode(std::string_view text, CVEKDateTime &v) { v = decodeDateTime(text); }
    static std::string format(const CVEKDateTime &v) { return encodeDateTime(v); }
};
/// A little-endian word, not text: it has no text form to decode or format.
struct binaryCoding {
    static constexpr valueType type = valueType::binary;
    static constexpr bool storedAsWord = true;
    static void decode(std::string_view, std::uint32_t &) {}
    static std::string format(std::uint32_t) { return {}; }
    static void load(const std::uint8_t *p, std::uint32_t &v) { v = getLE32(p); }
    static void store(std::uint8_t *p, std::uint32_t v) { putLE32(p, v); }
};
/// Text that may carry the "important" and "timestamped" markers.
struct markedCoding {
    static constexpr valueType type = valueType::markedText;
    static void decode(std::string_view text, bool &important, bool &timestamped, std::string &address)
    {
        markedText m = decodeMarked(text);
        important = m.important;
        timestamped = m.timestamped;
        address = std::move(m.address);
    }
    static std::string format(bool important, bool timestamped, const std::string &address)
    {
        return encodeMarked({ important, timestamped, address });
    }
};

/// A slot's value when the header is not read or the slot cannot be.
struct initial {
    enum class from {
        text, ///< the values decoded from this written form
        path, ///< the recording's path
        clock, ///< the current local time
    };
    from source = from::text;
    std::string_view text;
};
constexpr initial written(std::string_view text)
{
    return { initial::from::text, text };
}
inline constexpr initial kFromPath { initial::from::path, {} };
inline constexpr initial kFromClock { initial::from::clock, {} };

using labelForms = std::array<std::string_view, 3>; ///< unused entries are null views
using choiceList = std::array<std::string_view, 6>; ///< default first; unused entries are null views
inline constexpr choiceList kNoChoices { std::string_view("", 0) };

template <class Coding, class Holds> struct row {
    using coding = Coding;
    tag id;
    const char *name;
    std::size_t width;
    labelForms accepted; ///< the first is the form written
    initial byDefault;
    /// The values the slot holds, as a tuple of references into any holder
    /// with the members of `fields` (the decoded values, the recording).
    Holds holds;
    choiceList choices = kNoChoices;
    /// The slot completes a value that an earlier slot holds (`time` of the
    /// `date` slot's start time): walks over the values skip it.
    bool sharesValues = false;
};

template <class Coding, class Holds>
constexpr row<Coding, Holds> slotRow(tag id, const char *name, std::size_t width, labelForms accepted,
    initial byDefault, Holds holds, choiceList choices = kNoChoices, bool sharesValues = false)
{
    return { id, name, width, accepted, byDefault, holds, choices, sharesValues };
}

// One row per slot, in header order: each slot is an 8-byte label followed by
// its value and starts where its predecessor ends, after the six .au words.
inline constexpr auto kRows = std::make_tuple(
    slotRow<textCoding>(signature, "signature", 8, { "SIG", "SIG    :" }, written("XAV2.0"),
        [](auto &v) { return std::tie(v.signature); }, { "XAV2.0", "XAV1.0", "XAV1.1" }),
    slotRow<textCoding>(filename, "filename", 256, { "FILE", "FILE   :" }, kFromPath,
        [](auto &v) { return std::tie(v.filename); }),
    slotRow<textCoding>(channel, "channel", 32, { "CHANNEL", "CHANNEL:" }, written(""),
        [](auto &v) { return std::tie(v.channel); }),
    slotRow<dateCoding>(date, "date", 12, { "DATE", "DATE   :" }, kFromClock,
        [](auto &v) { return std::tie(v.startTime); }),
    slotRow<timeCoding>(time, "time", 8, { "TIME", "TIME   :" }, kFromClock,
        [](auto &v) { return std::tie(v.startTime); }, kNoChoices, true),
    slotRow<textCoding>(timezone, "timezone", 4, { "TIMEZONE", "TIME ZN:" }, written("UNK"),
        [](auto &v) { return std::tie(v.timezone); }, { "UNK" }),
    slotRow<textCoding>(hostname, "hostname", 16, { "HOST", "HOST   :" }, written(""),
        [](auto &v) { return std::tie(v.hostname); }),
    slotRow<textCoding>(hostDescription, "hostDescription", 32, { "HOSTDES", "DESCR  :" }, written(""),
        [](auto &v) { return std::tie(v.hostDescription); }),
    slotRow<textCoding>(codec, "codec", 12, { "CODEC", "CODEC  :" }, written(""),
        [](auto &v) { return std::tie(v.codec); },
        { std::string_view("", 0), "AK2304", "TP3054", "DS2152", "BB2904" }),
    slotRow<realCoding>(alc, "alc", 8, { "ALC", "ALC    :" }, written(""), [](auto &v) { return std::tie(v.alc); }),
    slotRow<textCoding>(esf, "esf", 16, { "ESF", "ESF    :" }, written(""), [](auto &v) { return std::tie(v.esf); },
        { std::string_view("", 0), "AMI", "B8ZS" }),
    slotRow<integerCoding>(resolution, "resolution", 4, { "RES", "RES    :" }, written("8"),
        [](auto &v) { return std::tie(v.resolution); }),
    slotRow<textCoding>(framing, "framing", 4, { "FRAMING", "FRAMING:" }, written(""),
        [](auto &v) { return std::tie(v.framing); }, { std::string_view("", 0), "ESF", "SF", "D4" }),
    slotRow<textCoding>(switchType, "switchType", 32, { "SWITCH", "SWITCH :" }, written(""),
        [](auto &v) { return std::tie(v.switchType); },
        { std::string_view("", 0), "Manual", "External", "Line Voltage", "Motorola VOX", "T1 ESF" }),
    slotRow<datetimeCoding>(lastModified, "lastModified", 16, { "MODDATE", "MODDATE:" }, kFromClock,
        [](auto &v) { return std::tie(v.lastModified); }),
    slotRow<booleanCoding>(dtmfDecoded, "dtmfDecoded", 4, { "DTMFDEC", "DTMFDEC:" }, written("No"),
        [](auto &v) { return std::tie(v.dtmfDecoded); }),
    slotRow<booleanCoding>(cidDecoded, "cidDecoded", 4, { "CIDDEC", "CIDDEC :" }, written("No"),
        [](auto &v) { return std::tie(v.cidDecoded); }),
    slotRow<directionCoding>(direction, "direction", 4, { "DIR", "DIR    :" }, written(""),
        [](auto &v) { return std::tie(v.direction); }, { std::string_view("", 0), "In", "Out" }),
    slotRow<e164Coding>(number, "number", 32, { "NUMBER", "NUMBER :" }, written(""),
        [](auto &v) { return std::tie(v.number); }),
    slotRow<integerCoding>(timeout, "timeout", 4, { "TIMEOUT", "TIMEOUT:" }, written("0"),
        [](auto &v) { return std::tie(v.timeout); }),
    slotRow<textCoding>(loggerModel, "loggerModel", 16, { "MODEL", "MODEL  :" }, written(""),
        [](auto &v) { return std::tie(v.loggerModel); }),
    slotRow<textCoding>(recordingSerial, "recordingSerial", 16, { "SERIAL", "SERIAL :" }, written(""),
        [](auto &v) { return std::tie(v.recordingSerial); }),
    slotRow<integerCoding>(physicalChannel, "physicalChannel", 4, { "PHYSCHN", "PHYSCHN:" }, written("1"),
        [](auto &v) { return std::tie(v.physicalChannel); }),
    // Loggers write this label three ways, one of them all zero bytes.
    slotRow<binaryCoding>(extendedHeadersSize, "extendedHeadersSize", 4,
        { "EXTEND :", std::string_view("", 0), "EXTEND" }, written(""),
        [](auto &v) { return std::tie(v.extendedHeadersSize); }),
    slotRow<markedCoding>(address, "address", 248, { "NOTES", "NOTES  :", "ADDRESS" }, written(""),
        [](auto &v) { return std::tie(v.important, v.timestamped, v.address); }));

static_assert(std::tuple_size_v<decltype(kRows)> == kSlotCount);
static_assert([]<std::size_t... I>(std::index_sequence<I...>) {
    return ((std::get<I>(kRows).id == tag(I)) && ...);
}(std::make_index_sequence<kSlotCount> {}), "rows stand in tag order");

template <class Row> constexpr bool defaultIsFirstChoice(const Row &r)
{
    if (r.choices[0].empty() && r.choices[1].data() == nullptr)
        return true; // no value set
    return r.byDefault.source == initial::from::text && r.byDefault.text == r.choices[0];
}
static_assert([]<std::size_t... I>(std::index_sequence<I...>) {
    return (defaultIsFirstChoice(std::get<I>(kRows)) && ...);
}(std::make_index_sequence<kSlotCount> {}), "a slot with a value set has its default first");

/// Calls `visit(row)` for every row, in header order.
template <class Visit> constexpr void forEachRow(Visit &&visit)
{
    std::apply([&](const auto &...r) { (visit(r), ...); }, kRows);
}

/// Calls `visit(row)` for the row of slot `t` and returns what it returns;
/// throws std::out_of_range for a tag that names no slot.
template <class Visit> decltype(auto) withRow(tag t, Visit &&visit)
{
    if (std::size_t(t) >= kSlotCount)
        throw std::out_of_range("no such header slot");
    using visitor = std::remove_reference_t<Visit>;
    using result = decltype(visit(std::get<0>(kRows)));
    return [&]<std::size_t... I>(std::index_sequence<I...>) -> result {
        static constexpr result (*jump[])(visitor &) = { [](visitor &v) -> result {
            return v(std::get<I>(kRows));
        }... };
        return jump[std::size_t(t)](visit);
    }(std::make_index_sequence<kSlotCount> {});
}

template <class Row> using codingOf = typename std::remove_cvref_t<Row>::coding;
template <class Coding> constexpr bool storedAsWord = requires { Coding::storedAsWord; };

/// Calls `f(values...)` with the values row `r` holds in `holder`.
template <class Row, class Holder, class F> decltype(auto) applyValues(const Row &r, Holder &holder, F &&f)
{
    return std::apply(std::forward<F>(f), r.holds(holder));
}

/// Calls `visit(slot, valueInA, valueInB)` for every value of the header, in
/// header order, with the same value taken from two holders with the members
/// of `fields` (for example the decoded values and the recording's properties).
template <class A, class B, class Visit> void forEachValuePair(A &a, B &b, Visit &&visit)
{
    forEachRow([&](const auto &r) {
        if (r.sharesValues)
            return;
        auto inA = r.holds(a);
        auto inB = r.holds(b);
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (visit(r.id, std::get<I>(inA), std::get<I>(inB)), ...);
        }(std::make_index_sequence<std::tuple_size_v<decltype(inA)>> {});
    });
}

} // namespace au::xavv1::slotTable
