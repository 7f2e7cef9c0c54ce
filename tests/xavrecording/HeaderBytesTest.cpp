// Byte-level check of the header codec: recordings of every kind are read,
// given a table of header values, written, and the values read and the bytes
// written are compared with a reference made by an earlier build. A change in
// how any slot is decoded, defaulted, formatted or placed shows as a diff.
// TESSMAR_UPDATE_GOLDEN=1 writes the reference instead of comparing.

#include "xavRecording.h"

#include "TempDir.h"
#include "XavFixture.h"
#include "md5Digest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

using testsupport::audioPattern;
using testsupport::readFileBytes;
using testsupport::TempDir;
using testsupport::XavFixture;

namespace {

// The reference report lives beside the corpus. Each corpus entry becomes one source, read in
// directory order sorted by path.
const std::filesystem::path kGolden = std::filesystem::path(TESSMAR_GOLDEN_DIR) / "headerBytes.txt";
const std::filesystem::path kCorpus = TESSMAR_RECORDING_CORPUS_DIR;

// Formats a time as fixed-width numeric text. A date equal to today's local date prints as (today)
// whatever its time, so a value deliberately set to today also prints that way. Out-of-range
// fields such as year 12345 still fit in the 40-byte buffer.
std::string timeText(const CVEKDateTime &t)
{
    // Defaults read the clock: today's date prints as such, so the reference
    // holds no day.
    const CVEKDateTime now = CVEKDateTime::currentLocal();
    if (t.year() == now.year() && t.month() == now.month() && t.day() == now.day())
        return "(today)";
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year(), t.month(), t.day(), t.hour(),
        t.minute(), t.second());
    return text;
}

// Two lowercase hex digits per byte; the cast through unsigned char makes bytes above 0x7f print
// as 80 to ff.
std::string hex(std::string_view bytes)
{
    std::string out;
    char two[3];
    for (const char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", unsigned(static_cast<unsigned char>(c)));
        out += two;
    }
    return out;
}

// Every value the recording object reads, one per line.
std::string valuesOf(xavRecording &rec)
{
    std::ostringstream out;
    out << "state " << baseRecording::stateName(rec.internals.state()) << "\n";
    // A newFile state has no header to read, so only the state line is printed.
    if (rec.internals.state() == baseRecording::headerState::newFile)
        return out.str();
    const auto line = [&](const char *name, const auto &value) { out << "  " << name << " " << value << "\n"; };
    line("dataOffset", rec.internals.dataOffset());
    line("dataSize", rec.audio.dataSize.get());
    line("sizeUnknown", rec.audio.sizeUnknown.get());
    line("sampleEncoding", rec.audio.sampleEncoding.get());
    line("sampleRate", rec.audio.sampleRate.get());
    line("numChannels", rec.audio.numChannels.get());
    line("extendedHeadersSize", rec.internals.extendedHeadersSize());
    line("signature", rec.internals.signature.get());
    const std::string filename = rec.internals.filename.get();
    // A filename equal to the file's own path prints as (path), since each run uses a different
    // temporary directory.
    line("filename", filename == rec.file.path.get() ? std::string("(path)") : filename);
    line("channel", rec.source.channel.get());
    line("startTime", timeText(rec.source.startTime.get()));
    line("timezone", rec.source.timezone.get());
    line("hostname", rec.source.hostname.get());
    line("hostDescription", rec.source.hostDescription.get());
    line("codec", rec.source.codec.get());
    line("alc", rec.internals.alc.get());
    line("esf", rec.internals.esf.get());
    line("resolution", rec.source.resolution.get());
    line("framing", rec.internals.framing.get());
    line("switchType", rec.source.switchType.get());
    line("lastModified", timeText(rec.file.lastModified.get()));
    line("dtmfDecoded", rec.internals.dtmfDecoded.get());
    line("cidDecoded", rec.internals.cidDecoded.get());
    const auto direction = rec.decoding.direction.get();
    // A direction with no value prints as -1.
    line("direction", direction ? int(*direction) : -1);
    line("number", rec.decoding.number.get());
    line("timeout", rec.source.timeout.get());
    line("loggerModel", rec.source.loggerModel.get());
    line("recordingSerial", rec.internals.recordingSerial.get());
    line("physicalChannel", rec.source.physicalChannel.get());
    line("important", rec.user.important.get());
    line("timestamped", rec.user.timestamped.get());
    line("address", rec.addressLookup.address.get());
    // Entries up to 64 bytes print in full as hex, and longer ones as their length and MD5 digest,
    // so a 20000-byte entry adds one line.
    for (const std::string &key : rec.internals.extendedEntries.keys()) {
        const std::string value = rec.internals.extendedEntries.get(key);
        md5Digest digest;
        digest.update(value.data(), value.size());
        out << "  entry " << key << " "
            << (value.size() <= 64 ? hex(value) : std::to_string(value.size()) + " bytes " + hex(digest.finishCopy()))
            << "\n";
    }
    return out.str();
}

// The file as written: its header in hex, 32 bytes a line, lines of zeros
// left out; the rest as its length and digest.
std::string bytesOf(const std::filesystem::path &path)
{
    const std::vector<std::uint8_t> file = readFileBytes(path);
    const std::string all(file.begin(), file.end());
    std::ostringstream out;
    // A file shorter than 1024 bytes is printed entirely as header rows, and the rest is then
    // empty but still gets a length and digest line.
    const std::size_t header = std::min<std::size_t>(all.size(), 1024);
    for (std::size_t at = 0; at < header; at += 32) {
        const std::string_view row = std::string_view(all).substr(at, std::min<std::size_t>(32, header - at));
        // All-zero rows are skipped, and the offset printed on each row keeps the remaining rows
        // locatable.
        if (std::all_of(row.begin(), row.end(), [](char c) { return c == 0; }))
            continue;
        char offset[32];
        std::snprintf(offset, sizeof offset, "  %04zx ", at);
        out << offset << hex(row) << "\n";
    }
    md5Digest digest;
    digest.update(all.data() + header, all.size() - header);
    out << "  length " << all.size() << " rest " << hex(digest.finishCopy()) << "\n";
    return out.str();
}

// A table of header values, applied as a user or the analysis would.
struct valueRow {
    const char *name;
    std::function<void(xavRecording &)> apply;
};

// A fixed modification time, so the written bytes do not depend on the clock.
const CVEKDateTime kWrittenAt(2025, 6, 7, 8, 9, 10);

const std::vector<valueRow> &valueRows()
{
    // Built once on first use. Every row sets lastModified explicitly: three use kWrittenAt and
    // edges uses year 987.
    static const std::vector<valueRow> rows {
        { "touch", [](xavRecording &r) { r.file.lastModified.set(kWrittenAt); } },
        { "typical",
            [](xavRecording &r) {
                r.file.lastModified.set(kWrittenAt);
                r.source.startTime.set(CVEKDateTime(2024, 2, 29, 23, 59, 58));
                r.source.channel.set("Line 7");
                r.source.hostname.set("logger-a");
                r.source.hostDescription.set("Front desk");
                r.source.timezone.set("CET");
                r.source.codec.set("TP3054");
                r.source.switchType.set("Line Voltage");
                r.source.loggerModel.set("VX-200");
                r.source.resolution.set(16);
                r.source.timeout.set(30);
                r.source.physicalChannel.set(4);
                r.internals.signature.set("XAV1.1");
                r.internals.filename.set("/rec/line7/call.au");
                r.internals.alc.set("-3.5");
                r.internals.esf.set("B8ZS");
                r.internals.framing.set("ESF");
                r.internals.recordingSerial.set("SN-0042");
                r.internals.dtmfDecoded.set(true);
                r.internals.cidDecoded.set(true);
                r.decoding.direction.set(incoming);
                r.decoding.number.set("+15551234567");
                r.decoding.cidName.set("SMITH JOHN");
                r.decoding.incomingDTMF.set("1234#");
                r.addressLookup.address.set("12 Main St");
                r.user.important.set(true);
                r.user.notes.set("called back");
            } },
        { "edges",
            [](xavRecording &r) {
                r.file.lastModified.set(CVEKDateTime(987, 1, 2, 3, 4, 5));
                // Out-of-range date fields, strings longer than their slots (channel 40 bytes,
                // filename 300, address 260), a negative resolution and the maximum int show how
                // values are clamped or cut when written.
                r.source.startTime.set(CVEKDateTime(12345, 13, 40, 25, 61, 99));
                r.source.channel.set(std::string(40, 'c'));
                r.source.hostname.set(std::string(16, 'h'));
                r.source.timezone.set("EUROPE");
                r.source.resolution.set(-123456);
                r.source.timeout.set(2147483647);
                r.source.physicalChannel.set(0);
                r.internals.filename.set(std::string(300, 'f'));
                r.internals.dtmfDecoded.set(false);
                r.decoding.direction.set(outgoing);
                r.decoding.number.set("None");
                r.addressLookup.address.set(std::string(260, 'a'));
                r.user.timestamped.set(true);
                r.user.important.set(true);
            } },
        { "cleared",
            [](xavRecording &r) {
                r.file.lastModified.set(kWrittenAt);
                r.source.channel.set("");
                r.source.codec.set("");
                // Clears values to empty or to no direction, to show how absent values are
                // written.
                r.decoding.direction.set(std::nullopt);
                r.decoding.number.set("");
                r.addressLookup.address.set("");
                r.user.important.set(false);
                r.user.timestamped.set(false);
                r.user.notes.set("");
            } },
    };
    return rows;
}

// Recordings of every kind: the checked-in corpus and fixtures that hold the
// label forms and odd values a logger may write.
struct source {
    std::string name;
    std::function<void(const std::filesystem::path &)> make;
};

std::vector<source> sources()
{
    std::vector<source> out;
    std::vector<std::filesystem::path> corpus;
    for (const auto &e : std::filesystem::directory_iterator(kCorpus))
        corpus.push_back(e.path());
    // Sorting makes the report order independent of directory iteration order.
    std::sort(corpus.begin(), corpus.end());
    for (const auto &p : corpus)
        out.push_back({ p.filename().string(), [p](const std::filesystem::path &to) {
                           std::filesystem::copy_file(p, to);
                       } });
    // Each fixture is captured by copy, so every source owns its own fixture and can make its file
    // any number of times.
    const auto fixture = [&](const char *name, XavFixture f) {
        out.push_back({ name, [f](const std::filesystem::path &to) { f.writeTo(to); } });
    };
    fixture("fixture-short", XavFixture().audio(audioPattern(3000)));
    fixture("fixture-colon", XavFixture().labels(XavFixture::labelForm::colonForm).audio(audioPattern(500)));
    // Carries the odd values from the slot text tables. The NOTES slot holds an address with
    // markers, and the extended area holds NOTES and CIDNAME entries.
    fixture("fixture-values",
        XavFixture()
            .value("SIG", "XAV1.0")
            .value("FILE", std::string(256, 'F'))
            .value("CHANNEL", "Trunk 2")
            .value("TIMEZONE", "PST")
            .value("HOST", "host-b")
            .value("HOSTDES", "Dispatch")
            .value("CODEC", "AK2304")
            .value("ALC", "+1.25dB")
            .value("ESF", "AMI")
            .value("RES", "007")
            .value("FRAMING", "D4")
            .value("SWITCH", "Motorola VOX")
            .value("MODDATE", "1700000000")
            .value("DTMFDEC", "yes")
            .value("CIDDEC", "Y")
            .value("DIR", "OUT")
            .value("NUMBER", "none")
            .value("TIMEOUT", "99999999999")
            .value("MODEL", "M1")
            .value("SERIAL", "S-9")
            .value("PHYSCHN", "-12x3")
            .value("NOTES", "<<<File is Timestamped>>>Elm Rd<<<Important>>>")
            .addEntry("NOTES", "some notes")
            .addEntry("CIDNAME", "DOE JANE")
            .audio(audioPattern(2000)));
    fixture("fixture-moddate-text", XavFixture().value("MODDATE", "20231231 235959").value("DIR", "in"));
    // Uses the alternative ADDRESS label and an all-zero extended size label, both of which the
    // label check accepts.
    fixture("fixture-address-label",
        XavFixture().label("NOTES", "ADDRESS").label("EXTEND", "").value("NOTES", "<<<Important>>>x"));
    // Date and time texts too short to decode, and a label that fails validation, exercise the
    // error paths.
    fixture("fixture-short-date", XavFixture().value("DATE", "20240").audio(audioPattern(100)));
    fixture("fixture-short-time", XavFixture().value("TIME", "083").audio(audioPattern(100)));
    fixture("fixture-bad-label", XavFixture().label("PHYSCHN", "physchn").audio(audioPattern(100)));
    fixture("fixture-plain", XavFixture().plain().audio(audioPattern(700)));
    fixture("fixture-unknown-size", XavFixture().sizeWord(0xFFFFFFFFu).audio(audioPattern(900)));
    fixture("fixture-large-entries",
        XavFixture().addEntry("NOTES", std::string(20000, 'n')).audio(audioPattern(400)));
    // Makes no file, so the recording is opened on a path that does not exist.
    out.push_back({ "missing", [](const std::filesystem::path &) {} });
    return out;
}

// Times written as seconds since 1970 read as local time: the reference is
// made in UTC.
class utcZone {
public:
    // Saves TZ, then sets it to UTC and calls tzset so local-time conversions use UTC.
    utcZone()
    {
        if (const char *zone = std::getenv("TZ"))
            m_saved = zone;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    // Restores the saved TZ, or removes TZ when none was set, then calls tzset again. Copying is
    // deleted so the restore happens once.
    ~utcZone()
    {
        if (m_saved)
            ::setenv("TZ", m_saved->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    utcZone(const utcZone &) = delete;
    utcZone &operator=(const utcZone &) = delete;

private:
    // Holds no value when TZ was unset, which tells the destructor to remove TZ rather than
    // restore it.
    std::optional<std::string> m_saved;
};

std::string report()
{
    // Held for the whole report, so every read and write below sees UTC.
    const utcZone zone;
    std::ostringstream out;
    for (const source &s : sources()) {
        for (const valueRow &row : valueRows()) {
            // Every source and row pair gets a fresh file in its own temporary directory, so one
            // row's writes never reach the next.
            TempDir dir;
            const auto path = dir / "r.au";
            s.make(path);
            out << "== " << s.name << " / " << row.name << "\n";
            {
                xavRecording rec(path.string());
                out << "read " << valuesOf(rec);
                const auto state = rec.internals.state();
                // A header that failed validation has its broken flag cleared before the row is
                // applied.
                if (state == baseRecording::headerState::violated)
                    rec.internals.broken.set(false);
                if (state != baseRecording::headerState::complete) {
                    // Their defaults hold the clock and the path, which a
                    // reference cannot.
                    rec.internals.filename.set("/golden/r.au");
                    rec.source.startTime.set(CVEKDateTime(2001, 2, 3, 4, 5, 6));
                }
                // The row is applied after any defaults above, so its own values win.
                row.apply(rec);
                rec.file.flush();
            }
            out << "written\n" << bytesOf(path);
            xavRecording back(path.string());
            out << "read back " << valuesOf(back);
        }
    }
    return out.str();
}

std::string readText(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(HeaderBytes, ReadAndWrittenBytesMatchTheReference)
{
    const std::string now = report();
    // With TESSMAR_UPDATE_GOLDEN set, the report replaces the reference and the test is skipped
    // instead of compared.
    if (std::getenv("TESSMAR_UPDATE_GOLDEN")) {
        std::ofstream(kGolden, std::ios::binary) << now;
        GTEST_SKIP() << "reference written to " << kGolden;
    }
    const std::string reference = readText(kGolden);
    // A missing or empty reference fails here, rather than reporting every line as different.
    ASSERT_FALSE(reference.empty()) << kGolden;
    if (now == reference)
        return;
    // Point at the first line that differs; the whole report is long.
    std::istringstream a(reference), b(now);
    std::string expected, actual, section;
    // Walks the reference line by line, remembering the last == header so the failure names the
    // source and row. FAIL returns, so only the first differing line is shown.
    for (int line = 1; std::getline(a, expected); ++line) {
        // A report shorter than the reference shows (end) as the actual line.
        if (!std::getline(b, actual))
            actual = "(end)";
        if (expected.rfind("== ", 0) == 0)
            section = expected;
        if (expected != actual)
            FAIL() << section << "\nline " << line << "\nexpected: " << expected << "\nactual:   " << actual;
    }
    // Reaching this point means every reference line matched, so the difference lies after the
    // reference's end.
    FAIL() << "the report is longer than the reference";
}
