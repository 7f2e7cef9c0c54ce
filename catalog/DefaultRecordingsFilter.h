#pragma once

#include "RecordingsFilter.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class RecordingsCache;

/// The filter of the scan filters panel: date and time windows, lines, folder
/// layout and depth, and the content tests. Every record it examines goes
/// into the recordings cache, accepted or not.
class DefaultRecordingsFilter final : public RecordingsFilter {
public:
    struct Config {
        QDate dateFrom;
        QDate dateTo;
        bool enableDateFiltering = false;
        QTime timeFrom;
        QTime timeTo;
        /// True: the time window applies on every day; false: it opens at
        /// `timeFrom` on `dateFrom` and closes at `timeTo` on `dateTo`.
        bool applyTimeToEachDay = false;
        bool enableTimeFiltering = false;
        /// Enables direction, minimum length and text search.
        bool enableContentFiltering = false;
        std::string content;
        int minLength = 0;
        bool useRegex = false;
        std::optional<direction_t> direction;
        bool caseSensitive = false;
        /// Deepest folder level below the root to enter; 0 = unlimited.
        int searchDepth = 0;
        bool enableLinesList = false;
        /// Paths must follow the logger's folder layout.
        bool xavStructureOnly = false;
        /// The layout has no line folders.
        bool pelluxMode = false;
        std::vector<std::string> selectedLines;

        bool operator==(const Config &) const = default;
    };

    /// `cache` may be empty: records are then remembered nowhere.
    explicit DefaultRecordingsFilter(std::shared_ptr<RecordingsCache> cache);
    DefaultRecordingsFilter(std::shared_ptr<RecordingsCache> cache, const Config &config);
    ~DefaultRecordingsFilter() override;

    /// Replaces the configuration; returns whether it is valid. Call between scans.
    bool setConfig(const Config &config);
    Config config() const;

    static bool isValid(const Config &config);
    /// "Invalid date range\n", "Invalid time interval\n" and "No lines
    /// selected\n" for each fault of `config`, in this order.
    static QString validationMessage(const Config &config);

    bool isValid() const override;
    bool acceptPath(const std::string &relativePath, bool isFolder) const override;
    bool needsRecordContent() const override;
    bool accept(const RecordingInfoPtr &record, const std::string &relativePath) const override;

private:
    struct State;

    std::shared_ptr<const State> state() const;

    const std::shared_ptr<RecordingsCache> m_cache;
    mutable std::mutex m_lock;
    std::shared_ptr<const State> m_state;
};
