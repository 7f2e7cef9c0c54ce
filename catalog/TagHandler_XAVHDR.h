#pragma once

#include "TagHandler.h"

#include <QtGlobal>

/// The header element ("xav_hdr" or "au_hdr") of a catalog entry: one
/// element per header field, the start and the length set when it ends.
class TagHandler_XAVHDR : public TagHandler {
public:
    using TagHandler::TagHandler;

    bool canHandle(std::string_view path) const override;

protected:
    void onCharacters(std::string_view path, std::string_view text) override;
    bool onFinish() override;
    void onReset() override;

private:
    std::string m_date;
    std::string m_time;
    qint64 m_dataOffset = 0;
    qint64 m_dataSize = 0;
    qint64 m_sampleRate = 0;
};
