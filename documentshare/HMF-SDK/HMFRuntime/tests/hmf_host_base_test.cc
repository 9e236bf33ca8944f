#include "documentshare/HMF-SDK/HMFRuntime/hmf_host_base.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/HMF-SDK/HMFRuntime/hmf_loader.h"
#include "documentshare/HMF-SDK/HMFRuntime/tests/testobject/hmf_test_control.h"
#include "platform/base/bundle.h"
#include "platform/base/paths.h"

namespace {

// A host that counts the modified flag and can refuse the first creation.
class Host : public CTandorHMFBase {
 public:
  ~Host() override {
    DeactivateHMF();
    if (m_pObject != nullptr) m_pObject->Release();
    m_pObject = nullptr;
    FreeLibrary(m_hBundle);
  }
  int SetModifiedFlag(unsigned char) override {
    ++modified;
    return 1;
  }
  int DoInitObject() override { return init; }
  int modified = 0;
  int init = 1;
};

class HMFHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HMFTestControlToEnvironment(&m_control);
    platform::paths::SetApplicationFolderForTesting(HMF_TEST_APP_DIR);
  }
  void TearDown() override {
    platform::paths::ResetForTesting();
    unsetenv(kHMFTestControlVariable);
  }

  static std::string BundleName(const Host& h) {
    const std::string path = h.GetBundle() != nullptr ? h.GetBundle()->Path() : "";
    return path.substr(path.rfind('/') + 1);
  }

  HMFTestControl m_control;
};

TEST_F(HMFHostTest, LoaderTakesOnlyTheBuiltInNamesFromTheApplicationFolder) {
  for (const char* name : {"other.bundle", "../inlayplayer.bundle", "inlayplayer", "",
                           HMF_TEST_APP_DIR "/inlayplayer.bundle"}) {
    EXPECT_EQ(LoadLibrary(name), nullptr) << name;
  }
  EXPECT_EQ(LoadLibrary(nullptr), nullptr);
  EXPECT_EQ(m_control.loads, 0);

  HMFBundleRef b = LoadLibrary("inlayplayer.bundle");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(m_control.loads, 1);  // HMFInitialize right after the load
  EXPECT_NE(GetProcAddress(b, "HMFCreateInstance"), nullptr);
  EXPECT_EQ(GetProcAddress(b, "NoSuchExport"), nullptr);
  EXPECT_EQ(FreeLibrary(b), 1);
  EXPECT_EQ(FreeLibrary(nullptr), 1);
}

TEST_F(HMFHostTest, LoaderReturnsNoBundleWhenTheCodeDoesNotLoad) {
  char folder[] = "/tmp/hmf-loader-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string bundle = std::string(folder) + "/inlayplayer.bundle";
  ASSERT_EQ(mkdir(bundle.c_str(), 0700), 0);
  std::ofstream(bundle + "/Info.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
         "<key>CFBundleExecutable</key><string>inlayplayer.so</string></dict></plist>";
  std::ofstream(bundle + "/inlayplayer.so") << "not code";
  platform::paths::SetApplicationFolderForTesting(folder);
  EXPECT_EQ(LoadLibrary("inlayplayer.bundle"), nullptr);
  Host host;
  ASSERT_EQ(host.CreateOnFile(L"TandorAud", L"/m/a.wav", nullptr, 1), 1);
  EXPECT_EQ(host.ActivateHMF(), CTandorHMFBase::kFailed);
  EXPECT_EQ(host.GetBundle(), nullptr);
  std::remove((bundle + "/inlayplayer.so").c_str());
  std::remove((bundle + "/Info.plist").c_str());
  rmdir(bundle.c_str());
  rmdir(folder);
}

TEST_F(HMFHostTest, VersionOtherThanFiveCreatesNothing) {
  m_control.version = 4;
  Host host;
  ASSERT_EQ(host.CreateOnFile(L"TandorVdo", L"/m/v.mov", nullptr, 10), 1);
  EXPECT_EQ(host.DoCreateObject(0), CTandorHMFBase::kFailed);
  EXPECT_EQ(m_control.creations, 0);
  EXPECT_EQ(host.ActivateHMF(), CTandorHMFBase::kFailed);
  EXPECT_FALSE(host.IsInitialised());
  EXPECT_FALSE(host.IsActive());
  // A re-creation does not ask for the version.
  EXPECT_EQ(host.DoCreateObject(1), CTandorHMFBase::kCreated);
  EXPECT_EQ(m_control.creations, 1);
  EXPECT_EQ(m_control.versionChecks, 2);
}

TEST_F(HMFHostTest, CreationResults) {
  const struct {
    int createResult;
    int expected;
  } cases[] = {
      {0, CTandorHMFBase::kCreated},
      {HMF_E_REFUSED, CTandorHMFBase::kRefused},
      {HMF_E_OUTOFMEMORY, CTandorHMFBase::kFailed},
      {static_cast<int>(0x80000100u), CTandorHMFBase::kFailed},
  };
  for (const auto& c : cases) {
    m_control = HMFTestControl();
    m_control.createResult = c.createResult;
    Host host;
    ASSERT_EQ(host.CreateOnFile(L"TandorAud", L"/m/a.wav", nullptr, 1), 1);
    EXPECT_EQ(host.ActivateHMF(), c.expected == CTandorHMFBase::kCreated ? 0 : c.expected);
    EXPECT_EQ(host.GetHMFObject() != nullptr, c.expected == CTandorHMFBase::kCreated);
    EXPECT_EQ(host.IsActive(), c.expected == CTandorHMFBase::kCreated);
  }
}

TEST_F(HMFHostTest, ReleaseOnDeactivateRecreatesTheObject) {
  m_control.releaseOnKill = 1;
  Host host;
  ASSERT_EQ(host.CreateOnFile(L"TandorAud", L"/m/a.wav", nullptr, 1), 1);
  ASSERT_EQ(host.ActivateHMF(), 0);
  EXPECT_EQ(m_control.releaseAskedMode, static_cast<uint32_t>(HMF_USAGE_UNDECIDED));
  EXPECT_EQ(host.DeactivateHMF(), 1);
  EXPECT_EQ(host.GetHMFObject(), nullptr);
  EXPECT_EQ(host.GetBundle(), nullptr);
  ASSERT_EQ(host.ActivateHMF(), 0);

  EXPECT_EQ(m_control.creations, 2);
  EXPECT_EQ(m_control.modes[0], 0);
  EXPECT_EQ(m_control.modes[1], 1);
  EXPECT_EQ(m_control.versionChecks, 1);
  EXPECT_EQ(m_control.loads, 2);
  EXPECT_EQ(m_control.releases, 1);
  EXPECT_EQ(m_control.unloads, 1);
  EXPECT_EQ(m_control.activations, 2);
  EXPECT_EQ(m_control.again[0], 0);
  EXPECT_EQ(m_control.again[1], 1);
}

TEST_F(HMFHostTest, KeptObjectIsActivatedOnceAndAgainLater) {
  Host host;
  ASSERT_EQ(host.CreateOnFile(L"TandorAud", L"/m/a.wav", nullptr, 1), 1);
  ASSERT_EQ(host.ActivateHMF(), 0);
  ASSERT_EQ(host.ActivateHMF(), 0);
  EXPECT_EQ(m_control.activations, 1);
  host.DeactivateHMF();
  EXPECT_NE(host.GetHMFObject(), nullptr);
  ASSERT_EQ(host.ActivateHMF(), 0);
  EXPECT_EQ(m_control.creations, 1);
  EXPECT_EQ(m_control.activations, 2);
  EXPECT_EQ(m_control.again[1], 1);
  EXPECT_EQ(m_control.unloads, 0);
}

TEST_F(HMFHostTest, DrawOnAnInactiveObjectActivatesDrawsAndDeactivates) {
  Host host;
  ASSERT_EQ(host.CreateOnFile(L"TandorAud", L"/m/a.wav", nullptr, 1), 1);
  tagHMFRect r{0, 0, 10, 10};
  EXPECT_TRUE(host.DrawHMF(nullptr, &r));
  EXPECT_EQ(m_control.activations, 1);
  EXPECT_EQ(m_control.draws, 1);
  EXPECT_EQ(m_control.deactivations, 1);
  EXPECT_FALSE(host.IsActive());

  ASSERT_EQ(host.ActivateHMF(), 0);
  EXPECT_TRUE(host.DrawHMF(nullptr, &r));
  EXPECT_EQ(m_control.activations, 2);
  EXPECT_EQ(m_control.draws, 2);
  EXPECT_EQ(m_control.deactivations, 1);
  m_control.drawResult = HMF_E_NOTAVAILABLE;
  EXPECT_FALSE(host.DrawHMF(nullptr, &r));

  Host refusing;
  refusing.init = 0;
  ASSERT_EQ(refusing.CreateOnFile(L"TandorAud", L"/m/a.wav", nullptr, 1), 1);
  EXPECT_FALSE(refusing.DrawHMF(nullptr, &r));
}

TEST_F(HMFHostTest, ComponentNameChoosesTheBundleAndTheCreationArguments) {
  const struct {
    const wchar_t* name;
    const wchar_t* file;
    const wchar_t* source;
    const char* bundle;
    int context;
    const char* data1;
    const char* data2;
  } cases[] = {
      {L"TandorVdo", L"/m/v.mov", nullptr, "inlayplayer.bundle", 2, "/m/v.mov", "/m/v.mov"},
      {L"TandorWeb", nullptr, L"http://e/\u00e9", "inlayplayer.bundle", 2, "http://e/\xc3\xa9",
       "(null)"},
      {L"Other", nullptr, L"x", "inlayplayer.bundle", 2, "x", "(null)"},
      {L"", nullptr, L"x", "inlayplayer.bundle", 2, "x", "(null)"},
      {L"TandorStm", L"/m/s", L"rtsp://s", "embedstream.bundle", 2, "rtsp://s", "/m/s"},
  };
  int i = 0;
  for (const auto& c : cases) {
    Host host;
    ASSERT_EQ(host.CreateOnFile(c.name, c.file, c.source, 0), 1);
    ASSERT_EQ(host.DoCreateObject(0), CTandorHMFBase::kCreated);
    EXPECT_EQ(BundleName(host), c.bundle);
    EXPECT_EQ(m_control.contexts[i], c.context);
    EXPECT_EQ(m_control.data1[i], c.data1);
    EXPECT_EQ(m_control.data2[i], c.data2);
    ++i;
  }
  EXPECT_EQ(m_control.names[0], "TandorVdo");

  // Restored from a document: context 1, or 0 without a source.
  Host restored;
  restored.InitOnFile(L"TandorAud", L"/m/a.wav", 1);
  restored.SetHasSource(true);
  ASSERT_EQ(restored.DoCreateObject(0), CTandorHMFBase::kCreated);
  EXPECT_EQ(m_control.contexts[i], 1);
  EXPECT_EQ(m_control.data2[i++], "(null)");
  Host bare;
  bare.InitOnFile(L"TandorAud", L"/m/a.wav", 1);
  ASSERT_EQ(bare.DoCreateObject(0), CTandorHMFBase::kCreated);
  EXPECT_EQ(m_control.contexts[i], 0);
  EXPECT_EQ(m_control.data1[i], "(null)");
}

TEST_F(HMFHostTest, ContainerAnswers) {
  Host host;
  ASSERT_EQ(host.CreateOnFile(L"TandorAud", L"/m/a.wav", nullptr, 1234), 1);
  IHMFContainerBase& c = host;

  void* out = nullptr;
  EXPECT_EQ(c.GetHMFInterface(HMF_IID_CONTAINER_BASE, &out), 0);
  EXPECT_EQ(out, &c);
  EXPECT_EQ(c.GetHMFInterface(HMF_IID_CONTAINER_RUNTIME, &out), HMF_E_NOINTERFACE);
  EXPECT_EQ(c.GetHMFInterface(HMF_IID_CONTAINER_BASE, nullptr), HMF_E_INVALIDARG);
  EXPECT_EQ(c.GetUsageMode(), 1);
  EXPECT_EQ(c.Alloc(0, &out), HMF_E_INVALIDARG);
  ASSERT_EQ(c.Alloc(16, &out), 0);
  ASSERT_EQ(c.Realloc(out, 64, &out), 0);
  EXPECT_EQ(c.Realloc(nullptr, 64, &out), HMF_E_INVALIDARG);
  c.Free(out);
  EXPECT_EQ(c.GetParentWindow(&out), HMF_E_NOTAVAILABLE);
  EXPECT_EQ(c.InvalidateInactiveUI(), HMF_E_NOTAVAILABLE);

  // The position is answered only while active.
  host.SetPosition(tagHMFRect{1, 2, 3, 4});
  tagHMFRect r{};
  EXPECT_EQ(c.GetPosition(&r), HMF_E_NOTACTIVE);
  ASSERT_EQ(host.ActivateHMF(), 0);
  EXPECT_EQ(c.GetPosition(&r), 0);
  EXPECT_EQ(r.right, 3);

  // Persistent properties mark the document modified; transient ones do not.
  tagHMFVariant v;
  HMFVariantInit(&v);
  v.vt = HMF_VT_I4;
  v.lVal = 42;
  EXPECT_EQ(c.SetPersistProperty(9, &v), 1);
  EXPECT_EQ(host.modified, 1);
  tagHMFVariant got;
  HMFVariantInit(&got);
  EXPECT_EQ(c.GetPersistProperty(9, &got), 0);
  EXPECT_EQ(got.lVal, 42);
  EXPECT_EQ(c.RemovePersistProperty(9), 0);
  EXPECT_EQ(c.RemovePersistProperty(9), HMF_E_NOTFOUND);
  EXPECT_EQ(c.GetTransientProperty(9, &got), HMF_E_NOTFOUND);
  EXPECT_EQ(c.SetTransientProperty(9, &v), 1);
  EXPECT_EQ(c.GetTransientProperty(9, &got), 0);
  EXPECT_EQ(host.modified, 1);
  EXPECT_EQ(c.RemoveAllTransientProperties(), 0);
  EXPECT_EQ(c.GetTransientProperty(9, &got), HMF_E_NOTFOUND);

  // A persistent file is refused and the bag stays writable.
  wchar_t path[] = L"/m/b.wav";
  EXPECT_EQ(c.SetPersistFile(3, path), HMF_E_NOTAVAILABLE);
  EXPECT_EQ(host.GetPersistFiles()->GetCount(), 0u);
  unsigned char buf[256];
  CHMFMemStream s(buf, sizeof buf);
  EXPECT_TRUE(host.WriteToStream(&s));
  wchar_t* file = nullptr;
  EXPECT_EQ(c.GetPersistFile(3, &file), HMF_E_NOTFOUND);
  EXPECT_EQ(c.SetTransientFile(3, path), 0);
  EXPECT_EQ(c.GetTransientFile(3, &file), HMF_E_NOTFOUND);  // only the id is kept
  EXPECT_EQ(c.RemoveTransientFile(3), 0);

  // Object information.
  EXPECT_EQ(c.GetObjectInformation(HMF_OBJINFO_0, &got), 0);
  EXPECT_EQ(got.vt, static_cast<uint32_t>(HMF_VT_UI4));
  EXPECT_EQ(got.ulVal, 1234u);
  EXPECT_EQ(c.RemoveObjectInformation(HMF_OBJINFO_0), 0);
  EXPECT_EQ(c.GetObjectInformation(HMF_OBJINFO_0, &got), HMF_E_NOTFOUND);
  EXPECT_EQ(c.GetObjectInformation(HMF_OBJINFO_1, &got), HMF_E_NOTFOUND);
  tagHMFVariant text;
  HMFVariantInit(&text);
  text.vt = HMF_VT_WSTR;
  text.pwszVal = new uint16_t[3]{'h', 'i', 0};
  EXPECT_EQ(c.SetObjectInformation(HMF_OBJINFO_1, &text), 0);
  EXPECT_EQ(c.SetObjectInformation(HMF_OBJINFO_0, &text), HMF_E_INVALIDARG);
  EXPECT_EQ(c.GetObjectInformation(HMF_OBJINFO_1, &got), 0);
  EXPECT_EQ(got.vt, static_cast<uint32_t>(HMF_VT_WSTR));
  EXPECT_EQ(got.pwszVal[1], 'i');
  c.ClearVariant(&got);
  EXPECT_EQ(c.RemoveObjectInformation(HMF_OBJINFO_1), 0);
  EXPECT_EQ(c.GetObjectInformation(HMF_OBJINFO_1, &got), HMF_E_NOTFOUND);
  EXPECT_EQ(c.GetObjectInformation(static_cast<HMFObjInfoID>(2), &got), HMF_E_INVALIDARG);
  HMFVariantClear(&text);

  // Events: none stored, none added by setting.
  EXPECT_EQ(c.GetEventSourceCount(), 0);
  EXPECT_EQ(c.LookupEventSource(1, nullptr), HMF_E_NOTFOUND);
  EXPECT_EQ(c.SetEventSink(1, &v), 0);
  EXPECT_EQ(c.GetEventSource(0, nullptr, nullptr), HMF_E_NOTFOUND);

  // A bare host base has no container enumeration and no parent.
  EXPECT_EQ(c.NotifyEvent(1), HMF_E_NOTAVAILABLE);
  EXPECT_EQ(c.NotifyParent(1, nullptr), HMF_E_NOPARENT);
  host.SetParentID(5);
  EXPECT_EQ(c.NotifyParent(1, nullptr), HMF_E_NOPARENT);
  EXPECT_EQ(c.GetChildObjectCount(), HMF_E_NOTAVAILABLE);
  EXPECT_EQ(c.SendChildCmd(1, nullptr, HMF_CHILD_ALL, 0), HMF_E_NOTAVAILABLE);
  EXPECT_EQ(c.QueryChildState(1, 1, nullptr, nullptr), HMF_E_NOTAVAILABLE);
  EXPECT_EQ(host.SetParentWindow(&r), 7);
  EXPECT_EQ(c.GetParentWindow(&out), 0);
  EXPECT_EQ(out, &r);
}

TEST_F(HMFHostTest, LocalFile) {
  Host host;
  EXPECT_EQ(host.SetLocalFile(nullptr), 0);
  EXPECT_EQ(host.SetLocalFile(L"/m/a"), 1);
  const wchar_t* kept = host.GetLocalFile();
  EXPECT_EQ(host.SetLocalFile(L"/m/a"), 1);
  EXPECT_EQ(host.GetLocalFile(), kept);  // the same path changes nothing
  EXPECT_EQ(host.SetLocalFile(L"/m/b"), 1);
  EXPECT_STREQ(host.GetLocalFile(), L"/m/b");
}

// ---- containers of one document ------------------------------------------------------

// An object that offers the three sinks and records what reaches them.
class SinkObject final : public IHMFObjectBase,
                         public IHMFObjectEventSink,
                         public IHMFChildNotifySink,
                         public IHMFChildCmdSink {
 public:
  int32_t GetHMFInterface(HMFInterfaceID id, void** out) override {
    switch (id) {
      case HMF_IID_OBJECT_EVENT_SINK:
        *out = static_cast<IHMFObjectEventSink*>(this);
        return 0;
      case HMF_IID_OBJECT_CHILD_NOTIFY_SINK:
        *out = static_cast<IHMFChildNotifySink*>(this);
        return 0;
      case HMF_IID_OBJECT_CHILD_CMD_SINK:
        *out = static_cast<IHMFChildCmdSink*>(this);
        return 0;
      default:
        *out = nullptr;
        return HMF_E_NOINTERFACE;
    }
  }
  int32_t Release() override { return 0; }  // the test owns it
  int32_t IsReleaseOnKillActive(HMFUsageMode) override { return 0; }
  int32_t OnSetActive(unsigned char) override { return 0; }
  int32_t OnKillActive() override { return 0; }
  int32_t DrawInactiveUI(void*, tagHMFRect*) override { return 0; }
  int32_t CreateActiveUI(void*, tagHMFRect*) override { return 0; }
  int32_t DestroyActiveUI() override { return 0; }
  int32_t OnPositionChanged(tagHMFRect*) override { return 0; }
  int32_t OnParentWindowChanged(void*) override { return 0; }

  int32_t Reserved0() override { return 0; }
  int32_t Reserved1() override { return 0; }
  int32_t OnEvent(unsigned long eventId, tagHMFVariant* data) override {
    log.push_back("event " + std::to_string(eventId) + " " + std::to_string(data->ulVal));
    return 0;
  }
  int32_t OnChildNotify(unsigned long code, tagHMFVariant*, unsigned long childId,
                        const wchar_t* childName) override {
    log.push_back("notify " + std::to_string(code) + " from " + std::to_string(childId) + " " +
                  std::string(childName, childName + std::wcslen(childName)));
    return 5;
  }
  int32_t OnChildCmd(unsigned long command, tagHMFVariant*) override {
    log.push_back("cmd " + std::to_string(command));
    return cmdResult;
  }
  int32_t OnQueryState(unsigned long stateId, tagHMFVariant*, tagHMFVariant* out) override {
    out->vt = HMF_VT_UI4;
    out->ulVal = static_cast<uint32_t>(stateId * 2);
    return 0;
  }

  std::vector<std::string> log;
  int32_t cmdResult = 0;
};

class ListEnum final : public IEnumHMF {
 public:
  ListEnum(const std::vector<IHMFContainerBase*>& list, int* releases)
      : m_list(list), m_releases(releases) {}
  IHMFContainerBase* Next() override { return m_next < m_list.size() ? m_list[m_next++] : nullptr; }
  bool Reset() override {
    m_next = 0;
    return true;
  }
  void Release() override {
    ++*m_releases;
    delete this;
  }

 private:
  std::vector<IHMFContainerBase*> m_list;
  size_t m_next = 0;
  int* m_releases;
};

// A host in a document whose containers are the list given.
class FamilyHost : public Host {
 public:
  FamilyHost(const wchar_t* name, unsigned long ownId, unsigned long parentId,
             std::vector<IHMFContainerBase*>* family, SinkObject* object)
      : m_family(family) {
    InitOnFile(name, L"x", 0);
    SetOwnID(ownId);
    SetParentID(parentId);
    m_pObject = object;
    family->push_back(this);
  }
  int StartEnumContainer(IEnumHMF** out) override {
    *out = new ListEnum(*m_family, &enumReleases);
    return 1;
  }
  int enumReleases = 0;

 private:
  std::vector<IHMFContainerBase*>* m_family;
};

TEST_F(HMFHostTest, ParentAndChildrenAreFoundAmongTheDocumentsContainers) {
  std::vector<IHMFContainerBase*> family;
  SinkObject parentObject, childA, childC;
  FamilyHost parent(L"TandorFlh", 10, 0xFFFFFFFF, &family, &parentObject);
  FamilyHost a(L"TandorVdo", 11, 10, &family, &childA);
  FamilyHost other(L"TandorAud", 12, 99, &family, nullptr);
  FamilyHost empty(L"TandorAud", 13, 10, &family, nullptr);  // a child without object
  FamilyHost c(L"TandorWeb", 14, 10, &family, &childC);

  tagHMFVariant data;
  HMFVariantInit(&data);
  EXPECT_EQ(a.NotifyParent(3, &data), 5);
  EXPECT_EQ(parentObject.log, (std::vector<std::string>{"notify 3 from 11 TandorVdo"}));
  EXPECT_EQ(parent.NotifyParent(3, &data), HMF_E_NOPARENT);  // parent id -1
  EXPECT_EQ(other.NotifyParent(3, &data), HMF_E_NOPARENT);   // no container 99
  EXPECT_EQ(a.enumReleases, 1);

  EXPECT_EQ(parent.GetChildObjectCount(), 3);
  unsigned long id = 0;
  wchar_t name[4];
  EXPECT_EQ(parent.GetChildObject(2, &id, name, 4), 0);
  EXPECT_EQ(id, 14u);
  EXPECT_STREQ(name, L"Tan");
  EXPECT_EQ(parent.GetChildObject(3, &id, nullptr, 0), HMF_E_INVALIDARG);
  EXPECT_EQ(parent.enumReleases, 1);  // children are searched once

  const struct {
    HMFChildCmdOpt option;
    unsigned long child;
    int32_t result;
    std::vector<std::string> a, c;
  } cases[] = {
      {HMF_CHILD_ALL, 0, HMF_E_NOOBJECT, {"cmd 1"}, {"cmd 1"}},
      {HMF_CHILD_ONLY, 14, 0, {}, {"cmd 1"}},
      {HMF_CHILD_ALL_BUT, 13, 0, {"cmd 1"}, {"cmd 1"}},
      {HMF_CHILD_ONLY, 13, HMF_E_NOOBJECT, {}, {}},
  };
  for (const auto& k : cases) {
    childA.log.clear();
    childC.log.clear();
    EXPECT_EQ(parent.SendChildCmd(1, &data, k.option, k.child), k.result);
    EXPECT_EQ(childA.log, k.a);
    EXPECT_EQ(childC.log, k.c);
  }
  childC.cmdResult = HMF_E_NOTAVAILABLE;
  EXPECT_EQ(parent.SendChildCmd(1, &data, HMF_CHILD_ONLY, 14), HMF_E_NOTAVAILABLE);

  tagHMFVariant state;
  HMFVariantInit(&state);
  EXPECT_EQ(parent.QueryChildState(11, 21, &data, &state), 0);
  EXPECT_EQ(state.ulVal, 42u);
  EXPECT_EQ(parent.QueryChildState(13, 21, &data, &state), HMF_E_NOOBJECT);
  EXPECT_EQ(parent.QueryChildState(15, 21, &data, &state), HMF_E_NOTFOUND);
}

TEST_F(HMFHostTest, NotifyEventReachesTheContainersThatSinkIt) {
  std::vector<IHMFContainerBase*> family;
  SinkObject listening, deaf;
  FamilyHost sender(L"TandorFlh", 1, 0xFFFFFFFF, &family, nullptr);
  FamilyHost sink(L"TandorVdo", 2, 0xFFFFFFFF, &family, &listening);
  FamilyHost other(L"TandorVdo", 3, 0xFFFFFFFF, &family, &deaf);
  // Event sinks come only from the stored record: event 7 with u32 40.
  unsigned char stored[] = {1, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0, 40, 0, 0, 0};
  CHMFMemStream s(stored, sizeof stored);
  ASSERT_TRUE(sink.GetEventSinks()->ReadFromStream(&s));
  EXPECT_EQ(sender.NotifyEvent(7), 0);
  EXPECT_EQ(sender.NotifyEvent(8), 0);
  EXPECT_EQ(listening.log, (std::vector<std::string>{"event 7 40"}));
  EXPECT_TRUE(deaf.log.empty());
  EXPECT_EQ(sender.enumReleases, 2);
}

}  // namespace
