#include "TagHandler.h"

TagHandler::TagHandler(std::vector<Ptr> children) : m_children(std::move(children)) {}

TagHandler::~TagHandler() = default;

void TagHandler::setCallback(const std::shared_ptr<RecordingDataCallback> &callback)
{
    m_callback = callback;
    for (const auto &child : m_children)
        child->setCallback(callback);
}

bool TagHandler::startElement(const QString &path, QStringView name)
{
    // Copied into the handler's own buffer: sharing the reader's path text
    // would make the reader copy it again at its next element.
    if (m_startPath.isEmpty())
        m_startPath.append(QStringView(path));
    if (!m_active) {
        for (const auto &child : m_children) {
            if (child->canHandle(path)) {
                m_active = child;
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

bool TagHandler::endElement(const QString &path, QStringView name)
{
    if (m_active) {
        m_active->endElement(path, name);
        if (m_active->isDone())
            m_active.reset();
    } else {
        onEndElement(path, name);
    }
    if (m_done || path != m_startPath)
        return true;
    m_startPath.truncate(0);
    m_done = true;
    return onFinish();
}

bool TagHandler::characters(const QString &path, const QString &text)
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
    m_startPath.truncate(0);
    m_done = false;
    onReset();
}

void TagHandler::onStartElement(const QString &, QStringView) {}

void TagHandler::onEndElement(const QString &, QStringView) {}

void TagHandler::onCharacters(const QString &, const QString &) {}

bool TagHandler::onFinish()
{
    return true;
}

void TagHandler::onReset() {}

QStringView elementName(QStringView path)
{
    const auto slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}
