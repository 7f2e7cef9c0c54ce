#pragma once

#include <memory>
#include <stdexcept>
#include <string>

/// Owner of a recording's private state. Not copyable.
class baseRecording {
public:
    class impl;

    /// What loading found in the file.
    enum class headerState {
        newFile, ///< no file, or it could not be opened; a flush creates it
        plain, ///< an ordinary .au file (data offset 24)
        complete, ///< a valid logger header
        violated, ///< anything else; writes refuse until repaired
    };
    /// "new", "plain", "complete" or "violated".
    static const char *stateName(headerState state);

    /// Any write on a header that was found violated and not repaired.
    class formatViolation : public std::runtime_error {
    public:
        formatViolation()
            : std::runtime_error("Major file format violation detected which hasn't been repaired")
        {
        }
    };

    /// A write to a recording opened to edit an existing file whose file is
    /// gone (deleted or moved away): nothing was created in its place.
    class recordingGone : public std::runtime_error {
    public:
        explicit recordingGone(const std::string &path)
            : std::runtime_error("The recording no longer exists: " + path)
        {
        }
    };

    /// A property that still has no value after loading.
    class noData : public std::logic_error {
    public:
        noData()
            : std::logic_error("Requested information not available, though it should be")
        {
        }
    };

    baseRecording(const baseRecording &) = delete;
    baseRecording &operator=(const baseRecording &) = delete;
    virtual ~baseRecording();

protected:
    explicit baseRecording(const std::string &path);

    std::unique_ptr<impl> m_impl;
};
