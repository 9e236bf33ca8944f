// A small object bundle for the host tests: it answers the creation and
// the object base from the test's control block and records every call.
#include "documentshare/include/hmf/base/hmf_interface.h"
#include "documentshare/HMF-SDK/HMFRuntime/tests/testobject/hmf_test_control.h"
#include "platform/base/export.h"

namespace {

// Looks the block up anew on each call. Without the variable it falls back to a private default
// block, so callers can use the result without a null check and their counts simply go unseen.
HMFTestControl* Control() {
  static HMFTestControl none;
  HMFTestControl* c = HMFTestControlFromEnvironment();
  return c != nullptr ? c : &none;
}

// A namespace-scope object is destroyed when the bundle is unloaded, or at process exit, so its
// destructor counts unloads without any exported call.
struct Unloads {
  ~Unloads() { ++Control()->unloads; }
} g_unloads;

class TestObject final : public IHMFObjectBase {
 public:
  int32_t GetHMFInterface(HMFInterfaceID id, void** out) override {
    if (out == nullptr) return HMF_E_INVALIDARG;
    if (id == HMF_IID_OBJECT_BASE) {
      *out = static_cast<IHMFObjectBase*>(this);
      return 0;
    }
    *out = nullptr;
    // The out pointer was cleared first, so a caller that ignores the error finds null and no
    // stale address.
    return HMF_E_NOINTERFACE;
  }
  // There is no reference count: the first Release deletes the object, and the caller must not use
  // it afterwards.
  int32_t Release() override {
    ++Control()->releases;
    delete this;
    return 0;
  }
  int32_t IsReleaseOnKillActive(HMFUsageMode mode) override {
    // The block starts this field at 0xFFFFFFFF, so a test can tell that the question was never
    // asked.
    Control()->releaseAskedMode = mode;
    return Control()->releaseOnKill;
  }
  int32_t OnSetActive(unsigned char again) override {
    HMFTestControl* c = Control();
    // Only the first eight values are kept, as the array has eight places, while the count goes on
    // past them.
    if (c->activations < 8) c->again[c->activations] = again;
    ++c->activations;
    return 0;
  }
  int32_t OnKillActive() override {
    ++Control()->deactivations;
    return 0;
  }
  int32_t DrawInactiveUI(void*, tagHMFRect*) override {
    ++Control()->draws;
    return Control()->drawResult;
  }
  int32_t CreateActiveUI(void*, tagHMFRect*) override { return 0; }
  int32_t DestroyActiveUI() override { return 0; }
  int32_t OnPositionChanged(tagHMFRect*) override { return 0; }
  int32_t OnParentWindowChanged(void*) override { return 7; }
};

}  // namespace

extern "C" {

QVX_EXPORT int HMFInitialize() {
  ++Control()->loads;
  return 0;
}

QVX_EXPORT int HMFCleanup() { return 0; }

QVX_EXPORT int HMFDeleteInstance() { return 0; }

QVX_EXPORT int HMFGetInterfaceVersion() {
  ++Control()->versionChecks;
  return Control()->version;
}

QVX_EXPORT int HMFCreateInstance(IHMFContainerBase*, const char* componentName, HMFCtx context,
                                 void* data1, void* data2, unsigned char mode,
                                 IHMFObjectBase** outObject) {
  HMFTestControl* c = Control();
  // The index is taken before the result is decided, so refused creations are counted and recorded
  // too.
  const int i = c->creations++;
  if (i < 8) {
    c->modes[i] = mode;
    c->contexts[i] = static_cast<int>(context);
    c->names[i] = componentName != nullptr ? componentName : "(null)";
    // Both data pointers are read as zero-terminated text, so a test must pass strings or null.
    c->data1[i] = data1 != nullptr ? static_cast<const char*>(data1) : "(null)";
    c->data2[i] = data2 != nullptr ? static_cast<const char*>(data2) : "(null)";
  }
  // On a refusal outObject is left as the caller set it.
  if (c->createResult != 0) return c->createResult;
  *outObject = new TestObject;
  return 0;
}

}  // extern "C"
