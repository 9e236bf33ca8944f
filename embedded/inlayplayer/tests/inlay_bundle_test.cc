// The bundle as the document host meets it: loaded by the host's loader
// from the application folder, created through its exports, and two web
// objects kept on one address by a pair of joined runtimes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "documentshare/include/hmf/base/hmf_interface.h"
#include "documentshare/HMF-SDK/HMFRuntime/hmf_loader.h"
#include "embedded/inlayplayer/tests/fake_container.h"
#include "platform/base/notification_center.h"
#include "platform/base/paths.h"
#include "platform/ui/view.h"

using inlay_testing::FakeContainer;

namespace {

class InlayBundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* app = std::getenv("QVX_APP_DIR");
    ASSERT_NE(app, nullptr);
    platform::paths::SetApplicationFolderForTesting(app);
    bundle = LoadLibrary(kHMFInlayPlayerBundle);
    ASSERT_NE(bundle, nullptr);
    create = reinterpret_cast<PFN_HMFCreateInstance>(GetProcAddress(bundle, "HMFCreateInstance"));
    ASSERT_NE(create, nullptr);
  }
  void TearDown() override {
    if (bundle != nullptr) {
      if (auto cleanup = reinterpret_cast<PFN_HMFCleanup>(GetProcAddress(bundle, "HMFCleanup"))) cleanup();
      FreeLibrary(bundle);
    }
    platform::paths::ResetForTesting();
  }

  IHMFObjectBase* Create(FakeContainer& c, const char* type, HMFCtx ctx, const char* data1) {
    IHMFObjectBase* object = nullptr;
    EXPECT_EQ(create(&c, type, ctx, const_cast<char*>(data1), nullptr, 0, &object), 0);
    return object;
  }
  static IHMFObjectRuntime* RuntimeOf(IHMFObjectBase* o) {
    void* out = nullptr;
    EXPECT_EQ(o->GetHMFInterface(HMF_IID_OBJECT_RUNTIME, &out), 0);
    return static_cast<IHMFObjectRuntime*>(out);
  }

  HMFBundleRef bundle = nullptr;
  PFN_HMFCreateInstance create = nullptr;
};

TEST_F(InlayBundleTest, ExportsAnswerAsTheHostExpects) {
  auto version = reinterpret_cast<PFN_HMFGetInterfaceVersion>(GetProcAddress(bundle, "HMFGetInterfaceVersion"));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version(), 5);
  EXPECT_EQ(GetProcAddress(bundle, "CInlayPlayerApp"), nullptr);  // nothing else leaves

  FakeContainer c;
  IHMFObjectBase* o = Create(c, "TandorVdo", HMF_CTX_NONE, nullptr);
  ASSERT_NE(o, nullptr);
  void* author = nullptr;
  ASSERT_EQ(o->GetHMFInterface(HMF_IID_OBJECT_AUTHOR, &author), 0);
  tagHMFSize size{0, 0};
  static_cast<IHMFObjectAuthor*>(author)->GetFitSize(&size);
  EXPECT_EQ(size.cx, 600);
  platform::ui::View host{platform::gfx::Rect(0, 0, 640, 480)};
  tagHMFRect r{0, 0, 320, 240};
  EXPECT_EQ(o->CreateActiveUI(nullptr, &r), HMF_E_NOTAVAILABLE);
  EXPECT_EQ(o->CreateActiveUI(&host, &r), 0);
  o->Release();  // destroys the active UI first
}

TEST_F(InlayBundleTest, BothFlashPageTextsAreExported) {
  for (const char* name : {"g_htmlTemplate", "g_htmlFLVTemplate"}) {
    const auto* text = static_cast<const char*>(GetProcAddress(bundle, name));
    ASSERT_NE(text, nullptr) << name;
    const std::string page(text);
    EXPECT_EQ(page.find("%@"), page.rfind("%@")) << name;
    EXPECT_NE(page.find("<title>HTML Example File</title>"), std::string::npos) << name;
  }
}

TEST_F(InlayBundleTest, AttendeeFollowsThePresentersNavigation) {
  FakeContainer presenter;
  presenter.role = 1;
  presenter.local_id = 1;
  FakeContainer attendee;
  attendee.local_id = 2;
  inlay_testing::Join(presenter, attendee);
  platform::ui::View hostA{platform::gfx::Rect(0, 0, 640, 480)};
  platform::ui::View hostB{platform::gfx::Rect(0, 0, 640, 480)};
  tagHMFRect r{0, 0, 320, 240};

  IHMFObjectBase* p = Create(presenter, "TandorWeb", HMF_CTX_CREATED, "http://a.com/start");
  ASSERT_NE(p, nullptr);
  presenter.object = RuntimeOf(p);
  ASSERT_EQ(p->CreateActiveUI(&hostA, &r), 0);
  attendee.inbox.clear();  // the attendee joins later and has to ask

  IHMFObjectBase* a = Create(attendee, "TandorWeb", HMF_CTX_CREATED, nullptr);
  ASSERT_NE(a, nullptr);
  attendee.object = RuntimeOf(a);
  ASSERT_EQ(a->CreateActiveUI(&hostB, &r), 0);
  // Its page came up without an address: it asked the presenter, who answers.
  EXPECT_EQ(presenter.Pump(), 1);
  EXPECT_EQ(attendee.Pump(), 1);
  EXPECT_EQ(attendee.PersistText(HMF_PROP_URL), u"http://a.com/start");

  // The presenter's page goes elsewhere; the attendee's copy follows.
  platform::Notification n;
  n.name = "PDSetWebURLNOtification";
  n.values["object"] = std::string("b.org/next");
  platform::NotificationCenter::Default().Post(n);
  EXPECT_EQ(presenter.Pump(), 0);  // the attendee sent nothing back
  EXPECT_EQ(attendee.Pump(), 1);
  EXPECT_EQ(attendee.PersistText(HMF_PROP_URL), u"b.org/next");
  EXPECT_EQ(presenter.persist_sets, 0);

  a->Release();
  p->Release();
}

}  // namespace
