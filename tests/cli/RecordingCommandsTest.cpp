/*
 * Runs the built tool's info, edit and verify commands on recordings written by XavFixture and
 * checks their JSON Lines output, exit codes, error text and the bytes left on disk. info must
 * report a fixed set of keys in a fixed order, one line per readable file in argument order, and
 * must never write. edit is checked by reading its result back through info, and must leave the
 * file untouched when the arguments or the header are bad. verify is checked across sealing, a
 * clean re-check, a one-byte change to the audio and resealing. Argument mistakes give exit code 2
 * and failures on a file give 1.
 */
#include "RunProcess.h"
#include "TempDir.h"
#include "XavFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

using testsupport::readFileBytes;
using testsupport::runProcess;
using testsupport::TempDir;
using testsupport::XavFixture;
using namespace std::string_literals;

namespace {

// Fills the number field exactly.
const char *const kNumber32 = "01234567890123456789012345678901";
// Error text the tool prints for a header it will not change; edit and verify --seal are both
// checked for it.
const char *const kViolation = "Major file format violation detected which hasn't been repaired";

// Puts the tool's binary in front of args, so each case lists only the command and its arguments.
testsupport::ProcessResult cli(std::vector<std::string> args)
{
    args.insert(args.begin(), TESSMAR_CLI);
    return runProcess(args);
}

// Stricter than parseJsonLines: every line must parse with no error, be an object and end in a
// newline. An empty output gives no objects; for two objects each ending in a newline, the loop
// takes two lines and stops when start reaches the size.
std::vector<QJsonObject> jsonLines(const std::string &out)
{
    std::vector<QJsonObject> objects;
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        EXPECT_NE(end, std::string::npos) << "unterminated line";
        const std::string line = out.substr(start, end - start);
        QJsonParseError error {};
        const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
        EXPECT_TRUE(doc.isObject()) << line;
        objects.push_back(doc.object());
        // A last line without its newline was still parsed above; stop here, since npos + 1 would
        // wrap to 0 and restart the scan.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return objects;
}

// A missing key, a null or a non-string value gives an empty string, so checks made through str
// cannot tell null from "".
std::string str(const QJsonObject &o, const char *key)
{
    return o.value(key).toString().toStdString();
}

// Byte i is (i * 7 + 3) mod 256, e.g. 0 gives 3, 1 gives 10, 37 gives 6; since 7 is odd, each run
// of 256 bytes holds every value once.
std::vector<std::uint8_t> audioPattern(std::size_t n)
{
    std::vector<std::uint8_t> a(n);
    for (std::size_t i = 0; i < n; ++i)
        a[i] = std::uint8_t(i * 7 + 3);
    return a;
}

// A recording as a logger leaves it after analysis, with entries.
XavFixture loggedCall()
{
    XavFixture f;
    f.value("FILE", "/rec/Line 1/20240115/083000.au")
        .value("CHANNEL", "Line 1")
        .value("HOST", "logger-a")
        .value("HOSTDES", "Front desk")
        .value("CODEC", "AK2304")
        .value("ALC", "1.5")
        .value("ESF", "AMI")
        .value("RES", "8")
        .value("FRAMING", "ESF")
        .value("SWITCH", "Manual")
        .value("MODDATE", "20240116 101112")
        .value("DTMFDEC", "Yes")
        .value("CIDDEC", "no")
        .value("DIR", "IN")
        .value("NUMBER", "5551234")
        .value("TIMEOUT", "30")
        .value("MODEL", "LX-4")
        .value("SERIAL", "S-0042")
        .value("PHYSCHN", "3")
        .value("NOTES", "<<<Important>>>12 Main St");
    // The s suffix makes std::string literals, so the trailing NUL is kept as part of each entry
    // value; NOTES holds a backslash and an n, which info reports as a newline, and OTHER_KEY has
    // no NUL.
    f.addEntry("NOTES          :", "Call back\\nMonday\0"s)
        .addEntry("CID_NAME       :", "J SMITH\0"s)
        .addEntry("INCOMING_CID   :", "None\0"s)
        .addEntry("INCOMING_DTMF  :", "123#\0"s)
        .addEntry("OTHER_KEY      :", "kept");
    // 4000 audio bytes, the dataSize the info and edit tests expect.
    f.audio(audioPattern(4000));
    return f;
}

} // namespace

TEST(InfoCommand, ReportsEveryFieldInOrder)
{
    TempDir dir;
    const auto path = dir / "call.au";
    loggedCall().writeTo(path);

    // A relative path is reported made absolute.
    const auto r = cli({ "info", std::filesystem::relative(path).string() });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;

    const char *const keys[] = { "path", "state", "broken", "dataOffset", "dataSize", "sizeUnknown",
        "sampleEncoding", "sampleRate", "numChannels", "extendedHeadersSize", "signature", "filename",
        "channel", "startTime", "timezone", "hostname", "hostDescription", "codec", "alc", "esf",
        "resolution", "framing", "switchType", "lastModified", "dtmfDecoded", "cidDecoded", "direction",
        "number", "timeout", "loggerModel", "recordingSerial", "physicalChannel", "address", "important",
        "timestamped", "notes", "cidName", "incomingCID", "incomingDTMF", "outgoingDTMF", "dws",
        "extendedKeys", "unchanged" };
    // Each key must appear at or after the position of the one before, so the keys come out in
    // list order.
    std::size_t at = 0;
    for (const char *key : keys) {
        const auto found = r.out.find("\""s + key + "\":", at);
        ASSERT_NE(found, std::string::npos) << key << " missing or out of order";
        at = found;
    }

    const auto objects = jsonLines(r.out);
    ASSERT_EQ(objects.size(), 1u);
    const auto &o = objects[0];
    // With every listed key found, an equal count means there is no key beyond the list.
    EXPECT_EQ(o.size(), qsizetype(std::size(keys)));
    const std::filesystem::path reported = str(o, "path");
    EXPECT_TRUE(reported.is_absolute()) << reported;
    // equivalent compares the files themselves, since the reported absolute form need not match
    // path text for text.
    EXPECT_TRUE(std::filesystem::equivalent(reported, path)) << reported;
    EXPECT_EQ(str(o, "state"), "complete");
    EXPECT_FALSE(o.value("broken").toBool());
    EXPECT_EQ(o.value("dataOffset").toInteger(), 16384);
    EXPECT_EQ(o.value("dataSize").toInteger(), 4000);
    EXPECT_FALSE(o.value("sizeUnknown").toBool());
    EXPECT_EQ(o.value("sampleEncoding").toInteger(), 1);
    EXPECT_EQ(o.value("sampleRate").toInteger(), 8000);
    EXPECT_EQ(o.value("numChannels").toInteger(), 1);
    EXPECT_EQ(o.value("extendedHeadersSize").toInteger(), 5 * 1024);
    EXPECT_EQ(str(o, "signature"), "XAV2.0");
    EXPECT_EQ(str(o, "filename"), "/rec/Line 1/20240115/083000.au");
    EXPECT_EQ(str(o, "channel"), "Line 1");
    EXPECT_EQ(str(o, "startTime"), "2024-01-15 08:30:00");
    EXPECT_EQ(str(o, "timezone"), "UNK");
    EXPECT_EQ(str(o, "hostname"), "logger-a");
    EXPECT_EQ(str(o, "hostDescription"), "Front desk");
    EXPECT_EQ(str(o, "codec"), "AK2304");
    EXPECT_EQ(str(o, "alc"), "1.5");
    EXPECT_EQ(str(o, "esf"), "AMI");
    EXPECT_EQ(o.value("resolution").toInteger(), 8);
    EXPECT_EQ(str(o, "framing"), "ESF");
    EXPECT_EQ(str(o, "switchType"), "Manual");
    // MODDATE "20240116 101112" comes back in the same 19-character form as startTime.
    EXPECT_EQ(str(o, "lastModified"), "2024-01-16 10:11:12");
    EXPECT_TRUE(o.value("dtmfDecoded").toBool());
    EXPECT_FALSE(o.value("cidDecoded").toBool());
    // DIR "IN" is reported in lower case.
    EXPECT_EQ(str(o, "direction"), "in");
    EXPECT_EQ(str(o, "number"), "5551234");
    EXPECT_EQ(o.value("timeout").toInteger(), 30);
    EXPECT_EQ(str(o, "loggerModel"), "LX-4");
    EXPECT_EQ(str(o, "recordingSerial"), "S-0042");
    EXPECT_EQ(o.value("physicalChannel").toInteger(), 3);
    // The NOTES value "<<<Important>>>12 Main St" splits into the address text and the important
    // flag.
    EXPECT_EQ(str(o, "address"), "12 Main St");
    EXPECT_TRUE(o.value("important").toBool());
    EXPECT_FALSE(o.value("timestamped").toBool());
    // The stored backslash-n becomes a real newline and the trailing NUL is gone.
    EXPECT_EQ(str(o, "notes"), "Call back\nMonday");
    EXPECT_EQ(str(o, "cidName"), "J SMITH");
    // The stored "None" comes back empty, or as null, which str cannot tell apart.
    EXPECT_EQ(str(o, "incomingCID"), "");
    EXPECT_EQ(str(o, "incomingDTMF"), "123#");
    EXPECT_EQ(str(o, "outgoingDTMF"), "");
    EXPECT_EQ(str(o, "dws"), "");
    // Keys are listed sorted, not in the order addEntry wrote them: NOTES was written first.
    const QJsonArray expectedKeys {
        "CID_NAME       :", "INCOMING_CID   :", "INCOMING_DTMF  :", "NOTES          :", "OTHER_KEY      :"
    };
    EXPECT_EQ(o.value("extendedKeys").toArray(), expectedKeys);
    // A file never sealed by verify --seal has null here.
    EXPECT_TRUE(o.value("unchanged").isNull());
}

TEST(InfoCommand, StatesDirectionsAndDatesOfOddHeaders)
{
    struct Case {
        const char *name;
        XavFixture fixture;
        const char *state;
        bool broken;
        QJsonValue direction;
        std::optional<QJsonValue> lastModified;
    };
    // Each fixture changes one thing: the plain layout, a DIR outside in/out ("Inbound" gives
    // null), an all-zero MODDATE (null lastModified), or a wrong magic, label, DATE length or data
    // offset, each of which makes the header violated and broken.
    const Case cases[] = {
        { "plain.au", XavFixture().plain().audio(800, 0x7F), "plain", false, QJsonValue::Null, std::nullopt },
        { "outgoing.au", XavFixture().value("DIR", "Out"), "complete", false, "out", std::nullopt },
        { "inbound.au", XavFixture().value("DIR", "Inbound"), "complete", false, QJsonValue::Null,
            std::nullopt },
        { "zero-moddate.au", XavFixture().value("MODDATE", "00000000 000000"), "complete", false,
            QJsonValue::Null, QJsonValue(QJsonValue::Null) },
        { "wrong-magic.au", XavFixture().magic("RIFF"), "violated", true, QJsonValue::Null, std::nullopt },
        { "bad-label.au", XavFixture().label("ALC", "alc"), "violated", true, QJsonValue::Null,
            std::nullopt },
        { "short-date.au", XavFixture().value("DATE", "20240"), "violated", true, QJsonValue::Null,
            std::nullopt },
        { "offset-500.au", XavFixture().dataOffset(500).audio(100, 1), "violated", true, QJsonValue::Null,
            std::nullopt },
    };
    TempDir dir;
    // All files go to one info call, so the output lines line up with cases by index.
    std::vector<std::string> args { "info" };
    for (const auto &c : cases) {
        c.fixture.writeTo(dir / c.name);
        args.push_back((dir / c.name).string());
    }
    const auto r = cli(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto objects = jsonLines(r.out);
    // Violated headers still get a line of their own.
    ASSERT_EQ(objects.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        const auto &o = objects[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(str(o, "path"), (dir / c.name).string());
        EXPECT_EQ(str(o, "state"), c.state);
        EXPECT_EQ(o.value("broken").toBool(), c.broken);
        EXPECT_EQ(o.value("direction"), c.direction);
        // nullopt means this case does not check lastModified.
        if (c.lastModified) {
            EXPECT_EQ(o.value("lastModified"), *c.lastModified);
        }
        // Dates are always a text of the fixed pattern or null.
        for (const char *key : { "startTime", "lastModified" }) {
            const auto v = o.value(key);
            // 19 is the length of text such as "2024-01-15 08:30:00".
            EXPECT_TRUE(v.isNull() || (v.isString() && v.toString().size() == 19)) << key;
        }
    }
}

TEST(InfoCommand, NeverWritesAndReportsMissingFiles)
{
    TempDir dir;
    // One fixture per state, plus one whose size word is all ones: info flags sizeUnknown for it
    // and still reports dataSize 700.
    const std::vector<std::pair<std::string, XavFixture>> fixtures = {
        { "complete.au", loggedCall() },
        { "plain.au", XavFixture().plain().audio(500, 3) },
        { "violated.au", XavFixture().label("NOTES", "NOTE") },
        { "growing.au", XavFixture().sizeWord(0xFFFFFFFF).audio(700, 9) },
    };
    std::vector<std::string> args { "info" };
    std::vector<std::vector<std::uint8_t>> before;
    std::vector<std::filesystem::file_time_type> times;
    for (const auto &[name, fixture] : fixtures) {
        fixture.writeTo(dir / name);
        before.push_back(readFileBytes(dir / name));
        times.push_back(std::filesystem::last_write_time(dir / name));
        args.push_back((dir / name).string());
    }
    const auto missing = dir / "missing.au";
    // Goes after "info" and the first file, so a missing file in the middle must not stop the
    // files after it.
    args.insert(args.begin() + 2, missing.string());

    const auto r = cli(args);
    // One failed file makes the exit code 1 while the other files are still reported.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(missing.string() + ": no such file"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(missing));

    const auto objects = jsonLines(r.out);
    ASSERT_EQ(objects.size(), fixtures.size());
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        const auto path = dir / fixtures[i].first;
        EXPECT_EQ(str(objects[i], "path"), path.string());
        EXPECT_EQ(readFileBytes(path), before[i]) << path;
        // Equal modification times as well as equal bytes show the file was not rewritten, not
        // even with the same content.
        EXPECT_EQ(std::filesystem::last_write_time(path), times[i]) << path;
    }
    EXPECT_TRUE(objects[3].value("sizeUnknown").toBool());
    EXPECT_EQ(objects[3].value("dataSize").toInteger(), 700);

    // A folder fails that file (exit 1); no file at all is a usage error (exit 2).
    const auto folder = cli({ "info", dir.path().string() });
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_NE(folder.err.find("is a folder"), std::string::npos) << folder.err;
    EXPECT_EQ(cli({ "info" }).exitCode, 2);
}

TEST(EditCommand, RoundTripThroughInfo)
{
    TempDir dir;
    const auto path = dir / "call.au";
    loggedCall().writeTo(path);
    const auto audioBefore = readFileBytes(path);

    // Notes with a real newline and a literal backslash, an empty incoming DTMF, and a number that
    // exactly fills its field.
    auto r = cli({ "edit", path.string(), "--notes", "Line one\nLine \\two", "--cid-name", "ACME", "--cid",
        "5550001", "--incoming-dtmf", "", "--outgoing-dtmf", "99*", "--number", kNumber32, "--direction",
        "out", "--address", "1 High St", "--important", "no" });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // edit writes nothing to stdout on success.
    EXPECT_TRUE(r.out.empty());

    r = cli({ "info", path.string() });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto o = jsonLines(r.out).at(0);
    EXPECT_EQ(str(o, "state"), "complete");
    EXPECT_EQ(str(o, "notes"), "Line one\nLine \\two");
    EXPECT_EQ(str(o, "cidName"), "ACME");
    EXPECT_EQ(str(o, "incomingCID"), "5550001");
    EXPECT_EQ(str(o, "incomingDTMF"), "");
    EXPECT_EQ(str(o, "outgoingDTMF"), "99*");
    EXPECT_EQ(str(o, "number"), kNumber32);
    EXPECT_EQ(str(o, "direction"), "out");
    EXPECT_EQ(str(o, "address"), "1 High St");
    EXPECT_FALSE(o.value("important").toBool());
    EXPECT_EQ(str(o, "channel"), "Line 1");
    EXPECT_EQ(o.value("dataSize").toInteger(), 4000);
    // Emptying incoming DTMF drops its entry and setting outgoing DTMF adds one; the list stays
    // sorted.
    const QJsonArray keys {
        "CID_NAME       :", "INCOMING_CID   :", "NOTES          :", "OTHER_KEY      :", "OUTGOING_DTMF  :"
    };
    EXPECT_EQ(o.value("extendedKeys").toArray(), keys);

    const auto after = readFileBytes(path);
    // The new data offset locates the audio; the file must end right after it, and those 4000
    // bytes must match the old file's last 4000.
    const std::size_t offset = std::size_t(o.value("dataOffset").toInteger());
    ASSERT_EQ(after.size(), offset + 4000);
    EXPECT_TRUE(std::equal(after.begin() + std::ptrdiff_t(offset), after.end(), audioBefore.end() - 4000));

    // none clears the direction to null; empty notes remove the NOTES entry.
    r = cli({ "edit", path.string(), "--direction", "none", "--important", "yes", "--notes", "" });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    o = jsonLines(cli({ "info", path.string() }).out).at(0);
    EXPECT_TRUE(o.value("direction").isNull());
    EXPECT_TRUE(o.value("important").toBool());
    // Address and important share the NOTES header value, so changing only the flag must keep the
    // address.
    EXPECT_EQ(str(o, "address"), "1 High St");
    EXPECT_EQ(str(o, "notes"), "");
    EXPECT_FALSE(o.value("extendedKeys").toArray().contains("NOTES          :"));
}

TEST(EditCommand, RefusesAViolatedHeaderUntilRepaired)
{
    TempDir dir;
    const auto path = dir / "broken.au";
    // Only the CODEC label is wrong, which is enough to make edit refuse.
    XavFixture().value("CHANNEL", "Line 7").label("CODEC", "CODEX").audio(2000, 0x55).writeTo(path);
    const auto before = readFileBytes(path);

    auto r = cli({ "edit", path.string(), "--notes", "x" });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(kViolation), std::string::npos) << r.err;
    // A refused edit leaves every byte as it was.
    EXPECT_EQ(readFileBytes(path), before);

    // --repair rebuilds the header first, so the same kind of edit now succeeds and keeps the 2000
    // audio bytes.
    r = cli({ "edit", path.string(), "--repair", "--notes", "fixed" });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto o = jsonLines(cli({ "info", path.string() }).out).at(0);
    EXPECT_EQ(str(o, "state"), "complete");
    EXPECT_FALSE(o.value("broken").toBool());
    EXPECT_EQ(str(o, "notes"), "fixed");
    EXPECT_EQ(o.value("dataSize").toInteger(), 2000);
}

TEST(EditCommand, RepairAloneRebuildsTheHeader)
{
    TempDir dir;
    const auto path = dir / "wrong-magic.au";
    XavFixture().magic("RIFF").audio(100, 1).writeTo(path);
    ASSERT_EQ(cli({ "edit", "--repair", path.string() }).exitCode, 0);
    const auto o = jsonLines(cli({ "info", path.string() }).out).at(0);
    EXPECT_EQ(str(o, "state"), "complete");
    // The first byte is now '.', where the RIFF magic had 'R'.
    EXPECT_EQ(readFileBytes(path).at(0), '.');
}

TEST(EditCommand, BadArgumentsChangeNothing)
{
    TempDir dir;
    const auto path = dir / "call.au";
    loggedCall().writeTo(path);
    const auto before = readFileBytes(path);
    const auto missing = dir / "missing.au";

    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    // Exit 2 cases are mistakes in the arguments; exit 1 cases fail on the file. kNumber32 + "2"
    // is 33 characters, one more than the field holds.
    const Case cases[] = {
        { { "edit", path.string() }, 2, "nothing to change" },
        { { "edit", path.string(), "--direction", "sideways" }, 2, "--direction takes in, out or none" },
        { { "edit", path.string(), "--important", "maybe" }, 2, "--important takes yes or no" },
        { { "edit", path.string(), path.string(), "--notes", "x" }, 2, "expected one recording file" },
        { { "edit", path.string(), "--colour", "red" }, 2, "unknown option --colour" },
        { { "edit", path.string(), "--notes" }, 2, "needs a value" },
        { { "edit", missing.string(), "--notes", "x" }, 1, "no such file" },
        { { "edit", path.string(), "--number", kNumber32 + "2"s }, 1, "nothing was written" },
        // 234 bytes of address fit alone, but not behind the important marker.
        { { "edit", path.string(), "--address", std::string(234, 'a'), "--notes", "x" }, 1,
            "takes 249 bytes" },
    };
    for (const auto &c : cases) {
        const auto r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // After all cases, including those that got as far as the file, nothing was written and the
    // missing file was not created.
    EXPECT_EQ(readFileBytes(path), before);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(VerifyCommand, SealThenDetectTampering)
{
    TempDir dir;
    const auto a = dir / "a.au";
    const auto b = dir / "b.au";
    loggedCall().writeTo(a);
    // 70000 bytes of audio span more than one 65536-byte block, so a change can land outside the
    // first.
    XavFixture().audio(audioPattern(70000)).writeTo(b);

    auto r = cli({ "verify", a.string(), b.string() });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    auto objects = jsonLines(r.out);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(str(objects[0], "path"), a.string());
    EXPECT_TRUE(objects[0].value("unchanged").isNull());
    // Before sealing, the line holds only path and a null unchanged.
    EXPECT_EQ(objects[0].size(), 2);

    r = cli({ "verify", "--seal", a.string(), b.string() });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    objects = jsonLines(r.out);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_TRUE(objects[0].value("unchanged").toBool());
    EXPECT_TRUE(objects[1].value("unchanged").toBool());

    r = cli({ "verify", a.string(), b.string() });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const auto &o : jsonLines(r.out))
        EXPECT_EQ(o.value("unchanged"), QJsonValue(true));
    // Sealing adds an XAVFID entry to the header.
    EXPECT_TRUE(jsonLines(cli({ "info", b.string() }).out)
                    .at(0)
                    .value("extendedKeys")
                    .toArray()
                    .contains("XAVFID         :"));

    // One audio byte past the first 64 KiB block changes.
    const auto offset = jsonLines(cli({ "info", b.string() }).out).at(0).value("dataOffset").toInteger();
    {
        // Opens for update without truncating; the block closes the stream so the byte is flushed
        // before verify runs.
        std::fstream f(b, std::ios::in | std::ios::out | std::ios::binary);
        // 66000 is 464 bytes into the second block; the pattern byte there is (66000 * 7 + 3) mod
        // 256 = 179, so writing 1 changes it.
        f.seekp(offset + 66000);
        f.put('\x01');
    }
    r = cli({ "verify", a.string(), b.string() });
    EXPECT_EQ(r.exitCode, 1);
    objects = jsonLines(r.out);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_TRUE(objects[0].value("unchanged").toBool());
    // A changed file reports false, not null, and makes the exit code 1 while a still reads true.
    EXPECT_EQ(objects[1].value("unchanged"), QJsonValue(false));

    // Sealing again accepts the audio as it is now.
    EXPECT_EQ(cli({ "verify", "--seal", b.string() }).exitCode, 0);
    EXPECT_EQ(cli({ "verify", b.string() }).exitCode, 0);
}

TEST(VerifyCommand, SealRefusesAViolatedHeaderAndGoesOn)
{
    TempDir dir;
    const auto bad = dir / "bad.au";
    const auto good = dir / "good.au";
    // Only the SIG label is wrong.
    XavFixture().label("SIG", "SIGN").audio(300, 2).writeTo(bad);
    loggedCall().writeTo(good);
    const auto before = readFileBytes(bad);

    const auto r = cli({ "verify", "--seal", bad.string(), good.string() });
    EXPECT_EQ(r.exitCode, 1);
    // The error names the file, and the violated file is left byte for byte as it was.
    EXPECT_NE(r.err.find(bad.string() + ": " + kViolation), std::string::npos) << r.err;
    EXPECT_EQ(readFileBytes(bad), before);
    const auto objects = jsonLines(r.out);
    // The refused file gets no output line, but sealing goes on to the next file.
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(str(objects[0], "path"), good.string());
    EXPECT_TRUE(objects[0].value("unchanged").toBool());

    // --seal with no files is a usage error.
    EXPECT_EQ(cli({ "verify", "--seal" }).exitCode, 2);
}
