#pragma once

#include "CfgFileSnapshot.h"

#include <filesystem>
#include <memory>

namespace lowlevel_file {
class handle_lock;
}
class fileReader;
class fileUpdater;

/// An INI file held open and locked through the locked-file layer for the
/// object's life: shared for reading, exclusive for reading and writing. Used
/// by one thread. Destruction closes the file without saving.
class C_ConfigFile : public C_CfgFileSnapshot {
public:
    enum Mode : int {
        ModeRead = 1, ///< the file must exist
        ModeReadWrite = 3, ///< the file is created when missing
    };

    /// Opens and locks `path`; `waitForLock` waits as long as another holder
    /// keeps the file, otherwise a held file fails at once with
    /// lowlevel_file::temporarily_unavailable. Loads the contents unless
    /// `skipLoad`. Open failures throw lowlevel_file::file_error, malformed
    /// contents Configuration::SyntaxError.
    C_ConfigFile(const std::filesystem::path &path, int mode, bool waitForLock = true, bool skipLoad = false);
    ~C_ConfigFile() override;

    C_ConfigFile(const C_ConfigFile &) = delete;
    C_ConfigFile &operator=(const C_ConfigFile &) = delete;

    /// Reads the file again from its start.
    void load();
    /// Writes the contents over the file from its start and cuts off the rest.
    /// Throws std::logic_error when the file was opened for reading only.
    void save();

private:
    std::unique_ptr<lowlevel_file::handle_lock> m_handle;
    std::unique_ptr<fileReader> m_reader;
    std::unique_ptr<fileUpdater> m_updater;
};
