/*
 * Looks up texts by id in a string table read on first use, and converts between plain bytes and
 * TNDString. QVXLoadString finds the application folder, has Load parse the file if that folder is
 * not the one in the table, and cuts the result to the caller's limit. The table is shared by the
 * whole process and has no lock.
 */
#include "player/channels/common/qvx_res_module.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <map>
#include <string>

#include "outside/playercontract/trace_front.h"
#include "platform/base/encoding.h"
#include "platform/base/file_io.h"
#include "platform/base/paths.h"

namespace {

struct StringTable {
  std::string folder;
  bool loaded = false;
  std::map<uint32_t, std::string> texts;
};

StringTable& Table() {
  static StringTable table;
  return table;
}

// An escape other than n, t or r yields the character itself, so a doubled backslash becomes one;
// a lone backslash at the end of the line is kept.
std::string Unescape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char c = s[++i];
      out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    } else {
      out += s[i];
    }
  }
  return out;
}

void Load(StringTable& t, const std::string& folder) {
  t.texts.clear();
  t.folder = folder;
  // Set before the file is read, so a missing table is not looked for again on each call; until
  // the folder changes, ids are then answered with their decimal text.
  t.loaded = true;
  // The table holds a few hundred short lines.
  constexpr uint64_t kMaxTable = 4u << 20;
  std::string text;
  if (!platform::ReadFile(folder + "/Resources/qvxplayeren.strings", kMaxTable, text)) {
    TNDWARN2("QVX2 Player", "string table qvxplayeren not found in %s", folder.c_str());
    return;
  }
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    // Ten digits are enough for the largest 32-bit id, 4294967295, and keep the 64-bit sum below
    // from overflowing.
    if (tab == std::string::npos || tab == 0 || tab > 10) continue;
    uint64_t id = 0;
    bool digits = true;
    for (size_t i = 0; i < tab; ++i) {
      if (line[i] < '0' || line[i] > '9') digits = false;
      else id = id * 10 + static_cast<uint64_t>(line[i] - '0');
    }
    if (!digits || id > UINT32_MAX) continue;
    std::string text = Unescape(line.substr(tab + 1));
    // The table is ours and UTF-8; anything else would not display.
    if (!platform::text::IsValidUtf8(text)) continue;
    // When an id occurs twice, the later line wins.
    t.texts[static_cast<uint32_t>(id)] = std::move(text);
  }
}

// Longest prefix of at most limit bytes that ends on a character boundary.
size_t Utf8Prefix(const std::string& s, size_t limit) {
  if (s.size() <= limit) return s.size();
  size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

long CQVXResModule::QVXLoadString(uint32_t id, TNDString& out, long max) {
  if (max <= 0) return 0;
  StringTable& t = Table();
  std::string folder = platform::paths::ApplicationFolder();
  if (!t.loaded || t.folder != folder) Load(t, folder);
  auto it = t.texts.find(id);
  std::string text = it != t.texts.end() ? it->second : std::to_string(id);
  // One byte of max is left for a terminator. With max 5 and a text of three ASCII letters and a
  // two-byte character, the cut at 4 would split that character, so only the three letters remain.
  text.resize(Utf8Prefix(text, static_cast<size_t>(max) - 1));
  out = TNDString(std::string_view(text));
  return static_cast<long>(out.GetLength());
}

void CQVXResModule::ResetForTesting() { Table() = StringTable(); }

TNDString Utf82TNDString(const char* text, uint32_t) {
  TNDString s;
  s.InitWith(text, TNDString::kPlatform, TNDString::kWhole);
  return s;
}

TNDString Ansi2TNDString(const char* text, uint32_t length) {
  if (!text) return TNDString(std::string_view());
  TNDString s;
  s.InitWith(text, TNDString::kPlatform, length);
  return s;
}

uint32_t utf8_2_unicode(wchar_t* dest, uint32_t destSize, const char* src, uint32_t length) {
  // Adding 1 in 64 bits keeps a length of 0xFFFFFFFF from wrapping to 0. The destination size
  // counts bytes, not wide characters.
  if (dest && src) memcpy(dest, src, std::min<uint64_t>(uint64_t{length} + 1, destSize));
  return length;
}

uint32_t unicode_2_utf8(char* dest, uint32_t destSize, const wchar_t* src, uint32_t length) {
  if (dest && src) memcpy(dest, src, std::min<uint64_t>(uint64_t{length} + 1, destSize));
  return length;
}
