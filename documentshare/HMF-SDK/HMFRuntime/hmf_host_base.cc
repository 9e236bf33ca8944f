/*
 * Carries one object through load, creation, activation and release, and answers the calls the
 * object makes back to its container. ActivateHMF drives DoInitObject, DoCreateObject and
 * OnCreateObject in that order, leaving m_hBundle and m_pObject for the drawing and messaging
 * calls to use. Persistent data is passed on to the inherited bag, while transient sets are made
 * here on first use. Parents and children are found by walking the enumeration from
 * StartEnumContainer and matching ids, then cached. Messages to other containers go through a sink
 * interface asked of the target's object.
 */
#include "documentshare/HMF-SDK/HMFRuntime/hmf_host_base.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>

#include "documentshare/include/hmf/kq/pd_utf16_string.h"

namespace {

// Marks an absent value in two places: a container with no parent, and an object information 0
// that is not set.
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr size_t kMaxComparedPath = 1024;

// The host's view of a container it enumerated: every container of a
// document is one of these.
CTandorHMFBase* HostOf(IHMFContainerBase* c) { return static_cast<CTandorHMFBase*>(c); }

// Makes a zero-terminated 16-bit copy, so three characters take four units. The caller owns the
// array; null means the allocation failed.
uint16_t* NewUnits(const std::wstring& text) {
  auto* units = new (std::nothrow) uint16_t[text.size() + 1];
  if (units == nullptr) return nullptr;
  for (size_t i = 0; i < text.size(); ++i) units[i] = static_cast<uint16_t>(text[i]);
  units[text.size()] = 0;
  return units;
}

// Releases the enumerator on every way out, including the early returns inside the loops.
struct EnumHolder {
  IEnumHMF* e = nullptr;
  ~EnumHolder() {
    if (e != nullptr) e->Release();
  }
};

}  // namespace

CTandorHMFBase::CTandorHMFBase() = default;

CTandorHMFBase::~CTandorHMFBase() {
  delete m_pTransientProps;
  delete m_pTransientFiles;
  // Frees the array only; the containers it points to are not owned here.
  delete[] m_ppChildren;
  delete[] m_pszLocalFile;
}

// ---- hooks ------------------------------------------------------------------------------

int CTandorHMFBase::SetModifiedFlag(unsigned char) { return 1; }
int CTandorHMFBase::DoInitObject() { return 1; }
int CTandorHMFBase::DoGetUsageMode() { return HMF_USAGE_UNDECIDED; }
// With this default, DoFindParent answers HMF_E_NOPARENT, while DoFindChildren and NotifyEvent
// answer HMF_E_NOTAVAILABLE. A derived class must override it for messages between containers to
// work.
int CTandorHMFBase::StartEnumContainer(IEnumHMF**) { return 0; }
void* CTandorHMFBase::GetGpcModule() { return nullptr; }
void* CTandorHMFBase::GetGpcCookie() { return nullptr; }
// Returning 0 from an override makes DoCreateObject release the new object and answer kFailed.
int CTandorHMFBase::OnCreateObject(int) { return 1; }

// ---- host operations -----------------------------------------------------------------------

int CTandorHMFBase::CreateOnFile(const wchar_t* componentName, const wchar_t* localFile,
                                 const wchar_t* source, unsigned long fileSize) {
  SetHasSource(true);
  // Together with the source flag this makes DoCreateObject pass HMF_CTX_CREATED; without it an
  // object with a source is passed HMF_CTX_RESTORED.
  m_bCreatedOnFile = 1;
  delete[] m_pszLocalFile;
  m_pszLocalFile = nullptr;
  if (localFile != nullptr && HMFAllocCopyStr(&m_pszLocalFile, localFile) == 0) return 0;
  // With no separate source, the local path serves as the source too. For an address localFile is
  // null, and m_pszLocalFile stays null.
  return InitOnFile(componentName, source != nullptr ? source : localFile, fileSize);
}

int CTandorHMFBase::SetLocalFile(const wchar_t* path) {
  if (path == nullptr) return 0;
  // An equal path keeps the present buffer, so a pointer obtained from GetLocalFile stays valid.
  if (m_pszLocalFile != nullptr && std::wcsncmp(m_pszLocalFile, path, kMaxComparedPath + 1) == 0) {
    return 1;
  }
  // Copied before the old path is freed: a failed allocation leaves the old path in place, and
  // path may point into the old buffer.
  wchar_t* copy = nullptr;
  if (HMFAllocCopyStr(&copy, path) == 0) return 0;
  delete[] m_pszLocalFile;
  m_pszLocalFile = copy;
  return 1;
}

// Mode 0 is the first creation and mode 1 a later one, after the object was released on
// deactivation. The component name picks the bundle. After a failure the bundle may stay in
// m_hBundle with m_pObject null, which is the state the next call cleans up.
int CTandorHMFBase::DoCreateObject(int mode) {
  const bool stream = std::strcmp(GetName(), "TandorStm") == 0;
  // A bundle left from a failed creation serves no object: let it go
  // before the new load takes its place.
  if (m_hBundle != nullptr && m_pObject == nullptr) {
    FreeLibrary(m_hBundle);
    m_hBundle = nullptr;
  }
  if (m_hBundle == nullptr) {
    m_hBundle = LoadLibrary(stream ? kHMFEmbedStreamBundle : kHMFInlayPlayerBundle);
  }
  if (m_hBundle == nullptr) return kFailed;
  // The interface version is compared on the first creation only; mode 1 goes straight to the
  // create function.
  if (mode == 0) {
    auto version = reinterpret_cast<PFN_HMFGetInterfaceVersion>(
        GetProcAddress(m_hBundle, "HMFGetInterfaceVersion"));
    if (version == nullptr || version() != HMF_INTERFACE_VERSION) return kFailed;
  }
  auto create =
      reinterpret_cast<PFN_HMFCreateInstance>(GetProcAddress(m_hBundle, "HMFCreateInstance"));
  if (create == nullptr) return kFailed;

  HMFCtx context = HMF_CTX_NONE;
  // Declared outside the block below because data1 and data2 point into these strings until the
  // create call returns.
  std::string source, local;
  const char* data1 = nullptr;
  const char* data2 = nullptr;
  if (HasSource()) {
    context = m_bCreatedOnFile != 0 ? HMF_CTX_CREATED : HMF_CTX_RESTORED;
    source = PDUTF16String(GetSource()).toUTF8();
    data1 = source.c_str();
    if (m_pszLocalFile != nullptr) {
      local = PDUTF16String(m_pszLocalFile).toUTF8();
      data2 = local.c_str();
    }
  }
  // The stream component takes its source from the bag whether or not HasSource is set, replacing
  // what was chosen above. The context and data2 are left as they were.
  if (stream) data1 = GetUTF8Source();
  const std::string name = PDUTF16String(GetWideName()).toUTF8();

  IHMFObjectBase* object = nullptr;
  const int result = create(this, name.c_str(), context, const_cast<char*>(data1),
                            const_cast<char*>(data2), static_cast<unsigned char>(mode), &object);
  // Tested before the general failure check, so that a refusal reaches the caller as kRefused and
  // not as kFailed.
  if (result == HMF_E_REFUSED) return kRefused;
  if (result < 0 || object == nullptr) return kFailed;
  // Stored before the hook runs, so that OnCreateObject can reach the object through GetHMFObject.
  // If the hook declines, the pointer is cleared again and the bundle stays loaded until a later
  // creation.
  m_pObject = object;
  if (OnCreateObject(mode) == 0) {
    m_pObject->Release();
    m_pObject = nullptr;
    return kFailed;
  }
  return kCreated;
}

// Calling this on an active object does nothing and gives 0. Any other result is kRefused or
// kFailed, and the object then stays inactive.
int CTandorHMFBase::ActivateHMF() {
  if (m_bActive != 0) return 0;
  unsigned char again;
  if (m_bInitialised == 0) {
    if (DoInitObject() == 0) return kFailed;
    const int created = DoCreateObject(0);
    if (created != kCreated) return created;
    // Asked once, right after the first creation; the answer decides on later deactivations
    // whether the object and its bundle are dropped or kept.
    m_bReleaseOnDeactivate =
        m_pObject->IsReleaseOnKillActive(static_cast<HMFUsageMode>(DoGetUsageMode())) != 0 ? 1 : 0;
    // Set only after a successful creation, so a failed first attempt runs DoInitObject and mode 0
    // again next time.
    m_bInitialised = 1;
    again = 0;
  } else {
    again = 1;
    // An object that was kept is reused as it is. One that was released is created again with mode
    // 1, which also loads its bundle again.
    if (m_bReleaseOnDeactivate != 0) {
      const int created = DoCreateObject(1);
      if (created != kCreated) return created;
    }
  }
  if (m_pObject == nullptr) return kFailed;
  // Set before the object is told, because GetPosition answers HMF_E_NOTACTIVE while this is 0 and
  // the object may ask from inside OnSetActive.
  m_bActive = 1;
  m_pObject->OnSetActive(again);
  return 0;
}

// Returns 1 whether or not the object was active.
int CTandorHMFBase::DeactivateHMF() {
  if (m_bActive == 0) return 1;
  if (m_pObject != nullptr) m_pObject->OnKillActive();
  if (m_bReleaseOnDeactivate != 0) {
    // The object goes before its bundle: its code lives in the bundle, so Release could not run
    // after the unload.
    if (m_pObject != nullptr) m_pObject->Release();
    m_pObject = nullptr;
    FreeLibrary(m_hBundle);
    m_hBundle = nullptr;
  }
  // Cleared last, so the object can still ask for its position during OnKillActive.
  m_bActive = 0;
  return 1;
}

bool CTandorHMFBase::DrawHMF(void* port, tagHMFRect* rect) {
  const bool wasActive = m_bActive != 0;
  // Drawing an inactive object is a full activation. If the object is released on deactivation,
  // each such draw loads the bundle, creates the object and drops both again.
  if (!wasActive && ActivateHMF() != 0) return false;
  const bool drew = m_pObject != nullptr && m_pObject->DrawInactiveUI(port, rect) >= 0;
  if (!wasActive) DeactivateHMF();
  return drew;
}

int CTandorHMFBase::SetParentWindow(void* parent) {
  // Kept even when there is no object yet, so that one created later can get it through
  // GetParentWindow.
  m_pParentWindow = parent;
  return m_pObject != nullptr ? m_pObject->OnParentWindowChanged(parent) : 0;
}

// Gives 0 once m_pParent is set. A failed search is not remembered, so the next call searches
// again.
int32_t CTandorHMFBase::DoFindParent() {
  if (GetParentID() == kNone) return HMF_E_NOPARENT;
  if (m_pParent != nullptr) return 0;
  EnumHolder holder;
  if (StartEnumContainer(&holder.e) == 0 || holder.e == nullptr) return HMF_E_NOPARENT;
  while (IHMFContainerBase* c = holder.e->Next()) {
    if (HostOf(c)->GetOwnID() == GetParentID()) {
      m_pParent = c;
      return 0;
    }
  }
  return HMF_E_NOPARENT;
}

// Counts the children in one pass, then resets the enumerator and fills an array of that size in a
// second. Two matches among five containers give an array of two. The result is cached, and later
// calls return at once without enumerating.
int32_t CTandorHMFBase::DoFindChildren() {
  if (m_bChildrenFound != 0) return 0;
  EnumHolder holder;
  if (StartEnumContainer(&holder.e) == 0 || holder.e == nullptr) return HMF_E_NOTAVAILABLE;
  uint32_t count = 0;
  while (IHMFContainerBase* c = holder.e->Next()) {
    if (HostOf(c)->GetParentID() == GetOwnID()) ++count;
  }
  if (count > 0) {
    if (!holder.e->Reset()) return HMF_E_NOTAVAILABLE;
    auto* children = new (std::nothrow) IHMFContainerBase*[count];
    if (children == nullptr) return HMF_E_OUTOFMEMORY;
    uint32_t n = 0;
    while (IHMFContainerBase* c = holder.e->Next()) {
      // The bound keeps the array from overflowing should the second pass meet more children than
      // the first; if it meets fewer, count is lowered to n below.
      if (n < count && HostOf(c)->GetParentID() == GetOwnID()) children[n++] = c;
    }
    delete[] m_ppChildren;
    m_ppChildren = children;
    count = n;
  }
  m_nChildCount = count;
  // Set for an empty result too, so a container without children is not searched again. The
  // failure returns above leave it 0.
  m_bChildrenFound = 1;
  return 0;
}

// ---- container interface
// -------------------------------------------------------------------------

int32_t CTandorHMFBase::GetHMFInterface(HMFInterfaceID id, void** out) {
  if (out == nullptr) return HMF_E_INVALIDARG;
  // The class has two bases, so the cast matters: a void pointer keeps no type, and the caller
  // will use it as IHMFContainerBase. Other ids set the result to null.
  if (id == HMF_IID_CONTAINER_BASE) {
    *out = static_cast<IHMFContainerBase*>(this);
    return 0;
  }
  *out = nullptr;
  return HMF_E_NOINTERFACE;
}

int32_t CTandorHMFBase::GetUsageMode() { return DoGetUsageMode(); }

int32_t CTandorHMFBase::Alloc(unsigned long size, void** out) {
  // A zero size is refused here, since malloc may answer it with either null or a pointer. The
  // block comes from malloc and must go back through Free or Realloc, not delete.
  if (size == 0 || out == nullptr) return HMF_E_INVALIDARG;
  *out = std::malloc(size);
  return *out != nullptr ? 0 : HMF_E_OUTOFMEMORY;
}

int32_t CTandorHMFBase::Realloc(void* block, unsigned long size, void** out) {
  if (block == nullptr || size == 0 || out == nullptr) return HMF_E_INVALIDARG;
  // On failure realloc leaves the old block valid; out is then untouched and the caller still owns
  // block.
  void* grown = std::realloc(block, size);
  if (grown == nullptr) return HMF_E_OUTOFMEMORY;
  *out = grown;
  return 0;
}

void CTandorHMFBase::Free(void* block) {
  if (block != nullptr) std::free(block);
}

tagHMFVdData* CTandorHMFBase::ClearVdData(tagHMFVdData* data) { return HMFVdDataClear(data); }

void CTandorHMFBase::ClearVariant(tagHMFVariant* value) {
  if (value != nullptr) HMFVariantClear(value);
}

int32_t CTandorHMFBase::GetParentWindow(void** out) {
  if (out == nullptr) return HMF_E_INVALIDARG;
  // A window that was never set is reported as an error, so a caller that gets 0 has a non-null
  // pointer.
  if (m_pParentWindow == nullptr) return HMF_E_NOTAVAILABLE;
  *out = m_pParentWindow;
  return 0;
}

int32_t CTandorHMFBase::GetPosition(tagHMFRect* out) {
  if (out == nullptr) return HMF_E_INVALIDARG;
  if (m_bActive == 0) return HMF_E_NOTACTIVE;
  *out = m_position;
  return 0;
}

int32_t CTandorHMFBase::InvalidateInactiveUI() { return HMF_E_NOTAVAILABLE; }
int32_t CTandorHMFBase::ShowPropertyPages(unsigned long) { return HMF_E_NOTAVAILABLE; }

int32_t CTandorHMFBase::GetPersistProperty(unsigned long id, tagHMFVariant* out) {
  // With no set, reading or removing answers "not found", while writing answers "not available".
  // The persistent file and event calls follow the same split.
  if (GetPersistProps() == nullptr) return HMF_E_NOTFOUND;
  return GetPersistProps()->GetProperty(id, out);
}

int32_t CTandorHMFBase::SetPersistProperty(unsigned long id, tagHMFVariant* value) {
  if (GetPersistProps() == nullptr) return HMF_E_NOTAVAILABLE;
  const int32_t result = GetPersistProps()->SetProperty(id, value);
  // Only a stored change marks the document; a rejected value leaves the flag alone.
  if (result >= 0) SetModifiedFlag(1);
  return result;
}

int32_t CTandorHMFBase::RemovePersistProperty(unsigned long id) {
  if (GetPersistProps() == nullptr) return HMF_E_NOTFOUND;
  return GetPersistProps()->RemoveProperty(id);
}

int32_t CTandorHMFBase::RemoveAllPersistProperties() {
  if (GetPersistProps() != nullptr) GetPersistProps()->RemoveAll();
  return 0;
}

int32_t CTandorHMFBase::GetPersistFile(unsigned long id, wchar_t** out) {
  if (GetPersistFiles() == nullptr) return HMF_E_NOTFOUND;
  return GetPersistFiles()->GetFile(id, out);
}

int32_t CTandorHMFBase::SetPersistFile(unsigned long, wchar_t*) { return HMF_E_NOTAVAILABLE; }

int32_t CTandorHMFBase::RemovePersistFile(unsigned long id) {
  if (GetPersistFiles() == nullptr) return HMF_E_NOTFOUND;
  return GetPersistFiles()->RemoveFile(id);
}

int32_t CTandorHMFBase::RemoveAllPersistFiles() {
  if (GetPersistFiles() != nullptr) GetPersistFiles()->RemoveAll();
  return 0;
}

int32_t CTandorHMFBase::GetTransientProperty(unsigned long id, tagHMFVariant* out) {
  if (m_pTransientProps == nullptr) return HMF_E_NOTFOUND;
  return m_pTransientProps->GetProperty(id, out);
}

int32_t CTandorHMFBase::SetTransientProperty(unsigned long id, tagHMFVariant* value) {
  // The set is made on the first write, so an object that stores nothing costs nothing. Until then
  // reads and removals answer HMF_E_NOTFOUND.
  if (m_pTransientProps == nullptr) {
    m_pTransientProps = new (std::nothrow) CHMFPropSet;
    if (m_pTransientProps == nullptr) return HMF_E_OUTOFMEMORY;
  }
  return m_pTransientProps->SetProperty(id, value);
}

int32_t CTandorHMFBase::RemoveTransientProperty(unsigned long id) {
  if (m_pTransientProps == nullptr) return HMF_E_NOTFOUND;
  return m_pTransientProps->RemoveProperty(id);
}

int32_t CTandorHMFBase::RemoveAllTransientProperties() {
  // Drops the set itself, which returns to the state before the first write; a later write makes a
  // new one.
  delete m_pTransientProps;
  m_pTransientProps = nullptr;
  return 0;
}

int32_t CTandorHMFBase::GetTransientFile(unsigned long id, wchar_t** out) {
  if (m_pTransientFiles == nullptr) return HMF_E_NOTFOUND;
  return m_pTransientFiles->GetFile(id, out);
}

int32_t CTandorHMFBase::SetTransientFile(unsigned long id, wchar_t* path) {
  // Same first-write rule as for transient properties.
  if (m_pTransientFiles == nullptr) {
    m_pTransientFiles = new (std::nothrow) CHMFFileSet;
    if (m_pTransientFiles == nullptr) return HMF_E_OUTOFMEMORY;
  }
  return m_pTransientFiles->SetFile(id, path);
}

int32_t CTandorHMFBase::RemoveTransientFile(unsigned long id) {
  if (m_pTransientFiles == nullptr) return HMF_E_NOTFOUND;
  return m_pTransientFiles->RemoveFile(id);
}

int32_t CTandorHMFBase::RemoveAllTransientFiles() {
  delete m_pTransientFiles;
  m_pTransientFiles = nullptr;
  return 0;
}

// The variant is initialised without releasing its old content, so the caller must pass one that
// owns nothing. On success with text, the caller owns pwszVal.
int32_t CTandorHMFBase::GetObjectInformation(HMFObjInfoID id, tagHMFVariant* out) {
  if (out == nullptr) return HMF_E_INVALIDARG;
  if (id == HMF_OBJINFO_0) {
    if (GetInfo0() == kNone) return HMF_E_NOTFOUND;
    HMFVariantInit(out);
    out->vt = HMF_VT_UI4;
    out->ulVal = static_cast<uint32_t>(GetInfo0());
    return 0;
  }
  if (id == HMF_OBJINFO_1) {
    // Presence is tested on the narrow form because a wide string cannot tell unset text from
    // empty text.
    if (GetInfo1Ascii() == nullptr) return HMF_E_NOTFOUND;
    // Allocated before the variant is touched, so running out of memory leaves the caller's value
    // as it was.
    uint16_t* text = NewUnits(GetInfo1());
    if (text == nullptr) return HMF_E_OUTOFMEMORY;
    HMFVariantInit(out);
    out->vt = HMF_VT_WSTR;
    out->pwszVal = text;
    return 0;
  }
  return HMF_E_INVALIDARG;
}

int32_t CTandorHMFBase::SetObjectInformation(HMFObjInfoID id, tagHMFVariant* value) {
  if (value == nullptr) return HMF_E_INVALIDARG;
  // The kind must match the id: information 0 takes HMF_VT_UI4 and information 1 takes
  // HMF_VT_WSTR. Any other pairing, such as text for 0, falls through to HMF_E_INVALIDARG.
  if (id == HMF_OBJINFO_0 && value->vt == HMF_VT_UI4) {
    SetInfo0(value->ulVal);
    return 0;
  }
  if (id == HMF_OBJINFO_1 && value->vt == HMF_VT_WSTR) {
    return SetInfo1(value->pwszVal) != 0 ? 0 : HMF_E_OUTOFMEMORY;
  }
  return HMF_E_INVALIDARG;
}

int32_t CTandorHMFBase::RemoveObjectInformation(HMFObjInfoID id) {
  if (id == HMF_OBJINFO_0) {
    // Removal writes the marker that GetObjectInformation reads as "not found".
    SetInfo0(kNone);
  } else if (id == HMF_OBJINFO_1) {
    RemoveInfo1();
  } else {
    return HMF_E_INVALIDARG;
  }
  return 0;
}

int32_t CTandorHMFBase::InternetGetURL(wchar_t*, unsigned long, void*, void*, HMFGetURLCallback) {
  return 0;
}

int32_t CTandorHMFBase::GetEventSourceCount() {
  return GetEventSources() != nullptr ? static_cast<int32_t>(GetEventSources()->GetEventCount())
                                      : 0;
}

int32_t CTandorHMFBase::GetEventSource(unsigned long index, unsigned long* outId,
                                       tagHMFVariant* outData) {
  // Without a table the count is 0, so every index is out of range.
  if (GetEventSources() == nullptr) return HMF_E_INVALIDARG;
  return GetEventSources()->GetEvent(index, outId, outData, nullptr);
}

int32_t CTandorHMFBase::LookupEventSource(unsigned long id, tagHMFVariant* out) {
  if (GetEventSources() == nullptr) return HMF_E_NOTFOUND;
  return GetEventSources()->LookupEvent(id, out);
}

int32_t CTandorHMFBase::SetEventSource(unsigned long id, tagHMFVariant* value) {
  if (GetEventSources() == nullptr) return HMF_E_NOTAVAILABLE;
  return GetEventSources()->SetEventData(id, value);
}

int32_t CTandorHMFBase::LookupEventSink(unsigned long id, tagHMFVariant* out) {
  if (GetEventSinks() == nullptr) return HMF_E_NOTFOUND;
  return GetEventSinks()->LookupEvent(id, out);
}

int32_t CTandorHMFBase::SetEventSink(unsigned long id, tagHMFVariant* value) {
  if (GetEventSinks() == nullptr) return HMF_E_NOTAVAILABLE;
  return GetEventSinks()->SetEventData(id, value);
}

// Offers the event to each enumerated container that has both an object and a sink table. The
// result is 0 even when nobody listens.
int32_t CTandorHMFBase::NotifyEvent(unsigned long eventId) {
  EnumHolder holder;
  if (StartEnumContainer(&holder.e) == 0 || holder.e == nullptr) return HMF_E_NOTAVAILABLE;
  while (IHMFContainerBase* c = holder.e->Next()) {
    CTandorHMFBase* host = HostOf(c);
    if (host->m_pObject == nullptr || host->GetEventSinks() == nullptr) continue;
    void* sink = nullptr;
    if (host->m_pObject->GetHMFInterface(HMF_IID_OBJECT_EVENT_SINK, &sink) < 0 || sink == nullptr) {
      continue;
    }
    tagHMFVariant data;
    HMFVariantInit(&data);
    // The receiver's own table decides: OnEvent runs only if it has an entry for this id, and gets
    // the data of that entry. The variant is local and is cleared afterwards, so a sink must not
    // keep the pointer.
    if (host->GetEventSinks()->LookupEvent(eventId, &data) == 0) {
      static_cast<IHMFObjectEventSink*>(sink)->OnEvent(eventId, &data);
    }
    HMFVariantClear(&data);
  }
  return 0;
}

int32_t CTandorHMFBase::NotifyParent(unsigned long code, tagHMFVariant* data) {
  const int32_t found = DoFindParent();
  // The parent must be found, have a live object and offer the sink; each missing step has its own
  // error. The parent receives this container's id and name to tell its children apart.
  if (found != 0) return found;
  CTandorHMFBase* parent = HostOf(m_pParent);
  if (parent->m_pObject == nullptr) return HMF_E_NOOBJECT;
  void* sink = nullptr;
  const int32_t asked = parent->m_pObject->GetHMFInterface(HMF_IID_OBJECT_CHILD_NOTIFY_SINK, &sink);
  if (asked < 0) return asked;
  if (sink == nullptr) return HMF_E_NOINTERFACE;
  return static_cast<IHMFChildNotifySink*>(sink)->OnChildNotify(code, data, GetOwnID(),
                                                                GetWideName().c_str());
}

// With children 3, 5 and 7 and childId 5, HMF_CHILD_ONLY reaches 5, HMF_CHILD_ALL_BUT reaches 3
// and 7, and any other option reaches all three. A failing child does not stop the loop.
int32_t CTandorHMFBase::SendChildCmd(unsigned long command, tagHMFVariant* data,
                                     HMFChildCmdOpt option, unsigned long childId) {
  const int32_t found = DoFindChildren();
  if (found != 0) return found;
  int32_t last = 0;
  for (uint32_t i = 0; i < m_nChildCount; ++i) {
    CTandorHMFBase* child = HostOf(m_ppChildren[i]);
    const bool named = child->GetOwnID() == childId;
    if ((option == HMF_CHILD_ONLY && !named) || (option == HMF_CHILD_ALL_BUT && named)) continue;
    if (child->m_pObject == nullptr) {
      last = HMF_E_NOOBJECT;
      continue;
    }
    void* sink = nullptr;
    const int32_t asked = child->m_pObject->GetHMFInterface(HMF_IID_OBJECT_CHILD_CMD_SINK, &sink);
    if (asked < 0 || sink == nullptr) {
      last = asked < 0 ? asked : HMF_E_NOINTERFACE;
      continue;
    }
    const int32_t r = static_cast<IHMFChildCmdSink*>(sink)->OnChildCmd(command, data);
    // A later success does not erase an earlier failure, so the caller gets the last failure. It
    // gets 0 if there was none, which includes the case where no child matched.
    if (r < 0) last = r;
  }
  return last;
}

int32_t CTandorHMFBase::QueryChildState(unsigned long childId, unsigned long stateId,
                                        tagHMFVariant* in, tagHMFVariant* out) {
  const int32_t found = DoFindChildren();
  if (found != 0) return found;
  for (uint32_t i = 0; i < m_nChildCount; ++i) {
    CTandorHMFBase* child = HostOf(m_ppChildren[i]);
    // Stops at the first child with this id and returns its answer, whereas SendChildCmd goes on
    // through the list.
    if (child->GetOwnID() != childId) continue;
    if (child->m_pObject == nullptr) return HMF_E_NOOBJECT;
    void* sink = nullptr;
    const int32_t asked = child->m_pObject->GetHMFInterface(HMF_IID_OBJECT_CHILD_CMD_SINK, &sink);
    if (asked < 0) return asked;
    if (sink == nullptr) return HMF_E_NOINTERFACE;
    return static_cast<IHMFChildCmdSink*>(sink)->OnQueryState(stateId, in, out);
  }
  return HMF_E_NOTFOUND;
}

int32_t CTandorHMFBase::GetChildObjectCount() {
  const int32_t found = DoFindChildren();
  // The result is either a count or the error of the search, so it must be checked before use as a
  // count.
  return found != 0 ? found : static_cast<int32_t>(m_nChildCount);
}

int32_t CTandorHMFBase::GetChildObject(unsigned long index, unsigned long* outId,
                                       wchar_t* nameBuffer, unsigned long bufferLength) {
  const int32_t found = DoFindChildren();
  if (found != 0) return found;
  if (index >= m_nChildCount) return HMF_E_INVALIDARG;
  CTandorHMFBase* child = HostOf(m_ppChildren[index]);
  if (outId != nullptr) *outId = child->GetOwnID();
  // The zero length is ruled out first because bufferLength - 1 is unsigned and would wrap to a
  // huge value.
  if (nameBuffer != nullptr && bufferLength > 0) {
    const std::wstring& name = child->GetWideName();
    // Leaves room for the terminator: a six-character name in a buffer of 4 gives three characters
    // and a zero. The cut is not reported.
    const size_t n = name.size() < bufferLength - 1 ? name.size() : bufferLength - 1;
    std::wmemcpy(nameBuffer, name.c_str(), n);
    nameBuffer[n] = 0;
  }
  return 0;
}
