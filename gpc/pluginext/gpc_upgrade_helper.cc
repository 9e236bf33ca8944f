#include "gpc/pluginext/gpc_upgrade_helper.h"

#include <algorithm>

#include "gpc/common/gpc_trace.h"

namespace {

std::vector<std::string> Fields(const std::string& version) {
  std::vector<std::string> fields(1);
  for (char c : version) {
    if (c == ' ') continue;
    if (c == ',' || c == '.') fields.emplace_back();
    else fields.back() += c;
  }
  return fields;
}

bool AllDigits(const std::string& field) {
  return !field.empty() && std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// -1, 0 or 1 as the numbers a and b (digits only) compare, at any length.
int CompareNumbers(const std::string& a, const std::string& b) {
  const size_t za = std::min(a.find_first_not_of('0'), a.size());
  const size_t zb = std::min(b.find_first_not_of('0'), b.size());
  const size_t la = a.size() - za, lb = b.size() - zb;
  if (la != lb) return la < lb ? -1 : 1;
  const int c = a.compare(za, la, b, zb, lb);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

bool TandorUpgradeManagementHelper::isNewerVersion(const std::string& server, const std::string& local) {
  if (server == local) return false;
  const std::vector<std::string> s = Fields(server), l = Fields(local);
  if (s.size() != l.size()) {
    MacWarnTrace("Version format different, consider as newer version.");
    return true;
  }
  for (size_t i = 0; i < s.size(); ++i) {
    if (AllDigits(s[i]) && AllDigits(l[i])) {
      const int c = CompareNumbers(s[i], l[i]);
      if (c != 0) return c > 0;
    } else if (s[i] != l[i]) {
      MacWarnTrace("Version contains non digits, consider as newer version when version string different.");
      return true;
    }
  }
  return false;
}

bool TandorUpgradeManagementHelper::VersionSortsBefore(const std::string& a, const std::string& b) {
  const std::vector<std::string> fa = Fields(a), fb = Fields(b);
  for (size_t i = 0; i < fa.size() && i < fb.size(); ++i) {
    const bool da = AllDigits(fa[i]), db = AllDigits(fb[i]);
    if (da != db) return da;  // numbers before other fields
    const int c = da ? -CompareNumbers(fa[i], fb[i]) : fa[i].compare(fb[i]);
    if (c != 0) return c < 0;
  }
  if (fa.size() != fb.size()) return fa.size() > fb.size();
  return a < b;
}

void TandorUpgradeManagementHelper::SortVersionsDescending(std::vector<std::string>& versions) {
  std::sort(versions.begin(), versions.end(), &TandorUpgradeManagementHelper::VersionSortsBefore);
}
