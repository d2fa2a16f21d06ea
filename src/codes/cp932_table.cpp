#include "codes/cp932_table.h"

#include <algorithm>
#include <vector>

#include "codes/utf8.h"

namespace codes::tables {

namespace {

// The `to` of the pair for `from`, or -1.
long find(const Pair* table, size_t size, uint16_t from) {
  const Pair* end = table + size;
  const Pair* it =
      std::lower_bound(table, end, from, [](const Pair& p, uint16_t v) { return p.from < v; });
  return it != end && it->from == from ? it->to : -1;
}

// A decoding's inverse with its changes, sorted by code point.
std::vector<Pair> encoding(const Pair* decoded, size_t decoded_size, const Pair* changes,
                           size_t changes_size) {
  std::vector<Pair> table;
  table.reserve(decoded_size);
  for (size_t i = 0; i < decoded_size; ++i) table.push_back({decoded[i].to, decoded[i].from});
  // Stable: of the codes of one code point, the lowest (the decoding is by code) comes first.
  std::stable_sort(table.begin(), table.end(),
                   [](const Pair& a, const Pair& b) { return a.from < b.from; });
  table.erase(std::unique(table.begin(), table.end(),
                          [](const Pair& a, const Pair& b) { return a.from == b.from; }),
              table.end());
  std::vector<Pair> merged;
  merged.reserve(table.size() + changes_size);
  size_t c = 0;
  for (const Pair& p : table) {
    for (; c < changes_size && changes[c].from < p.from; ++c)
      if (changes[c].to != kNoCode) merged.push_back(changes[c]);
    if (c < changes_size && changes[c].from == p.from) {
      if (changes[c].to != kNoCode) merged.push_back(changes[c]);
      ++c;
    } else {
      merged.push_back(p);
    }
  }
  for (; c < changes_size; ++c)
    if (changes[c].to != kNoCode) merged.push_back(changes[c]);
  return merged;
}

// The code of a code point, or -1; the tables are made at first use.
long encoded(Charset charset, uint16_t point) {
  static const std::vector<Pair> cp932 =
      encoding(kDecode, kDecodeSize, kEncodeChanges, kEncodeChangesSize);
  static const std::vector<Pair> euc =
      encoding(kEucDecode, kEucDecodeSize, kEucEncodeChanges, kEucEncodeChangesSize);
  const std::vector<Pair>& table = charset == Charset::euc_jp ? euc : cp932;
  return find(table.data(), table.size(), point);
}

}  // namespace

// The table of a single-byte charset, or nullptr.
const uint16_t* single_byte_table(Charset charset) {
  const auto i = static_cast<size_t>(charset) - static_cast<size_t>(Charset::iso8859_1);
  return charset >= Charset::iso8859_1 && i < kSingleByteTables ? kSingleByte[i] : nullptr;
}

long decode(Charset charset, std::string_view bytes) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  if (const uint16_t* table = single_byte_table(charset))
    return bytes.size() == 1 && table[byte(0)] != kNoCode ? table[byte(0)] : -1;
  if (charset == Charset::euc_jp)
    return bytes.size() == 2
               ? find(kEucDecode, kEucDecodeSize, static_cast<uint16_t>(byte(0) << 8 | byte(1)))
               : -1;
  if (bytes.size() == 1) return find(kDecode, kDecodeSize, byte(0));
  // A byte that is a character alone begins no pair (the table keeps such a byte as 00XXh).
  if (bytes.size() == 2 && find(kDecode, kDecodeSize, byte(0)) < 0)
    return find(kDecode, kDecodeSize, static_cast<uint16_t>(byte(0) << 8 | byte(1)));
  return -1;
}

std::string encode(Charset charset, uint32_t point) {
  if (point > 0xFFFF) return {};
  if (const uint16_t* table = single_byte_table(charset)) {
    for (unsigned b = 0; b < 256; ++b)
      if (table[b] == point) return std::string(1, static_cast<char>(b));
    return {};
  }
  const bool euc = charset == Charset::euc_jp;
  const long code = encoded(charset, static_cast<uint16_t>(point));
  if (code < 0) return {};
  if (euc || code > 0xFF) return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return std::string(1, static_cast<char>(code));
}

std::string to_utf8(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size() * 2);
  for (size_t i = 0; i < sjis.size();) {
    const auto b = static_cast<uint8_t>(sjis[i]);
    long c = find(kDecode, kDecodeSize, b);
    if (c < 0 && i + 1 < sjis.size()) {
      c = find(kDecode, kDecodeSize,
               static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(sjis[i + 1])));
      if (c >= 0) ++i;
    }
    if (c >= 0) {
      out += utf8_of(static_cast<char32_t>(c));
    } else {
      out += static_cast<char>(b);
    }
    ++i;
  }
  return out;
}

std::string from_utf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    // A byte that begins no character is copied through, as iconv leaves it.
    const auto [point, n] = decode_utf8(utf8, i);
    const long code =
        n > 0 && point <= 0xFFFF ? encoded(Charset::cp932, static_cast<uint16_t>(point)) : -1;
    if (code < 0) {
      out += utf8[i++];
      continue;
    }
    if (code > 0xFF) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
    i += n;
  }
  return out;
}

}  // namespace codes::tables
