/*
 * Routes each element event either to the child that claimed the current subtree or to this
 * handler's own on* hooks. The first start after begin fixes the depth. The first matching end at
 * that depth finishes the handler and calls onFinish once. A parent calls begin on a child right
 * before routing to it, which clears the finish state and runs onReset.
 */
#include "TagHandler.h"

TagHandler::TagHandler(std::vector<Ptr> children) : m_children(std::move(children)) {}

TagHandler::~TagHandler() = default;

void TagHandler::setCallback(const std::shared_ptr<RecordingDataCallback> &callback)
{
    m_callback = callback;
    for (const auto &child : m_children)
        child->setCallback(callback);
}

bool TagHandler::startElement(std::string_view path, std::string_view name)
{
    // For example, "/xav_catalog/file" fixes 17, so only an end whose path has 17 characters
    // finishes this handler.
    if (m_startLength == kNotStarted)
        m_startLength = path.size();
    // A child is picked only while none is active, so it keeps its whole subtree; the first
    // matching child in order wins.
    if (!m_active) {
        for (const auto &child : m_children) {
            if (child->canHandle(path)) {
                // The children live as long as this handler.
                m_active = child.get();
                m_active->begin();
                break;
            }
        }
    }
    if (m_active)
        m_active->startElement(path, name);
    else
        onStartElement(path, name);
    return true;
}

bool TagHandler::endElement(std::string_view path, std::string_view name)
{
    // The child sees its own closing element before the length check below, so it finishes first;
    // m_active clears only once the child reports done.
    if (m_active) {
        m_active->endElement(path, name);
        if (m_active->isDone())
            m_active = nullptr;
    } else {
        onEndElement(path, name);
    }
    if (m_done || path.size() != m_startLength)
        return true;
    m_startLength = kNotStarted;
    m_done = true;
    return onFinish();
}

bool TagHandler::characters(std::string_view path, std::string_view text)
{
    if (m_active)
        return m_active->characters(path, text);
    onCharacters(path, text);
    return true;
}

bool TagHandler::isDone() const
{
    return m_done;
}

void TagHandler::begin()
{
    m_startLength = kNotStarted;
    m_done = false;
    onReset();
}

void TagHandler::onStartElement(std::string_view, std::string_view) {}

void TagHandler::onEndElement(std::string_view, std::string_view) {}

void TagHandler::onCharacters(std::string_view, std::string_view) {}

bool TagHandler::onFinish()
{
    return true;
}

void TagHandler::onReset() {}

std::string_view elementName(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}
