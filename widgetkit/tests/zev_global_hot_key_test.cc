/*
 * Runs the shared hot key manager against a fake hot key service that the fixture puts in place as
 * the current one. The tests register through the manager, simulate presses on the fake, then
 * compare the ids, the calls received and the fake's own counts. The manager outlives a single
 * test, so it is reset both before and after each one; the expected ids rely on counting from zero
 * again.
 */
#include "widgetkit/zev_global_hot_key.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

class HotKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::HotKeyService::SetCurrentForTesting(&fake_);
    ZEVGlobalHotKeyManager::ResetForTesting();
  }
  void TearDown() override {
    // The reset comes before the fake is withdrawn, so a service call it leads to still finds the
    // fake.
    ZEVGlobalHotKeyManager::ResetForTesting();
    platform::ui::HotKeyService::SetCurrentForTesting(nullptr);
  }
  platform::ui::FakeHotKeyService fake_;
};

TEST_F(HotKeyTest, IdsCountFromZeroEvenWhenARegistrationIsRefused) {
  auto* m = ZEVGlobalHotKeyManager::sharedManager();
  EXPECT_EQ(m, ZEVGlobalHotKeyManager::sharedManager());
  fake_.RefuseNext(3, 256);
  ZEVHotKeyError error;
  EXPECT_EQ(m->addGlobalHotKeyWithHotKeyCode_hotKeyModifiers_error(3, 256, &error), nullptr);
  EXPECT_EQ(error.domain, "NSOSStatusErrorDomain");
  EXPECT_EQ(error.code, platform::ui::kHotKeyTakenStatus);
  EXPECT_TRUE(m->globalHotKeys().empty());
  auto second = m->addGlobalHotKeyWithHotKeyCode_hotKeyModifiers_error(3, 256, nullptr);
  ASSERT_NE(second, nullptr);
  // The refused attempt used up id 0, so this key gets 1 and the next would get 2.
  EXPECT_EQ(second->hotKeyID(), (platform::ui::HotKeyId{0x67686B6Du, 1}));  // "ghkm"
  EXPECT_EQ(m->nextId(), 2u);
  EXPECT_EQ(m->globalHotKeys().size(), 1u);
  // Registering the same hot key again changes nothing.
  const int before = fake_.registrations();
  // The call reports true although code 9 and id {1, 2} are dropped: the key keeps code 3.
  EXPECT_TRUE(second->registerWithHotKeyCode_hotKeyModifiers_hotKeyID_error(9, 0, {1, 2}, nullptr));
  EXPECT_EQ(fake_.registrations(), before);
  EXPECT_EQ(second->hotKeyCode(), 3u);
}

TEST_F(HotKeyTest, APressReachesTheFirstMatchingTargetOnceTheHandlerRuns) {
  auto* m = ZEVGlobalHotKeyManager::sharedManager();
  auto key = m->addGlobalHotKeyWithHotKeyCode_hotKeyModifiers_error(5, 2048, nullptr);
  ASSERT_NE(key, nullptr);
  std::vector<int> got;
  int target = 7, other = 8;
  key->setTarget(&target);
  // Target times ten plus key id shows both in one number: target 7 with id 0 records 70.
  key->setAction([&](void* t, ZEVGlobalHotKey& k) { got.push_back(*static_cast<int*>(t) * 10 + int(k.hotKeyID().id)); });
  EXPECT_EQ(fake_.Press(5, 2048), std::nullopt);  // no handler yet: not delivered
  ASSERT_TRUE(m->startHandlerAndReturnError(nullptr));
  EXPECT_TRUE(m->startHandlerAndReturnError(nullptr));
  EXPECT_EQ(fake_.Press(5, 2048), std::optional<int32_t>(0));
  EXPECT_EQ(got, (std::vector<int>{70}));
  // A second hot key with the same id behind it is never served.
  auto twin = std::make_shared<ZEVGlobalHotKey>();
  twin->setHotKeyID(key->hotKeyID());
  twin->setTarget(&other);
  twin->setAction([&](void*, ZEVGlobalHotKey&) { got.push_back(-1); });
  // The twin is added without a registration of its own; a -1 in the list would show that its
  // action ran.
  m->addGlobalHotKey(twin);
  fake_.Press(5, 2048);
  EXPECT_EQ(got, (std::vector<int>{70, 70}));
  // Without a target the press is swallowed; an event without id fails.
  key->setTarget(nullptr);
  EXPECT_EQ(fake_.Press(5, 2048), std::optional<int32_t>(0));
  EXPECT_EQ(got.size(), 2u);
  EXPECT_EQ(fake_.PressWithoutId(), std::optional<int32_t>(platform::ui::kHotKeyNoIdStatus));
}

TEST_F(HotKeyTest, HotKeysUnregisterWhenTheyGo) {
  auto* m = ZEVGlobalHotKeyManager::sharedManager();
  auto key = m->addGlobalHotKeyWithHotKeyCode_hotKeyModifiers_error(1, 0, nullptr);
  EXPECT_EQ(fake_.registered(), 1u);
  auto stranger = std::make_shared<ZEVGlobalHotKey>();
  m->removeGlobalHotKey(stranger);  // not in the set: nothing
  EXPECT_EQ(m->globalHotKeys().size(), 1u);
  m->removeGlobalHotKey(key);
  EXPECT_TRUE(m->globalHotKeys().empty());
  EXPECT_EQ(fake_.registered(), 1u);  // the caller still holds it
  // Removal dropped the manager's reference, so this releases the last one and the destroyed key
  // gives up its registration.
  key.reset();
  EXPECT_EQ(fake_.registered(), 0u);
}

}  // namespace
