// The plug-in's entry points and its registry of adapters, in process.
#include "documentshare/qvxpd/qvxpd_dll.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "documentshare/pdui/pd_bundle.h"
#include "documentshare/dvsrc/dv_pd_mod.h"
#include "documentshare/dvsrc/qvx_doc_view.h"
#include "documentshare/qvx2_player/doc_share/tests/fake_doc_view.h"
#include "documentshare/qvx2_player/doc_share/tests/fake_qvx_host.h"

namespace {

using docsharetest::FakeHostCtl;
using docsharetest::FakeHostSink;
using docsharetest::FakePlayer;

// Runs the plug-in's entry points against fakes and checks who ends up connected to whom. The
// fixture installs two factories: one makes the module that attaches this view to the play sink,
// the other makes players that report into a shared record. InitCCInterface sets the wiring off,
// the view then keeps the engine pointer it is handed, and the tests compare that pointer, the
// bind count and the player's calls with the adapter found in the registry. The registry and the
// bundle are process-wide, so the fixture resets them after each test.
struct BoundView : docsharetest::FakeDocView {
  IArmNodeController* engine = nullptr;
  bool QVX_OnInitArm(IArmNodeController* e) override {
    engine = e;
    return true;
  }
};

// A module that binds the viewer to the adapter's play sink, as the viewer
// application does.
class BindingModule : public CPDMod {
 public:
  BindingModule(tagPDData& record, PDCallBack callback, BoundView& view, int& calls)
      : CPDMod(record, callback), m_view(view), m_calls(calls) {}
  // A void* carries no type, so the cast holds only if the caller passed an IQVXPlaySink*; a
  // pointer to another base of the adapter could have a different address. The count goes up
  // before the null check, so a call without a sink is counted as well.
  int QVX2_Initialize(void* playSink) override {
    ++m_calls;
    auto* sink = static_cast<IQVXPlaySink*>(playSink);
    if (sink != nullptr) sink->AttachDocView(m_view);
    return 0;
  }

 private:
  // Both belong to the fixture and must outlive the module.
  BoundView& m_view;
  int& m_calls;
};

class QvxpdTest : public ::testing::Test {
 protected:
  QvxpdTest() {
    CPDMod::SetFactoryForTesting([this](tagPDData& r, PDCallBack cb) -> CPDMod* {
      return new BindingModule(r, cb, view, bindCalls);
    });
    // Each player made here reports into the one shared record, which is why its calls can still
    // be read after DeleteInstance.
    qvxpd::SetPlayerFactory([this](CPDQvxApp&) { return std::make_unique<FakePlayer>(player); });
  }
  // The adapters go first, then the bundle, and the factories last, since their lambdas hold this
  // fixture. The members are still alive while this body runs.
  ~QvxpdTest() override {
    CQvxPlayerMgr::Instance().ResetForTesting();
    CPDBundle::GetInstance()->QVXUninitialze();
    CPDBundle::GetInstance()->ResetForTesting();
    CPDMod::SetFactoryForTesting(nullptr);
    qvxpd::SetPlayerFactory(nullptr);
  }

  BoundView view;
  int bindCalls = 0;
  FakePlayer::Shared player;
  FakeHostCtl host;
  FakeHostSink hostSink;
};

TEST_F(QvxpdTest, WiringBindsTheViewerToTheRegisteredAdapter) {
  void* instance = qvxpd::NewInstance(0, 0);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(qvxpd::NewInstance(0, 0), instance);  // one facade per process

  IQVXCCPSESink* sink = nullptr;
  IQVXPlayCCCtl* ctl = nullptr;
  EXPECT_EQ(qvxpd::InitCCInterface(6, instance, &host, &hostSink, &sink, &ctl), 0);
  CPDQvxApp* app = CQvxPlayerMgr::Instance().find(static_cast<CPDBundle*>(instance));
  ASSERT_NE(app, nullptr);
  // The two interfaces and the registered adapter are one object seen through different bases; the
  // casts make the addresses comparable.
  EXPECT_EQ(sink, static_cast<IQVXCCPSESink*>(app));
  EXPECT_EQ(ctl, static_cast<IQVXPlayCCCtl*>(app));
  EXPECT_EQ(bindCalls, 1);
  EXPECT_EQ(view.engine, static_cast<IArmNodeController*>(app));
  EXPECT_EQ(player.calls, (std::vector<std::string>{"Initialize"}));

  // A second wiring is refused: nothing is made, nothing is written, and
  // the viewer keeps the first adapter.
  IQVXCCPSESink* sink2 = nullptr;
  IQVXPlayCCCtl* ctl2 = nullptr;
  EXPECT_EQ(qvxpd::InitCCInterface(6, instance, &host, &hostSink, &sink2, &ctl2), 1);
  EXPECT_EQ(sink2, nullptr);
  EXPECT_EQ(ctl2, nullptr);
  EXPECT_EQ(CQvxPlayerMgr::Instance().size(), 1u);
  EXPECT_EQ(CQvxPlayerMgr::Instance().find(static_cast<CPDBundle*>(instance)), app);
  EXPECT_EQ(bindCalls, 1);

  // The sink works through the host's interface.
  const unsigned char none = 0;
  // The two calls answer success differently here: 0 from the sink, 1 from the control.
  EXPECT_EQ(sink->OnDataIndication(7, 0, 1005, 1, &none), 0);
  EXPECT_EQ(ctl->HandlePlayCmd(2, 40), 1);
  EXPECT_EQ(app->GetState(), 2u);

  player.calls.clear();
  qvxpd::DeleteInstance(instance);
  EXPECT_EQ(CQvxPlayerMgr::Instance().size(), 0u);
  EXPECT_EQ(CPDBundle::GetInstance()->GetPDMod(), nullptr);
}

TEST_F(QvxpdTest, DeletingClearsTheAdapterAndRemovesItsCacheFile) {
  void* instance = qvxpd::NewInstance(0, 0);
  IQVXCCPSESink* sink = nullptr;
  IQVXPlayCCCtl* ctl = nullptr;
  ASSERT_EQ(qvxpd::InitCCInterface(6, instance, &host, &hostSink, &sink, &ctl), 0);
  CPDQvxApp* app = CQvxPlayerMgr::Instance().find(static_cast<CPDBundle*>(instance));
  ASSERT_NE(app, nullptr);
  const unsigned char data[] = {1, 2, 3};
  ASSERT_TRUE(app->GetShareDataMgr().Write(5, data, 3));
  // The window goes out to the file when an older record is read back.
  ASSERT_TRUE(app->GetShareDataMgr().Write(6, data, 3));
  CPDTempFileArchive* file = app->GetShareDataMgr().GetCacheMgr().GetOwnFile();
  ASSERT_NE(file, nullptr);
  // The path is copied now because the archive behind it does not have to survive DeleteInstance.
  const std::string path = file->GetTempFile().GetPath();
  ASSERT_FALSE(path.empty());
  ASSERT_EQ(access(path.c_str(), F_OK), 0);
  // Drops the Initialize call from the wiring, so the list below holds just what the deletion
  // causes.
  player.calls.clear();
  qvxpd::DeleteInstance(instance);
  EXPECT_EQ(player.calls, (std::vector<std::string>{"Clear"}));
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST_F(QvxpdTest, WhatTheEntryPointsRefuse) {
  // Made-up addresses that are never followed. Being non-null, they show that a call without an
  // instance leaves the outputs alone and does not write null to them.
  IQVXCCPSESink* sink = reinterpret_cast<IQVXCCPSESink*>(0x10);
  IQVXPlayCCCtl* ctl = reinterpret_cast<IQVXPlayCCCtl*>(0x20);
  EXPECT_EQ(qvxpd::InitCCInterface(6, nullptr, &host, &hostSink, &sink, &ctl), 0);
  EXPECT_EQ(sink, reinterpret_cast<IQVXCCPSESink*>(0x10));
  EXPECT_EQ(ctl, reinterpret_cast<IQVXPlayCCCtl*>(0x20));
  qvxpd::DeleteInstance(nullptr);

  // A failure inside the wiring is answered with 1 and leaves nothing.
  void* instance = qvxpd::NewInstance(0, 0);
  // Takes the place of the fixture's factory for the rest of this test. The exception must not
  // leave InitCCInterface: the caller sees 1, and the registry stays empty.
  qvxpd::SetPlayerFactory([](CPDQvxApp&) -> std::unique_ptr<IPDQvxPlayer> { throw std::runtime_error("no player"); });
  IQVXCCPSESink* s = nullptr;
  IQVXPlayCCCtl* c = nullptr;
  EXPECT_EQ(qvxpd::InitCCInterface(6, instance, &host, &hostSink, &s, &c), 1);
  EXPECT_EQ(CQvxPlayerMgr::Instance().size(), 0u);

  // An instance without an adapter is still torn down.
  qvxpd::DeleteInstance(instance);
  EXPECT_EQ(CPDBundle::GetInstance()->GetPDMod(), nullptr);
}

TEST(QvxPlayerMgr, PushAndPop) {
  CQvxPlayerMgr& mgr = CQvxPlayerMgr::Instance();
  // The made-up addresses serve as keys only; no bundle stands behind them.
  auto* key = reinterpret_cast<CPDBundle*>(0x1000);
  std::unique_ptr<CPDQvxApp> none;
  EXPECT_FALSE(mgr.push(key, none));
  auto first = std::make_unique<CPDQvxApp>();
  CPDQvxApp* raw = first.get();
  EXPECT_FALSE(mgr.push(nullptr, first));
  ASSERT_TRUE(first);  // still the caller's
  // push takes the pointer by reference and empties it only when it accepts the adapter. The
  // refused push of an empty pointer above did not use up the key.
  EXPECT_TRUE(mgr.push(key, first));
  EXPECT_FALSE(first);
  auto second = std::make_unique<CPDQvxApp>();
  EXPECT_FALSE(mgr.push(key, second));  // unique keys: the caller keeps it
  EXPECT_TRUE(second);
  EXPECT_EQ(mgr.pop(nullptr), nullptr);
  EXPECT_EQ(mgr.pop(reinterpret_cast<CPDBundle*>(0x2000)), nullptr);
  // pop hands ownership back and frees the key, so the shared registry holds nothing of this test
  // afterwards and a second pop finds nothing.
  std::unique_ptr<CPDQvxApp> back = mgr.pop(key);
  EXPECT_EQ(back.get(), raw);
  EXPECT_EQ(mgr.pop(key), nullptr);
}

}  // namespace
