/*
 * Finds texts and pictures by name, asking tables filled by tests before the host bundle, while
 * the library's own pictures come from its resource folder alone. The host lookups share one
 * bundle pointer. The tables and the notification centre are created on first use and never
 * deleted, so they stay usable while other statics are destroyed at exit.
 */
#include "widgetkit/tnd_host_strings.h"

#include "platform/ui/view_image.h"

#include "platform/base/bundle.h"
#include "widgetkit/country_source_data.h"

namespace widgetkit {

namespace {

// Not owned: the bundle must outlive its use here, or be replaced through SetHostBundle first.
const platform::Bundle* g_host = nullptr;

std::map<std::string, std::map<std::string, std::string>>& TestTables() {
  static auto* tables = new std::map<std::string, std::map<std::string, std::string>>();
  return *tables;
}

}  // namespace

void SetHostBundle(const platform::Bundle* bundle) { g_host = bundle; }

// A test table that lacks the key does not hide the bundle: the search goes on there, then ends at
// the default.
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
  // A new map replaces the table's earlier texts as a whole; nothing is merged.
  if (strings.empty()) TestTables().erase(table);
  else TestTables()[table] = std::move(strings);
}

namespace {
std::map<std::string, platform::gfx::Image>& TestImages() {
  static auto* images = new std::map<std::string, platform::gfx::Image>();
  return *images;
}
}  // namespace

std::optional<platform::gfx::Image> HostImageNamed(const std::string& name) {
  // This check precedes the test pictures too, so one stored under a name with a slash is never
  // returned.
  if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  auto it = TestImages().find(name);
  if (it != TestImages().end()) return it->second;
  if (!g_host) return std::nullopt;
  const std::string path = g_host->ResourcePath(name);
  if (path.empty()) return std::nullopt;
  return platform::gfx::Image::FromPngFile(path);
}

void SetHostImageForTesting(const std::string& name, std::optional<platform::gfx::Image> image) {
  if (image) TestImages()[name] = std::move(*image);
  else TestImages().erase(name);
}

std::optional<platform::gfx::Image> LibraryImageNamed(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  return platform::gfx::Image::FromPngFile(CountrySourceData::ResourceFolder() + "/" + name);
}

std::shared_ptr<platform::ui::ViewImage> LibraryViewImageNamed(const std::string& file) {
  if (file.empty() || file.find('/') != std::string::npos) return nullptr;
  auto image = platform::ui::ViewImage::ByReferencingFile(CountrySourceData::ResourceFolder() + "/" + file);
  return image->IsValid() ? image : nullptr;
}

platform::NotificationCenter& LocalNotificationCenter() {
  static auto* center = new platform::NotificationCenter();
  return *center;
}

}  // namespace widgetkit
