#pragma once

#include <memory>
#include <string_view>
#include <vector>

class RecordingDataCallback;

/// One node of the tree that turns catalog elements into recording fields.
/// A handler becomes active at the element its parent (or the XML handler)
/// finds it able to handle, passes everything inside that element to the
/// first child that can handle it, and finishes when that element ends.
/// Paths, names and text are UTF-8, as the XML reader delivers them.
class TagHandler {
public:
    using Ptr = std::shared_ptr<TagHandler>;

    explicit TagHandler(std::vector<Ptr> children = {});
    virtual ~TagHandler();
    TagHandler(const TagHandler &) = delete;
    TagHandler &operator=(const TagHandler &) = delete;

    /// Stores the callback and hands it to every child.
    virtual void setCallback(const std::shared_ptr<RecordingDataCallback> &callback);
    virtual bool canHandle(std::string_view path) const = 0;
    virtual bool startElement(std::string_view path, std::string_view name);
    /// False when finishing this handler's element failed; the parse then ends.
    virtual bool endElement(std::string_view path, std::string_view name);
    virtual bool characters(std::string_view path, std::string_view text);
    virtual bool isDone() const;
    virtual void begin();

protected:
    virtual void onStartElement(std::string_view path, std::string_view name);
    virtual void onEndElement(std::string_view path, std::string_view name);
    virtual void onCharacters(std::string_view path, std::string_view text);
    virtual bool onFinish();
    virtual void onReset();

    RecordingDataCallback *callback() const { return m_callback.get(); }

private:
    std::vector<Ptr> m_children;
    TagHandler *m_active = nullptr;
    bool m_done = false;
    std::shared_ptr<RecordingDataCallback> m_callback;
    /// Length of the path of the element this handler started at: the
    /// path has that length again exactly when that element ends.
    std::size_t m_startLength = kNotStarted;
    static constexpr std::size_t kNotStarted = std::size_t(-1);
};

/// Last component of an element path.
std::string_view elementName(std::string_view path);
