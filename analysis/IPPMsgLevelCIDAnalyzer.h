#pragma once

// Caller-ID message decoder in plain C++ on top of IPPByteLevelCIDAnalyzer: no outside signal library.

#include "CIDParam.h"
#include "IPPByteLevelCIDAnalyzer.h"

/// Message decoder for the single-data-message (SDMF, type 0x04) and
/// multiple-data-message (MDMF, type 0x80) formats: type, length, body and a
/// checksum that makes all bytes sum to 0 modulo 256.
class IPPMsgLevelCIDAnalyzer : public IPPByteLevelCIDAnalyzer {
public:
    /// Also forgets the parameters and the valid flag of an earlier input.
    void setInput(const float *samples, std::int64_t count) override;

    /// A message with a correct checksum and a well-formed body was read.
    bool valid() const { return m_valid; }
    const CIDParam &dateTime() const { return m_dateTime; }
    const CIDParam &number() const { return m_number; }
    const CIDParam &name() const { return m_name; }
    const CIDParamReason &numberAbsence() const { return m_numberAbsence; }
    const CIDParamReason &nameAbsence() const { return m_nameAbsence; }

protected:
    int onByte(int index) override;

private:
    void parseBody(std::uint8_t type, const std::uint8_t *body, int length);
    void parseSdmf(const std::uint8_t *body, int length);
    void parseMdmf(const std::uint8_t *body, int length);

    std::uint8_t m_checksum = 0;
    bool m_valid = false;
    CIDParam m_dateTime;
    CIDParam m_number;
    CIDParam m_name;
    CIDParamReason m_numberAbsence;
    CIDParamReason m_nameAbsence;
};
