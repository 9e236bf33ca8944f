// The built qvxaudio.bundle: it loads, offers the entry points and the
// trace wrappers by name, and an instance made through them answers and
// goes away (with the engine library's own engine).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "outside/playercontract/qvx_cc_interface.h"
#include "platform/base/bundle.h"

namespace {

struct Host : IQVXCCPSECtl, IQVXPlayCCSink {
  int RequestChannelData(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t length,
                         const unsigned char*) override {
    ++requests;
    last_length = length;
    return 0;
  }
  int OnPlayReady(uint32_t) override { return 0; }
  int NotifyCommand(uint32_t, const tagQVXNotifyRecord*) override { return 0; }
  int requests = 0;
  uint32_t last_length = 99;
};

TEST(QvxAudioBundle, LoadsAndAnswersThroughItsEntryPoints) {
  const char* app = getenv("QVX_APP_DIR");
  ASSERT_NE(app, nullptr);
  auto bundle = platform::Bundle::OpenNamed(app, "qvxaudio");
  ASSERT_NE(bundle, nullptr);
  ASSERT_TRUE(bundle->Load()) << bundle->LastError();
  for (const char* name : {"MacDebugTrace2", "MacInfoTrace2", "MacWarnTrace2", "MacErrorTrace2"})
    EXPECT_NE(bundle->GetFunction(name), nullptr) << name;
  auto create = bundle->GetFunctionAs<QVXNewInstanceProc>("QVXNewInstance");
  auto init = bundle->GetFunctionAs<QVXInitCCInterfaceProc>("QVXInitCCInterface");
  auto destroy = bundle->GetFunctionAs<QVXDeleteInstanceProc>("QVXDeleteInstance");
  ASSERT_TRUE(create && init && destroy);
  EXPECT_EQ(init(20, nullptr, nullptr, nullptr, nullptr, nullptr), 0);  // no instance: nothing
  void* instance = create(0);
  ASSERT_NE(instance, nullptr);
  Host host;
  IQVXCCPSESink* sink = nullptr;
  IQVXPlayCCCtl* ctl = nullptr;
  ASSERT_EQ(init(20, instance, &host, &host, &sink, &ctl), 0);
  ASSERT_TRUE(sink && ctl);
  EXPECT_EQ(sink->NotifyRequestData(1, 20, 0, 1000, 0), 1005);  // no index: an empty request
  EXPECT_EQ(host.requests, 1);
  EXPECT_EQ(host.last_length, 0u);
  EXPECT_EQ(ctl->HandlePlayCmd(1, 0), 1);
  EXPECT_EQ(ctl->HandlePlayCmd(42, 0), 1001);
  destroy(instance);
}

}  // namespace
