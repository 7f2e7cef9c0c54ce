#pragma once

#include "TagHandler.h"

/// One "ex_entry" of a catalog entry's extended header: a type and its data.
class TagHandler_EXHDR : public TagHandler {
public:
    using TagHandler::TagHandler;

    bool canHandle(std::string_view path) const override;

protected:
    void onCharacters(std::string_view path, std::string_view text) override;
    bool onFinish() override;
    void onReset() override;

private:
    std::string m_data;
    std::string m_type;
};
