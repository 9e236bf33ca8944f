// The bundle as the document host meets it: loaded by the host's loader
// from the application folder and created through its exports.
#include <gtest/gtest.h>

#include <cstdlib>

#include "documentshare/include/hmf/base/hmf_interface.h"
#include "documentshare/HMF-SDK/HMFRuntime/hmf_loader.h"
#include "embedded/embedstream/tests/stream_container.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"

namespace {

TEST(EmbedStreamBundleTest, ExportsAnswerAsTheHostExpects) {
  // The test needs QVX_APP_DIR in the environment; it names the application folder from which the
  // bundle is loaded.
  const char* app = std::getenv("QVX_APP_DIR");
  ASSERT_NE(app, nullptr);
  platform::paths::SetApplicationFolderForTesting(app);
  HMFBundleRef bundle = LoadLibrary(kHMFEmbedStreamBundle);
  ASSERT_NE(bundle, nullptr);
  // The exports come back untyped, so each is cast to its function type and checked for null
  // before it is called.
  auto version = reinterpret_cast<PFN_HMFGetInterfaceVersion>(GetProcAddress(bundle, "HMFGetInterfaceVersion"));
  auto create = reinterpret_cast<PFN_HMFCreateInstance>(GetProcAddress(bundle, "HMFCreateInstance"));
  ASSERT_NE(version, nullptr);
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(version(), 5);
  EXPECT_EQ(GetProcAddress(bundle, "CEmbedStreamApp"), nullptr);  // nothing else leaves
  {
    // The container lives in its own block: the object is released first, then the container goes,
    // and only then is the bundle that holds the object's code freed.
    embedstream_testing::StreamContainer container;
    container.open_mode = 0;
    IHMFObjectBase* object = nullptr;
    ASSERT_EQ(create(&container, "TandorStm", HMF_CTX_RESTORED, const_cast<char*>("/media/clip.mov"), nullptr, 0,
                     &object),
              0);
    ASSERT_NE(object, nullptr);
    void* router = nullptr;
    EXPECT_EQ(object->GetHMFInterface(HMF_IID_OBJECT_MSG_ROUTER, &router), 0);
    EXPECT_NE(router, nullptr);
    // Ids asked for, the session started.
    ASSERT_GE(container.router.calls.size(), 2u);
    EXPECT_EQ(container.router.calls[1].type, 101u);
    object->Release();
    EXPECT_EQ(container.router.calls.back().type, 102u);
  }
  // Work still queued on the loop may run the bundle's code, so it gets 300 ms to finish before
  // FreeLibrary; after that its functions may be gone.
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(300));
  if (auto cleanup = reinterpret_cast<PFN_HMFCleanup>(GetProcAddress(bundle, "HMFCleanup"))) cleanup();
  FreeLibrary(bundle);
  platform::paths::ResetForTesting();
}

}  // namespace
