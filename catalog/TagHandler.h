#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

class RecordingDataCallback;

/// One node of the tree that turns catalog elements into recording fields.
/// A handler becomes active at the element its parent (or the XML handler)
/// finds it able to handle, passes everything inside that element to the
/// first child that can handle it, and finishes when that element ends.
class TagHandler {
public:
    using Ptr = std::shared_ptr<TagHandler>;

    explicit TagHandler(std::vector<Ptr> children = {});
    virtual ~TagHandler();
    TagHandler(const TagHandler &) = delete;
    TagHandler &operator=(const TagHandler &) = delete;

    /// Stores the callback and hands it to every child.
    virtual void setCallback(const std::shared_ptr<RecordingDataCallback> &callback);
    virtual bool canHandle(QStringView path) const = 0;
    virtual bool startElement(const QString &path, QStringView name);
    /// False when finishing this handler's element failed; the parse then ends.
    virtual bool endElement(const QString &path, QStringView name);
    virtual bool characters(const QString &path, const QString &text);
    virtual bool isDone() const;
    virtual void begin();

protected:
    virtual void onStartElement(const QString &path, QStringView name);
    virtual void onEndElement(const QString &path, QStringView name);
    virtual void onCharacters(const QString &path, const QString &text);
    virtual bool onFinish();
    virtual void onReset();

    RecordingDataCallback *callback() const { return m_callback.get(); }

private:
    std::vector<Ptr> m_children;
    Ptr m_active;
    bool m_done = false;
    std::shared_ptr<RecordingDataCallback> m_callback;
    QString m_startPath;
};

/// Last component of an element path.
QStringView elementName(QStringView path);
