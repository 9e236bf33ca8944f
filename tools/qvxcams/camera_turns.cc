/*
 * Merges utterances and claps into one time-ordered list and folds it into turns: an event extends
 * the last turn, or cuts it short and opens another. FramesOf maps a window to frame numbers.
 */
#include "tools/qvxcams/camera_turns.h"

#include <algorithm>

#include "tools/qvxcams/camera_scene.h"

namespace qvxcams {

std::vector<CameraTurn> CameraTurns(const qvxvoices::VoicesScript& voices, std::span<const uint32_t> lengths_ms,
                                    bool (*has_camera)(const std::string& name)) {
  // Utterances and claps in time order; a clap is a word of no length.
  struct Event {
    uint32_t ms = 0, length_ms = 0;
    size_t speaker = 0;
  };
  std::vector<Event> events;
  for (size_t k = 0; k < voices.utterances.size() && k < lengths_ms.size(); ++k)
    events.push_back({voices.utterances[k].ms, lengths_ms[k], voices.utterances[k].speaker});
  for (const qvxvoices::Clap& c : voices.claps) events.push_back({c.ms, 0, c.speaker});
  // Stable, so at equal times script order holds and utterances precede claps; the later entry
  // takes the floor.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.ms < b.ms; });
  std::vector<CameraTurn> turns;
  for (const Event& u : events) {
    if (u.speaker >= voices.speakers.size()) continue;
    const std::string& name = voices.speakers[u.speaker].name;
    if (!has_camera(name)) continue;
    // Summed in 64 bits so a late utterance cannot wrap to an early end.
    const uint64_t end = uint64_t{u.ms} + u.length_ms + kTurnTailMs;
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
      // With the next start at 3000, stop is 2800: a window 1000-5000 ends at 2800, and one
      // starting at 2900 is dropped.
      for (CameraWindow& x : ws) x.to_ms = std::min(x.to_ms, stop);
      ws.erase(std::remove_if(ws.begin(), ws.end(), [](const CameraWindow& x) { return x.to_ms <= x.from_ms; }),
               ws.end());
      if (ws.empty()) turns.pop_back();
    }
    // Dropping an emptied turn can expose an earlier one of the same speaker, which then goes on
    // as one run.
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
  // Keeps the range empty, not negative, when the window ends before it starts.
  r.end = std::max(r.end, r.first);
  return r;
}

}  // namespace qvxcams
