// Reads a fuzz input as a sequence of small fields. Past the end every field reads as zero or
// empty, so any input, however short, describes a complete run.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_at >= m_size; }

    std::uint8_t Byte() { return Empty() ? 0 : m_data[m_at++]; }

    std::uint16_t U16() {
        const std::uint8_t low = Byte();
        return static_cast<std::uint16_t>(low | Byte() << 8);
    }

    // Up to `n` bytes, fewer when the input ends first.
    std::vector<std::uint8_t> Bytes(std::size_t n) {
        const std::size_t take = std::min(n, m_size - std::min(m_at, m_size));
        std::vector<std::uint8_t> bytes(m_data + m_at, m_data + m_at + take);
        m_at += take;
        return bytes;
    }

    // A field of bytes preceded by its 16-bit length.
    std::vector<std::uint8_t> Block() { return Bytes(U16()); }

  private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

}  // namespace fuzz
