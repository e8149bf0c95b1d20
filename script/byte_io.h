#pragma once
// Little-endian byte readers and writers for the script engine's binary layouts
// (values, variable tables, flag tables, compiled-script headers).
//
// The reader never reads past its buffer: every read answers false when the bytes
// are not there, and the position then stays where it was. Callers parse into
// temporaries and commit only when every read succeeded.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace script {

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  explicit ByteReader(std::span<const uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}

  size_t position() const { return m_pos; }
  size_t remaining() const { return m_size - m_pos; }
  bool at_end() const { return m_pos == m_size; }

  bool read_u8(uint8_t& out) {
    if (remaining() < 1) return false;
    out = m_data[m_pos++];
    return true;
  }
  bool read_u16(uint16_t& out) {
    if (remaining() < 2) return false;
    out = static_cast<uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
    m_pos += 2;
    return true;
  }
  bool read_u32(uint32_t& out) {
    if (remaining() < 4) return false;
    out = static_cast<uint32_t>(m_data[m_pos]) | (static_cast<uint32_t>(m_data[m_pos + 1]) << 8) |
          (static_cast<uint32_t>(m_data[m_pos + 2]) << 16) |
          (static_cast<uint32_t>(m_data[m_pos + 3]) << 24);
    m_pos += 4;
    return true;
  }
  bool read_i32(int32_t& out) {
    uint32_t u = 0;
    if (!read_u32(u)) return false;
    out = static_cast<int32_t>(u);
    return true;
  }
  // Points `out` at the next `count` bytes and skips them.
  bool read_span(uint64_t count, std::span<const uint8_t>& out) {
    if (count > remaining()) return false;
    out = std::span<const uint8_t>(m_data + m_pos, static_cast<size_t>(count));
    m_pos += static_cast<size_t>(count);
    return true;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : m_out(out) {}

  size_t size() const { return m_out.size(); }
  void write_u8(uint8_t v) { m_out.push_back(v); }
  void write_u16(uint16_t v) {
    m_out.push_back(static_cast<uint8_t>(v));
    m_out.push_back(static_cast<uint8_t>(v >> 8));
  }
  void write_u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) m_out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void write_i32(int32_t v) { write_u32(static_cast<uint32_t>(v)); }
  void write_bytes(const void* data, size_t count) {
    const auto* p = static_cast<const uint8_t*>(data);
    m_out.insert(m_out.end(), p, p + count);
  }
  // Overwrites four bytes already written at `offset`.
  void patch_u32(size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) m_out[offset + i] = static_cast<uint8_t>(v >> (8 * i));
  }

 private:
  std::vector<uint8_t>& m_out;
};

}  // namespace script
