// The video source channel's send rate as its host sees it: the octets
// that left in each of the last five one-second buckets, averaged over the
// whole seconds they span. Packets are counted on the send thread while
// the 30 ms timer reads and turns the buckets on the run loop, so the
// counts are atomic; the bucket times belong to the timer alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

class CVlxSourceTraffic {
 public:
  static constexpr int kBuckets = 5;

  // Every bucket starts now (ms), empty.
  void Reset(uint32_t nowMs);

  // One packet of size octets left (send thread).
  void Count(uint32_t size) { m_dwBytes[m_nCurrent.load(std::memory_order_relaxed)].fetch_add(size); }

  // The timer: once the current bucket is a second old, the oldest one is
  // emptied and becomes current, and the rate (octets per second) over the
  // five is returned. A clock that went back less than a second from the
  // oldest bucket leaves everything as it is; one that went back before
  // the oldest bucket gives no rate and starts every bucket again.
  std::optional<uint32_t> Tick(uint32_t nowMs);

  int CurrentIndex() const { return m_nCurrent.load(); }

 private:
  std::atomic<uint32_t> m_dwBytes[kBuckets] = {};
  uint32_t m_ulTrafficStartingStatTime[kBuckets] = {};
  std::atomic<int> m_nCurrent{0};
};
