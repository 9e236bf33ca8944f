/*
 * Drives the fuzzy window manager through its C entry points and checks the results in a recording
 * delegate, a settings file and the shared window controller. The fixture puts the main run loop
 * on a manual clock, so join times and fades are measured exactly. Tests that need notifications
 * build a second notification center to act as the meeting application, and skip when there is no
 * session bus. The last tests look at the built library from outside: its exported symbols, and a
 * client in a separate bundle that calls the manager through an untyped pointer. Controller, run
 * loop and config path are process-wide, so they have to be reset between tests.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "companion/plugwaitpane/fuzzy_window_config.h"
#include "companion/plugwaitpane/fuzzy_window_trace.h"
#include "companion/plugwaitpane/gpc_fuzzy_window_controller.h"
#include "companion/plugwaitpane/gpc_fuzzy_window_manager.h"
#include "companion/plugwaitpane/gpc_notification_communicator.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/ipc/notifications.h"
#include "platform/ui/modal.h"

namespace fs = std::filesystem;
using platform::ipc::DistributedNotificationCenter;
using platform::ipc::NotificationValues;

namespace {

// Records what the manager asks of its client. Traces of all three severities land in one list, so
// a test can check a line's text but not its level.
class ClientDelegate : public IGpcFuzzyWindowDelegate {
 public:
  explicit ClientDelegate(std::string name) : name_(std::move(name)) {}
  void stopGpc() override { Called(); }
  // Gives the same name for whichever key is asked. The counter shows which of two delegates
  // supplied the window's texts.
  std::string getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_KEY) override {
    Called();
    ++texts;
    return name_;
  }
  std::string getFakeClientAppVersion() override { Called(); return version; }
  std::string getAppPListPath() override { Called(); return ""; }
  std::string getAppLastPositionFile() override { Called(); return ""; }
  std::string getDefInstallPath() override { Called(); return install; }
  std::string getGpcWindowTitle() override { Called(); return ""; }
  bool isGpcSupportSSL() override { Called(); return false; }
  void traceInfo(const std::string& l) override { Called(); lines.push_back(l); }
  void traceWarning(const std::string& l) override { Called(); lines.push_back(l); }
  void traceError(const std::string& l) override { Called(); lines.push_back(l); }
  // A readable substitute for a digest: a file holding "list" gives "h:list", so tests can write
  // the expected value by hand. A missing or empty file gives an empty string.
  std::string sha256(const char* path) override {
    Called();
    std::ifstream in(path, std::ios::binary);
    std::string body((std::istreambuf_iterator<char>(in)), {});
    return body.empty() ? "" : "h:" + body;
  }
  void onWindowDisappear() override { Called(); ++disappeared; }
  // Matches the whole line, so the "Fuzzy Window " prefix and any formatted number must be exact.
  bool Traced(const std::string& line) const {
    for (const auto& l : lines)
      if (l == line) return true;
    return false;
  }
  // Once armed, any call is a fault.
  bool armed = false;
  int texts = 0, disappeared = 0;
  std::string version, install;
  std::vector<std::string> lines;

 private:
  // Runs first in every override. It aborts the process instead of recording a failure, so a
  // forbidden call cannot go unnoticed, even from inside a timer.
  void Called() {
    if (armed) std::abort();
  }
  std::string name_;
};

// Holds the process-wide state a manager needs. A test that destroys its manager without creating
// another must set manager_ to null, or TearDown destroys it a second time.
class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart; the removal clears what
    // a crashed run with the same id left behind.
    root_ = fs::temp_directory_path() / ("pwp_mgr_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "install");
    config_ = (root_ / "settings.plist").string();
    SetFuzzyWindowConfigPathForTesting(config_);
    platform::RunLoop::Main().SetClock(&clock_);
    platform::gfx::TextMeasurer::SetCurrent(&measurer_);
  }
  void TearDown() override {
    // The manager goes first, while the controller, loop, clock and delegates it may use still
    // exist.
    if (manager_) destroyGpcFuzzyWindow(manager_);
    GpcFuzzyWindowController::ResetForTesting();
    SetFuzzyWindowConfigPathForTesting("");
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    // This center was built on the main run loop, so it has to go before that loop is reset.
    app_.reset();
    DistributedNotificationCenter::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    fs::remove_all(root_);
  }
  // An unchecked cast, valid because manager_ is set from createGpcFuzzyWindow. It lets tests call
  // handlers such as onLaunchMeetingSuccess directly.
  GpcFuzzyWindowManager* Impl() { return static_cast<GpcFuzzyWindowManager*>(manager_); }
  // Moves the clock without running the loop, unlike RunFor. Fractions finer than
  // platform::Duration can hold are cut off.
  void Seconds(double s) {
    clock_.Advance(std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(s)));
  }
  // Creates the center that plays the meeting application and reports whether the bus answered.
  // Tests that use app_ call this first and skip on false.
  bool Bus() {
    app_ = std::make_unique<DistributedNotificationCenter>(platform::RunLoop::Main());
    return app_->Synchronize();
  }
  // Carries notifications both ways between the two centers. Handling one may post another, so a
  // single round might not be enough. A failed ASSERT leaves this helper but does not end the
  // calling test.
  void Deliver() {
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(DistributedNotificationCenter::Default().Synchronize());
      if (app_) {
        ASSERT_TRUE(app_->Synchronize());
      }
      platform::RunLoop::Main().RunUntilIdle();
    }
  }
  // Builds a new config object for each lookup, so the value comes from the settings path and not
  // from an object the test still holds. A null result means the key is absent.
  std::shared_ptr<FuzzyConfigObject> Stored(const char* key) { return FuzzyWindowConfig(config_).objectForKey(key); }

  // Delegates outlive the manager, which TearDown destroys.
  ClientDelegate d_{"a"}, first_{"first"}, second_{"second"}, weekly_{"Weekly sync"};
  platform::ManualClock clock_;
  platform::gfx::FixedTextMeasurer measurer_;
  fs::path root_;
  std::string config_;
  IGpcFuzzyWindowManager* manager_ = nullptr;
  std::unique_ptr<DistributedNotificationCenter> app_;
};

TEST_F(ManagerTest, JoinAveragesPaceTheWindowAndAreKept) {
  // Time and count are stored as sums, and the mean sets the expected join time: 80 / 2 = 40 gives
  // 48, and 90 / 3 = 30 gives 36. Where the stored mean is unusable, 36 is expected as well, and
  // the sums restart from this join alone. A usable mean is extended: 90 + 15 = 105 with count 4.
  struct Case {
    const char* name;
    double stored_time;  // < 0: nothing stored
    uint64_t stored_count;
    const char* expected;  // the controller's expected join time
    double join_s;
    double want_time;  // < 0: nothing stored afterwards (stays as before)
    // Checked against the file only when want_time is not negative; otherwise the stored pair must
    // be unchanged.
    uint64_t want_count;
  } cases[] = {
      {"nothing stored", -1, 0, "36.000000", 12, 12, 1},
      {"average too long", 100, 1, "36.000000", 20, 20, 1},
      {"average too short", 0.4, 1, "36.000000", 10, 10, 1},
      {"count 0", 50, 0, "36.000000", 10, 10, 1},
      {"running mean", 90, 3, "36.000000", 15, 105, 4},
      {"mean of 40", 80, 2, "48.000000", 20, 100, 3},
      {"join too long", 90, 3, "36.000000", 61, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without the sums the previous one wrote.
    fs::remove(config_);
    if (c.stored_time >= 0) {
      FuzzyWindowConfig config(config_);
      config.setObject(FuzzyConfigObject::Real(c.stored_time), "TANDOR_TOTAL_JOIN_MEETING_TIME");
      config.setObject(FuzzyConfigObject::Unsigned(c.stored_count), "TANDOR_TOTAL_JOIN_MEETING_COUNT");
    }
    ClientDelegate d("a");
    manager_ = createGpcFuzzyWindow(&d);
    manager_->start();
    EXPECT_TRUE(d.Traced(std::string("Fuzzy Window GpcFuzzyWindowController start avgJoinMeetingTime=") + c.expected));
    manager_->noticeDownloadSuccess();
    // The join is timed from the end of the download to the launch success, so this step alone
    // sets its length.
    Seconds(c.join_s);
    Impl()->onLaunchMeetingSuccess();
    auto time = Stored("TANDOR_TOTAL_JOIN_MEETING_TIME");
    auto count = Stored("TANDOR_TOTAL_JOIN_MEETING_COUNT");
    if (c.want_time >= 0) {
      ASSERT_TRUE(time && count);
      EXPECT_EQ(time->kind, FuzzyConfigObject::Kind::kReal);
      EXPECT_NEAR(time->real, c.want_time, 0.01);
      EXPECT_EQ(*count, FuzzyConfigObject::Unsigned(c.want_count));
    } else {
      // A join of 61 seconds is left out of the mean, so the old 90 and 3 must still be there.
      ASSERT_TRUE(time && count);
      EXPECT_NEAR(time->real, c.stored_time, 0.01);
      EXPECT_EQ(*count, FuzzyConfigObject::Unsigned(c.stored_count));
    }
    // The delegate is local to this iteration, so the manager must be gone before the iteration
    // ends.
    destroyGpcFuzzyWindow(manager_);
    manager_ = nullptr;
    // The controller can outlive its manager while the window closes; without the reset the next
    // case would meet the old one.
    GpcFuzzyWindowController::ResetForTesting();
  }
}

// After a second create the roles are split: the window's texts still come from the first
// delegate, while traces and the disappear report go to the second.
TEST_F(ManagerTest, SecondCreateKeepsTheManagerAndMovesTracesAndTheDisappearReport) {
  ClientDelegate& first = first_;
  ClientDelegate& second = second_;
  manager_ = createGpcFuzzyWindow(&first);
  EXPECT_EQ(createGpcFuzzyWindow(&second), manager_);
  // Drops whatever the first create traced, so the check below sees just what start adds.
  first.lines.clear();
  manager_->start();
  EXPECT_GT(first.texts, 0);
  EXPECT_EQ(second.texts, 0);
  EXPECT_TRUE(first.lines.empty());
  EXPECT_TRUE(second.Traced("Fuzzy Window GpcFuzzyWindowManager::start"));
  manager_->stop();
  EXPECT_EQ(second.disappeared, 1);
  EXPECT_EQ(first.disappeared, 0);
  EXPECT_TRUE(manager_->isReady());
  // A stop while not running touches nothing.
  manager_->stop();
  EXPECT_EQ(second.disappeared, 1);
}

TEST_F(ManagerTest, DestroyThenCreateGivesClearedFlags) {
  ClientDelegate& d = d_;
  manager_ = createGpcFuzzyWindow(&d);
  Impl()->pauseLoadMeeting();
  EXPECT_TRUE(manager_->getShouldDelayLoadMeetingFlag());
  // The pointer has the right type but is not the current manager. The flag set above shows that
  // the manager survived both this call and the null one.
  destroyGpcFuzzyWindow(reinterpret_cast<IGpcFuzzyWindowManager*>(&d));  // not the manager: ignored
  destroyGpcFuzzyWindow(nullptr);
  EXPECT_TRUE(manager_->getShouldDelayLoadMeetingFlag());
  destroyGpcFuzzyWindow(manager_);
  manager_ = createGpcFuzzyWindow(&d);
  EXPECT_FALSE(manager_->getShouldDelayLoadMeetingFlag());
  EXPECT_FALSE(manager_->getShouldCancelLoadMeetingFlag());
  // Ready is not the starting state: a new manager answers false, and other tests see true once a
  // window has closed.
  EXPECT_FALSE(manager_->isReady());
}

TEST_F(ManagerTest, SaveAfterAValidCacheCopiesNothing) {
  // The temporary stream closes at the end of the statement, so the content is on disk before the
  // manager looks. File name and config key both come from the version "T1", and the stored
  // "h:list" matches the fake hash, which makes the cache valid.
  std::ofstream(root_ / "install" / "GPCINI_T1") << "list";
  FuzzyWindowConfig(config_).setObject(FuzzyConfigObject::String("h:list"), "T1");
  ClientDelegate& d = d_;
  d.version = "T1";
  d.install = (root_ / "install").string();
  manager_ = createGpcFuzzyWindow(&d);
  EXPECT_FALSE(manager_->isNeedUpdateGpcIni());
  EXPECT_EQ(manager_->getSavedGpcIniPath(), (root_ / "install" / "GPCINI_T1").string());
  std::ofstream(root_ / "fresh") << "new";
  manager_->saveGpcIniFile((root_ / "fresh").c_str());
  std::ifstream in(root_ / "install" / "GPCINI_T1");
  // Had the save copied, the file would now hold "new" and the config "h:new".
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "list");
  EXPECT_EQ(*Stored("T1"), FuzzyConfigObject::String("h:list"));
}

TEST_F(ManagerTest, AfterDestroyAWindowStillClosingCallsNoDelegate) {
  ClientDelegate& d = d_;
  manager_ = createGpcFuzzyWindow(&d);
  manager_->start();
  manager_->noticeDownloadSuccess();
  Impl()->onLaunchMeetingSuccess();  // the window waits its delay, then fades
  // Without a window still open here, the rest of the test would prove nothing.
  ASSERT_TRUE(GpcFuzzyWindowController::isFuzzyWindowExist());
  destroyGpcFuzzyWindow(manager_);
  manager_ = nullptr;
  // The delegate is a fixture member and still alive, so a late call reaches Called and aborts
  // instead of touching freed memory.
  d.armed = true;
  trace_info("dropped");
  // Long enough for both the delay and the fade to finish with the delegate armed.
  platform::RunLoop::Main().RunFor(std::chrono::seconds(5));
  EXPECT_FALSE(GpcFuzzyWindowController::isFuzzyWindowExist());
}

TEST_F(ManagerTest, DragAtSuccessTakesTheFrozenWindowPath) {
  ClientDelegate& d = d_;
  manager_ = createGpcFuzzyWindow(&d);
  manager_->start();
  auto* before = GpcFuzzyWindowController::sharedInstance();
  using P = platform::ui::Window::FramePart;
  using T = platform::ui::MouseEvent::Type;
  // A press on the title bar is enough to mark the window; no move or release follows.
  before->window()->window().DispatchFrameEvent({T::kDown, P::kTitleBar, {300, 20}});
  ASSERT_TRUE(before->isNeedCloseWindow());
  // Copied now because success replaces the controller. From then on, before is compared by
  // address and not dereferenced.
  const FuzzyWindowRect last = before->lastPosition();
  manager_->noticeDownloadSuccess();
  Impl()->onLaunchMeetingSuccess();
  auto* frozen = GpcFuzzyWindowController::sharedInstance();
  EXPECT_NE(frozen, before);
  EXPECT_TRUE(frozen->isUseLastPosition());
  EXPECT_EQ(frozen->window()->frame(), last);
  EXPECT_EQ(frozen->shownProgress(), 99);
  EXPECT_TRUE(frozen->isStopping());
  EXPECT_TRUE(d.Traced("Fuzzy Window GpcFuzzyWindowController showFrozenWindow"));
  platform::RunLoop::Main().RunFor(std::chrono::seconds(3));
  EXPECT_FALSE(GpcFuzzyWindowController::isFuzzyWindowExist());
  EXPECT_EQ(d.disappeared, 1);
  EXPECT_TRUE(manager_->isReady());
}

TEST_F(ManagerTest, MiniaturisedAtSuccessTakesTheFrozenWindowPathAndANormalOneFades) {
  for (bool miniaturised : {true, false}) {
    SCOPED_TRACE(miniaturised);
    manager_ = createGpcFuzzyWindow(&d_);
    manager_->start();
    auto* before = GpcFuzzyWindowController::sharedInstance();
    before->window()->window().SetMiniaturized(miniaturised);
    manager_->noticeDownloadSuccess();
    Impl()->onLaunchMeetingSuccess();
    // Miniaturised must give a new controller and normal must keep the old one, so one comparison
    // covers both rounds.
    EXPECT_EQ(GpcFuzzyWindowController::sharedInstance() != before, miniaturised);
    EXPECT_EQ(GpcFuzzyWindowController::sharedInstance()->shownProgress(), 99);
    destroyGpcFuzzyWindow(manager_);
    manager_ = nullptr;
    GpcFuzzyWindowController::ResetForTesting();
  }
}

TEST_F(ManagerTest, ConfirmedLeaveCancelsAndClosesThroughTheFailurePath) {
  if (!Bus()) GTEST_SKIP() << "no session bus; run under dbus-run-session";
  ClientDelegate& d = d_;
  manager_ = createGpcFuzzyWindow(&d);
  manager_->start();
  manager_->noticeDownloadSuccess();
  // Five seconds would count as a valid join, so the missing stored time below shows that the
  // failure path records none.
  Seconds(5);
  Impl()->confirmCloseFuzzyWindow();
  EXPECT_TRUE(manager_->getShouldCancelLoadMeetingFlag());
  // The cancel flag is set at once, but the close arrives as a notification and needs this
  // delivery.
  Deliver();
  EXPECT_FALSE(GpcFuzzyWindowController::isFuzzyWindowExist());
  EXPECT_TRUE(d.Traced("Fuzzy Window GpcFuzzyWindowManager::onLaunchMeetingFailed errorCode=0"));
  EXPECT_EQ(Stored("TANDOR_TOTAL_JOIN_MEETING_TIME"), nullptr);
  EXPECT_EQ(d.disappeared, 1);
  // The flag stays for the manager's life.
  manager_->start();
  EXPECT_TRUE(manager_->getShouldCancelLoadMeetingFlag());
}

TEST_F(ManagerTest, CloseBeforeTheDownloadEndsAsksAndAfterItOnlyAsksTheMeetingApplication) {
  if (!Bus()) GTEST_SKIP() << "no session bus; run under dbus-run-session";
  std::vector<std::string> heard;
  app_->AddObserver("TANDOR_APP_LEAVING_REQUEST", [&](const std::string& n, const NotificationValues&) { heard.push_back(n); });
  ClientDelegate& d = d_;
  manager_ = createGpcFuzzyWindow(&d);
  manager_->start();
  auto* ctl = GpcFuzzyWindowController::sharedInstance();
  for (int i = 0; i < 3; ++i) ctl->onUpdateProgress();
  // These starting values make the checks fail if the timers do not fire: both flags are expected
  // true, and 0 differs from -1.
  bool delayed_during = false, dialog_up = false;
  int shown_during = 0, shown_paused = -1, level_during = -1;
  auto& loop = platform::RunLoop::Main();
  // While the dialog runs: the pause has arrived; then the user cancels.
  platform::ScopedTimer sync(loop, std::chrono::milliseconds(150), platform::Duration(0), [&] {
    ASSERT_TRUE(DistributedNotificationCenter::Default().Synchronize());
    shown_paused = ctl->shownProgress();
  });
  // Fires 300 ms after the first timer, which leaves room for ticks that would move the progress
  // if the pause did not hold.
  platform::ScopedTimer answer(loop, std::chrono::milliseconds(450), platform::Duration(0), [&] {
    dialog_up = platform::ui::ModalRun::Depth() == 1;
    delayed_during = manager_->getShouldDelayLoadMeetingFlag();
    shown_during = ctl->shownProgress();
    level_during = ctl->window()->window().level();
    // Ends the dialog's nested run, which lets the close request below return.
    platform::ui::ModalRun::Abort();  // as the dialog's own close does, without a leave
    ASSERT_TRUE(DistributedNotificationCenter::Default().Post("TANDOR_GPC_CANCEL_CLOSE_FUZZY_WINDOW",
                                                              fuzzy_notification::LeaveValues("not the token")));
  });
  // Floating until the next tick sets it back: a tick inside the dialog's
  // run shows that the link's timer kept going there.
  ctl->window()->window().SetLevel(platform::ui::Window::kFloatingLevel);
  // Blocks while the dialog runs; the two timers above do their work inside this call.
  ctl->window()->window().BackendCloseRequested();
  EXPECT_EQ(level_during, platform::ui::Window::kNormalLevel);
  // Our own cancel (with the token) never came: the delay stays.
  EXPECT_TRUE(dialog_up);
  EXPECT_TRUE(delayed_during);
  // Paused: once the pause had arrived, the ticks of the dialog's run did
  // not move it (a tick before the pause arrives may, on a busy machine).
  EXPECT_GE(shown_paused, 4);
  EXPECT_EQ(shown_during, shown_paused);
  EXPECT_TRUE(GpcFuzzyWindowController::isFuzzyWindowExist());
  ctl->cancelCloseFuzzyWindow();
  Deliver();
  EXPECT_FALSE(manager_->getShouldDelayLoadMeetingFlag());

  // After the download the close only asks the meeting application.
  manager_->noticeDownloadSuccess();
  ctl->window()->window().BackendCloseRequested();
  Deliver();
  // Exactly one entry covers the whole test, so the first close, made before the download ended,
  // sent no request.
  EXPECT_EQ(heard, std::vector<std::string>{"TANDOR_APP_LEAVING_REQUEST"});
  EXPECT_TRUE(GpcFuzzyWindowController::isFuzzyWindowExist());
  EXPECT_EQ(platform::ui::ModalRun::Depth(), 0);
}

TEST_F(ManagerTest, ScriptedLaunchEndToEnd) {
  if (!Bus()) GTEST_SKIP() << "no session bus; run under dbus-run-session";
  const fs::path out = PWP_LAUNCH_PICTURES;
  fs::create_directories(out);
  ClientDelegate& d = weekly_;
  manager_ = createGpcFuzzyWindow(&d);
  manager_->start();
  auto* ctl = GpcFuzzyWindowController::sharedInstance();
  auto& loop = platform::RunLoop::Main();
  loop.RunFor(std::chrono::milliseconds(1000));  // the link's ticks creep to 10
  EXPECT_EQ(ctl->shownProgress(), 10);
  EXPECT_TRUE(ctl->window()->window().SavePng((out / "10.png").string()));
  manager_->setTotalDownloadSize(4000);
  // The download fills the range from 10 to 50: 10 + 40 * 2000 / 4000 = 30.
  manager_->updateDownloadedSize(2000);
  EXPECT_EQ(ctl->shownProgress(), 30);
  EXPECT_TRUE(ctl->window()->window().SavePng((out / "30.png").string()));
  // Sizes are increments, not totals: 2000 + 1000 + 1000 reaches 4000 and so 50.
  manager_->updateDownloadedSize(1000);
  manager_->updateDownloadedSize(1000);
  EXPECT_EQ(ctl->shownProgress(), 50);
  EXPECT_TRUE(ctl->window()->window().SavePng((out / "50.png").string()));
  manager_->noticeDownloadSuccess();
  loop.RunFor(std::chrono::seconds(6));
  EXPECT_GT(ctl->shownProgress(), 50);
  // Success comes over the bus here, not by a direct call to the manager, so the delivery below
  // must happen before 99 can show.
  ASSERT_TRUE(app_->Post("TANDOR_APP_LAUNCH_STATUS", {{"TANDOR_DNC_PROGRESS_STATUS_PARAM_KEY", "6"}}));
  Deliver();
  ASSERT_TRUE(GpcFuzzyWindowController::isFuzzyWindowExist());
  EXPECT_EQ(ctl->shownProgress(), 99);
  EXPECT_TRUE(ctl->window()->window().SavePng((out / "99.png").string()));
  // The window is still waiting to close, and the manager turns ready once it is gone.
  EXPECT_FALSE(manager_->isReady());
  loop.RunFor(std::chrono::seconds(3));
  EXPECT_FALSE(GpcFuzzyWindowController::isFuzzyWindowExist());
  EXPECT_EQ(d.disappeared, 1);
  EXPECT_TRUE(manager_->isReady());
  for (const char* png : {"10.png", "30.png", "50.png", "99.png"}) EXPECT_GT(fs::file_size(out / png), 1000u) << png;
  auto time = Stored("TANDOR_TOTAL_JOIN_MEETING_TIME");
  ASSERT_TRUE(time);
  // The six seconds run after the download are the join time; the tolerance allows for the steps
  // around them.
  EXPECT_NEAR(time->real, 6.0, 0.2);
}

}  // namespace

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

namespace {

// The dynamic symbols the library defines, from its own symbol table.
std::vector<std::string> DefinedDynamicSymbols(const char* path) {
  std::vector<std::string> names;
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  // An unreadable or truncated file ends here with an empty list, which the caller's comparison
  // reports as a mismatch.
  if (bytes.size() < sizeof(Elf64_Ehdr)) return names;
  const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(bytes.data());
  // The section table must lie inside the file before it is indexed. The cast makes the product 64
  // bits wide.
  if (eh->e_shoff + uint64_t(eh->e_shnum) * sizeof(Elf64_Shdr) > bytes.size()) return names;
  const auto* sh = reinterpret_cast<const Elf64_Shdr*>(bytes.data() + eh->e_shoff);
  for (int i = 0; i < eh->e_shnum; ++i) {
    // For a dynamic symbol section, sh_link is the index of the string table that holds its names.
    if (sh[i].sh_type != SHT_DYNSYM || sh[i].sh_link >= eh->e_shnum) continue;
    const Elf64_Shdr& strtab = sh[sh[i].sh_link];
    const auto* syms = reinterpret_cast<const Elf64_Sym*>(bytes.data() + sh[i].sh_offset);
    for (size_t k = 0; k < sh[i].sh_size / sizeof(Elf64_Sym); ++k) {
      // Undefined entries are imports, and a zero name offset means the symbol has no name, as
      // with the table's first entry.
      if (syms[k].st_shndx == SHN_UNDEF || syms[k].st_name == 0) continue;
      names.push_back(bytes.data() + strtab.sh_offset + syms[k].st_name);
    }
  }
  // Table order depends on the linker, so sorting lets the caller compare against a fixed
  // alphabetical list.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PlugwaitpaneExports, OnlyTheEntryPointsAndTheTraceFrontLeaveTheLibrary) {
  std::vector<std::string> names = DefinedDynamicSymbols(PWP_LIBRARY);
  // The toolchain may add these two itself; they are not part of the library's interface.
  std::erase_if(names, [](const std::string& n) { return n == "_init" || n == "_fini"; });
  EXPECT_EQ(names, (std::vector<std::string>{"createGpcFuzzyWindow", "destroyGpcFuzzyWindow", "trace_error",
                                             "trace_info", "trace_warning"}));
  // RTLD_NOW resolves the library's function references at load, so an unresolved one fails here
  // and not at a later call. RTLD_LOCAL keeps its symbols from being used to resolve other
  // libraries.
  void* lib = ::dlopen(PWP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << ::dlerror();
  EXPECT_NE(::dlsym(lib, "createGpcFuzzyWindow"), nullptr);
  EXPECT_NE(::dlsym(lib, "destroyGpcFuzzyWindow"), nullptr);
  ::dlclose(lib);
}

}  // namespace

#include "platform/base/bundle.h"

namespace {

// The driver takes a plain function pointer, which cannot capture, so Between gets its manager
// through this global. It is set just for the duration of the drive call.
GpcFuzzyWindowManager* g_driven = nullptr;
int g_progress_after_download = 0;
// Called back by the bundle between its slot calls. Step 0 ticks the progress up before the
// download; another step notes the progress reached, while the controller is still there to ask.
void Between(int step) {
  if (step == 0) {
    for (int i = 0; i < 9; ++i) g_driven->onLaunchMeetingTimer();
  } else {
    g_progress_after_download = GpcFuzzyWindowController::sharedInstance()->currentProgress();
  }
}

TEST_F(ManagerTest, ClientBuiltApartCallsTheManagerSlotForSlot) {
  auto bundle = platform::Bundle::OpenNamed(PWP_TEST_BUNDLES, "plugwaitpane_slot_delegate");
  ASSERT_TRUE(bundle);
  // The manager crosses as void*, so the driver relies on its own idea of the slot order; a
  // virtual method moved in the interface would show up in the answers.
  auto drive = bundle->GetFunctionAs<void (*)(void*, std::string*, void (*)(int))>("DriveManagerSlots");
  ASSERT_NE(drive, nullptr);
  d_.version = "T1";
  d_.install = (root_ / "install").string();
  manager_ = createGpcFuzzyWindow(&d_);
  // Giving the two flags different values makes swapped slots visible as "delay=0 cancel=1".
  Impl()->pauseLoadMeeting();  // delay set, cancel not
  g_driven = Impl();
  std::string answers;
  drive(static_cast<void*>(manager_), &answers, &Between);
  g_driven = nullptr;
  // No GPCINI_T1 was placed in the install directory, so an update is needed, yet the path is
  // still reported.
  EXPECT_EQ(answers, "ready=0 update=1 path=" + (root_ / "install" / "GPCINI_T1").string() + " delay=1 cancel=0");
  EXPECT_TRUE(d_.Traced("Fuzzy Window GpcFuzzyWindowManager::noticeDownloadSuccess"));
  EXPECT_TRUE(d_.Traced("Fuzzy Window GpcFuzzyWindowManager::stop"));
  // The download went through slots 7 and 8 in that order: 10 + 500 / 1000 of 40.
  EXPECT_EQ(g_progress_after_download, 30);
  EXPECT_TRUE(d_.Traced("Fuzzy Window jsondownloadwindowctrl::animationAndClose"));
  EXPECT_EQ(d_.disappeared, 1);
}

}  // namespace
