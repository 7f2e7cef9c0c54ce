// Call analysis of arbitrary µ-law audio, with detector settings taken from
// the input's first bytes within their allowed ranges.
#include "CallAnalysis.h"
#include "DtmfSettingsFromInput.h"
#include "FuzzSupport.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::InputReader input(data, size);
    AnalysisConfiguration configuration;
    configuration.dtmf = fuzz::dtmfSettingsFrom(input);
    configuration.cidLength = input.floatIn(0.0f, kMaxAnalysisSeconds);

    const FoundValues found
        = analyseSamples(configuration, input.rest(), static_cast<std::int64_t>(input.restSize()));

    if (found.dtmfDigits.find_first_not_of("0123456789*#ABCD") != std::string::npos)
        fuzz::fail("DTMF digits outside the keypad: " + found.dtmfDigits);
    if (found.direction == outgoing && found.dtmfDigits.empty())
        fuzz::fail("outgoing without DTMF digits");
    if (!found.direction && !found.dtmfDigits.empty())
        fuzz::fail("DTMF digits without a direction");
    return 0;
}
