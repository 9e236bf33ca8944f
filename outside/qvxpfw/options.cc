#include "outside/qvxpfw/options.h"

#include <cstdlib>

namespace qvxpfw {
namespace {

bool ParseBool(const std::string& v, bool& out) {
  if (v == "1" || v == "yes" || v == "true") return out = true, true;
  if (v.empty() || v == "0" || v == "no" || v == "false") return out = false, true;
  return false;
}

// Seconds with up to three decimals, to milliseconds.
bool ParseSeconds(const std::string& v, uint32_t& ms) {
  uint64_t whole = 0, frac = 0;
  size_t i = 0, digits = 0, decimals = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i, ++digits) {
    whole = whole * 10 + static_cast<uint64_t>(v[i] - '0');
    if (whole > 4000000) return false;  // about 46 days
  }
  if (i < v.size() && v[i] == '.') {
    for (++i; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
      if (++decimals > 3) return false;
      frac = frac * 10 + static_cast<uint64_t>(v[i] - '0');
    }
  }
  if (i != v.size() || (digits == 0 && decimals == 0)) return false;
  while (decimals++ < 3) frac *= 10;
  ms = static_cast<uint32_t>(whole * 1000 + frac);
  return true;
}

bool ParseTimes(const std::string& v, std::vector<uint32_t>& out) {
  out.clear();
  size_t start = 0;
  while (start <= v.size()) {
    size_t comma = v.find(',', start);
    if (comma == std::string::npos) comma = v.size();
    std::string item = v.substr(start, comma - start);
    while (!item.empty() && item.front() == ' ') item.erase(item.begin());
    while (!item.empty() && item.back() == ' ') item.pop_back();
    uint32_t ms = 0;
    if (!ParseSeconds(item, ms)) return false;
    out.push_back(ms);
    start = comma + 1;
  }
  return true;
}

struct OptionSpec {
  const char* name;
  const char* help;
  bool (*parse)(const std::string& value, Options& o);
};

constexpr OptionSpec kOptions[] = {
    {"QVXPFW_HEADLESS", "1: no window on screen, play at once and quit at the end",
     [](const std::string& v, Options& o) { return ParseBool(v, o.headless); }},
    {"QVXPFW_SNAPSHOTS", "comma-separated play times in seconds at which the window is saved as PNG",
     [](const std::string& v, Options& o) { return ParseTimes(v, o.snapshot_times_ms); }},
    {"QVXPFW_OUTPUT", "folder for the PNG files (default: the current folder)",
     [](const std::string& v, Options& o) {
       if (v.empty()) return false;
       o.output_folder = v;
       return true;
     }},
};

}  // namespace

bool Options::Parse(const Lookup& lookup, Options& out, std::string* error) {
  Options o;
  for (const OptionSpec& spec : kOptions) {
    const char* value = lookup(spec.name);
    if (value == nullptr) continue;
    if (!spec.parse(value, o)) {
      if (error != nullptr) *error = std::string(spec.name) + ": cannot read \"" + value + "\"";
      return false;
    }
  }
  out = std::move(o);
  return true;
}

bool Options::FromEnvironment(Options& out, std::string* error) {
  return Parse([](const char* name) { return std::getenv(name); }, out, error);
}

std::string Options::Help() {
  std::string s;
  for (const OptionSpec& spec : kOptions) s += std::string(spec.name) + "  " + spec.help + "\n";
  return s;
}

}  // namespace qvxpfw
