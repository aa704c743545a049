// The session's activity record: every text the activity log box receives, split into lines, each
// kept with the local time its first character arrived. Unlike the box, which keeps only its last
// few thousand characters, the record keeps the whole session within a byte budget; when it is
// full the oldest lines go, and the saved record says how many went.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"

class CActivityRecord {
  public:
    static constexpr std::size_t kDefaultBudgetBytes = std::size_t{8} << 20;

    explicit CActivityRecord(std::size_t budgetBytes = kDefaultBudgetBytes)
        : m_nBudget(budgetBytes) {}

    // Text the box received: any number of lines, or part of one (a trace line arrives in two
    // parts). CR LF or LF ends a line.
    void Add(std::wstring_view text, const std::optional<platform::LocalTime>& now);

    // The record as saved, UTF-8 with CR LF line ends: `firstLine`, a note when lines were
    // dropped, then each line after its time.
    std::string Render(std::wstring_view firstLine) const;

    // A new budget takes effect at once: the oldest lines go until the rest fit.
    void SetBudget(std::size_t budgetBytes);

    std::size_t LineCount() const { return m_lines.size(); }
    std::size_t DroppedCount() const { return m_nDropped; }
    // The bytes the kept lines take in the saved record.
    std::size_t Bytes() const { return m_nBytes; }

  private:
    struct Line {
        std::string stamp;
        std::string text;  // UTF-8, without its line end
        bool ended = false;
    };
    static std::size_t Cost(const Line& line) {
        return line.stamp.size() + 1 + line.text.size() + 2;
    }
    void DropOldest();

    std::size_t m_nBudget;
    std::size_t m_nBytes = 0;
    std::size_t m_nDropped = 0;
    std::deque<Line> m_lines;
};
