/*
 * Keeps a log as time-stamped UTF-8 lines within a byte budget. Add splits text at line feeds,
 * continuing a line the previous call left open; it and SetBudget then drop the oldest lines until
 * the running byte count fits. Render joins what is left, noting how many were dropped.
 */
#include "window/ActivityRecord.h"

#include "platform/LocalTimeText.h"
#include "platform/Utf8.h"

void CActivityRecord::Add(std::wstring_view text, const std::optional<platform::LocalTime>& now) {
    std::string stamp;
    while (!text.empty()) {
        // Adding "ab" and then "c\n" gives one line "abc", stamped when "ab" came.
        if (m_lines.empty() || m_lines.back().ended) {
            if (stamp.empty()) stamp = platform::StampLocalTime(now);
            m_lines.push_back({stamp, {}, false});
            m_nBytes += Cost(m_lines.back());
        }
        Line& line = m_lines.back();
        const std::size_t lineFeed = text.find(L'\n');
        std::wstring_view part = text.substr(0, lineFeed);
        if (lineFeed != std::wstring_view::npos) {
            if (part.ends_with(L'\r')) part.remove_suffix(1);
            line.ended = true;
            text.remove_prefix(lineFeed + 1);
        } else {
            text = {};
        }
        const std::string bytes = platform::ToUtf8(part);
        line.text += bytes;
        m_nBytes += bytes.size();
    }
    while (m_nBytes > m_nBudget && m_lines.size() > 1) DropOldest();
}

// The newest line stays even if it alone exceeds the budget.
void CActivityRecord::SetBudget(std::size_t budgetBytes) {
    m_nBudget = budgetBytes;
    while (m_nBytes > m_nBudget && m_lines.size() > 1) DropOldest();
}

void CActivityRecord::DropOldest() {
    // Cost here must match what Add counted, the empty line's cost plus its text bytes, or the
    // total drifts.
    m_nBytes -= Cost(m_lines.front());
    m_lines.pop_front();
    ++m_nDropped;
}

std::string CActivityRecord::Render(std::wstring_view firstLine) const {
    std::string out = platform::ToUtf8(firstLine) + "\r\n";
    if (m_nDropped != 0) {
        out += "(" + std::to_string(m_nDropped) +
               " earlier lines were dropped to keep the record within " +
               std::to_string(m_nBudget >> 10) + " KiB)\r\n";
    }
    out.reserve(out.size() + m_nBytes);
    for (const Line& line : m_lines) {
        out += line.stamp;
        out += ' ';
        out += line.text;
        out += "\r\n";
    }
    return out;
}
