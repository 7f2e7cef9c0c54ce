#include "QuickSearchTexts.h"

#include "RecordingTextFormats.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char kFieldSeparator = '\x1f';

/// The first place of `needle` in `text`, or null. The search text is short
/// and the corpus is long and full of digits, where a general search skips
/// little: this compares the needle's first and last bytes with sixteen
/// places at once and the rest only where both agree.
const char *findText(std::string_view text, std::string_view needle)
{
    const size_t length = needle.size();
#if defined(__SSE2__)
    constexpr size_t kBlock = 16;
    size_t at = 0;
    if (length >= 2) {
        const __m128i first = _mm_set1_epi8(needle.front());
        const __m128i last = _mm_set1_epi8(needle.back());
        for (; at + length - 1 + kBlock <= text.size(); at += kBlock) {
            const auto *starts = reinterpret_cast<const __m128i *>(text.data() + at);
            const auto *ends = reinterpret_cast<const __m128i *>(text.data() + at + length - 1);
            auto candidates = unsigned(_mm_movemask_epi8(_mm_and_si128(
                _mm_cmpeq_epi8(first, _mm_loadu_si128(starts)), _mm_cmpeq_epi8(last, _mm_loadu_si128(ends)))));
            for (; candidates != 0; candidates &= candidates - 1) {
                const char *place = text.data() + at + unsigned(__builtin_ctz(candidates));
                if (std::memcmp(place + 1, needle.data() + 1, length - 2) == 0)
                    return place;
            }
        }
    }
    text.remove_prefix(at);
#endif
    return static_cast<const char *>(memmem(text.data(), text.size(), needle.data(), length));
}

void appendFolded(std::string &corpus, const QString &text)
{
    corpus += text.toCaseFolded().toStdString();
    corpus += kFieldSeparator;
}

} // namespace

void QuickSearchTexts::store(int id, const RecordingInfo &record)
{
    if (size_t(id) >= m_spanOfId.size())
        m_spanOfId.resize(size_t(id) + 1, kNoSpan);
    const bool replaced = leave(id);
    const size_t offset = m_corpus.size();
    appendFolded(m_corpus, record.lineName);
    // Numbers match as stored and as shown. The caller's number is often
    // the caller ID or the dialled digits too: a repeat would match nothing
    // more, so it is kept once.
    const std::array<const QString *, 3> numbers = {&record.number, &record.dtmf, &record.cid};
    for (auto number = numbers.begin(); number != numbers.end(); ++number) {
        const auto same = [number](const QString *earlier) { return *earlier == **number; };
        if ((*number)->isEmpty() || std::any_of(numbers.begin(), number, same))
            continue;
        appendFolded(m_corpus, **number);
        const QString shown = formatPhoneNumber(**number);
        if (shown != **number)
            appendFolded(m_corpus, shown);
    }
    appendFolded(m_corpus, record.cidName);
    appendFolded(m_corpus, record.notes);
    m_spanOfId[size_t(id)] = quint32(m_spans.size());
    m_spans.push_back({quint32(offset), id});
    ++m_texts;
    if (replaced)
        compact();
}

void QuickSearchTexts::drop(int id)
{
    if (size_t(id) >= m_spanOfId.size())
        return;
    if (leave(id))
        compact();
}

bool QuickSearchTexts::leave(int id)
{
    const quint32 span = std::exchange(m_spanOfId[size_t(id)], kNoSpan);
    if (span == kNoSpan)
        return false;
    m_garbage += spanEnd(span) - m_spans[span].offset;
    m_spans[span].id = -1;
    --m_texts;
    return true;
}

void QuickSearchTexts::clear()
{
    m_corpus.clear();
    m_spans.clear();
    m_spanOfId.clear();
    m_texts = 0;
    m_garbage = 0;
}

QuickSearchTexts::Change QuickSearchTexts::setSearchText(const QString &text)
{
    std::string needle = text.toCaseFolded().toStdString();
    if (needle == m_needle)
        return Change::None;
    // A longer text that contains the previous one can only narrow the rows.
    const bool narrowing = !m_needle.empty() && needle.find(m_needle) != std::string::npos;
    m_needle = std::move(needle);
    if (m_needle.empty())
        return Change::All;
    return narrowing ? Change::Narrower : Change::Other;
}

size_t QuickSearchTexts::spanEnd(size_t span) const
{
    return span + 1 < m_spans.size() ? m_spans[span + 1].offset : m_corpus.size();
}

bool QuickSearchTexts::matches(int id) const
{
    if (m_needle.empty())
        return true;
    const size_t span = m_spanOfId[size_t(id)];
    const size_t offset = m_spans[span].offset;
    return findText(std::string_view(m_corpus).substr(offset, spanEnd(span) - offset), m_needle) != nullptr;
}

std::vector<bool> QuickSearchTexts::matchingIds() const
{
    std::vector<bool> found(m_spanOfId.size(), false);
    const std::string_view corpus(m_corpus);
    const size_t length = m_needle.size();
    size_t span = 0;
    size_t from = 0;
    while (from + length <= corpus.size()) {
        const char *hit = findText(corpus.substr(from), m_needle);
        if (!hit)
            break;
        const size_t at = size_t(hit - corpus.data());
        while (span + 1 < m_spans.size() && m_spans[span + 1].offset <= at)
            ++span;
        const size_t end = spanEnd(span);
        if (at + length > end) {
            // The text runs on into the next record's: no match for either here.
            from = at + 1;
            continue;
        }
        if (m_spans[span].id >= 0)
            found[size_t(m_spans[span].id)] = true;
        // One match is enough: go on with the next record.
        from = end;
    }
    return found;
}

std::vector<int> QuickSearchTexts::filtered(const std::vector<int> &candidates) const
{
    std::vector<int> rows;
    // A few records are searched one by one; many are found by one pass over
    // the corpus in memory order, which costs a search per match rather
    // than one per record.
    constexpr size_t kRowsPerPass = 8;
    if (candidates.size() * kRowsPerPass < m_texts) {
        for (const int id : candidates) {
            if (matches(id))
                rows.push_back(id);
        }
        return rows;
    }
    const std::vector<bool> found = matchingIds();
    for (const int id : candidates) {
        if (found[size_t(id)])
            rows.push_back(id);
    }
    return rows;
}

void QuickSearchTexts::compact()
{
    // Refreshed records leave their old text behind; drop it once it is half the corpus.
    if (m_garbage * 2 < m_corpus.size() && m_corpus.size() < std::numeric_limits<quint32>::max() / 2)
        return;
    std::string compact;
    compact.reserve(m_corpus.size() - m_garbage);
    std::vector<Span> spans;
    spans.reserve(m_texts);
    for (size_t span = 0; span < m_spans.size(); ++span) {
        const int id = m_spans[span].id;
        if (id < 0)
            continue;
        m_spanOfId[size_t(id)] = quint32(spans.size());
        spans.push_back({quint32(compact.size()), id});
        const size_t offset = m_spans[span].offset;
        compact.append(m_corpus, offset, spanEnd(span) - offset);
    }
    m_corpus = std::move(compact);
    m_spans = std::move(spans);
    m_garbage = 0;
}
