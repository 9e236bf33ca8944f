// The process's play controller: registration notices, info passed to the
// sink of a type, the kept value of info 1, one instance, and a sink that
// calls back in.
#include "mediasession/app/NewClientSession/MmPlayController.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"

namespace {

struct Call {
  std::string who;
  unsigned int info, value;
  void* content;
  bool operator==(const Call&) const = default;
};

class Sink : public IMmPlayControlSink {
 public:
  Sink(std::string n, std::vector<Call>& log) : name(std::move(n)), log(log) {}
  void OnPlayControlInfo(unsigned int i, unsigned int v, void* c) override {
    log.push_back({name, i, v, c});
    if (onCall) onCall();
  }
  std::string name;
  std::vector<Call>& log;
  std::function<void()> onCall;
};

class PlayController : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    util_set_trace_capture_for_testing([this](int, std::string_view line) { lines.emplace_back(line); });
    CMmPlayController::ResetForTesting();
  }
  void TearDown() override {
    CMmPlayController::ResetForTesting();
    util_reset_for_testing();
  }
  int Count(const std::string& needle) const {
    int n = 0;
    for (const auto& l : lines) n += l.find(needle) != std::string::npos ? 1 : 0;
    return n;
  }
  IMmPlayController* c = IMmPlayController::CreateInstance();
  std::vector<Call> log;
  std::vector<std::string> lines;
};

TEST_F(PlayController, ARegistrationIsAnnouncedToTheOthersInTypeOrder) {
  Sink three("3", log), five("5", log), seven("7", log);
  EXPECT_EQ(c->Register(&seven, 7, 1), 0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(c->Register(&three, 3, 1), 0);
  log.clear();
  EXPECT_EQ(c->Register(&five, 5, 1), 0);
  EXPECT_EQ(log, (std::vector<Call>{{"3", 0, 5, nullptr}, {"7", 0, 5, nullptr}}));

  // Again under 5: replaced, warned, the others told again.
  Sink other("5b", log);
  log.clear();
  EXPECT_EQ(c->Register(&other, 5, 2), 0);
  EXPECT_EQ(Count("CMmPlayController::Register, session 5 has registered"), 1);
  EXPECT_EQ(log, (std::vector<Call>{{"3", 0, 5, nullptr}, {"7", 0, 5, nullptr}}));
  std::uint32_t v = 9;
  log.clear();
  EXPECT_EQ(c->SetInfo(4, 6, 5, &v, 4), 0);
  EXPECT_EQ(log, (std::vector<Call>{{"5b", 4, 6, &v}}));
}

TEST_F(PlayController, InfoReachesOnlyARegisteredSink) {
  Sink three("3", log);
  std::uint32_t v = 0x01020304;
  EXPECT_EQ(c->SetInfo(2, 1, 3, &v, 4), 30000001);  // nobody under 3
  EXPECT_EQ(Count("pSink is NULL"), 0);
  c->Register(nullptr, 3, 0);
  EXPECT_EQ(c->SetInfo(2, 1, 3, &v, 4), 30000001);
  EXPECT_EQ(Count("CMmPlayController::SetInfo, pSink is NULL"), 1);
  c->Register(&three, 3, 0);
  EXPECT_EQ(c->SetInfo(2, 1, 3, nullptr, 0), 30000001);
  EXPECT_EQ(Count("pContent"), 1);
  EXPECT_TRUE(log.empty());
  // Info 1 keeps the value it points to.
  EXPECT_EQ(c->SetInfo(1, 8, 3, &v, 4), 0);
  EXPECT_EQ(CMmPlayController::Instance()->StoredValueForTesting(), 0x01020304u);
  EXPECT_EQ(log, (std::vector<Call>{{"3", 1, 8, &v}}));
  EXPECT_EQ(c->UnRegister(3), 0);
  EXPECT_EQ(c->UnRegister(3), 0);
  EXPECT_EQ(c->SetInfo(2, 1, 3, &v, 4), 30000001);
}

TEST_F(PlayController, GetInfoAnswersOnlyInfoOneAndWritesNothing) {
  unsigned char buffer[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  EXPECT_EQ(c->GetInfo(1, buffer, 4), 0);
  EXPECT_EQ(c->GetInfo(2, buffer, 4), 30000001);
  for (unsigned char b : buffer) EXPECT_EQ(b, 0xAA);
}

TEST_F(PlayController, OneInstanceWhicheverWayItIsAskedFor) {
  IMmPlayController* a = nullptr;
  IMmPlayController* b = nullptr;
  EXPECT_EQ(MmCreatePlayController(&a), 0);
  EXPECT_EQ(MmCreatePlayController(&b), 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_EQ(MmCreatePlayController(nullptr), 30000001);
}

TEST_F(PlayController, ASinkMayCallTheControllerFromInsideItsCall) {
  Sink three("3", log), seven("7", log);
  c->Register(&seven, 7, 0);
  std::uint32_t v = 1;
  // The sink of 3 passes what it gets on to 7, and unregisters itself when
  // told of a new registration.
  three.onCall = [&] {
    if (log.back().info == 2) {
      EXPECT_EQ(c->SetInfo(3, 0, 7, &v, 4), 0);
    } else if (log.back().info == 0) {
      c->UnRegister(3);
    }
  };
  c->Register(&three, 3, 0);
  log.clear();
  EXPECT_EQ(c->SetInfo(2, 0, 3, &v, 4), 0);
  EXPECT_EQ(log, (std::vector<Call>{{"3", 2, 0, &v}, {"7", 3, 0, &v}}));
  Sink five("5", log);
  log.clear();
  c->Register(&five, 5, 0);
  EXPECT_EQ(log, (std::vector<Call>{{"3", 0, 5, nullptr}, {"7", 0, 5, nullptr}}));
  EXPECT_EQ(c->SetInfo(2, 0, 3, &v, 4), 30000001);
}

}  // namespace
