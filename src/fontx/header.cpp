/*
 * Converts between the header and block table as bytes and as structs. Decoding reads numbers
 * through a bounds-checked byte reader, so short input gives zeros instead of failing. Encoding
 * appends fields in file order, so the order of the statements is the layout.
 */
#include "fontx/header.h"

namespace fontx {

namespace {

uint8_t byte_at(std::string_view bytes, size_t at) {
  return at < bytes.size() ? static_cast<uint8_t>(bytes[at]) : 0;
}

uint16_t word_at(std::string_view bytes, size_t at) {
  // Bytes 40h 81h give 8140h.
  return static_cast<uint16_t>(byte_at(bytes, at) | byte_at(bytes, at + 1) << 8);
}

void put_word(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

}  // namespace

bool has_signature(std::string_view bytes) {
  return bytes.starts_with(kSignature);
}

Header decode_header(std::string_view bytes) {
  Header h;
  // The length test keeps substr from throwing on a start past the end.
  h.name = bytes.size() > kNameAt ? std::string(bytes.substr(kNameAt, kNameLength)) : "";
  h.width = byte_at(bytes, kWidthAt);
  h.height = byte_at(bytes, kHeightAt);
  h.code_type = byte_at(bytes, kCodeTypeAt);
  return h;
}

std::string name_field(std::string_view name) {
  std::string field(name.substr(0, kNameLength));
  field.resize(kNameLength, ' ');
  return field;
}

std::string encode_header(const Header& header) {
  std::string out(kSignature);
  out += name_field(header.name);
  out.push_back(static_cast<char>(header.width));
  out.push_back(static_cast<char>(header.height));
  out.push_back(static_cast<char>(header.code_type));
  return out;
}

std::string with_name(std::string header, std::string_view name) {
  // The field is exactly as long as what it replaces, so later bytes keep their places.
  header.replace(kNameAt, kNameLength, name_field(name));
  return header;
}

std::string encode_block_table(const std::vector<Block>& blocks) {
  std::string out(1, static_cast<char>(blocks.size() & 0xFF));
  for (const Block& b : blocks) {
    put_word(out, b.first);
    put_word(out, b.last);
  }
  return out;
}

std::vector<Block> decode_entries(std::string_view table, size_t count) {
  std::vector<Block> entries;
  entries.reserve(count);
  // An entry past the table's end becomes block 0 to 0, which counts as one glyph.
  for (size_t i = 0; i < count; ++i)
    entries.push_back({word_at(table, kEntrySize * i), word_at(table, kEntrySize * i + 2)});
  return entries;
}

}  // namespace fontx
