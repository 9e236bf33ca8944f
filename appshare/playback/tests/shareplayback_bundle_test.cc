// The bundle as its user finds it: by name in the application folder, each
// entry point bound by name.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/base/bundle.h"

namespace {

// The lookups by name come first, then a whole life of one instance: create, query, feed a record,
// delete, query again. The order matters, since the last check expects the deleted instance to
// have no off-screen data.
TEST(ShareplaybackBundleTest, ItsNineEntryPointsAreBoundByName) {
  const char* app = std::getenv("QVX_APP_DIR");
  ASSERT_NE(app, nullptr);
  std::unique_ptr<platform::Bundle> bundle = platform::Bundle::OpenNamed(app, "shareplayback");
  ASSERT_NE(bundle, nullptr);
  ASSERT_TRUE(bundle->Load()) << bundle->LastError();
  for (const char* name : {"KQNewInstance", "KQDeleteInstance", "AsHandleData", "AsHandlePduData", "AsHandlePdu",
                           "AsGetOffScreenData", "AsGetCursorData", "AsQvx2Clear", "KQ_TRACE"}) {
    EXPECT_NE(bundle->GetFunction(name), nullptr) << name;
  }
  // A lookup by name carries no type, so these signatures are written out by hand and must match
  // the exported functions; a mismatch would compile and fail only at the call.
  auto newInstance = bundle->GetFunctionAs<int (*)(void*)>("KQNewInstance");
  auto handle = bundle->GetFunctionAs<int (*)(const uint8_t*, uint32_t, const uint8_t*, uint32_t, uint8_t*)>(
      "AsHandleData");
  auto offScreen = bundle->GetFunctionAs<void* (*)(int*, int*)>("AsGetOffScreenData");
  auto cursor = bundle->GetFunctionAs<int32_t (*)(const void**, const void**)>("AsGetCursorData");
  auto remove = bundle->GetFunctionAs<int (*)()>("KQDeleteInstance");
  ASSERT_TRUE(newInstance && handle && offScreen && cursor && remove);
  EXPECT_EQ(newInstance(nullptr), 1);
  int w = 0, h = 0;
  EXPECT_NE(offScreen(&w, &h), nullptr);
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1200);
  // A pointer move of a record of version 1.
  const uint8_t record[] = {0, 0, 0, 1, 0, 0, 0, 0, 0x14, 0x0D, 0, 0, 0, 4, 0, 0, 0, 9, 0, 7, 0};
  // Starts at a value that is neither 0 nor 1, so the 1 expected below proves that the call wrote
  // it.
  uint8_t changed = 9;
  EXPECT_EQ(handle(record, sizeof record, nullptr, 0, &changed), 0);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(cursor(nullptr, nullptr), -1);
  EXPECT_EQ(remove(), 0);
  // Also passes null for both sizes, so the call has to cope without outputs.
  EXPECT_EQ(offScreen(nullptr, nullptr), nullptr);
}

}  // namespace
