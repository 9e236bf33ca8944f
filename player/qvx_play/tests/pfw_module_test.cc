/*
 * Checks that QVXPfwModule loads a player bundle, creates an instance in it and forwards calls
 * with the instance's handle in front. The bundle is a recording framework that logs the calls it
 * receives. TakeLog returns the log and clears it, so a comparison covers only the calls since the
 * previous one. Forwarders reach the bundle only between a successful InsertObject and
 * RemoveObject or the destructor.
 */
#include "player/qvx_play/qvx_pfw_module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "player/qvx_play/tests/test_app_folder.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(QVXPfwModule, BindsAndForwardsWithTheHandleFirst) {
  TestAppFolder app;
  app.InstallRecordingFramework("complete");
  {
    // The inner scope ends the module's life before the last log check, while the application
    // folder still exists.
    QVXPfwModule module;
    ASSERT_TRUE(module.InsertObject(3, 4, "qvxpfw.bundle"));
    EXPECT_EQ(module.handle(), 7u);
    // Only the first and last texts are set, so an argument that is shifted or dropped on the way
    // shows in the log.
    module.QVX2_SetControlParams(2, "a", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, "l");
    // The framework always answers 42 here, which shows that its result is passed back.
    EXPECT_EQ(module.QVX2_SetControlParams2(5, "t"), 42);
    module.QVX2_SetAdditionParams("1", "2", "3", "4", "5", "6", "7", "8");
    module.QVX2_SetServerType("st");
    module.QVX2_SetCertInfo("cert", "status");
    EXPECT_THAT(app.TakeLog(),
                ElementsAre("QVXNewInstance(3, 4)",
                            "QVX2_SetControlParams(7, 2, \"a\", null, null, null, null, null, "
                            "null, null, null, null, null, \"l\")",
                            "QVX2_SetControlParams2(7, 5, \"t\")",
                            "QVX2_SetAdditionParams(7, \"1\", \"2\", \"3\", \"4\", \"5\", \"6\", "
                            "\"7\", \"8\")",
                            "QVX2_SetServerType(7, \"st\")",
                            "QVX2_SetCertInfo(7, \"cert\", \"status\")"));
  }
  // The destructor deletes the instance.
  EXPECT_THAT(app.TakeLog(), ElementsAre("QVXDeleteInstance(7)"));
}

TEST(QVXPfwModule, AfterRemoveObjectNothingIsCalled) {
  TestAppFolder app;
  app.InstallRecordingFramework("complete");
  QVXPfwModule module;
  ASSERT_TRUE(module.InsertObject(0, 0, "qvxpfw.bundle"));
  module.RemoveObject();
  EXPECT_FALSE(module.IsBundleLoaded());
  // The code is gone from the module's view: the forwarders must not reach it.
  module.QVX2_SetServerType("late");
  // The framework would have returned 42; 0 is the module's own answer when it has nothing to
  // call.
  EXPECT_EQ(module.QVX2_SetControlParams2(1, "late"), 0);
  // A second removal must do nothing: the log below holds a single QVXDeleteInstance.
  module.RemoveObject();
  EXPECT_THAT(app.TakeLog(), ElementsAre("QVXNewInstance(0, 0)", "QVXDeleteInstance(7)"));
}

TEST(QVXPfwModule, WithoutQVXDeleteInstanceNoInstanceIsMade) {
  TestAppFolder app;
  app.InstallRecordingFramework("no_delete");
  QVXPfwModule module;
  EXPECT_FALSE(module.InsertObject(0, 0, "qvxpfw.bundle"));
  EXPECT_FALSE(module.IsBundleLoaded());
  module.QVX2_SetServerType("x");
  // The empty log shows that QVXDeleteInstance is looked up before QVXNewInstance is called. In
  // the other order an instance could be made that nothing can delete.
  EXPECT_THAT(app.TakeLog(), IsEmpty());
}

TEST(QVXPfwModule, AMissingOptionalFunctionOnlySkipsItsCall) {
  TestAppFolder app;
  app.InstallRecordingFramework("no_cert");
  QVXPfwModule module;
  ASSERT_TRUE(module.InsertObject(0, 0, "qvxpfw.bundle"));
  // This build of the framework does not export the function, so the call leaves no line in the
  // log, and the next forwarder still works.
  module.QVX2_SetCertInfo("cert", "status");
  module.QVX2_SetServerType("st");
  EXPECT_THAT(app.TakeLog(), ElementsAre("QVXNewInstance(0, 0)", "QVX2_SetServerType(7, \"st\")"));
}

TEST(QVXPfwModule, RefusesMissingBundlesAndBadNames) {
  TestAppFolder app;
  QVXPfwModule module;
  EXPECT_FALSE(module.InsertObject(0, 0, "qvxpfw.bundle"));
  EXPECT_FALSE(module.InsertObject(0, 0, nullptr));
  EXPECT_FALSE(module.InsertObject(0, 0, "../qvxpfw.bundle"));
  // No insert has succeeded, so both calls below run without a bundle and must return their empty
  // results.
  EXPECT_EQ(module.QVX2_SetControlParams2(1, "x"), 0);
  EXPECT_EQ(module.GetProcessAddress("QVXNewInstance"), nullptr);
}

}  // namespace
