// A page object's container for the stream object: the media object tests'
// container and runtime, with a media-streaming router of the host.
#pragma once

#include "embedded/embedstream/tests/fake_router.h"
#include "embedded/inlayplayer/tests/fake_container.h"

namespace embedstream_testing {

class StreamContainer : public inlay_testing::FakeContainer {
 public:
  int32_t GetHMFInterface(HMFInterfaceID id, void** out) override {
    if (id == HMF_IID_OBJECT_MSG_ROUTER) {
      if (!has_router || !out) return HMF_E_NOINTERFACE;
      *out = router_override ? router_override : static_cast<IHMFMsgRouter*>(&router);
      return 0;
    }
    return FakeContainer::GetHMFInterface(id, out);
  }
  // Published parameter blocks, by id.
  int32_t PublishParameterData(unsigned long id, unsigned char* data, unsigned long length) override {
    published_data[id].assign(data, data + length);
    return FakeContainer::PublishParameterData(id, data, length);
  }
  bool has_router = true;
  IHMFMsgRouter* router_override = nullptr;
  FakeRouter router;
  std::map<unsigned long, std::vector<uint8_t>> published_data;
};

}  // namespace embedstream_testing
