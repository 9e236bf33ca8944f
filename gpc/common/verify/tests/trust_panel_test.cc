// The trust panel on a display (skipped without one): a signer that no
// anchor vouches for is shown with its certificate and the reason, and is
// trusted only when the user confirms.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "gpc/common/verify/certificate_util.h"
#include "gpc/common/verify/tests/test_ca.h"
#include "platform/base/run_loop.h"
#include "platform/ui/modal.h"
#include "platform/ui/window_system.h"

namespace {

class TrustPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::ui::WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
    ResetGpcVerificationForTesting();
    GpcTrustSettingsShared().use_system_anchors = false;
    platform::ui::ResetAlertsForTesting();
    TestCertOptions o;
    o.common_name = "Panel Test Signer";
    signer_ = ca_.Issue(o, ca_.signer_key, nullptr, ca_.signer_key);  // self-made: no anchor
  }
  void TearDown() override {
    if (signer_) X509_free(signer_);
    ResetGpcVerificationForTesting();
    platform::ui::ResetAlertsForTesting();
    platform::ui::WindowSystem::ResetForTesting();
  }
  // Runs the trust decision; once the panel is up, `answer` ends it.
  bool Decide(const std::function<void()>& answer) {
    auto& loop = platform::RunLoop::Current();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    platform::ScopedTimer watch(loop, std::chrono::milliseconds(20), std::chrono::milliseconds(20), [&] {
      if (platform::ui::IsAlertShowing()) {
        if (!message_) message_ = platform::ui::ShownAlertsForTesting().back().message;
        answer();
      } else if (std::chrono::steady_clock::now() > limit) {
        platform::ui::ModalRun::Abort();  // only a hang gets here
      }
    });
    return TrustCertification(signer_, {});
  }
  TestCa ca_;
  X509* signer_ = nullptr;
  std::optional<std::string> message_;
};

TEST_F(TrustPanelTest, TheDialogShowsTheCertificateAndOnlyAConfirmTrustsIt) {
  EXPECT_TRUE(Decide([] { platform::ui::ModalRun::Stop(2); }));
  ASSERT_TRUE(message_);
  EXPECT_NE(message_->find("Subject: CN=Panel Test Signer"), std::string::npos) << *message_;
  EXPECT_NE(message_->find("Issuer: CN=Panel Test Signer"), std::string::npos);
  EXPECT_NE(message_->find("SHA-256 fingerprint: "), std::string::npos);
  EXPECT_NE(message_->find("self-signed certificate"), std::string::npos);
  const auto& shown = platform::ui::ShownAlertsForTesting().back();
  ASSERT_EQ(shown.buttons.size(), 2u);
  EXPECT_EQ(shown.buttons[0], "Cancel");  // the default

  message_.reset();
  EXPECT_FALSE(Decide([] { platform::ui::ModalRun::Stop(1); }));
  EXPECT_TRUE(message_);
  // Closed by the window manager: not a confirm.
  EXPECT_FALSE(Decide([] { platform::ui::ModalRun::Abort(); }));
}

}  // namespace
