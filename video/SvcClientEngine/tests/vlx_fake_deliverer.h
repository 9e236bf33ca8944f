// A receiver that counts its references and calls, answering a set result.
#pragma once

#include <atomic>
#include <cstdint>

#include "video/SvcClientEngine/vlx_deliverer.h"

namespace vlx_test {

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
      sample->AddRef();
      IVlxVideoSample* old = kept.exchange(sample);
      if (old != nullptr) old->Release();
    }
    return result_;
  }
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

}  // namespace vlx_test
