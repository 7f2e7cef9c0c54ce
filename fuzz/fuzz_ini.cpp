// The INI reader and the detector settings: a parsed file written out and
// parsed again gives the same text, and detector settings written then read
// give the same values.
#include "CfgFileSnapshot.h"
#include "DetectorConfigFiles.h"
#include "DtmfSettingsFromInput.h"
#include "FuzzSupport.h"

#include <exception>
#include <filesystem>

namespace {

void requireRoundTrip(const std::string &path, const DtmfSettings &settings)
{
    writeDtmfSettings(path, settings);
    if (!(readDtmfSettings(path) == settings))
        fuzz::fail("detector settings read back differ from those written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);

    C_CfgFileSnapshot snapshot;
    bool parsed = true;
    try {
        snapshot.parse(text);
    } catch (const std::exception &) {
        parsed = false;
    }
    if (parsed) {
        const std::string written = snapshot.text();
        C_CfgFileSnapshot again;
        try {
            again.parse(written);
        } catch (const std::exception &e) {
            fuzz::fail(std::string("a written INI file does not parse: ") + e.what());
        }
        if (again.text() != written)
            fuzz::fail("an INI file changes when parsed and written again");
    }

    // The input as DTMF.ini: whatever reads must survive a write and a read.
    static const std::string folder = fuzz::scratchFolder();
    const std::string inputPath = folder + "/DTMF.ini";
    const std::string copyPath = folder + "/copy.ini";
    std::filesystem::remove(copyPath);
    fuzz::writeFile(inputPath, data, size);
    try {
        const DtmfSettings read = readExistingDtmfSettings(inputPath);
        requireRoundTrip(copyPath, read);
        // Writing into the input keeps its other lines and still reads back.
        requireRoundTrip(inputPath, read);
    } catch (const std::exception &) {
    }

    // Settings made from the input's bytes, each within its range.
    fuzz::InputReader input(data, size);
    std::filesystem::remove(copyPath);
    requireRoundTrip(copyPath, fuzz::dtmfSettingsFrom(input));
    return 0;
}
