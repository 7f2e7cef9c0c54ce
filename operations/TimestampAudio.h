#pragma once

#include <QString>

/// Where the spoken parts of a timestamped copy or an append come from
/// (the "StockAudio" and "OrganizationFile" preferences).
struct TimestampAudio {
    QString stockAudioFolder;
    /// Announcement put before everything; empty for none.
    QString organizationFile;
};
