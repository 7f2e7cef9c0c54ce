#pragma once

#include "RecordingInfo.h"

#include <QString>
#include <QtGlobal>

#include <string>
#include <vector>

/// The quick search over the records: each record's number, caller-ID name,
/// DTMF, notes and line, case-folded, in one corpus in memory order, so that
/// a search over many records is one pass over the corpus rather than one
/// search per record. Records are known by the ids their owner gives them.
class QuickSearchTexts {
public:
    /// What a new search text does to the listed records.
    enum class Change {
        None, ///< the same search
        All, ///< no search: every record
        Narrower, ///< a subset of the records listed before
        Other,
    };

    /// Keeps the searchable text of `record` under `id`, replacing the one it had.
    void store(int id, const RecordingInfo &record);
    /// Forgets the text of `id`.
    void drop(int id);
    void clear();

    Change setSearchText(const QString &text);
    bool isSearching() const { return !m_needle.empty(); }
    /// Whether the text of `id` holds the search text (always, with no search).
    bool matches(int id) const;
    /// The `candidates` whose texts hold the search text, in their order.
    std::vector<int> filtered(const std::vector<int> &candidates) const;

private:
    /// A record's text in the corpus: it ends where the next one starts.
    struct Span {
        quint32 offset;
        int id; ///< -1 for a text its record left behind
    };
    static constexpr quint32 kNoSpan = quint32(-1);

    size_t spanEnd(size_t span) const;
    /// By id: whether the record's text holds the search text, from one pass over the corpus.
    std::vector<bool> matchingIds() const;
    /// Leaves the text of `id` in the corpus as garbage; false when it had none.
    bool leave(int id);
    void compact();

    std::string m_corpus; ///< every record's text, folded, UTF-8
    std::vector<Span> m_spans; ///< the texts in the corpus, in its order
    std::vector<quint32> m_spanOfId; ///< `kNoSpan` for an id without text
    size_t m_texts = 0;
    size_t m_garbage = 0;
    std::string m_needle;
};
