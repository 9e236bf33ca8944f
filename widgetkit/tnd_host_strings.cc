#include "widgetkit/tnd_host_strings.h"

#include "platform/base/bundle.h"
#include "widgetkit/country_source_data.h"

namespace widgetkit {

namespace {

const platform::Bundle* g_host = nullptr;

std::map<std::string, std::map<std::string, std::string>>& TestTables() {
  static auto* tables = new std::map<std::string, std::map<std::string, std::string>>();
  return *tables;
}

}  // namespace

void SetHostBundle(const platform::Bundle* bundle) { g_host = bundle; }

std::string HostLocalizedString(const std::string& key, const std::string& value, const std::string& table) {
  auto t = TestTables().find(table);
  if (t != TestTables().end()) {
    auto s = t->second.find(key);
    if (s != t->second.end()) return s->second;
  }
  if (g_host)
    if (auto text = g_host->LocalizedString(key, table)) return *text;
  return value;
}

void SetHostStringsForTesting(const std::string& table, std::map<std::string, std::string> strings) {
  if (strings.empty()) TestTables().erase(table);
  else TestTables()[table] = std::move(strings);
}

std::optional<platform::gfx::Image> LibraryImageNamed(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  return platform::gfx::Image::FromPngFile(CountrySourceData::ResourceFolder() + "/" + name);
}

platform::NotificationCenter& LocalNotificationCenter() {
  static auto* center = new platform::NotificationCenter();
  return *center;
}

}  // namespace widgetkit
