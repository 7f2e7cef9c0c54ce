#include "recordingImpl.h"

#include "audioRelocation.h"
#include "headerSlots.h"
#include "file_error.h"
#include "streamAt.h"
#include "instanceCounter.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int64_t kUnknownLength = 0x7FFFFFFF;

using namespace au::xavv1;

// Reads the start of a recording through one window of bounded size: the
// first read brings the header and, mostly, the whole extended area; entries
// beyond it move the window forward, and a value larger than the window is
// read straight into place. Memory stays bounded whatever the header claims.
class windowedReader {
public:
    static constexpr std::size_t kFirstRead = 4096;
    static constexpr std::size_t kWindow = 65536;

    explicit windowedReader(openedFile &file)
        : m_file(file)
    {
    }

    /// Reads the first bytes; data() and size() then hold them.
    void load() { fill(0, kFirstRead); }
    const char *data() const { return window(); }
    std::size_t size() const { return m_size; }

    /// Where a read met the end of the file, if one did.
    std::optional<std::int64_t> knownEnd() const { return m_fileEnd; }

    /// Moving the window never reads at or past `end` (the extended area's end).
    void limitTo(std::int64_t end) { m_limit = end; }

    /// Like the file's readAt: returns how many bytes the file had; the rest
    /// of `out` is zero.
    std::size_t readAt(std::int64_t position, char *out, std::size_t length)
    {
        std::size_t got = 0;
        if (position >= 0 && !(m_fileEnd && position >= *m_fileEnd)) {
            const std::int64_t end = position + std::int64_t(length);
            const bool startsInside = position >= m_start && position < windowEnd();
            if ((startsInside && end <= windowEnd()) || (startsInside && m_fileEnd == windowEnd())) {
                got = fromWindow(position, out, length);
            } else if (length > kWindow) {
                got = m_file.readAt(position, out, length);
                if (got < length)
                    m_fileEnd = position + std::int64_t(got);
            } else {
                fill(position, std::size_t(std::clamp<std::int64_t>(m_limit - position, std::int64_t(length),
                                   std::int64_t(kWindow))));
                got = fromWindow(position, out, length);
            }
        }
        std::memset(out + got, 0, length - got);
        return got;
    }

private:
    std::int64_t windowEnd() const { return m_start + std::int64_t(m_size); }

    // Windows up to the first read's size use a buffer on the stack: most
    // recordings need no other.
    const char *window() const { return m_large.empty() ? m_small.data() : m_large.data(); }

    void fill(std::int64_t position, std::size_t length)
    {
        char *into = m_small.data();
        if (length > m_small.size()) {
            m_large.resize(length);
            into = m_large.data();
        } else {
            m_large.clear();
        }
        m_start = position;
        m_size = m_file.readAt(position, into, length);
        if (m_size < length)
            m_fileEnd = windowEnd();
    }

    std::size_t fromWindow(std::int64_t position, char *out, std::size_t length) const
    {
        const std::size_t n = std::min(length, std::size_t(windowEnd() - position));
        std::memcpy(out, window() + (position - m_start), n);
        return n;
    }

    openedFile &m_file;
    std::array<char, kFirstRead> m_small;
    std::vector<char> m_large;
    std::int64_t m_start = 0;
    std::size_t m_size = 0;
    std::int64_t m_limit = std::numeric_limits<std::int64_t>::max();
    std::optional<std::int64_t> m_fileEnd;
};

// Slots are decoded when a field of theirs is first asked for, except those
// loading needs at once: a date or time that cannot be read marks the header
// violated, and the extended area's size tells where the entries end.
constexpr bool decodedOnUse(tag t)
{
    return t != tag::date && t != tag::time && t != tag::extendedHeadersSize;
}

// True for an absolute path without empty, "." or ".." steps, which
// lexically_normal() would only rebuild as it is, one component at a time.
bool alreadyNormal(std::string_view path)
{
    if (path.empty() || path.front() != '/')
        return false;
    for (std::size_t slash = 0; slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
        const std::string_view step = path.substr(slash + 1, path.find('/', slash + 1) - (slash + 1));
        if (step == "." || step == ".." || (step.empty() && slash + 1 < path.size()))
            return false;
    }
    return true;
}

std::string normalPath(const std::string &path)
{
    if (alreadyNormal(path))
        return path;
    return std::filesystem::absolute(path).lexically_normal().string();
}

} // namespace

using impl = baseRecording::impl;

impl::impl(const std::string &path)
    : m_path(normalPath(path))
{
}

impl::~impl()
{
    if (auto slot = m_slot.lock())
        slot->close();
}

// ---- properties with behaviour of their own

bool impl::brokenProp::get() const
{
    return m_owner.state() == headerState::violated;
}

void impl::brokenProp::set(const bool &value)
{
    if (!value)
        m_owner.repair();
}

std::string impl::pathInterface::get() const
{
    return m_owner.m_path;
}

void impl::pathInterface::set(const std::string &)
{
    throw std::logic_error("Attempt to set pathname (should be prohibited by the type system)");
}

std::optional<bool> impl::fidInterface::get() const
{
    if (m_owner.m_fidPending)
        return *m_owner.m_fidPending;
    const auto stored = m_owner.extended.find(au::xavex::integrityDiscriminator::key);
    if (!stored || stored->empty())
        return std::nullopt;
    if (!m_owner.m_fidEvaluated) {
        m_owner.m_fidValue = m_owner.digestOfAudio() == *stored;
        m_owner.m_fidEvaluated = true;
    }
    return m_owner.m_fidValue;
}

void impl::fidInterface::set(const std::optional<bool> &value)
{
    m_owner.extended.remove(au::xavex::integrityDiscriminator::key);
    m_owner.m_fidPending = value;
    m_owner.touch();
}

// ---- loading

void impl::loadNow()
{
    if (m_loadState == loadState::notLoaded)
        load();
}

void impl::touch()
{
    loadNow();
    m_loadState = loadState::dirty;
}

void impl::reload()
{
    m_loadState = loadState::notLoaded;
    load();
}

baseRecording::headerState impl::state()
{
    loadNow();
    return m_state;
}

void impl::repair()
{
    loadNow();
    // A checksum that does not match marks a header write that stopped half
    // way (a move of the audio killed before its end): rewrite it whole.
    if (m_state == headerState::complete
        && au::getLE32(m_onDisk.data() + au::kChecksumOffset) != au::checksum(m_onDisk)) {
        touch();
        return;
    }
    if (m_state != headerState::violated)
        return;
    m_state = headerState::newFile;
    touch();
}

std::shared_ptr<fileSlot> impl::acquire()
{
    auto slot = m_slot.lock();
    if (!slot) {
        slot = std::make_shared<fileSlot>(m_path, m_createsMissingFile);
        m_slot = slot;
    }
    return slot;
}

std::int64_t impl::fileLength(
    openedFile &file, const std::shared_ptr<openedFile> &shared, std::optional<std::int64_t> knownEnd)
{
    if (shared && m_lengthFile.lock() == shared)
        return m_fileLength;
    if (knownEnd) {
        m_fileLength = *knownEnd;
        m_lengthFile = shared;
        return m_fileLength;
    }
    struct stat st { };
    if (::fstat(file.handle().handle(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return 0;
        throw lowlevel_file::file_error(errno, "File size unavailable", file.handle().path(), "fstat");
    }
    m_fileLength = st.st_size;
    m_lengthFile = shared;
    return m_fileLength;
}

std::optional<std::int64_t> impl::finishedLength(openedFile &file) const
{
    // Only a finished recording whose audio already fitted in the file when it
    // was opened: its header's words decode the same with either size. A
    // recording in progress, or one that was still growing, asks the file
    // again under the lock.
    const auto opened = file.handle().sizeAtOpen();
    if (!opened)
        return std::nullopt;
    const au::auWords claimed = au::decodeWords(m_header, std::numeric_limits<std::int64_t>::max());
    if (claimed.sizeUnknown || claimed.dataOffset + claimed.dataSize > *opened)
        return std::nullopt;
    return opened;
}

void impl::decodeSlots(fields &f)
{
    for (int i = 0; i < kSlotCount; ++i) {
        const tag t = tag(i);
        if (decodedOnUse(t))
            continue;
        try {
            decodeSlot(m_header, t, f);
        } catch (const au::impl::conversionError &) {
            defaultSlot(t, f, m_path);
            m_damaged = true;
            m_blackbox.record("Exception ", trace::typeName<au::impl::conversionError>(),
                " while reading data ", valueTypeName(slot(t).type), ", performing default initialization");
        }
    }
}

void impl::load()
{
    if (m_loadState == loadState::notLoaded)
        m_loadState = loadState::clean;
    m_state = headerState::violated;
    m_damaged = false;
    m_fidEvaluated = false;
    m_header.fill(0);
    m_onDisk.fill(0);
    extended.beginLoad();

    bool wordsDecoded = false;
    bool slotsDecoded = false;
    std::int64_t length = 0;
    au::auWords words;
    // Every slot overwrites or defaults its field; the defaults (a clock read
    // and a path copy) are only needed if the slots are not decoded.
    fields f;

    // The file somebody holds open through the slot, or else one opened on
    // the stack for this load alone: most loads are of recordings nobody
    // holds, and they spare the slot's allocations.
    std::shared_ptr<fileSlot> holder = m_slot.lock();
    std::optional<openedFile> own;
    openedFile *file = nullptr;
    try {
        if (holder) {
            file = &holder->open(false);
        } else {
            own.emplace(lowlevel_file::id(m_path), false);
            file = &*own;
        }
        file->lockShared();
    } catch (const std::runtime_error &) {
        m_state = headerState::newFile;
        file = nullptr;
    }

    if (file) {
        try {
            // The header and, mostly, the whole extended area in one read under
            // the lock.
            windowedReader lead(*file);
            lead.load();
            std::memcpy(m_onDisk.data(), lead.data(), std::min(lead.size(), m_onDisk.size()));
            const bool magic = lead.size() >= 4 && au::hasMagic(reinterpret_cast<const std::uint8_t *>(lead.data()));
            if (magic)
                std::memcpy(m_header.data(), lead.data(), std::min(lead.size(), m_header.size()));
            try {
                // A short first read met the end under the lock; a finished
                // recording is measured by its opening. Else fstat again.
                length = fileLength(*file, holder ? holder->current() : nullptr,
                    lead.knownEnd() ? lead.knownEnd() : holder || !magic ? std::nullopt : finishedLength(*file));
            } catch (const std::runtime_error &) {
                length = kUnknownLength;
            }
            if (magic) {
                words = au::decodeWords(m_header, length);
                wordsDecoded = true;
                m_state = headerState::plain;
                if (words.dataOffset >= std::int64_t(au::kHeaderSize)) {
                    try {
                        checkLabels(m_header);
                        decodeSlots(f);
                        const std::int64_t areaEnd = std::min(
                            au::xavex::kAreaStart + std::int64_t(f.extendedHeadersSize), words.dataOffset);
                        lead.limitTo(areaEnd);
                        const bool entriesOk = au::xavex::readEntries(
                            [reader = &lead](std::int64_t position, char *out, std::size_t n) {
                                return reader->readAt(position, out, n);
                            },
                            f.extendedHeadersSize, words.dataOffset,
                            [this](std::string key, std::string value) {
                                extended.putLoaded(std::move(key), std::move(value));
                            });
                        slotsDecoded = true;
                        m_state = !m_damaged && entriesOk ? headerState::complete : headerState::violated;
                    } catch (const au::impl::validationError &) {
                        m_blackbox.record("Validation error ", trace::typeName<au::impl::validationError>());
                        m_state = headerState::violated;
                    } catch (const std::runtime_error &e) {
                        m_blackbox.record("Read error ", typeid(e).name());
                        m_state = headerState::violated;
                    } catch (const std::bad_alloc &e) {
                        // An entry as long as a huge file: a bad file, not a
                        // reason for loading to fail.
                        m_blackbox.record("Read error ", typeid(e).name());
                        m_state = headerState::violated;
                    }
                } else if (words.dataOffset != au::kPlainDataOffset) {
                    m_state = headerState::violated;
                }
            }
        } catch (const std::runtime_error &) {
            m_state = headerState::violated;
        }
    }

    if (!wordsDecoded) {
        words = au::auWords {};
        words.dataOffset = au::defaultDataOffset(0, length);
    }
    if (!slotsDecoded)
        f = defaults(m_path);
    storeWords(words);
    storeLoaded(f, slotsDecoded);
    extended.finishLoad();
}

void impl::storeWords(const au::auWords &w)
{
    dataOffset.setLoaded(w.dataOffset);
    dataSize.setLoaded(w.dataSize);
    sizeUnknown.setLoaded(w.sizeUnknown);
    sampleEncoding.setLoaded(w.sampleEncoding);
    sampleRate.setLoaded(w.sampleRate);
    numChannels.setLoaded(w.numChannels);
}

// Loading, writing and the pending changes walk the slot table: each header
// value of `fields` has the property of the same name here.

void impl::storeLoaded(const fields &f, bool pending)
{
    slotTable::forEachValuePair(f, *this, [&](tag slot, const auto &value, auto &property) {
        if (pending && decodedOnUse(slot))
            property.setPending(slot);
        else
            property.setLoaded(value);
    });
}

void impl::decodePending(int s)
{
    // The header buffer still holds the slot as loaded: writing the header
    // reads every field before it stores a slot.
    fields f;
    decodeSlot(m_header, tag(s), f);
    slotTable::forEachValuePair(f, *this, [&](tag slot, const auto &value, auto &property) {
        if (slot == s && property.isPending())
            property.setLoaded(value);
    });
}

fields impl::currentFields() const
{
    fields f;
    slotTable::forEachValuePair(f, *this, [](tag, auto &value, const auto &property) { value = property.get(); });
    return f;
}

void impl::commitFields(const fields &f)
{
    slotTable::forEachValuePair(
        f, *this, [](tag, const auto &value, auto &property) { property.commit(value); });
}

// ---- writing

void impl::stampLastModified()
{
    if (!lastModified.setExplicitly())
        lastModified.setModifiedQuietly(CVEKDateTime::currentLocal());
}

void impl::settleDiscriminator()
{
    if (!m_fidPending)
        return;
    const std::optional<bool> status = *m_fidPending;
    if (status.value_or(false)) {
        extended.setQuietly(au::xavex::integrityDiscriminator::key, digestOfAudio());
        m_fidValue = true;
        m_fidEvaluated = true;
    }
    m_fidPending.reset();
}

void impl::writeWord(std::iostream &io, std::size_t offset, std::uint32_t value)
{
    au::putBE32(m_header.data() + offset, value);
    streamAt::write(io, std::int64_t(offset), m_header.data() + offset, 4);
    std::copy_n(m_header.data() + offset, 4, m_onDisk.data() + offset);
}

void impl::followFile(openedFile &file)
{
    au::headerBuffer now {};
    file.readAt(0, now.data(), now.size());
    if (now == m_onDisk)
        return;
    // Somebody else wrote the header since it was read here (another editor
    // may have moved the audio): start from the file as it is, with this
    // object's changes on top, as after a reload.
    m_lengthFile.reset();
    m_digest.drop();
    load();
}

void impl::writeHeader(openedFile &file)
{
    std::iostream &io = file.updater().stream();
    followFile(file);
    if (m_state == headerState::violated)
        throw formatViolation();
    if (m_state == headerState::newFile)
        au::putMagic(m_header);

    // The discriminator entry is settled before the area is sized, so that a
    // new entry moves the audio instead of being written over its start.
    settleDiscriminator();
    const std::int64_t e = extended.extendedSize();
    const std::int64_t offset = dataOffset.get();
    if (offset < std::int64_t(au::kHeaderSize) + e)
        relocate(file, offset, std::max(au::requiredDataOffset(e), offset));

    if (m_state == headerState::newFile || m_state == headerState::plain)
        putLabels(m_header);
    m_state = headerState::complete;

    const au::auWords words { dataOffset.get(), dataSize.get(), sizeUnknown.get(), sampleEncoding.get(),
        sampleRate.get(), numChannels.get() };
    au::putWords(m_header, words);
    dataOffset.commit(words.dataOffset);
    dataSize.commit(words.dataSize);
    sizeUnknown.commit(words.sizeUnknown);
    sampleEncoding.commit(words.sampleEncoding);
    sampleRate.commit(words.sampleRate);
    numChannels.commit(words.numChannels);

    fields f = currentFields();
    f.extendedHeadersSize = std::uint32_t(e);
    fields written = f;
    for (int i = 0; i < kSlotCount; ++i) {
        const tag t = tag(i);
        const std::string text = encodeSlot(m_header, t, f);
        if (t == au::xavv1::extendedHeadersSize)
            continue;
        try {
            decodeText(t, text, written);
        } catch (const au::impl::conversionError &) {
            // Only a date or time that formats too short; keep the value as set.
        }
    }

    std::int64_t p = au::xavex::kAreaStart;
    for (const auto &[key, value] : extended.stored()) {
        const std::string bytes = au::xavex::entryBytes(key, value);
        streamAt::write(io, p, bytes.data(), bytes.size());
        p += au::xavex::entrySize(value.size());
    }
    au::putChecksum(m_header);
    streamAt::write(io, 0, m_header.data(), m_header.size());
    io.flush();
    m_onDisk = m_header;

    commitFields(written);
    extended.commit();
    m_fileLength = std::max(m_fileLength, std::int64_t(au::kHeaderSize));
    m_loadState = loadState::clean;
}

void impl::relocate(openedFile &file, std::int64_t from, std::int64_t to)
{
    std::iostream &io = file.updater().stream();
    std::int64_t size = dataSize.get();
    if (sizeUnknown.get()) {
        // A logger may have appended since the header was read: move all of it.
        struct stat st { };
        if (::fstat(file.handle().handle(), &st) == 0)
            size = std::max<std::int64_t>(size, st.st_size - from);
    }
    audioRelocation(io, [&](std::size_t offset, std::uint32_t value) { writeWord(io, offset, value); })
        .move(from, to, size, au::sizeWord(dataSize.get(), sizeUnknown.get()));
    dataOffset.commit(to);
    m_fileLength = std::max(m_fileLength, to + size);
}

void impl::flush()
{
    if (m_loadState != loadState::dirty)
        return;
    stampLastModified();
    {
        const auto holder = acquire();
        writeHeader(holder->open(true));
    }
    if (sizeUnknown.get())
        return;
    // Somebody still holds the file: let the logger delete or rename it.
    if (const auto slot = m_slot.lock()) {
        if (const auto file = slot->current()) {
            file->release();
            m_lengthFile.reset();
        }
    }
}

// ---- file operations

bool impl::exists() const
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(m_path, ec));
}

void impl::requireExisting()
{
    std::error_code ec;
    const auto status = std::filesystem::status(m_path, ec);
    if (!std::filesystem::exists(status))
        throw recordingGone(m_path);
    if (std::filesystem::is_directory(status))
        throw std::runtime_error("is a folder, not a recording");
    if (state() == headerState::newFile)
        throw std::runtime_error("cannot be opened for reading");
}

void impl::remove()
{
    if (auto slot = m_slot.lock())
        slot->close();
    if (::unlink(m_path.c_str()) != 0)
        throw lowlevel_file::file_error(errno, "File removal failed", m_path, "unlink");
}

recordingHolder impl::openForUpdate()
{
    // Load first: a file created by the open must not read as a broken one.
    loadNow();
    auto holder = acquire();
    holder->open(true).updater();
    return recordingHolder(holder);
}

// ---- audio

std::int64_t impl::read(std::int64_t offset, void *buffer, std::int64_t length)
{
    const std::int64_t size = dataSize.get();
    if (offset < 0 || offset >= size)
        return 0;
    const std::int64_t n = std::min(length, size - offset);
    if (n < 1)
        return 0;
    const auto holder = acquire();
    std::istream &in = holder->open(false).readStream();
    in.clear();
    in.seekg(dataOffset.get() + offset);
    in.read(static_cast<char *>(buffer), std::streamsize(n));
    const std::int64_t got = in.gcount();
    in.clear();
    return got;
}

std::int64_t impl::write(std::int64_t offset, const void *buffer, std::int64_t length)
{
    loadNow();
    if (m_state == headerState::violated)
        throw formatViolation();
    if (offset < 0 || length < 0)
        throw std::invalid_argument("audio write outside the recording");
    stampLastModified();
    const auto holder = acquire();
    openedFile &file = holder->open(true);
    writeHeader(file);
    std::iostream &io = file.updater().stream();

    const std::int64_t previousSize = dataSize.get();
    if (offset + length > previousSize) {
        dataSize.commit(offset + length);
        writeWord(io, au::dataSizeAndStatus::offset, au::sizeWord(offset + length, sizeUnknown.get()));
    }
    forgetIntegrity();

    const std::int64_t at = dataOffset.get() + offset;
    streamAt::write(io, at, buffer, std::size_t(length));
    io.flush();
    m_fileLength = std::max(m_fileLength, at + length);

    m_digest.follow(offset, previousSize, buffer, std::size_t(length));
    return length;
}

std::int64_t impl::truncate(std::int64_t length)
{
    length = std::max<std::int64_t>(length, 0);
    if (length < dataSize.get()) {
        if (state() == headerState::violated)
            throw formatViolation();
        stampLastModified();
        const auto holder = acquire();
        openedFile &file = holder->open(true);
        writeHeader(file);
        fileUpdater &updater = file.updater();
        updater.stream().clear();
        updater.stream().seekp(dataOffset.get() + length);
        updater.truncate();
        m_fileLength = dataOffset.get() + length;
        m_digest.drop();
        forgetIntegrity();
        dataSize.set(length);
    }
    return dataSize.get();
}

void impl::forgetIntegrity()
{
    m_fidEvaluated = false;
    m_fidPending.reset();
}

void impl::restartDigest()
{
    m_digest.restart();
}

std::string impl::digestOfAudio()
{
    // The file is opened only if the running digest does not cover the audio.
    std::shared_ptr<fileSlot> holder;
    std::istream *in = nullptr;
    const std::int64_t start = dataOffset.get();
    return m_digest.of(dataSize.get(), [&](std::int64_t offset, char *out, std::size_t length) {
        if (!in) {
            holder = acquire();
            in = &holder->open(false).readStream();
        }
        streamAt::read(*in, start + offset, out, length);
    });
}
