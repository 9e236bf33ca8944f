/*
 * Reads two kinds of outside data for the print listener: a PDF, to count its pages, and the text
 * of the kernel's TCP table, to find which user owns a socket. The table is taken line by line: a
 * line is split at blanks, its two ends are parsed from hex, and a line whose ends do not parse or
 * do not match is passed over. No state is kept between calls.
 */
#include "documentshare/pdui/pd_print_data.h"

#include <arpa/inet.h>

#include <charconv>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/gfx/pdf.h"

namespace {

// Hex digits of a /proc/net/tcp field into value; false when malformed.
bool Hex(std::string_view text, uint32_t& value) {
  if (text.empty() || text.size() > 8) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // The whole text has to be used up: for "23A0x" the conversion succeeds but stops before the x,
  // so the field is refused.
  return ec == std::errc() && end == text.data() + text.size();
}

// "0100007F:23A0" (127.0.0.1:9120: the address as the kernel prints it,
// the port in hex).
bool ParseEnd(std::string_view field, PDTcpEnd& end) {
  const size_t colon = field.find(':');
  if (colon == std::string_view::npos) return false;
  uint32_t raw = 0, port = 0;
  if (!Hex(field.substr(0, colon), raw) || !Hex(field.substr(colon + 1), port) || port > 0xFFFF) return false;
  end.address = ntohl(raw);  // the kernel prints the network-order word as a host word
  end.port = static_cast<uint16_t>(port);
  return true;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  // Twelve fields are enough, as the owner is the eighth; the rest of a line is left unsplit.
  while (i < line.size() && out.size() < 12) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

}  // namespace

int PDCountPdfPages(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return 0;
  const std::unique_ptr<platform::gfx::PdfDocument> doc = platform::gfx::PdfDocument::FromData(bytes);
  return doc ? doc->page_count() : 0;
}

std::optional<uid_t> PDTcpSocketOwner(std::string_view text, PDTcpEnd local, PDTcpEnd remote) {
  size_t pos = text.find('\n');  // the heading line
  while (pos != std::string_view::npos && pos < text.size()) {
    const size_t next = text.find('\n', pos + 1);
    // pos sits on the newline before the line, hence the + 1; the last line may end without a
    // newline.
    const std::string_view line = text.substr(pos + 1, next == std::string_view::npos ? std::string_view::npos
                                                                                      : next - pos - 1);
    pos = next;
    const std::vector<std::string_view> f = Fields(line);
    // sl local rem st tx:rx tr:when retrnsmt uid ...
    if (f.size() < 8) continue;
    PDTcpEnd l, r;
    if (!ParseEnd(f[1], l) || !ParseEnd(f[2], r)) continue;
    if (l.address != local.address || l.port != local.port || r.address != remote.address || r.port != remote.port)
      continue;
    uid_t uid = 0;
    const auto [end, ec] = std::from_chars(f[7].data(), f[7].data() + f[7].size(), uid);
    // The matching line is the only candidate, so an unreadable owner ends the search.
    if (ec != std::errc() || end != f[7].data() + f[7].size()) return std::nullopt;
    return uid;
  }
  return std::nullopt;
}

