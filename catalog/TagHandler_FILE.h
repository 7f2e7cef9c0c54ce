#pragma once

#include "TagHandler.h"

/// One "file" element of a catalog: one recording. Starts a record when the
/// element begins and hands it on when the element ends.
class TagHandler_FILE : public TagHandler {
public:
    using TagHandler::TagHandler;

    bool canHandle(std::string_view path) const override;

protected:
    bool onFinish() override;
    void onReset() override;
};
