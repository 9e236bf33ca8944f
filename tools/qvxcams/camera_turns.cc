#include "tools/qvxcams/camera_turns.h"

#include <algorithm>
#include <numeric>

#include "tools/qvxcams/camera_scene.h"

namespace qvxcams {

std::vector<CameraTurn> CameraTurns(const qvxvoices::VoicesScript& voices, std::span<const uint32_t> lengths_ms,
                                    bool (*has_camera)(const std::string& name)) {
  std::vector<size_t> order(voices.utterances.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return voices.utterances[a].ms < voices.utterances[b].ms; });
  std::vector<CameraTurn> turns;
  for (size_t k : order) {
    const qvxvoices::Utterance& u = voices.utterances[k];
    if (u.speaker >= voices.speakers.size() || k >= lengths_ms.size()) continue;
    const std::string& name = voices.speakers[u.speaker].name;
    if (!has_camera(name)) continue;
    const uint64_t end = uint64_t{u.ms} + lengths_ms[k] + kTurnTailMs;
    const CameraWindow w{u.ms, uint32_t(std::min<uint64_t>(end, UINT32_MAX))};
    if (!turns.empty() && turns.back().name == name) {
      CameraWindow& last = turns.back().windows.back();
      if (w.from_ms <= last.to_ms) {
        last.to_ms = std::max(last.to_ms, w.to_ms);
      } else {
        turns.back().windows.push_back(w);
      }
      continue;
    }
    if (!turns.empty()) {
      // The turn before ends where this one starts.
      auto& ws = turns.back().windows;
      const uint32_t stop = w.from_ms > kTurnGapMs ? w.from_ms - kTurnGapMs : 0;
      for (CameraWindow& x : ws) x.to_ms = std::min(x.to_ms, stop);
      ws.erase(std::remove_if(ws.begin(), ws.end(), [](const CameraWindow& x) { return x.to_ms <= x.from_ms; }),
               ws.end());
      if (ws.empty()) turns.pop_back();
    }
    if (!turns.empty() && turns.back().name == name) {
      turns.back().windows.push_back(w);
    } else {
      turns.push_back({name, {w}});
    }
  }
  return turns;
}

FrameRange FramesOf(const CameraWindow& window) {
  FrameRange r;
  r.first = FrameAt(window.from_ms);
  while (FrameTime(r.first) < window.from_ms) ++r.first;
  r.end = FrameAt(window.to_ms);
  while (FrameTime(r.end) < window.to_ms) ++r.end;
  r.end = std::max(r.end, r.first);
  return r;
}

}  // namespace qvxcams
