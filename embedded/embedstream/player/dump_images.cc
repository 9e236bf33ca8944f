#include "embedded/embedstream/player/dump_images.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "embedded/embedstream/common/svs_trace.h"
#include "platform/base/preferences.h"
#include "platform/base/process_clock.h"
#include "platform/gfx/tiff_file.h"

namespace embedstream {
namespace {
std::atomic<bool> g_enabled{false};
std::atomic<int32_t> g_counter{0};

// The 60-per-second tick count of the process clock.
uint32_t TickCount() {
  const auto now = platform::ProcessClock().Now();
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() * 60 / 1000);
}
}  // namespace

void ReadDumpImagesSetting() {
  const auto value = platform::Preferences(kEmbedStreamPreferencesId).GetString(kDumpImagesKey);
  g_enabled.store(value && std::strtof(value->c_str(), nullptr) != 0);
}

bool DumpImagesEnabled() { return g_enabled.load(); }

std::string DumpPicture(const uint8_t* rgb, int32_t width, int32_t height, uint32_t timestamp, bool paused) {
  const char* home = std::getenv("HOME");
  if (!rgb || !home || !*home || width <= 0 || height <= 0) return {};
  const std::filesystem::path dir = std::filesystem::path(home) / "Desktop" / "time";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const int32_t n = g_counter.fetch_add(1) + 1;
  char name[128];
  std::snprintf(name, sizeof name, paused ? "video_sended_%d_%d_%d_paused.tif" : "video_sended_%d_%d_%d.tif", n,
                int(timestamp), int(TickCount()));
  const std::string path = (dir / name).string();
  const size_t row = (size_t(width) * 24 + 31) / 32 * 4;
  if (!platform::gfx::WriteRgbTiffFile(path, rgb, width, height, row)) {
    SVS_WARN("DumpImages could not write %s", path.c_str());
    return {};
  }
  return path;
}

}  // namespace embedstream
