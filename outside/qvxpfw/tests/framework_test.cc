#include "outside/qvxpfw/framework.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <spawn.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "outside/qvxpfw/instance_table.h"
#include "outside/util/cm_time_value.h"
#include "platform/base/bundle.h"
#include "platform/base/paths.h"
#include "platform/base/run_failures.h"
#include "platform/base/run_loop.h"
#include "platform/ui/file_panel.h"
#include "platform/ui/key_event.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/modal.h"
#include "platform/ui/window.h"
#include "outside/qvxpfw/tests/test_folder.h"
#include "tools/qvxrec/rec_script.h"

namespace qvxpfw {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::array<const char*, Framework::kControlParamCount> Control(const char* first) {
  std::array<const char*, Framework::kControlParamCount> a{};
  a[0] = first;
  return a;
}

// What NoteMissingSoundServer writes, with PULSE_SERVER set to server
// (unset for null) for the call.
std::pair<bool, std::string> SoundServerNote(const char* server) {
  const char* was = getenv("PULSE_SERVER");
  const std::string saved = was ? was : "";
  if (server) {
    setenv("PULSE_SERVER", server, 1);
  } else {
    unsetenv("PULSE_SERVER");
  }
  std::FILE* f = std::tmpfile();
  const bool wrote = NoteMissingSoundServer(f);
  std::rewind(f);
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;) text += char(c);
  std::fclose(f);
  if (was) {
    setenv("PULSE_SERVER", saved.c_str(), 1);
  } else {
    unsetenv("PULSE_SERVER");
  }
  return {wrote, text};
}

// No server behind the address: one line says where the voices go. The
// test environment's private server (when one runs) answers: nothing.
TEST(Framework, OneLineSaysSoWhenNoSoundServerAnswers) {
  const auto [wrote, text] = SoundServerNote("unix:/nonexistent/qvxpfw-no-server");
  EXPECT_TRUE(wrote);
  EXPECT_EQ(text, "qvxpfw: no sound server answers, the voices play to the null device\n");
  const char* server = getenv("PULSE_SERVER");
  if (server == nullptr) GTEST_SKIP() << "no private sound server in this run";
  const auto [answered_wrote, answered_text] = SoundServerNote(server);
  EXPECT_FALSE(answered_wrote);
  EXPECT_EQ(answered_text, "");
}

TEST(Framework, CopiesWhatItKeeps) {
  Framework f(1, 2, nullptr);
  char value[] = "original";
  std::array<const char*, Framework::kControlParamCount> control{};
  control[3] = value;
  f.SetControlParams(0, control);
  std::array<const char*, Framework::kAdditionParamCount> addition{};
  addition[7] = value;
  f.SetAdditionParams(addition);
  f.SetServerType(value);
  f.SetCertInfo(value, nullptr);
  std::strcpy(value, "changed!");  // the launcher re-reads its file

  EXPECT_EQ(f.control_mode(), 0);
  EXPECT_EQ(f.control_params()[3], "original");
  EXPECT_EQ(f.control_params()[0], std::nullopt);
  EXPECT_EQ(f.addition_params()[7], "original");
  EXPECT_EQ(f.server_type(), "original");
  EXPECT_EQ(f.certificate(), "original");
  EXPECT_EQ(f.certificate_status(), std::nullopt);
  EXPECT_EQ(f.creation_a(), 1u);
  EXPECT_EQ(f.creation_b(), 2u);
  EXPECT_FALSE(f.quit_requested());
}

TEST(Framework, ADocumentItCannotPlayFailsAndEndsTheApplicationOnce) {
  int quits = 0;
  std::vector<std::string> failures;
  Framework f(0, 0, [&] { ++quits; }, [&](const std::string& why) { failures.push_back(why); });
  f.SetControlParams(Framework::kOpenDocumentMode, Control(nullptr));
  EXPECT_EQ(quits, 0);
  f.SetControlParams(Framework::kOpenDocumentMode, Control("/rec/one"));
  f.SetControlParams(Framework::kOpenDocumentMode, Control("/rec/two"));
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(f.quit_requested());
  EXPECT_TRUE(f.failed());
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_THAT(failures[0], HasSubstr("/rec/one"));
  EXPECT_EQ(f.player(), nullptr);
  EXPECT_THAT(f.documents(), ElementsAre("/rec/one", "/rec/two"));
  // Documents are not settings.
  EXPECT_EQ(f.control_mode(), std::nullopt);
}

TEST(FrameworkSessionReader, LoadedAtStartAndFoundByAPlugInByIdentifier) {
  const char* app = getenv("QVX_APP_DIR");
  ASSERT_NE(app, nullptr);
  platform::paths::SetApplicationFolderForTesting(app);
  {
    Framework f(0, 0, nullptr);
    EXPECT_TRUE(f.session_reader_loaded());
  }
  // A plug-in of its own finds the reader by identifier once the framework
  // started, even after that instance ended, and calls its key export by
  // name.
  auto channel = platform::Bundle::OpenNamed(QVXPFW_TEST_BUNDLE_DIR, "pfwtestchannel");
  ASSERT_NE(channel, nullptr);
  auto set_key = channel->GetFunctionAs<int (*)()>("PfwTestChannel_SetSessionKey");
  ASSERT_NE(set_key, nullptr) << channel->LastError();
  EXPECT_EQ(set_key(), 0);
  platform::paths::ResetForTesting();
}

TEST(FrameworkSessionReader, MissingIsNoError) {
  platform::paths::SetApplicationFolderForTesting(QVXPFW_TEST_BUNDLE_DIR);
  Framework f(0, 0, nullptr);
  EXPECT_FALSE(f.session_reader_loaded());
  EXPECT_FALSE(f.failed());
  platform::paths::ResetForTesting();
}

// Plays recordings made by the writer through the test plug-ins.
class FrameworkPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    platform::paths::SetApplicationFolderForTesting(QVXPFW_TEST_BUNDLE_DIR);
    dir_ = MakeTestFolder("qvxpfw_framework_test");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    platform::paths::ResetForTesting();
    platform::RunLoop::ResetForTesting();
  }
  std::string Write(const std::string& name, const std::string& script, size_t cut = 0) {
    qvxpfw::Recording r;
    std::string error;
    EXPECT_TRUE(qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), r, &error)) << error;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(r.Serialize(bytes, &error));
    bytes.resize(bytes.size() - cut);
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  Options Headless() {
    Options o;
    o.headless = true;
    o.snapshot_times_ms = {500};
    o.output_folder = dir_ + "/out";
    return o;
  }
  std::string dir_;
};

TEST_F(FrameworkPlayTest, HeadlessPlaysToTheLastSnapshotThenQuits) {
  const std::string doc = Write("ok.qvxrec",
                                "channel 1 pfwtestchannel\n"
                                "at 100 1 raw text=color=0000ff\n");
  std::vector<std::string> failures;
  int quits = 0;
  Framework f(0, 0, [&] { ++quits, platform::RunLoop::Current().Stop(); },
              [&](const std::string& why) { failures.push_back(why); });
  f.SetOptionsForTesting(Headless());
  f.SetControlParams(Framework::kOpenDocumentMode, Control(doc.c_str()));
  ASSERT_NE(f.player(), nullptr);
  // Headless runs on a clock of its own: this returns at once in real time.
  platform::RunLoop::Current().Run();
  EXPECT_EQ(quits, 1);
  EXPECT_THAT(failures, IsEmpty());
  EXPECT_FALSE(f.failed());
  EXPECT_EQ(f.player()->PlayTime(), 500u);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/out/snapshot-500ms.png"));
}

// A snapshot a killed play was writing is in a file of its own beside
// the snapshot's name (NAME.PID.XXXXXX): the next play clears those of
// writers that no longer run, and keeps a running one's.
TEST_F(FrameworkPlayTest, TheSnapshotsAKilledPlayWasWritingAreCleared) {
  const std::string doc = Write("ok.qvxrec", "channel 1 pfwtestchannel\nat 100 1 raw text=color=0000ff\n");
  const pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  std::filesystem::create_directories(dir_ + "/out");
  const std::string killed = dir_ + "/out/snapshot-500ms.png." + std::to_string(gone) + ".a1B2c3";
  const std::string running = dir_ + "/out/snapshot-500ms.png." + std::to_string(getppid()) + ".d4E5f6";
  std::ofstream(killed) << "half";
  std::ofstream(running) << "half";
  Framework f(0, 0, [] { platform::RunLoop::Current().Stop(); });
  f.SetOptionsForTesting(Headless());
  f.SetControlParams(Framework::kOpenDocumentMode, Control(doc.c_str()));
  ASSERT_NE(f.player(), nullptr);
  platform::RunLoop::Current().Run();
  EXPECT_FALSE(f.failed());
  EXPECT_FALSE(std::filesystem::exists(killed));
  EXPECT_TRUE(std::filesystem::exists(running));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/out/snapshot-500ms.png"));
}

// A headless play's time of day is a fixed day plus its play time, on
// every run and whatever the wall clock says; once the framework goes the
// wall clock is back.
TEST_F(FrameworkPlayTest, AHeadlessPlayKeepsTheFixedTimeOfDay) {
  constexpr long long kDayMs = 1767225600000;  // 2026-01-01 00:00:00 UTC
  const std::string doc = Write("ok.qvxrec", "channel 1 pfwtestchannel\nat 100 1 raw text=hello\n");
  auto f = std::make_unique<Framework>(0, 0, [] { platform::RunLoop::Current().Stop(); });
  Options o = Headless();
  o.snapshot_times_ms = {250, 700};
  f->SetOptionsForTesting(o);
  f->SetControlParams(Framework::kOpenDocumentMode, Control(doc.c_str()));
  ASSERT_NE(f->player(), nullptr);
  EXPECT_EQ(CCmTimeValue::GetTimeOfDayInMsec(), kDayMs + f->player()->PlayTime());
  std::vector<std::pair<long long, uint32_t>> seen;  // time of day, play time
  platform::RunLoop& loop = platform::RunLoop::Current();
  const auto timer = loop.AddTimer(std::chrono::milliseconds(90), std::chrono::milliseconds(90), [&] {
    seen.emplace_back(CCmTimeValue::GetTimeOfDayInMsec(), f->player()->PlayTime());
  });
  loop.Run();
  loop.CancelTimer(timer);
  EXPECT_EQ(f->player()->PlayTime(), 700u);
  ASSERT_GE(seen.size(), 3u);
  for (const auto& [day, play] : seen) EXPECT_EQ(day, kDayMs + play);
  EXPECT_GT(seen.back().second, seen.front().second);
  f.reset();
  const long long wall =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_LT(std::llabs(CCmTimeValue::GetTimeOfDayInMsec() - wall), 60000);
}

// The play goes on to its end; deleting the instance then reports it.
TEST_F(FrameworkPlayTest, APluginThatFailsDuringThePlayFailsTheRun) {
  const std::string doc = Write("ok.qvxrec", "channel 1 pfwtestchannel\nat 100 1 raw text=hello\n");
  setenv("PFW_TEST_FAIL_COMMAND", "1", 1);  // the play command
  int quits = 0;
  Framework f(0, 0, [&] { ++quits, platform::RunLoop::Current().Stop(); });
  f.SetOptionsForTesting(Headless());
  f.SetControlParams(Framework::kOpenDocumentMode, Control(doc.c_str()));
  unsetenv("PFW_TEST_FAIL_COMMAND");
  ASSERT_NE(f.player(), nullptr);
  platform::RunLoop::Current().Run();
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(f.player()->PlayTime(), 500u) << "played to the end";
  EXPECT_TRUE(f.player()->AnyPluginFailed());
  EXPECT_TRUE(f.failed());
}

TEST_F(FrameworkPlayTest, BrokenRecordingsFailWithAClearError) {
  const std::string script = "channel 1 pfwtestchannel\nat 100 1 raw text=hello\n";
  struct Case {
    std::string path;
    const char* message;
  } cases[] = {
      {Write("cut.qvxrec", script, 3), "cut.qvxrec is cut short after "},
      {Write("missing.qvxrec", "channel 4 qvxnothere\n"), "no plug-in bundle \"qvxnothere\""},
      {dir_ + "/absent.qvxrec", "cannot open"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> failures;
    int quits = 0;
    Framework f(0, 0, [&] { ++quits; }, [&](const std::string& why) { failures.push_back(why); });
    f.SetOptionsForTesting(Headless());
    f.SetControlParams(Framework::kOpenDocumentMode, Control(c.path.c_str()));
    EXPECT_TRUE(f.failed()) << c.path;
    EXPECT_EQ(quits, 1);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_THAT(failures[0], HasSubstr(c.message));
    EXPECT_THAT(failures[0], HasSubstr(c.path));
    EXPECT_EQ(f.player(), nullptr);
  }
}

// Deleting the instance reports the failed play; the launcher exits with 1.
TEST_F(FrameworkPlayTest, ThePlayerApplicationExitsWithStatus1OnABrokenRecording) {
  const char* app = getenv("QVX_APP_DIR");
  ASSERT_NE(app, nullptr);
  const std::string player = std::string(app) + "/qvxplayer";
  const std::string doc = Write("cut.qvxrec", "channel 1 pfwtestchannel\n", 2);
  std::vector<std::string> args = {player, doc};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Headless, so no display is touched; stderr is kept for the message.
  std::vector<std::string> env_strings = {"QVXPFW_HEADLESS=1", "HOME=" + dir_, "XDG_CONFIG_HOME=" + dir_,
                                          "XDG_DATA_HOME=" + dir_, "TMPDIR=" + dir_};
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, player.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// A recording cut short plays what is whole.
TEST_F(FrameworkPlayTest, ARecordingCutShortPlaysWhatIsWhole) {
  std::vector<std::string> failures;
  Framework f(0, 0, [] { platform::RunLoop::Current().Stop(); },
              [&](const std::string& why) { failures.push_back(why); });
  Options o = Headless();
  o.snapshot_times_ms.clear();
  f.SetOptionsForTesting(o);
  const std::string doc = Write("cut.qvxrec", "channel 1 pfwtestchannel\nat 100 1 raw text=a\nat 300 1 raw text=b\n", 1);
  f.SetControlParams(Framework::kOpenDocumentMode, Control(doc.c_str()));
  ASSERT_NE(f.player(), nullptr);
  EXPECT_EQ(f.player()->EndTime(), 100u);
  platform::RunLoop::Current().Run();
  f.Close();
  EXPECT_FALSE(f.failed());
  EXPECT_THAT(failures, IsEmpty());

  // A channel that fails in a cut recording fails the run as in a whole
  // one, and the end of the play names it.
  setenv("PFW_TEST_FAIL_COMMAND", "1", 1);
  Framework g(0, 0, [] { platform::RunLoop::Current().Stop(); });
  g.SetOptionsForTesting(o);
  g.SetControlParams(Framework::kOpenDocumentMode, Control(doc.c_str()));
  unsetenv("PFW_TEST_FAIL_COMMAND");
  ASSERT_NE(g.player(), nullptr);
  platform::RunLoop::Current().Run();
  EXPECT_TRUE(g.player()->AnyPluginFailed());
  ::testing::internal::CaptureStderr();
  g.Close();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(g.failed());
  EXPECT_THAT(err, HasSubstr("qvxplayer: " + doc + ": channel 1 failed\n"));
}

// A channel the reader could not keep (here one given another's id) does
// not play: the others play, the run fails and its end names the loss.
TEST_F(FrameworkPlayTest, AChannelLostInTheFileFailsTheRun) {
  Options o = Headless();
  o.snapshot_times_ms.clear();
  const std::string doc = Write("twice.qvxrec",
                                "channel 1 pfwtestchannel\nchannel 2 pfwtestchannel\nat 100 1 raw text=a\n"
                                "at 300 2 raw text=b\n");
  std::ifstream in(doc, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const std::string second("\x02\x00\x00\x00\x0e\x00pfwtestchannel", 20);
  const auto at = std::search(bytes.begin(), bytes.end(), second.begin(), second.end());
  ASSERT_NE(at, bytes.end());
  *at = 1;
  std::ofstream(doc, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Framework f(0, 0, [] { platform::RunLoop::Current().Stop(); });
  f.SetOptionsForTesting(o);
  ::testing::internal::CaptureStderr();
  f.SetControlParams(Framework::kOpenDocumentMode, Control(doc.c_str()));
  ASSERT_NE(f.player(), nullptr);
  EXPECT_EQ(f.player()->EndTime(), 100u);
  platform::RunLoop::Current().Run();
  f.Close();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(f.failed());
  EXPECT_THAT(err, HasSubstr("channel id 1 appears twice: the channel at byte "));
  EXPECT_THAT(err, HasSubstr("qvxplayer: " + doc + ": 1 channel lost\n"));
}

// A bound that passed in a headless play (noted by whatever found it)
// is said with the recording once the play ends, and fails the run; one
// noted before the play is not its own.
TEST_F(FrameworkPlayTest, ABoundThatPassedInAHeadlessPlayFailsTheRun) {
  Options o = Headless();
  o.snapshot_times_ms.clear();
  const std::string doc = Write("bound.qvxrec", "channel 1 pfwtestchannel\nat 100 1 raw text=a\n");
  for (const bool during : {false, true}) {
    SCOPED_TRACE(during);
    Framework f(0, 0, [] { platform::RunLoop::Current().Stop(); });
    f.SetOptionsForTesting(o);
    ::testing::internal::CaptureStderr();
    platform::NoteRunFailure("before the play");
    f.SetControlParams(Framework::kOpenDocumentMode, Control(doc.c_str()));
    ASSERT_NE(f.player(), nullptr);
    if (during) platform::NoteRunFailure("a page did not answer within its bound");
    platform::RunLoop::Current().Run();
    f.Close();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(f.failed(), during);
    EXPECT_EQ(err.find("before the play"), std::string::npos) << err;
    if (during) EXPECT_THAT(err, HasSubstr("qvxplayer: " + doc + ": a page did not answer within its bound\n"));
  }
}

// A channel under an id its plug-in does not take would play nothing: it
// is named and left out, the others play, and the run fails counting it
// lost. The writer refuses such a file, so it is made here by hand.
TEST_F(FrameworkPlayTest, AChannelNoPlugInTakesIsNamedAndCountsLost) {
  Options o = Headless();
  o.snapshot_times_ms.clear();
  Recording r;
  r.AddChannel(1, "qvxpd").records.push_back({100, 0, 1004, {1, 2, 3}});
  r.AddChannel(2, "pfwtestchannel").records.push_back({200, 0, 1004, {'a'}});
  r.AddChannel(22, "qvxvideo").records.push_back({300, 0, 1004, {1, 2, 3}});
  const std::string doc = dir_ + "/ids.qvxrec";
  std::string error;
  ASSERT_TRUE(r.Save(doc, &error)) << error;
  Framework f(0, 0, [] { platform::RunLoop::Current().Stop(); });
  f.SetOptionsForTesting(o);
  ::testing::internal::CaptureStderr();
  f.SetControlParams(Framework::kOpenDocumentMode, Control(doc.c_str()));
  ASSERT_NE(f.player(), nullptr);
  ASSERT_EQ(f.player()->Channels().size(), 1u);
  EXPECT_EQ(f.player()->Channels()[0].id, 2u);
  EXPECT_EQ(f.player()->EndTime(), 200u);
  platform::RunLoop::Current().Run();
  f.Close();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(f.failed());
  EXPECT_THAT(err, HasSubstr("qvxpfw: " + doc + ": channel 1 (qvxpd) is not played: its plug-in takes channel 6 only\n"));
  EXPECT_THAT(err,
              HasSubstr("qvxpfw: " + doc + ": channel 22 (qvxvideo) is not played: its plug-in takes channel 21 only\n"));
  EXPECT_THAT(err, HasSubstr("qvxplayer: " + doc + ": 2 channels lost\n"));
}

TEST(FailedChannelsText, NamesEachChannelOnceInOrder) {
  EXPECT_EQ(FailedChannelsText({}), "");
  EXPECT_EQ(FailedChannelsText({6}), "channel 6 failed");
  EXPECT_EQ(FailedChannelsText({21, 6}), "channels 6 and 21 failed");
  EXPECT_EQ(FailedChannelsText({21, 5, 6, 21}), "channels 5, 6 and 21 failed");
}

// The WAV named: written at the end of the play (silence of its length
// when nothing plays sound), or the run fails saying why not.
TEST_F(FrameworkPlayTest, TheWavIsWrittenOrItsFailureFailsTheRun) {
  const std::string doc = Write("ok.qvxrec", "channel 1 pfwtestchannel\nat 100 1 raw text=hello\n");
  // A file that cannot be made fails the run before anything plays: no
  // player, no snapshot, nothing beside the file.
  struct Case {
    std::string wav;
    const char* failure;  // null: written
  } cases[] = {
      {dir_ + "/meeting.wav", nullptr},
      {dir_ + "/missing/meeting.wav", "cannot create a file beside {}: No such file or directory"},
      {"/proc/meeting.wav", "cannot create a file beside {}: No such file or directory"},
      // Inside the snapshots' folder, which is not there yet.
      {dir_ + "/out/meeting.wav", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wav);
    std::filesystem::remove_all(dir_ + "/out");
    std::vector<std::string> failures;
    Framework f(0, 0, [] { platform::RunLoop::Current().Stop(); },
                [&](const std::string& why) { failures.push_back(why); });
    Options o = Headless();
    o.audio_file = c.wav;
    f.SetOptionsForTesting(o);
    f.SetControlParams(Framework::kOpenDocumentMode, Control(doc.c_str()));
    if (c.failure != nullptr) {
      std::string want = c.failure;
      want.replace(want.find("{}"), 2, c.wav);
      EXPECT_EQ(f.player(), nullptr);
      EXPECT_TRUE(f.failed());
      EXPECT_THAT(failures, ElementsAre(want));
      EXPECT_FALSE(std::filesystem::exists(dir_ + "/out/snapshot-500ms.png"));
      f.Close();
      platform::RunLoop::ResetForTesting();
      continue;
    }
    ASSERT_NE(f.player(), nullptr);
    // Made before the sound's first block is written.
    EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/out"));
    platform::RunLoop::Current().Run();
    f.Close();
    EXPECT_FALSE(f.failed());
    EXPECT_THAT(failures, IsEmpty());
    // 500 ms at 48 kHz, two channels of 16 bits, behind the 44-byte header.
    EXPECT_EQ(std::filesystem::file_size(c.wav), 44u + 500 * 48 * 4);
    std::filesystem::remove(c.wav);
  }
}

// Snapshot times past the last record are said before the play: it runs
// on to them.
TEST_F(FrameworkPlayTest, SnapshotsPastTheEndAreSaidAtOnce) {
  const std::string doc = Write("ok.qvxrec", "channel 1 pfwtestchannel\nat 100 1 raw text=hello\n");
  Options o = Headless();
  o.snapshot_times_ms = {50, 500, 2000};
  Framework f(0, 0, [] { platform::RunLoop::Current().Stop(); });
  f.SetOptionsForTesting(o);
  ::testing::internal::CaptureStderr();
  f.SetControlParams(Framework::kOpenDocumentMode, Control(doc.c_str()));
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(f.player(), nullptr);
  EXPECT_EQ(f.player()->PlayTime(), 0u);
  EXPECT_THAT(err, HasSubstr("qvxpfw: " + doc +
                             ": the snapshots at 0.5 s and 2 s are past the recording's end (0.1 s): the play runs on "
                             "to them, showing how it ended\n"));
  platform::RunLoop::Current().Run();
  f.Close();
  EXPECT_FALSE(f.failed());
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/out/snapshot-2000ms.png"));
}

// A recording whose play is longer than a WAV holds is refused before it
// plays, not cut at the format's limit.
TEST_F(FrameworkPlayTest, AWavLongerThanTheFormatHoldsIsRefusedBeforeThePlay) {
  const std::string doc =
      Write("long.qvxrec", "channel 1 pfwtestchannel\nat 100 1 raw text=a\nat 22369622 1 raw text=b\n");
  std::vector<std::string> failures;
  Framework f(0, 0, [] { platform::RunLoop::Current().Stop(); },
              [&](const std::string& why) { failures.push_back(why); });
  Options o = Headless();
  o.snapshot_times_ms.clear();
  o.audio_file = dir_ + "/long.wav";
  f.SetOptionsForTesting(o);
  f.SetControlParams(Framework::kOpenDocumentMode, Control(doc.c_str()));
  EXPECT_EQ(f.player(), nullptr);
  EXPECT_TRUE(f.failed());
  EXPECT_THAT(failures, ElementsAre("cannot write " + o.audio_file +
                                    ": the play to 22369.622 s would pass the 4 GiB a WAV file holds (its sound up to "
                                    "22369.621 s)"));
  EXPECT_FALSE(std::filesystem::exists(o.audio_file));
  f.Close();
}

// An output folder that cannot be made fails the run before anything
// plays, saying why the system refused it.
TEST_F(FrameworkPlayTest, AnOutputFolderThatCannotBeMadeFailsTheRunWithTheReason) {
  const std::string doc = Write("ok.qvxrec", "channel 1 pfwtestchannel\nat 100 1 raw text=hello\n");
  std::ofstream(dir_ + "/file") << "a file";
  struct Case {
    std::string folder;
    const char* reason;
  } cases[] = {
      {dir_ + "/file/out", "Not a directory"},
      {dir_ + "/file/deeper/out", "Not a directory"},
      {"/proc/qvx-out", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    std::vector<std::string> failures;
    Framework f(0, 0, nullptr, [&](const std::string& why) { failures.push_back(why); });
    Options o = Headless();
    o.output_folder = c.folder;
    f.SetOptionsForTesting(o);
    f.SetControlParams(Framework::kOpenDocumentMode, Control(doc.c_str()));
    EXPECT_EQ(f.player(), nullptr);
    EXPECT_TRUE(f.failed());
    EXPECT_THAT(failures, ElementsAre("cannot make the output folder " + c.folder + ": " + c.reason));
    f.Close();
    platform::RunLoop::ResetForTesting();
  }
}

// A snapshot that cannot be written fails the run with the system's reason:
// a full disk, a disk that can only be read. Nothing is left in the folder.
TEST_F(FrameworkPlayTest, ASnapshotThatCannotBeWrittenFailsTheRunWithTheReason) {
  const std::string doc = Write("ok.qvxrec", "channel 1 pfwtestchannel\nat 100 1 raw text=hello\n");
  const std::string full = dir_ + "/full", locked = dir_ + "/locked";
  ASSERT_TRUE(std::filesystem::create_directory(full));
  ASSERT_TRUE(std::filesystem::create_directory(locked));
  if (mount("none", full.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "no tmpfs: " << std::strerror(errno);
  {
    std::ofstream fill(full + "/fill", std::ios::binary);
    const std::string block(4096, 'x');
    while (fill.write(block.data(), std::streamsize(block.size())) && fill.flush()) {
    }
  }
  ASSERT_EQ(mount("none", locked.c_str(), "tmpfs", MS_RDONLY, "size=64k"), 0) << std::strerror(errno);
  struct Case {
    std::string folder;
    std::string failure;
    std::vector<std::string> left;
  } cases[] = {
      {full, "cannot write " + full + "/snapshot-500ms.png: " + std::strerror(ENOSPC), {"fill"}},
      {locked, "cannot create a file beside " + locked + "/snapshot-500ms.png: " + std::strerror(EROFS), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    std::vector<std::string> failures;
    Framework f(0, 0, [] { platform::RunLoop::Current().Stop(); },
                [&](const std::string& why) { failures.push_back(why); });
    Options o = Headless();
    o.output_folder = c.folder;
    f.SetOptionsForTesting(o);
    f.SetControlParams(Framework::kOpenDocumentMode, Control(doc.c_str()));
    ASSERT_NE(f.player(), nullptr);
    platform::RunLoop::Current().Run();
    f.Close();
    EXPECT_TRUE(f.failed());
    EXPECT_THAT(failures, ElementsAre(c.failure));
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(c.folder)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, c.left);
    platform::RunLoop::ResetForTesting();
  }
  umount(full.c_str());
  umount(locked.c_str());
}

// Ended before the play did (a signal): the old WAV stays, nothing is left
// beside it, and the outputs not written fail the run.
TEST_F(FrameworkPlayTest, APlayCutShortKeepsTheOldFileAndFails) {
  const std::string doc = Write("ok.qvxrec", "channel 1 pfwtestchannel\nat 100 1 raw text=hello\n");
  const std::string wav = dir_ + "/meeting.wav";
  std::ofstream(wav) << "old";
  std::vector<std::string> failures;
  Framework f(0, 0, nullptr, [&](const std::string& why) { failures.push_back(why); });
  Options o = Headless();
  o.audio_file = wav;
  f.SetOptionsForTesting(o);
  f.SetControlParams(Framework::kOpenDocumentMode, Control(doc.c_str()));
  ASSERT_NE(f.player(), nullptr);
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(200));
  f.Close();
  EXPECT_TRUE(f.failed());
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_THAT(failures[0], HasSubstr("cut short"));
  EXPECT_THAT(failures[0], HasSubstr(wav + " and 1 snapshot not written"));
  std::ifstream in(wav);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "old");
  // The snapshots' folder, made before the play, stays empty.
  EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/out"));
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    entries += e.path().filename() != "ok.qvxrec" && e.path().filename() != "out";
  EXPECT_EQ(entries, 1u);
}

TEST_F(FrameworkPlayTest, BadOptionsFailTheDocument) {
  const std::string doc = Write("ok.qvxrec", "channel 1 pfwtestchannel\n");
  setenv("QVXPFW_SNAPSHOTS", "soon", 1);
  std::vector<std::string> failures;
  Framework f(0, 0, nullptr, [&](const std::string& why) { failures.push_back(why); });
  f.SetControlParams(Framework::kOpenDocumentMode, Control(doc.c_str()));
  unsetenv("QVXPFW_SNAPSHOTS");
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_THAT(failures[0], HasSubstr("QVXPFW_SNAPSHOTS"));
}

// Started without a document where windows can be shown, the framework
// shows a window to open a recording from; one chosen in its Open panel,
// or dropped on it, plays in a window named after it.
TEST_F(FrameworkPlayTest, WithoutADocumentAWindowOpensOneFromItsPanelOrADrop) {
  using platform::ui::KeyEvent;
  platform::ManualClock clock;
  platform::RunLoop::Current().SetClock(&clock);
  const std::string first = Write("first.qvxrec", "channel 1 pfwtestchannel\nat 60000 1 raw text=hello\n");
  const std::string second = Write("second.qvxrec", "channel 1 pfwtestchannel\nat 60000 1 raw text=hello\n");
  int quits = 0;
  std::vector<std::string> failures;
  Framework f(0, 0, [&] { ++quits; }, [&](const std::string& why) { failures.push_back(why); });
  f.SetOptionsForTesting(Options());
  f.SetWindowBackendForTesting(platform::ui::WindowBackendKind::kOffscreen);
  EXPECT_EQ(f.start_window(), nullptr) << "not before the loop's first turn";
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(1));
  ASSERT_NE(f.start_window(), nullptr);
  EXPECT_EQ(f.start_window()->window().title(), "QVX2 Player");
  EXPECT_TRUE(f.start_window()->window().IsVisible());
  EXPECT_TRUE(f.start_window()->control_bar()->IsHidden()) << "nothing to play";

  // A file the panel does not offer, typed in, is said to be no
  // recording; the recording plays.
  auto choose = [](std::string path) {
    platform::ui::ScriptedFilePanelStep step;
    step.answer = platform::ui::FilePanelAnswer{{std::move(path)}, {}};
    platform::ui::ScriptFilePanelForTesting(std::move(step));
  };
  const std::string png = dir_ + "/shot.png";
  std::ofstream(png, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  choose(png);
  f.start_window()->window().DispatchKeyEvent(KeyEvent::Character("o", platform::ui::kControl));
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(1));
  EXPECT_EQ(f.player(), nullptr);
  ASSERT_NE(f.start_window(), nullptr);
  EXPECT_THAT(f.start_window()->status(), HasSubstr("shot.png"));
  EXPECT_THAT(f.start_window()->status(), HasSubstr("not a meeting recording"));
  EXPECT_EQ(quits, 0);
  EXPECT_FALSE(f.failed());
  choose(first);
  const platform::gfx::Rect open = f.start_window()->OpenButtonInWindow();
  platform::ui::MouseEvent e;
  e.type = platform::ui::MouseEvent::Type::kDown;
  e.location = {open.origin.x + 5, open.origin.y + 5};
  f.start_window()->window().DispatchMouseEvent(e);
  e.type = platform::ui::MouseEvent::Type::kUp;
  f.start_window()->window().DispatchMouseEvent(e);
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(1));
  ASSERT_NE(f.player(), nullptr);
  EXPECT_EQ(f.start_window(), nullptr);
  EXPECT_EQ(f.player()->state(), Player::State::kPlaying);
  EXPECT_EQ(f.player()->window().title(), "first.qvxrec");
  EXPECT_FALSE(f.player()->player_window().control_bar()->IsHidden());
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(2000));
  EXPECT_EQ(f.player()->PlayTime(), 2001u);

  // Dropped on the playing window, another recording replaces it.
  f.player()->window().BackendFilesDropped({second});
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(1));
  ASSERT_NE(f.player(), nullptr);
  EXPECT_EQ(f.player()->window().title(), "second.qvxrec");
  EXPECT_THAT(f.documents(), ElementsAre(png, first, second));
  EXPECT_THAT(failures, IsEmpty());
  EXPECT_EQ(quits, 0);
  platform::ui::ResetFilePanelsForTesting();
  platform::RunLoop::Current().SetClock(nullptr);
}

// A chosen file that does not play brings the window back, saying why;
// closing it ends the run.
TEST_F(FrameworkPlayTest, AChosenFileThatDoesNotPlayLeavesTheWindowUp) {
  platform::ManualClock clock;
  platform::RunLoop::Current().SetClock(&clock);
  int quits = 0;
  Framework f(0, 0, [&] { ++quits; });
  f.SetOptionsForTesting(Options());
  f.SetWindowBackendForTesting(platform::ui::WindowBackendKind::kOffscreen);
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(1));
  ASSERT_NE(f.start_window(), nullptr);
  f.start_window()->window().BackendFilesDropped({dir_ + "/absent.qvxrec"});
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(1));
  EXPECT_EQ(f.player(), nullptr);
  ASSERT_NE(f.start_window(), nullptr);
  EXPECT_THAT(f.start_window()->status(), HasSubstr("absent.qvxrec"));
  EXPECT_FALSE(f.failed());
  EXPECT_EQ(quits, 0);
  f.start_window()->window().BackendCloseRequested();
  EXPECT_EQ(quits, 1);
  platform::RunLoop::Current().SetClock(nullptr);
}

// A recording chosen while another plays that cannot be played leaves that
// play on and says why in an alert.
TEST_F(FrameworkPlayTest, AChosenFileThatDoesNotPlayKeepsThePlayAndSaysWhy) {
  platform::ManualClock clock;
  platform::RunLoop::Current().SetClock(&clock);
  platform::ui::ResetAlertsForTesting();
  const std::string first = Write("first.qvxrec", "channel 1 pfwtestchannel\nat 60000 1 raw text=hello\n");
  const std::string broken = dir_ + "/broken.qvxrec";
  std::ofstream(broken) << "not a recording";
  std::vector<std::string> failures;
  Framework f(0, 0, nullptr, [&](const std::string& why) { failures.push_back(why); });
  f.SetOptionsForTesting(Options());
  f.SetWindowBackendForTesting(platform::ui::WindowBackendKind::kOffscreen);
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(1));
  ASSERT_NE(f.start_window(), nullptr);
  f.start_window()->window().BackendFilesDropped({first});
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(1000));
  ASSERT_NE(f.player(), nullptr);
  for (const std::string& bad : {broken, dir_ + "/absent.qvxrec"}) {
    SCOPED_TRACE(bad);
    platform::ui::ResetAlertsForTesting();
    const uint32_t before = f.player()->PlayTime();
    f.player()->window().BackendFilesDropped({bad});
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(500));
    ASSERT_NE(f.player(), nullptr);
    EXPECT_EQ(f.player()->window().title(), "first.qvxrec");
    EXPECT_EQ(f.player()->state(), Player::State::kPlaying);
    EXPECT_GE(f.player()->PlayTime(), before + 500);
    const auto& alerts = platform::ui::ShownAlertsForTesting();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_THAT(alerts[0].title, HasSubstr(bad.substr(bad.find_last_of('/') + 1)));
    EXPECT_FALSE(alerts[0].message.empty());
  }
  EXPECT_THAT(failures, IsEmpty());
  EXPECT_FALSE(f.failed());
  platform::ui::ResetAlertsForTesting();
  platform::RunLoop::Current().SetClock(nullptr);
}

// Started with a document where windows can be shown (a double-click in
// the file manager), one that cannot be played says why in a dialog, as
// on stderr, and the player ends only once the dialog is closed; the
// status is a failure.
TEST_F(FrameworkPlayTest, ADocumentThatCannotPlayWhereWindowsShowSaysWhyInADialog) {
  platform::ManualClock clock;
  platform::RunLoop::Current().SetClock(&clock);
  const std::string text = dir_ + "/notes.qvxrec";
  std::ofstream(text) << "Meeting notes, not a recording\n";
  const std::string whole = Write("whole.qvxrec", "channel 1 pfwtestchannel\nat 100 1 raw text=" +
                                                      std::string(200, 'a') + "\n");
  std::filesystem::resize_file(whole, 100);
  const std::string pipe = dir_ + "/pipe.qvxrec";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // A line break and an escape sequence in a file's name: the sentence stays
  // one line and no control character reaches the terminal.
  const std::string odd = dir_ + "/two\nlines\x1b[2J.qvxrec";
  std::ofstream(odd) << "Meeting notes, not a recording\n";
  const struct {
    std::string path;
    const char* title;
    std::string reason;
  } cases[] = {
      {pipe, "Cannot play pipe.qvxrec", pipe + " is a pipe, not a meeting recording"},
      {"/dev/zero", "Cannot play zero", "/dev/zero is a device, not a meeting recording"},
      {odd, "Cannot play two lines [2J.qvxrec", dir_ + "/two lines [2J.qvxrec is not a meeting recording"},
      {dir_ + "/nothere.qvxrec", "Cannot play nothere.qvxrec", "cannot open " + dir_ + "/nothere.qvxrec: No such file or directory"},
      {text, "Cannot play notes.qvxrec", text + " is not a meeting recording"},
      {whole, "Cannot play whole.qvxrec", whole + " is cut short after 100 bytes: nothing in it can be played"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    platform::ui::ResetAlertsForTesting();
    int quits = 0;
    int quits_while_up = -1;
    std::vector<std::string> failures;
    platform::ui::ScriptAlertForTesting({{1, false}, std::chrono::seconds(5), [&] { quits_while_up = quits; }});
    Framework f(0, 0, [&] { ++quits; }, [&](const std::string& why) { failures.push_back(why); });
    f.SetOptionsForTesting(Options());
    f.SetWindowBackendForTesting(platform::ui::WindowBackendKind::kOffscreen);
    f.SetControlParams(Framework::kOpenDocumentMode, Control(c.path.c_str()));
    EXPECT_TRUE(f.failed());
    ASSERT_EQ(failures.size(), 1u);
    // The reason on the first line; what the file holds, if said, after it.
    EXPECT_EQ(failures[0].substr(0, failures[0].find('\n')), c.reason);
    EXPECT_EQ(quits, 0) << "not before the dialog is closed";
    platform::RunLoop::Current().RunFor(std::chrono::seconds(6));
    EXPECT_EQ(quits_while_up, 0);
    EXPECT_EQ(quits, 1);
    const auto& alerts = platform::ui::ShownAlertsForTesting();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, c.title);
    EXPECT_EQ(alerts[0].message, c.reason) << "the first line on stderr alone";
    EXPECT_EQ(f.start_window(), nullptr) << "the dialog alone";
    EXPECT_EQ(f.player(), nullptr);
  }
  platform::ui::ResetAlertsForTesting();
  platform::RunLoop::Current().SetClock(nullptr);
}

// A window playing a recording from the command line keeps playing when a
// document that cannot be played comes (from the file manager), and says
// why in an alert.
TEST_F(FrameworkPlayTest, AWindowPlayKeepsPlayingWhenADocumentSentCannotPlay) {
  platform::ManualClock clock;
  platform::RunLoop::Current().SetClock(&clock);
  platform::ui::ResetAlertsForTesting();
  const std::string first = Write("first.qvxrec", "channel 1 pfwtestchannel\nat 60000 1 raw text=hello\n");
  int quits = 0;
  std::vector<std::string> failures;
  Framework f(0, 0, [&] { ++quits; }, [&](const std::string& why) { failures.push_back(why); });
  f.SetOptionsForTesting(Options());
  f.SetWindowBackendForTesting(platform::ui::WindowBackendKind::kOffscreen);
  f.SetControlParams(Framework::kOpenDocumentMode, Control(first.c_str()));
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(1000));
  ASSERT_NE(f.player(), nullptr);
  Player* playing = f.player();
  const std::string absent = dir_ + "/absent.qvxrec";
  f.SetControlParams(Framework::kOpenDocumentMode, Control(absent.c_str()));
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(500));
  EXPECT_EQ(f.player(), playing);
  EXPECT_EQ(playing->state(), Player::State::kPlaying);
  EXPECT_GE(playing->PlayTime(), 1500u);
  const auto& alerts = platform::ui::ShownAlertsForTesting();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].title, "Cannot play absent.qvxrec");
  EXPECT_THAT(alerts[0].message, HasSubstr("No such file or directory"));
  EXPECT_EQ(quits, 0);
  EXPECT_THAT(failures, IsEmpty());
  EXPECT_FALSE(f.failed());
  platform::ui::ResetAlertsForTesting();
  platform::RunLoop::Current().SetClock(nullptr);
}

// Headless, or with nowhere to show a window, nothing is shown.
TEST_F(FrameworkPlayTest, HeadlessWithoutADocumentShowsNoWindow) {
  Options headless;
  headless.headless = true;
  Framework f(0, 0, nullptr);
  f.SetOptionsForTesting(headless);
  f.SetWindowBackendForTesting(platform::ui::WindowBackendKind::kOffscreen);
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(1));
  EXPECT_EQ(f.start_window(), nullptr);
}

TEST(Framework, PlayTimesReadAsMinutesAndSeconds) {
  EXPECT_EQ(FormatPlayTime(0), "0:00");
  EXPECT_EQ(FormatPlayTime(59999), "0:59");
  EXPECT_EQ(FormatPlayTime(300000), "5:00");
  EXPECT_EQ(FormatPlayTime(3723000), "1:02:03");
  EXPECT_EQ(FormatPlayTime(UINT32_MAX), "1193:02:47");
}

TEST(Framework, SetControlParams2IsKept) {
  Framework f(0, 0, nullptr);
  EXPECT_EQ(f.SetControlParams2(4, "t"), 1);
  EXPECT_EQ(f.SetControlParams2(5, nullptr), 1);
  ASSERT_EQ(f.control_params2().size(), 2u);
  EXPECT_EQ(f.control_params2()[0], std::make_pair(4, OptionalText("t")));
  EXPECT_EQ(f.control_params2()[1], std::make_pair(5, OptionalText()));
}

TEST(Framework, TracedValuesShowOnlyTheirSize) {
  EXPECT_EQ(DescribeValue(nullptr), "null");
  EXPECT_EQ(DescribeValue("secret-token"), "(12 bytes)");
}

TEST(InstanceTable, HandlesAreNonZeroAndFindOnlyLiveInstances) {
  InstanceTable::ResetForTesting();
  InstanceTable& t = InstanceTable::Get();
  const uint32_t a = t.Add(std::make_unique<Framework>(0, 0, nullptr));
  const uint32_t b = t.Add(std::make_unique<Framework>(0, 0, nullptr));
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  EXPECT_NE(t.Find(a), nullptr);
  EXPECT_NE(t.Remove(a), nullptr);
  EXPECT_EQ(t.Find(a), nullptr);
  EXPECT_EQ(t.Remove(a), nullptr);
  EXPECT_EQ(t.Find(0), nullptr);
  EXPECT_EQ(t.size(), 1u);
  InstanceTable::ResetForTesting();
  EXPECT_EQ(t.size(), 0u);
}

}  // namespace
}  // namespace qvxpfw
