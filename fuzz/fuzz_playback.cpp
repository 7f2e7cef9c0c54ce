// The filter-bands settings and the decoding device: a "Settings.ini" and a
// recording from the input, decoded through the band-reject filter chain to
// the end. The device delivers the PCM it says it holds, never more.
#include "AuConverterIODevice.h"
#include "FilterBandSettings.h"
#include "FuzzSupport.h"
#include "ProgramSettings.h"
#include "TestPostprocessor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cstdlib>
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The settings live below the scratch folder, never in the user's own.
    setenv("XDG_DATA_HOME", fuzz::scratchFolder().c_str(), 1);
    QCoreApplication::setApplicationName(QStringLiteral("tessmar"));
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QDir().mkpath(QFileInfo(Settings::settingsFilePath()).path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Input: a length byte pair, that many bytes of Settings.ini, the recording.
    fuzz::InputReader input(data, size);
    const std::size_t settingsLength = input.byte() | (std::size_t(input.byte()) << 8);
    const std::string settings = input.text(settingsLength);
    static const std::string settingsPath = Settings::settingsFilePath().toStdString();
    fuzz::writeFile(settingsPath, reinterpret_cast<const std::uint8_t *>(settings.data()), settings.size());
    static const std::string recordingPath = fuzz::scratchFolder() + "/playback.au";
    fuzz::writeFile(recordingPath, input.rest(), input.restSize());

    // The bands as the preferences read them (any numbers at all), in the
    // filter chain as the player builds it.
    try {
        AuConverterIODevice device(QString::fromStdString(recordingPath), nullptr, true,
            std::make_shared<TestPostprocessor>(readFilterBands));
        if (!device.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return 0;
        const qint64 announced = device.size();
        if (announced < 0 || announced % 2 != 0)
            fuzz::fail("the device's size is negative or not whole samples");
        std::vector<char> buffer(4096);
        qint64 total = 0;
        for (;;) {
            const qint64 n = device.read(buffer.data(), qint64(buffer.size()));
            if (n <= 0)
                break;
            total += n;
            if (total > announced)
                fuzz::fail("the device delivered more than its size");
        }
        if (device.failure().isEmpty() && !device.waitingForFile() && total != announced)
            fuzz::fail("the device ended before its size without a failure");
        device.close();
    } catch (const std::runtime_error &) {
        // A file that cannot be opened: the player says so.
    }
    return 0;
}
