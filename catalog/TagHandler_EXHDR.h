#pragma once

#include "TagHandler.h"

/// One "ex_entry" of a catalog entry's extended header: a type and its data.
class TagHandler_EXHDR : public TagHandler {
public:
    using TagHandler::TagHandler;

    bool canHandle(QStringView path) const override;

protected:
    void onCharacters(const QString &path, const QString &text) override;
    bool onFinish() override;
    void onReset() override;

private:
    QString m_data;
    QString m_type;
};
