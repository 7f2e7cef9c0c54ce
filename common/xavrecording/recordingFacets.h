#pragma once

#include "CVEKDateTime.h"
#include "baseRecording.h"
#include "direction.h"
#include "openedFile.h"
#include "prop.h"
#include "propMap.h"

#include <cstdint>
#include <optional>
#include <string>

/// The groups of a recording's properties and operations. Each facet refers
/// to properties owned by the recording; it lives and dies with it.
namespace recordingFacets {

using impl = baseRecording::impl;

class file {
public:
    explicit file(impl &owner);

    prop<std::string> &path; ///< absolute path; read-only (set throws std::logic_error)
    prop<CVEKDateTime> &lastModified;

    /// True when the path names an existing file system entry.
    bool exists() const;
    /// Throws unless the path names a recording file that could be opened:
    /// baseRecording::recordingGone when nothing is there, std::runtime_error
    /// for a folder or a file that cannot be read. Loads the header.
    void requireExisting();
    /// Writes pending changes (header and extended entries) if there are any.
    void flush();
    /// Closes the file and deletes it; throws lowlevel_file::file_error.
    void remove();
    /// Keeps the file open and exclusively locked while the holder lives.
    recordingHolder openForUpdate();

private:
    impl &m_impl;
};

class audio {
public:
    explicit audio(impl &owner);

    prop<std::uint32_t> &sampleRate;
    prop<std::int64_t> &dataSize;
    prop<std::uint32_t> &sampleEncoding;
    prop<std::uint32_t> &numChannels;
    prop<bool> &sizeUnknown; ///< size word 0xFFFFFFFF: the logger is still writing

    /// Reads up to `length` bytes from `offset` into the audio; returns the
    /// count (0 at or past the end).
    std::int64_t read(std::int64_t offset, void *buffer, std::int64_t length);
    /// Writes at `offset` into the audio, growing it; writes the header too.
    std::int64_t write(std::int64_t offset, const void *buffer, std::int64_t length);
    /// Shortens the audio to `length` if longer; returns the audio length.
    std::int64_t truncate(std::int64_t length);

private:
    impl &m_impl;
};

class source {
public:
    explicit source(impl &owner);

    prop<std::string> &loggerModel;
    prop<CVEKDateTime> &startTime;
    prop<std::string> &hostname;
    prop<std::string> &hostDescription;
    prop<std::string> &timezone;
    prop<std::string> &channel;
    prop<int> &physicalChannel;
    prop<std::string> &codec;
    prop<std::string> &switchType;
    prop<int> &timeout;
    prop<int> &resolution;
};

class decoding {
public:
    explicit decoding(impl &owner);

    prop<std::optional<direction_t>> &direction;
    prop<std::string> &number;
    prop<std::string> &cidName;
    prop<std::string> &incomingCID;
    prop<std::string> &incomingDTMF;
    prop<std::string> &outgoingDTMF;
};

class addressLookup {
public:
    explicit addressLookup(impl &owner);

    prop<std::string> &address;
    prop<std::string> &dws;
};

class integrity {
public:
    explicit integrity(impl &owner);

    prop<std::optional<bool>> &unchanged;
    /// Starts a fresh running digest: audio then written from offset 0 in
    /// order is digested as it goes, so `unchanged.set(true)` needs no re-read.
    void restartDigest();

private:
    impl &m_impl;
};

class user {
public:
    explicit user(impl &owner);

    prop<std::string> &notes;
    prop<bool> &timestamped;
    prop<bool> &important;
};

class internals {
public:
    explicit internals(impl &owner);

    prop<std::string> &signature;
    prop<std::string> &filename;
    prop<std::string> &alc;
    prop<std::string> &esf;
    prop<std::string> &framing;
    prop<std::string> &recordingSerial;
    prop<bool> &dtmfDecoded;
    prop<bool> &cidDecoded;
    prop<bool> &broken; ///< set(false) repairs a violated header
    propMap &extendedEntries;

    /// What loading found (loads first).
    baseRecording::headerState state() const;
    /// Byte offset of the audio and total size of the extended entries.
    std::int64_t dataOffset() const;
    std::uint32_t extendedHeadersSize() const;

private:
    impl &m_impl;
};

} // namespace recordingFacets
