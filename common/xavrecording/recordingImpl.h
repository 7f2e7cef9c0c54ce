#pragma once

#include "auExtended.h"
#include "auFormat.h"
#include "baseRecording.h"
#include "blackbox.h"
#include "cachedProp.h"
#include "cachedPropMap.h"
#include "extendedProp.h"
#include "audioDigest.h"
#include "openedFile.h"
#include "propMap.h"

#include <filesystem>
#include <memory>
#include <optional>

/// The state behind one recording object: the header buffer, the typed
/// properties, the open-file slot and the incremental digest. Not thread-safe.
class baseRecording::impl : public propHost {
public:
    enum class loadState { notLoaded, clean, dirty };

    /// `lastModified`: remembers that it was set explicitly, which stops the
    /// automatic stamping for the life of the object.
    class modTracker : public cachedProp<CVEKDateTime> {
    public:
        using cachedProp<CVEKDateTime>::cachedProp;
        void set(const CVEKDateTime &value) override
        {
            m_explicit = true;
            cachedProp<CVEKDateTime>::set(value);
        }
        bool setExplicitly() const { return m_explicit; }

    private:
        bool m_explicit = false;
    };

    /// True while the header is violated; set(false) repairs.
    class brokenProp : public prop<bool> {
    public:
        explicit brokenProp(impl &owner)
            : m_owner(owner)
        {
        }
        bool get() const override;
        void set(const bool &value) override;

    private:
        impl &m_owner;
    };

    class pathInterface : public prop<std::string> {
    public:
        explicit pathInterface(const impl &owner)
            : m_owner(owner)
        {
        }
        std::string get() const override;
        void set(const std::string &) override;

    private:
        const impl &m_owner;
    };

    /// Whether the audio still has the digest stored in its discriminator
    /// entry: absent without one.
    class fidInterface : public prop<std::optional<bool>> {
    public:
        explicit fidInterface(impl &owner)
            : m_owner(owner)
        {
        }
        std::optional<bool> get() const override;
        void set(const std::optional<bool> &value) override;

    private:
        impl &m_owner;
    };

    explicit impl(const std::string &path);
    ~impl();

    void loadNow() override;
    void touch() override;
    void decodePending(int slot) override;

    void reload();
    void flush();
    void remove();
    bool exists() const;
    void requireExisting();
    void setCreatesMissingFile(bool creates) { m_createsMissingFile = creates; }
    recordingHolder openForUpdate();
    std::int64_t read(std::int64_t offset, void *buffer, std::int64_t length);
    std::int64_t write(std::int64_t offset, const void *buffer, std::int64_t length);
    std::int64_t truncate(std::int64_t length);
    void restartDigest();
    headerState state();
    void repair();

    const std::string &path() const { return m_path; }

    pathInterface pathProp { *this };
    modTracker lastModified { *this };

    cachedProp<std::uint32_t> sampleRate { *this };
    cachedProp<std::int64_t> dataSize { *this };
    cachedProp<std::uint32_t> sampleEncoding { *this };
    cachedProp<std::uint32_t> numChannels { *this };
    cachedProp<bool> sizeUnknown { *this };
    cachedProp<std::int64_t> dataOffset { *this };
    cachedProp<std::uint32_t> extendedHeadersSize { *this };

    // Each logger header value (lastModified and extendedHeadersSize above
    // too) has the name of its au::xavv1::fields member: the slot table
    // (headerSlots.h) reaches both by that name.
    cachedProp<std::string> signature { *this };
    cachedProp<std::string> filename { *this };
    cachedProp<std::string> channel { *this };
    cachedProp<CVEKDateTime> startTime { *this };
    cachedProp<std::string> timezone { *this };
    cachedProp<std::string> hostname { *this };
    cachedProp<std::string> hostDescription { *this };
    cachedProp<std::string> codec { *this };
    cachedProp<std::string> alc { *this };
    cachedProp<std::string> esf { *this };
    cachedProp<int> resolution { *this };
    cachedProp<std::string> framing { *this };
    cachedProp<std::string> switchType { *this };
    cachedProp<bool> dtmfDecoded { *this };
    cachedProp<bool> cidDecoded { *this };
    cachedProp<std::optional<direction_t>> direction { *this };
    cachedProp<std::string> number { *this };
    cachedProp<int> timeout { *this };
    cachedProp<std::string> loggerModel { *this };
    cachedProp<std::string> recordingSerial { *this };
    cachedProp<int> physicalChannel { *this };
    cachedProp<bool> important { *this };
    cachedProp<bool> timestamped { *this };
    cachedProp<std::string> address { *this };

    cachedPropMap extended { *this };
    propMap extendedEntries { extended };
    extendedProp<au::xavex::notes> notes { extended };
    extendedProp<au::xavex::incomingCID> incomingCID { extended };
    extendedProp<au::xavex::cidName> cidName { extended };
    extendedProp<au::xavex::incomingDTMF> incomingDTMF { extended };
    extendedProp<au::xavex::outgoingDTMF> outgoingDTMF { extended };
    extendedProp<au::xavex::lookupResults::dws> dws { extended };
    fidInterface unchanged { *this };
    brokenProp broken { *this };

private:
    void load();
    void decodeSlots(au::xavv1::fields &f);
    /// `pending`: the text slots are left to decodePending().
    void storeLoaded(const au::xavv1::fields &f, bool pending);
    void storeWords(const au::auWords &w);
    au::xavv1::fields currentFields() const;
    void commitFields(const au::xavv1::fields &f);

    std::shared_ptr<fileSlot> acquire();
    /// `shared`: the slot's file, whose length is kept while it stays open;
    /// none for a file opened for one load.
    /// `knownEnd`: the size as the load already knows it (a first read that
    /// met the end under the lock, or finishedLength), which spares asking
    /// the system again.
    std::int64_t fileLength(openedFile &file, const std::shared_ptr<openedFile> &shared,
        std::optional<std::int64_t> knownEnd = std::nullopt);
    /// The size the file had when `file` was opened, when the loaded header
    /// (in m_header) describes a finished recording that fitted in it.
    std::optional<std::int64_t> finishedLength(openedFile &file) const;
    void stampLastModified();
    void followFile(openedFile &file);
    void writeHeader(openedFile &file);
    void writeWord(std::iostream &io, std::size_t offset, std::uint32_t value);
    void relocate(openedFile &file, std::int64_t from, std::int64_t to);
    void settleDiscriminator();
    std::string digestOfAudio();
    void forgetIntegrity();

    std::string m_path;
    bool m_createsMissingFile = true;
    au::headerBuffer m_header {};
    /// The header as this object last read it from the file or wrote it there.
    au::headerBuffer m_onDisk {};
    headerState m_state = headerState::violated;
    loadState m_loadState = loadState::notLoaded;
    bool m_damaged = false;

    std::int64_t m_fileLength = 0;
    std::weak_ptr<openedFile> m_lengthFile;
    std::weak_ptr<fileSlot> m_slot;

    audioDigest m_digest;
    std::optional<std::optional<bool>> m_fidPending;
    bool m_fidEvaluated = false;
    bool m_fidValue = false;

    trace::blackbox m_blackbox;
};
