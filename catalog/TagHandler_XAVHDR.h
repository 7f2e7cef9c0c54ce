#pragma once

#include "TagHandler.h"

#include <QtGlobal>

/// The header element ("xav_hdr" or "au_hdr") of a catalog entry: one
/// element per header field, the start and the length set when it ends.
class TagHandler_XAVHDR : public TagHandler {
public:
    using TagHandler::TagHandler;

    bool canHandle(QStringView path) const override;

protected:
    void onCharacters(const QString &path, const QString &text) override;
    bool onFinish() override;
    void onReset() override;

private:
    QString m_date;
    QString m_time;
    qint64 m_dataOffset = 0;
    qint64 m_dataSize = 0;
    qint64 m_sampleRate = 0;
};
