/*
 * Runs the whole launcher in-process against recording frameworks and compares the calls they log,
 * in order, with lists built by the helpers below. RunMain queues a task before it calls
 * QvxPlayerMain, so a test's own steps run inside the launcher's run loop, where the event server
 * exists and can be sent events. The parent process's name decides whether the parameter file is
 * read: "bash" reads it, "Finder" does not. The run loop, the launcher hooks and the environment
 * are shared by the whole process, so the fixture and some tests put them back between runs.
 */
#include "player/qvx_play/qvx_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "outside/qvxpfw/options.h"
#include "platform/base/paths.h"
#include "platform/base/preferences.h"
#include "platform/base/run_loop.h"
#include "platform/ipc/apple_event.h"
#include "player/qvx_play/qvx_page_parameters.h"
#include "player/qvx_play/tests/test_app_folder.h"

namespace {

using platform::ipc::AppleEvent;
using platform::ipc::Descriptor;
using platform::ipc::MakeFourCC;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// One entry of the parameter file, ended by a carriage return: Record("a", "b") gives
// [NAME]-=-a-=-[VALUE]-=-b-=- and the return. A file is such entries joined with nothing between
// them.
std::string Record(const std::string& name, const std::string& value) {
  return "[NAME]-=-" + name + "-=-[VALUE]-=-" + value + "-=-\r";
}

// A parameter file with every value the launcher reads; Reserved5 is left out.
std::string FullParameterFile(const std::string& tag) {
  std::string f = Record("ParamPellasConfigValue", "pellas" + tag) +
                  Record("paramvalue4", "cert" + tag) + Record("CertStatus", "status" + tag);
  // The gap at 5 shows that a missing value reaches the framework as null and does not shift the
  // later ones: SettingsCalls expects r4, null, r6.
  for (int i = 0; i < 12; ++i) {
    if (i != 5) f += Record("Reserved" + std::to_string(i), "r" + std::to_string(i) + tag);
  }
  f += Record("homepageURL", "home" + tag) + Record("playbackurl1", "u1" + tag) +
       Record("playbackurl2", "u2" + tag) + Record("playbackpslink", "ps" + tag) +
       Record("playbacktoslink", "tos" + tag) + Record("playbackhelplink", "help" + tag) +
       Record("ClientBuildVersion", "build" + tag) + Record("ClientServiceVersion", "service" + tag);
  return f;
}

// The calls a full parameter file makes, after the server type.
std::vector<std::string> SettingsCalls(const std::string& tag, bool with_cert = true) {
  // The 7 in each call is the instance the recording framework's log shows; QVXDeleteInstance must
  // name the same one.
  std::vector<std::string> calls;
  if (with_cert) calls.push_back("QVX2_SetCertInfo(7, \"cert" + tag + "\", \"status" + tag + "\")");
  // The 0 is the mode for the parameter file's values. Twelve strings follow it, Reserved0 to
  // Reserved11.
  std::string cp = "QVX2_SetControlParams(7, 0";
  for (int i = 0; i < 12; ++i) cp += i == 5 ? ", null" : ", \"r" + std::to_string(i) + tag + "\"";
  calls.push_back(cp + ")");
  // Of the eight strings the fourth and the last are expected as null even with a full file.
  calls.push_back("QVX2_SetAdditionParams(7, \"home" + tag + "\", \"u1" + tag + "\", \"u2" + tag +
                  "\", null, \"ps" + tag + "\", \"tos" + tag + "\", \"help" + tag + "\", null)");
  return calls;
}

// The pair of calls that opens one document. Mode 1 puts the path in the first of the twelve
// string places and leaves the other eleven null; the addition call follows with all eight null,
// so opening a document passes on none of the file's settings.
std::vector<std::string> OpenCalls(const std::string& path) {
  return {"QVX2_SetControlParams(7, 1, \"" + path +
              "\", null, null, null, null, null, null, null, null, null, null, null)",
          "QVX2_SetAdditionParams(7, null, null, null, null, null, null, null, null)"};
}

// Joins the lists in argument order. The order matters because the expectations compare the log
// element by element.
template <typename... Parts>
std::vector<std::string> Concat(const Parts&... parts) {
  std::vector<std::string> all;
  (all.insert(all.end(), parts.begin(), parts.end()), ...);
  return all;
}

// Builds an event as an accepted sender would send it. The array type takes four characters and
// the terminator, so a literal of another length does not compile. An empty item list still counts
// as a direct object; a test that wants none clears has_direct_object itself.
AppleEvent Event(const char (&cls)[5], const char (&id)[5], std::vector<Descriptor> items) {
  AppleEvent e;
  e.event_class = MakeFourCC(cls);
  e.event_id = MakeFourCC(id);
  e.has_direct_object = true;
  e.direct_object = std::move(items);
  e.sender_uid = platform::ipc::AcceptedPeerUid();
  return e;
}

// Works only while QvxPlayerMain runs, so it is called from RunMain's `during`. -9999 stands for
// "no event server" and keeps that case apart from the answers the tests expect.
int32_t Dispatch(const AppleEvent& e) {
  platform::ipc::EventServer* server = qvx_play_testing::EventServer();
  return server != nullptr ? server->Dispatch(e) : -9999;
}

// The launcher hands over resolved paths, so a scratch folder reached through a symbolic link
// would not match the log without this. Gives an empty string when the path cannot be resolved.
std::string RealPath(const std::string& p) {
  char buf[PATH_MAX];
  return realpath(p.c_str(), buf) != nullptr ? buf : "";
}

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    // Must come before the hooks below, since it would put their defaults back.
    qvx_play_testing::Reset();
    // No bus name is claimed, so the tests need no session bus and events arrive only through
    // Dispatch.
    qvx_play_testing::SetEventServerName("");
    // Neither a file manager nor a browser, so the parameter file is read unless a test names
    // another parent.
    qvx_play_testing::SetParentProcessName("bash");
    // A start with nothing to play waits for documents only where a window
    // could open one.
    qvx_play_testing::SetHasDisplay(true);
  }
  void TearDown() override {
    qvx_play_testing::Reset();
    platform::RunLoop::ResetForTesting();
  }

  // Runs the whole launcher. `during` runs inside its run loop; the loop then
  // stops unless keep_running (something else must stop it).
  int RunMain(std::vector<std::string> args, std::function<void()> during = {},
              bool keep_running = false) {
    // Queued before the launcher starts, so it waits until the launcher runs its loop. When
    // QvxPlayerMain returns without running the loop, the task stays queued; tests that start the
    // launcher again after such a run reset the loop first.
    platform::RunLoop::Current().PostTask([during, keep_running] {
      if (during) during();
      if (!keep_running) platform::RunLoop::Current().Stop();
    });
    args.insert(args.begin(), "qvxplayer");
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so the program name is inserted before this
    // and args must not change afterwards.
    for (std::string& a : args) argv.push_back(a.data());
    // argv ends with a null pointer as for a real main; argc does not count it.
    argv.push_back(nullptr);
    return QvxPlayerMain(static_cast<int>(args.size()), argv.data());
  }

  TestAppFolder app_;
};

// Fixes the whole start-up order: instance, server type, certificate, control values, additional
// values, and the deletion once the loop has ended. The two version values go to the preferences
// and not to the framework.
TEST_F(LauncherTest, StartWithAParameterFileHandsOverEverySetting) {
  app_.InstallRecordingFramework("complete");
  app_.WriteParameterFile(FullParameterFile(""));
  EXPECT_EQ(RunMain({}), 0);
  EXPECT_THAT(app_.TakeLog(),
              ElementsAreArray(Concat(std::vector<std::string>{"QVXNewInstance(0, 0)",
                                                               "QVX2_SetServerType(7, \"pellas\")"},
                                      SettingsCalls(""),
                                      std::vector<std::string>{"QVXDeleteInstance(7)"})));
  EXPECT_EQ(QVXPageParameters().m_argc, 0) << "the store is freed at exit";

  // A Preferences object of the test's own, opened under the launcher's application id, so the
  // check sees what was stored and not what the launcher held in memory.
  platform::Preferences prefs(kQVXPlayerApplicationId);
  prefs.Synchronize();
  EXPECT_EQ(prefs.GetString("ClientBuildVersion"), "build");
  EXPECT_EQ(prefs.GetString("ClientServiceVersion"), "service");
}

// The file is there and complete, yet the server type is null, no settings call follows and the
// preference stays unset.
TEST_F(LauncherTest, StartFromTheFileManagerReadsNoParameterFile) {
  app_.InstallRecordingFramework("complete");
  app_.WriteParameterFile(FullParameterFile(""));
  qvx_play_testing::SetParentProcessName("Finder");
  EXPECT_EQ(RunMain({}), 0);
  EXPECT_THAT(app_.TakeLog(), ElementsAre("QVXNewInstance(0, 0)", "QVX2_SetServerType(7, null)",
                                          "QVXDeleteInstance(7)"));
  platform::Preferences prefs(kQVXPlayerApplicationId);
  prefs.Synchronize();
  EXPECT_EQ(prefs.GetString("ClientBuildVersion"), std::nullopt);
}

// The name is searched for a part, not compared whole, so "xFinderx" counts. Case matters:
// "Finder", "finder" and "Dock" are accepted, but "FINDER" and "dock" are not. The browser check
// likewise accepts "firefox-esr".
TEST_F(LauncherTest, WhatCountsAsTheFileManager) {
  for (const char* name : {"Finder", "finder", "Dock", "xFinderx"}) {
    qvx_play_testing::SetParentProcessName(name);
    EXPECT_TRUE(IsLaunchFromFinder()) << name;
  }
  for (const char* name : {"bash", "FINDER", "nautilus", "dock", ""}) {
    qvx_play_testing::SetParentProcessName(name);
    EXPECT_FALSE(IsLaunchFromFinder()) << name;
  }
  qvx_play_testing::SetParentProcessName("firefox-esr");
  EXPECT_TRUE(IsLaunchFromBrowser());
  qvx_play_testing::SetParentProcessName("bash");
  EXPECT_FALSE(IsLaunchFromBrowser());
}

// The functions are looked up before an instance is made: with the deleting one absent, the log
// stays empty even though the rest could have been called.
TEST_F(LauncherTest, WithoutQVXDeleteInstanceMainFailsBeforeAnyCall) {
  app_.InstallRecordingFramework("no_delete");
  app_.WriteParameterFile(FullParameterFile(""));
  EXPECT_EQ(RunMain({}), -1);
  EXPECT_THAT(app_.TakeLog(), IsEmpty());
}

TEST_F(LauncherTest, WithoutTheFrameworkMainFails) { EXPECT_EQ(RunMain({}), -1); }

// In contrast to QVXDeleteInstance this function is optional. Only its own call drops out; the
// server type before it and the settings after it stay in place.
TEST_F(LauncherTest, WithoutQVX2_SetCertInfoTheCertificateStepIsSkipped) {
  app_.InstallRecordingFramework("no_cert");
  app_.WriteParameterFile(FullParameterFile(""));
  EXPECT_EQ(RunMain({}), 0);
  EXPECT_THAT(app_.TakeLog(),
              ElementsAreArray(Concat(std::vector<std::string>{"QVXNewInstance(0, 0)",
                                                               "QVX2_SetServerType(7, \"pellas\")"},
                                      SettingsCalls("", false),
                                      std::vector<std::string>{"QVXDeleteInstance(7)"})));
}

TEST_F(LauncherTest, OpenDocumentsHandsEachDocumentOver) {
  app_.InstallRecordingFramework("complete");
  qvx_play_testing::SetParentProcessName("Finder");
  const std::string one = RealPath(app_.WriteScratchFile("one.rec", "1"));
  const std::string two = RealPath(app_.WriteScratchFile("two.rec", "2"));
  int32_t result = -1;
  EXPECT_EQ(RunMain({}, [&] {
              // Throws away the start-up calls, so that the log compared below begins with the
              // event's own calls.
              app_.TakeLog();
              result = Dispatch(Event("aevt", "odoc", {Descriptor::FilePath(one),
                                                       Descriptor::FilePath(two)}));
            }),
            0);
  EXPECT_EQ(result, 0);
  EXPECT_THAT(app_.TakeLog(), ElementsAreArray(Concat(OpenCalls(one), OpenCalls(two),
                                                      std::vector<std::string>{
                                                          "QVXDeleteInstance(7)"})));
}

// The Boolean and the relative path are passed over and the handling goes on to the next item. The
// missing file ends it, so two.rec is never opened, although it exists. The sender is still
// answered 0 in both cases; only an event without a direct object gets an error.
TEST_F(LauncherTest, OpenDocumentsSkipsUnreadableItemsAndEndsAtAMissingFile) {
  app_.InstallRecordingFramework("complete");
  qvx_play_testing::SetParentProcessName("Finder");
  const std::string one = RealPath(app_.WriteScratchFile("one.rec", "1"));
  const std::string two = RealPath(app_.WriteScratchFile("two.rec", "2"));
  std::vector<int32_t> results;
  RunMain({}, [&] {
    app_.TakeLog();
    results.push_back(Dispatch(Event("aevt", "odoc",
                                     {Descriptor::Boolean(true), Descriptor::FilePath("one.rec"),
                                      Descriptor::FilePath(one),
                                      Descriptor::FilePath(app_.scratch() + "/missing.rec"),
                                      Descriptor::FilePath(two)})));
    // A path too long for the framework's buffer ends the handling too.
    const std::string deep = app_.scratch() + "/" + std::string(200, 'd') + "/" +
                             std::string(200, 'e') + "/" + std::string(100, 'f');
    // The parts below the scratch folder come to 503 bytes and "/far.rec" adds 8, so the full path
    // is at least 512 bytes, one more than the framework's buffer takes. Each folder name stays
    // under the usual limit of 255 bytes for a single name.
    std::filesystem::create_directories(deep);
    const std::string far = deep + "/far.rec";
    WriteFile(far, "x");
    results.push_back(Dispatch(Event("aevt", "odoc", {Descriptor::FilePath(far),
                                                      Descriptor::FilePath(two)})));
    AppleEvent no_object = Event("aevt", "odoc", {});
    no_object.has_direct_object = false;
    results.push_back(Dispatch(no_object));
  });
  EXPECT_THAT(results, ElementsAre(0, 0, platform::ipc::kErrDescNotFound));
  EXPECT_THAT(app_.TakeLog(), ElementsAreArray(Concat(OpenCalls(one), std::vector<std::string>{
                                                                          "QVXDeleteInstance(7)"})));
}

// The first recording named plays, after the settings; of the others the
// user is told that they do not.
TEST_F(LauncherTest, TheFirstCommandLineDocumentIsOpenedAfterTheSettingsAndTheOthersAreNamed) {
  // The second path appears only in the message on stderr. The log holds a single pair of open
  // calls, after the settings.
  app_.InstallRecordingFramework("complete");
  app_.WriteParameterFile(FullParameterFile(""));
  const std::string one = RealPath(app_.WriteScratchFile("one.rec", "1"));
  const std::string two = RealPath(app_.WriteScratchFile("two.rec", "2"));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunMain({one, two}), 0);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              ::testing::HasSubstr("qvxplayer: plays one recording at a time: " + two + " is not played"));
  EXPECT_THAT(app_.TakeLog(),
              ElementsAreArray(Concat(std::vector<std::string>{"QVXNewInstance(0, 0)",
                                                               "QVX2_SetServerType(7, \"pellas\")"},
                                      SettingsCalls(""), OpenCalls(one),
                                      std::vector<std::string>{"QVXDeleteInstance(7)"})));
}

// A document on the command line that cannot be opened ends the launcher at
// once, with a message and status 1: nothing else would end a headless run.
TEST_F(LauncherTest, ACommandLineDocumentThatCannotBeOpenedFailsTheRun) {
  app_.InstallRecordingFramework("complete");
  app_.WriteParameterFile(FullParameterFile(""));
  const std::string one = RealPath(app_.WriteScratchFile("one.rec", "1"));
  const std::string missing = app_.scratch() + "/missing.rec";
  // Exists, but resolves to 512 bytes or more.
  std::string deep = app_.scratch();
  // Each pass adds 61 bytes, a slash and 60 letters, so a shorter scratch path grows to between
  // 520 and 580 bytes. One folder is made per pass because create_directory needs the parent to
  // exist.
  while (deep.size() < 520) {
    deep += "/" + std::string(60, 'd');
    std::filesystem::create_directory(deep);
  }
  // WriteScratchFile takes a name relative to the scratch folder, so the folder's path and the
  // slash after it are cut off here.
  const std::string too_long = app_.WriteScratchFile(deep.substr(app_.scratch().size() + 1) + "/x.rec", "1");
  struct Case {
    std::string path;
    std::string said;  // after "qvxplayer: cannot play: "
  } cases[] = {
      // As the framework says it of a file it cannot open.
      {missing, "cannot open " + missing + ": No such file or directory"},
      {too_long, too_long + ": the full path is longer than 511 bytes"},
      {"", ": empty path"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    // The loop must never run: it would stop only by the posted task.
    EXPECT_EQ(RunMain({one, c.path, one}), 1) << c.path;
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, ::testing::HasSubstr("qvxplayer: cannot play: " + c.said)) << c.path;
    // The good path is given on both sides of the bad one but is opened just once: the failure
    // ends the handling of arguments. The instance is still deleted, so an early end cleans up
    // like a normal one.
    EXPECT_THAT(app_.TakeLog(),
                ElementsAreArray(Concat(std::vector<std::string>{"QVXNewInstance(0, 0)",
                                                                 "QVX2_SetServerType(7, \"pellas\")"},
                                        SettingsCalls(""), OpenCalls(one),
                                        std::vector<std::string>{"QVXDeleteInstance(7)"})))
        << c.path;
    // The loop did not run, so the task RunMain queued is still waiting and must not reach the
    // next case.
    platform::RunLoop::ResetForTesting();
  }
}

TEST_F(LauncherTest, HelpListsEveryOptionAndTouchesNothing) {
  app_.InstallRecordingFramework("complete");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunMain({"--help"}), 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // Goes through the framework's own option table, so an option added there without a line in the
  // help text makes this fail.
  for (const qvxpfw::Options::Spec& s : qvxpfw::Options::Table()) {
    EXPECT_THAT(out, ::testing::HasSubstr(std::string("  ") + s.flag)) << s.flag;
  }
  EXPECT_THAT(app_.TakeLog(), ::testing::IsEmpty()) << "the framework is not even loaded";
  platform::RunLoop::ResetForTesting();
}

// The document comes first on the command line, yet the log stays empty: options are checked
// before the framework is called at all.
TEST_F(LauncherTest, ABadOptionIsRefusedWithStatus2) {
  app_.InstallRecordingFramework("complete");
  const std::string one = RealPath(app_.WriteScratchFile("one.rec", "1"));
  struct Case {
    std::string arg;
    const char* message;
  } cases[] = {
      {"--fast", "qvxplayer: unknown option --fast\n"},
      {"--snapshots=soon", "qvxplayer: option --snapshots: cannot read \"soon\" (it takes play times in seconds, "
                           "each with up to 3 decimals, separated by commas)\n"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunMain({one, c.arg}), 2) << c.arg;
    const std::string err = ::testing::internal::GetCapturedStderr();
    // rfind with position 0 matches only at the start, so nothing may be printed before the
    // message. The pointer to --help may come anywhere after it.
    EXPECT_EQ(err.rfind(c.message, 0), 0u) << err;
    EXPECT_THAT(err, ::testing::HasSubstr("qvxplayer --help"));
    EXPECT_THAT(app_.TakeLog(), ::testing::IsEmpty()) << c.arg;
    platform::RunLoop::ResetForTesting();
  }
}

TEST_F(LauncherTest, OptionsReachTheFrameworkAsItsVariables) {
  app_.InstallRecordingFramework("complete");
  app_.WriteParameterFile(FullParameterFile(""));
  const std::string one = RealPath(app_.WriteScratchFile("one.rec", "1"));
  // A value inherited from the environment must not make the check below pass. The launcher sets
  // the variable in this very process, so it is removed again afterwards for the tests that
  // follow.
  unsetenv("QVXPFW_SNAPSHOTS");
  EXPECT_EQ(RunMain({"--snapshots=2,4", one}), 0);
  ASSERT_NE(getenv("QVXPFW_SNAPSHOTS"), nullptr);
  EXPECT_STREQ(getenv("QVXPFW_SNAPSHOTS"), "2,4");
  unsetenv("QVXPFW_SNAPSHOTS");
  EXPECT_THAT(app_.TakeLog(), ::testing::Contains(OpenCalls(one)[0]));
}

// A failure the framework reports when its instance is deleted is the
// launcher's exit status, not a success.
TEST_F(LauncherTest, AFailedPlayMakesMainReturnNonZero) {
  app_.InstallRecordingFramework("complete");
  app_.WriteParameterFile(FullParameterFile(""));
  // The contents are the same as the good file's; the name alone makes the recording framework
  // report a failed play. The second run shows that the failure does not carry over to the next
  // launch.
  const std::string bad = RealPath(app_.WriteScratchFile("play-fails.rec", "1"));
  EXPECT_EQ(RunMain({bad}), 1);
  app_.TakeLog();
  const std::string good = RealPath(app_.WriteScratchFile("one.rec", "1"));
  EXPECT_EQ(RunMain({good}), 0);
}

// The running instance is kept: no second QVXNewInstance is expected, just the server type and the
// settings again with the new values. The stored build version follows the new file as well.
TEST_F(LauncherTest, ReOnlineTrueReadsTheFileAgainAndHandsEverythingOver) {
  app_.InstallRecordingFramework("complete");
  app_.WriteParameterFile(FullParameterFile("-old"));
  int32_t result = -1;
  RunMain({}, [&] {
    app_.TakeLog();
    app_.WriteParameterFile(FullParameterFile("-new"));
    result = Dispatch(Event("tnvt", "reol", {Descriptor::Boolean(true)}));
  });
  EXPECT_EQ(result, 0);
  EXPECT_THAT(app_.TakeLog(),
              ElementsAreArray(Concat(std::vector<std::string>{"QVX2_SetServerType(7, \"pellas-new\")"},
                                      SettingsCalls("-new"),
                                      std::vector<std::string>{"QVXDeleteInstance(7)"})));
  platform::Preferences prefs(kQVXPlayerApplicationId);
  prefs.Synchronize();
  EXPECT_EQ(prefs.GetString("ClientBuildVersion"), "build-new");
}

// A false value and an item that is no Boolean are treated alike: both are answered 0, and neither
// the framework nor the held values are touched.
TEST_F(LauncherTest, ReOnlineFalseChangesNothing) {
  app_.InstallRecordingFramework("complete");
  app_.WriteParameterFile(FullParameterFile("-old"));
  std::vector<int32_t> results;
  RunMain({}, [&] {
    app_.TakeLog();
    app_.WriteParameterFile(FullParameterFile("-new"));
    results.push_back(Dispatch(Event("tnvt", "reol", {Descriptor::Boolean(false)})));
    results.push_back(Dispatch(Event("tnvt", "reol", {Descriptor::Text("maybe")})));
    // The old values are still the ones held.
    results.push_back(QVXPageGetArgumentString("homepageURL") == std::string("home-old") ? 1 : 0);
  });
  EXPECT_THAT(results, ElementsAre(0, 0, 1));
  EXPECT_THAT(app_.TakeLog(), ElementsAre("QVXDeleteInstance(7)"));
}

TEST_F(LauncherTest, AParameterFileWithoutClientBuildVersionKeepsThePreference) {
  app_.InstallRecordingFramework("complete");
  {
    // The block ends this object's life before the launcher starts, so that the launcher opens the
    // stored value afresh.
    platform::Preferences prefs(kQVXPlayerApplicationId);
    ASSERT_TRUE(prefs.SetString("ClientBuildVersion", "kept"));
  }
  // With no entry for the build version the stored "kept" must survive rather than be cleared,
  // while the service version in the same file is still written.
  app_.WriteParameterFile(Record("ClientServiceVersion", "s2"));
  EXPECT_EQ(RunMain({}), 0);
  platform::Preferences prefs(kQVXPlayerApplicationId);
  prefs.Synchronize();
  EXPECT_EQ(prefs.GetString("ClientBuildVersion"), "kept");
  EXPECT_EQ(prefs.GetString("ClientServiceVersion"), "s2");
}

TEST_F(LauncherTest, OpenURLIsReadAndDropped) {
  app_.InstallRecordingFramework("complete");
  qvx_play_testing::SetParentProcessName("Finder");
  std::vector<int32_t> results;
  RunMain({}, [&] {
    app_.TakeLog();
    // A text of 5000 characters is accepted and answered 0 without any call to the framework. The
    // unknown id after it shows the answer for an event that no handler takes.
    results.push_back(Dispatch(Event("tnvt", "tnou", {Descriptor::Text(std::string(5000, 'u'))})));
    results.push_back(Dispatch(Event("tnvt", "xxxx", {})));
  });
  EXPECT_THAT(results, ElementsAre(0, platform::ipc::kErrEventNotHandled));
  EXPECT_THAT(app_.TakeLog(), ElementsAre("QVXDeleteInstance(7)"));
}

// Ctrl-C shuts down as a quit does, and the status says the run was cut short.
TEST_F(LauncherTest, SigintEndsTheRunLoopCleanlyAsAnInterruptedRun) {
  app_.InstallRecordingFramework("complete");
  qvx_play_testing::SetParentProcessName("Finder");
  // 130 is 128 plus 2, the number of SIGINT, as shells report a run ended by that signal. The
  // signal is raised inside the loop, when the launcher's handler is in place; by default it would
  // kill the test process. With keep_running nothing else stops the loop.
  EXPECT_EQ(RunMain({}, [] { raise(SIGINT); }, /*keep_running=*/true), 130);
  EXPECT_THAT(app_.TakeLog(), ElementsAre("QVXNewInstance(0, 0)", "QVX2_SetServerType(7, null)",
                                          "QVXDeleteInstance(7)"));
}

TEST_F(LauncherTest, SigtermIsAnOrdinaryQuitAndAFailureStaysAFailure) {
  app_.InstallRecordingFramework("complete");
  qvx_play_testing::SetParentProcessName("Finder");
  EXPECT_EQ(RunMain({}, [] { raise(SIGTERM); }, /*keep_running=*/true), 0);
  app_.TakeLog();
  platform::RunLoop::ResetForTesting();
  app_.WriteParameterFile(FullParameterFile(""));
  const std::string bad = RealPath(app_.WriteScratchFile("play-fails.rec", "1"));
  // SIGTERM alone gives 0, as above, but it does not hide a failed play: the status stays 1.
  EXPECT_EQ(RunMain({bad}, [] { raise(SIGTERM); }, /*keep_running=*/true), 1);
}

// With nothing to play, the window to open a recording from when a
// display can show it; else nothing would ever end the run, however it
// was started and whatever options it was given: the usage (after why,
// unless headless was asked for) and status 2.
TEST_F(LauncherTest, NothingToPlayWithoutAWindowEndsAtOnceWithTheUsage) {
  app_.InstallRecordingFramework("complete");
  const std::string no_display =
      "qvxplayer: no display to show a window on (DISPLAY and WAYLAND_DISPLAY are unset) and no recording named: "
      "nothing to play\n";
  // `usage` means status 2 and no call to the framework. `says_no_display` is false where
  // --headless was given: the usage then stands alone, whether there is a display or not.
  struct Case {
    const char* what;
    bool display;
    std::vector<std::string> args;
    bool usage;
    bool says_no_display;
  } cases[] = {
      {"no display", false, {}, true, true},
      {"no display, snapshots asked", false, {"--snapshots=5"}, true, true},
      {"no display, the options ended", false, {"--"}, true, true},
      {"no display, a window size", false, {"--window=800x600", "--"}, true, true},
      {"a display, but headless", true, {"--headless"}, true, false},
      {"headless, no display", false, {"--headless"}, true, false},
      {"a display", true, {}, false, false},
      {"a display, the options ended", true, {"--"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvx_play_testing::SetHasDisplay(c.display);
    ::testing::internal::CaptureStderr();
    const int status = RunMain(c.args);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Options are passed on as environment variables and outlast the run. Without this the case "a
    // display", which follows a headless one, could start with QVXPFW_HEADLESS still set.
    unsetenv("QVXPFW_HEADLESS");
    unsetenv("QVXPFW_SNAPSHOTS");
    unsetenv("QVXPFW_WINDOW");
    if (c.usage) {
      EXPECT_EQ(status, 2);
      // Compared whole, so nothing else may be printed: the reason comes first where there is one,
      // then the complete help text.
      EXPECT_EQ(err, (c.says_no_display ? no_display : "") + qvxpfw::Options::Help("qvxplayer"));
      EXPECT_THAT(app_.TakeLog(), ::testing::IsEmpty());
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_THAT(app_.TakeLog(), ::testing::Contains("QVXNewInstance(0, 0)"));
    }
    platform::RunLoop::ResetForTesting();
  }
}

TEST_F(LauncherTest, TheStandInQuitsAfterItsDocument) {
  app_.InstallStandInFramework();
  qvx_play_testing::SetParentProcessName("Finder");
  const std::string doc = app_.WriteScratchFile("doc.rec", "x");
  // Only a guard against hanging: the stand-in's own quit ends the loop first.
  std::atomic<bool> timed_out{false};
  platform::RunLoop::Current().AddTimer(std::chrono::seconds(60), platform::Duration(0), [&] {
    timed_out = true;
    platform::RunLoop::Current().Stop();
  });
  // "x" is no recording: the failed play is the exit status.
  EXPECT_EQ(RunMain({doc}, {}, /*keep_running=*/true), 1);
  EXPECT_FALSE(timed_out);
}

TEST_F(LauncherTest, HandlersAnswerOverTheSessionBus) {
  if (getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) GTEST_SKIP() << "no session bus";
  app_.InstallRecordingFramework("complete");
  qvx_play_testing::SetParentProcessName("Finder");
  // The process id keeps test processes that run at the same time from claiming the same name on
  // the bus.
  const std::string name = "qvxplayer-test-" + std::to_string(getpid());
  qvx_play_testing::SetEventServerName(name);
  const std::string doc = RealPath(app_.WriteScratchFile("doc.rec", "x"));
  std::thread sender;
  // Starts at 1 so that the 0 expected below can only come from a real answer.
  std::atomic<int32_t> result{1};
  bool serving = false;
  RunMain(
      {},
      [&] {
        serving = qvx_play_testing::EventServer()->IsRunning();
        platform::RunLoop* loop = &platform::RunLoop::Current();
        // The event is sent from a second thread because the launcher's thread has to stay in its
        // loop to serve it. The stop is posted after SendEvent has returned, so the loop runs
        // until the answer is there. It is posted even when the name was refused; otherwise the
        // run would not end.
        sender = std::thread([&, loop] {
          if (serving) result = platform::ipc::SendEvent(name, Event("aevt", "odoc", {Descriptor::FilePath(doc)}));
          loop->PostTask([loop] { loop->Stop(); });
        });
      },
      /*keep_running=*/true);
  // The result is read only after the sender has finished.
  sender.join();
  if (!serving) GTEST_SKIP() << "the session bus refused the name";
  EXPECT_EQ(result, 0);
  EXPECT_THAT(app_.TakeLog(), ElementsAreArray(Concat(std::vector<std::string>{
                                                          "QVXNewInstance(0, 0)",
                                                          "QVX2_SetServerType(7, null)"},
                                                      OpenCalls(doc),
                                                      std::vector<std::string>{
                                                          "QVXDeleteInstance(7)"})));
}

TEST_F(LauncherTest, PellasFolderIsTheApplicationFolderWithOnprem) {
  EXPECT_FALSE(IsPellasFolder());
  platform::paths::SetApplicationFolderForTesting(app_.scratch() + "/x/ONPREM_site");
  EXPECT_TRUE(IsPellasFolder());
  // An underscore is 0x5F, and 0x7F is the same byte with bit 0x20 set, the bit in which upper and
  // lower case letters differ. A comparison that ignored case by masking that bit would wrongly
  // take this folder for a match.
  platform::paths::SetApplicationFolderForTesting(app_.scratch() + "/x/Onprem\x7fsite");
  EXPECT_FALSE(IsPellasFolder());
  // The folder is a process-wide setting, so the fixture's own one is put back.
  platform::paths::SetApplicationFolderForTesting(app_.path());
}

// Each of the three checks for a null module before anything else is used, and 0 tells the caller
// that nothing was handed over.
TEST_F(LauncherTest, SettingsNeedAModule) {
  EXPECT_EQ(SetControlParams(nullptr, 0, nullptr), 0);
  EXPECT_EQ(SetAdditionParams(nullptr, 0), 0);
  EXPECT_EQ(SetCertParams(nullptr), 0);
}

}  // namespace
