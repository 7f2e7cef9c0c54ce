/*
 * Keeps the element path through PathXMLHandler and becomes active once the root tag handler
 * accepts the current path. While active, it passes every start, end and text event with that path
 * to the handler, and stops once the handler reports it is done.
 */
#include "CustomizableXMLHandler.h"

CustomizableXMLHandler::CustomizableXMLHandler(std::shared_ptr<RecordingDataCallback> callback, TagHandler::Ptr root)
    : m_callback(std::move(callback)), m_root(std::move(root))
{
    m_root->setCallback(m_callback);
}

bool CustomizableXMLHandler::startElement(std::string_view localName)
{
    // The base runs first so currentPath already includes the new element.
    PathXMLHandler::startElement(localName);
    if (!m_active && m_root->canHandle(currentPath())) {
        m_root->begin();
        m_active = true;
    }
    if (m_active)
        m_root->startElement(currentPath(), localName);
    return true;
}

bool CustomizableXMLHandler::endElement(std::string_view localName)
{
    bool result = true;
    if (m_active) {
        result = m_root->endElement(currentPath(), localName);
        if (m_root->isDone())
            m_active = false;
    }
    // The base runs last so the handler sees the path still ending in this element.
    PathXMLHandler::endElement(localName);
    return result;
}

bool CustomizableXMLHandler::characters(std::string_view text)
{
    if (m_active)
        m_root->characters(currentPath(), text);
    return true;
}
