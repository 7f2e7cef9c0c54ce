#pragma once

#include "baseRecording.h"
#include "instanceCounter.h"
#include "recordingFacets.h"

#include <string>

/// One logger recording file. Nothing is read at construction; the header is
/// loaded on first use, the file is opened per operation under the whole-file
/// locks, and changes stay in memory until `file.flush()`. Loading never
/// throws for a bad file: see `internals.state()` and `internals.broken`.
/// Not thread-safe: one thread at a time per object.
class xavRecording : public baseRecording {
public:
    /// What writes do when the path names no file.
    enum class missingFile {
        create, ///< a flush or an audio write creates the recording
        refuse, ///< editing an existing file: writes throw recordingGone and create nothing
    };

    /// `path` is made absolute against the current folder, with "." and ".."
    /// steps resolved by name (symbolic links are kept); no file is touched.
    explicit xavRecording(const std::string &path, missingFile whenMissing = missingFile::create);
    ~xavRecording() override;

    /// Reads the header again; pending changes stay and keep overriding.
    virtual void reload();

    recordingFacets::file file;
    recordingFacets::audio audio;
    recordingFacets::source source;
    recordingFacets::decoding decoding;
    recordingFacets::addressLookup addressLookup;
    recordingFacets::integrity integrity;
    recordingFacets::user user;
    recordingFacets::internals internals;

private:
    trace::instanceCounter<xavRecording> m_counter;
};
