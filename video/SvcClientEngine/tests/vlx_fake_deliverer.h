// A receiver that counts its references and calls, answering a set result.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "video/SvcClientEngine/vlx_deliverer.h"

namespace vlx_test {

// The count starts at 0 and coming back to 0 deletes nothing: the test owns the object and reads
// refs to see that each holder gave back what it took.
class FakeDeliverer : public IVlxVideoDeliverer {
 public:
  explicit FakeDeliverer(int32_t result = VLX_S_OK, bool keep = false) : result_(result), keep_(keep) {}

  int32_t AddRef() override { return ++refs; }
  int32_t Release() override { return --refs; }
  int32_t QueryInterface(const _YWUUID& iid, void** out) override {
    if (out == nullptr) return VLX_E_POINTER;
    if (iid == YWIID_IYwUnknown || iid == VLXIID_IVlxVideoDeliverer) return GetInterface(this, out);
    *out = nullptr;
    return VLX_E_NOINTERFACE;
  }
  int32_t DeliverImage(IVlxVideoSample* sample) override {
    ++delivered;
    // One kept picture at a time, as a renderer keeps its newest.
    if (keep_ && sample != nullptr) {
      // The reference is taken before the exchange publishes the sample, since another thread may
      // swap it out and release it at once.
      sample->AddRef();
      IVlxVideoSample* old = kept.exchange(sample);
      if (old != nullptr) old->Release();
    }
    return result_;
  }
  // Destruction does not do this, so a test that sets keep calls it to give back the last sample.
  void DropKept() {
    IVlxVideoSample* old = kept.exchange(nullptr);
    if (old != nullptr) old->Release();
  }

  std::atomic<int32_t> refs{0};
  std::atomic<int> delivered{0};
  std::atomic<IVlxVideoSample*> kept{nullptr};

 private:
  const int32_t result_;
  const bool keep_;
};

// A receiver of surface pictures that records the rectangles it was given.
class SurfaceDeliverer : public FakeDeliverer, public IVlxVideoDeliverer_VA {
 public:
  // The result is for VADeliverImage only; the inherited DeliverImage keeps the base's default,
  // VLX_S_OK.
  explicit SurfaceDeliverer(unsigned long mask = 1, int32_t result = VLX_S_OK) : mask_(mask), result_(result) {}
  // Both bases declare the reference methods; forwarding them keeps one count whichever interface
  // the caller holds.
  int32_t AddRef() override { return FakeDeliverer::AddRef(); }
  int32_t Release() override { return FakeDeliverer::Release(); }
  int32_t QueryInterface(const _YWUUID& iid, void** out) override {
    if (out != nullptr && iid == VLXIID_IVlxVideoDeliverer_VA) {
      // The cast yields the address of the second base, which is not that of the FakeDeliverer
      // part.
      return GetInterface(static_cast<IVlxVideoDeliverer_VA*>(this), out);
    }
    return FakeDeliverer::QueryInterface(iid, out);
  }
  int32_t VAGetCurrentSupportedType(unsigned long* mask) override {
    *mask = mask_;
    return VLX_S_OK;
  }
  int32_t VADeliverImage(const VAContent* content) override {
    // The rectangle is copied, so it outlives the call; delivered does not count it.
    rects.push_back(*static_cast<const VAShareHandleInfo*>(content->pInfo));
    return result_;
  }
  std::vector<VAShareHandleInfo> rects;

 private:
  unsigned long mask_;
  int32_t result_;
};

}  // namespace vlx_test
