#pragma once

#include "PathXMLHandler.h"
#include "TagHandler.h"

#include <memory>

class RecordingDataCallback;

/// Feeds every element from the one the root tag handler can handle to its
/// end into that handler; a false result at the end of an element ends the parse.
class CustomizableXMLHandler : public PathXMLHandler {
public:
    CustomizableXMLHandler(std::shared_ptr<RecordingDataCallback> callback, TagHandler::Ptr root);

protected:
    bool startElement(std::string_view localName) override;
    bool endElement(std::string_view localName) override;
    bool characters(std::string_view text) override;

private:
    std::shared_ptr<RecordingDataCallback> m_callback;
    TagHandler::Ptr m_root;
    bool m_active = false;
};
