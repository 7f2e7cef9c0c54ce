/*
 * Runs a fresh decoder over the samples. When it finds a valid message, each field takes its own
 * text or, failing that, its absence label.
 */
#include "CallerIdDecoder.h"

#include "IPPMsgLevelCIDAnalyzer.h"

CallerIdTexts decodeCallerId(const float *samples, std::int64_t n)
{
    IPPMsgLevelCIDAnalyzer decoder;
    decoder.setInput(samples, n);
    if (decoder.error() == kCidNoError)
        decoder.run();
    CallerIdTexts texts;
    if (!decoder.valid())
        return texts;
    texts.number = decoder.number().text().value_or(*decoder.numberAbsence().text());
    texts.name = decoder.name().text().value_or(*decoder.nameAbsence().text());
    return texts;
}
