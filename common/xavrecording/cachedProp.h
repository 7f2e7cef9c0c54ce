#pragma once

#include "baseRecording.h"
#include "prop.h"
#include "propHost.h"

#include <optional>

/// A field with a value loaded from the file and an optional pending change,
/// which overrides the loaded value until the header is written.
template <class T> class cachedProp : public prop<T> {
public:
    explicit cachedProp(propHost &host)
        : m_host(host)
    {
    }
    cachedProp(const cachedProp &) = delete;
    cachedProp &operator=(const cachedProp &) = delete;

    T get() const override
    {
        if (m_modified)
            return *m_modified;
        if (!m_loaded) {
            if (m_pendingSlot < 0)
                m_host.loadNow();
            if (m_pendingSlot >= 0)
                m_host.decodePending(m_pendingSlot);
        }
        if (!m_loaded)
            throw baseRecording::noData();
        return *m_loaded;
    }

    void set(const T &value) override
    {
        m_modified = value;
        m_host.touch();
    }

    void setLoaded(const T &value)
    {
        m_loaded = value;
        m_pendingSlot = -1;
    }
    /// The loaded value is the text of header slot `slot`, decoded when it is
    /// first asked for: most users read a few of a header's fields.
    void setPending(int slot)
    {
        m_loaded.reset();
        m_pendingSlot = slot;
    }
    bool isPending() const { return m_pendingSlot >= 0; }
    /// Replaces the pending change without counting as a change of the user's.
    void setModifiedQuietly(const T &value) { m_modified = value; }
    bool isModified() const { return m_modified.has_value(); }
    /// After a header write: the written value becomes the loaded one.
    void commit(const T &written)
    {
        m_loaded = written;
        m_modified.reset();
        m_pendingSlot = -1;
    }

protected:
    propHost &m_host;

private:
    std::optional<T> m_loaded;
    std::optional<T> m_modified;
    int m_pendingSlot = -1;
};
