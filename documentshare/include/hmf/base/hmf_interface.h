// The contract between the document host and the embedded-object bundles:
// the value records, the interface ids, every interface with its operations
// in slot order (the order is the binary contract; keep it), the result
// codes and the helpers both sides use.
//
// Results are signed 32-bit codes: 0 or positive is success, bit 31 set an
// error. Text arguments are zero-terminated wide text unless an operation
// says UTF-8; text inside a variant is 16-bit (kind 12).
#pragma once

#include <cstdint>

// ---- result codes ------------------------------------------------------------
inline constexpr int32_t HMF_E_OUTOFMEMORY = static_cast<int32_t>(0x80000002u);
inline constexpr int32_t HMF_E_INVALIDARG = static_cast<int32_t>(0x80000003u);
inline constexpr int32_t HMF_E_NOINTERFACE = static_cast<int32_t>(0x80000004u);
inline constexpr int32_t HMF_E_NOTAVAILABLE = static_cast<int32_t>(0x80000008u);
inline constexpr int32_t HMF_E_NOTFOUND = static_cast<int32_t>(0x80000011u);
inline constexpr int32_t HMF_E_NOPARENT = static_cast<int32_t>(0x80000013u);
inline constexpr int32_t HMF_E_NOOBJECT = static_cast<int32_t>(0x80000014u);
inline constexpr int32_t HMF_E_NOTACTIVE = static_cast<int32_t>(0x80000018u);
inline constexpr int32_t HMF_E_REFUSED = static_cast<int32_t>(0x80000019u);

// ---- records -----------------------------------------------------------------

// A block of bytes owned by the record (new[]).
struct tagHMFVdData {
  uint32_t size;
  unsigned char* data;
};

// Variant kinds: 0 empty; 1-3 one byte; 4-5 16 bits; 6-7 32-bit integer;
// 8 float; 9 double; 10 narrow text (owned, new[]); 11 a data block (its
// bytes owned); 12 16-bit text (owned, new[]). Kinds above 12 are invalid.
// The payload keeps pointers, so in memory it is pointer-sized; the stored
// form (hmf_stream.h) keeps the fixed widths.
enum HMFVariantKind : uint32_t {
  HMF_VT_EMPTY = 0,
  HMF_VT_I1 = 1,
  HMF_VT_UI1 = 2,
  HMF_VT_BOOL = 3,
  HMF_VT_I2 = 4,
  HMF_VT_UI2 = 5,
  HMF_VT_I4 = 6,
  HMF_VT_UI4 = 7,
  HMF_VT_R4 = 8,
  HMF_VT_R8 = 9,
  HMF_VT_STR = 10,
  HMF_VT_VDDATA = 11,
  HMF_VT_WSTR = 12,
};

struct tagHMFVariant {
  uint32_t vt;
  union {
    unsigned char bVal;
    uint16_t wVal;
    int32_t lVal;
    uint32_t ulVal;
    float fltVal;
    double dblVal;
    char* pszVal;
    uint16_t* pwszVal;
    tagHMFVdData vdVal;
    unsigned char raw[sizeof(tagHMFVdData)];
  };
};

struct tagHMFRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

struct tagHMFSize {
  int32_t cx;
  int32_t cy;
};

// Records of the runtime and toolbar interfaces; their layouts belong to the
// operations that use them.
struct tagHMFUserInfo;
struct tagPOINT;
struct tagHMFTBItem;
struct tagHMFPropPageCmd;

// ---- ids and modes -------------------------------------------------------------
enum HMFInterfaceID : uint32_t {
  HMF_IID_CONTAINER_BASE = 0,
  HMF_IID_CONTAINER_RUNTIME = 1,
  HMF_IID_CONTAINER_TOOLBAR = 2,
  HMF_IID_OBJECT_BASE = 3,
  HMF_IID_OBJECT_AUTHOR = 4,
  HMF_IID_OBJECT_RUNTIME = 5,
  HMF_IID_OBJECT_EVENT_SINK = 7,
  HMF_IID_OBJECT_CHILD_NOTIFY_SINK = 8,
  HMF_IID_OBJECT_CHILD_CMD_SINK = 9,
  HMF_IID_OBJECT_TOOLBAR_SINK = 11,
  HMF_IID_OBJECT_MSG_ROUTER = 0x1fffffff,
};

// 0 online work, 2 otherwise, 1 a container that does not decide.
enum HMFUsageMode : uint32_t {
  HMF_USAGE_ONLINE = 0,
  HMF_USAGE_UNDECIDED = 1,
  HMF_USAGE_OFFLINE = 2
};

enum HMFObjInfoID : uint32_t { HMF_OBJINFO_0 = 0, HMF_OBJINFO_1 = 1 };

// 0 no saved source, 1 restored with its saved source, 2 just created on a
// local file or an address.
enum HMFCtx : uint32_t { HMF_CTX_NONE = 0, HMF_CTX_RESTORED = 1, HMF_CTX_CREATED = 2 };

// 0 every child, 1 only the named child, 2 every child but it.
enum HMFChildCmdOpt : uint32_t { HMF_CHILD_ALL = 0, HMF_CHILD_ONLY = 1, HMF_CHILD_ALL_BUT = 2 };

// Module types of message routing.
enum enumMODULE_TYPE : uint32_t {
  MODULE_TYPE_OBJECT = 0,
  MODULE_TYPE_STREAMING = 1,
  MODULE_TYPE_HOST = 2,
  MODULE_TYPE_VIEWER = 3,
};

enum HMFGetURLEvent : uint32_t {};
enum HMFMuteStatus : uint32_t {};
enum HMFTokenState : uint32_t {};
enum HMFUsersChange : uint32_t {};
enum HMFSysCmd : uint32_t {};
enum HMFPropPageEvent : uint32_t {};

// The persistent property that holds the object's media address or path.
inline constexpr unsigned long HMF_PROP_URL = 5;

// The version HMFGetInterfaceVersion must answer.
inline constexpr int HMF_INTERFACE_VERSION = 5;

typedef void (*HMFGetURLCallback)(HMFGetURLEvent, unsigned char*, unsigned long, unsigned long,
                                  void*, unsigned char*);

// ---- interfaces ------------------------------------------------------------------
// No destructors: objects end through Release.

class IHMFContainerBase {
 public:
  virtual int32_t GetHMFInterface(HMFInterfaceID id, void** out) = 0;
  virtual int32_t GetUsageMode() = 0;
  virtual int32_t Alloc(unsigned long size, void** out) = 0;
  virtual int32_t Realloc(void* block, unsigned long size, void** out) = 0;
  virtual void Free(void* block) = 0;
  virtual tagHMFVdData* ClearVdData(tagHMFVdData* data) = 0;
  virtual void ClearVariant(tagHMFVariant* value) = 0;
  virtual int32_t GetParentWindow(void** out) = 0;
  virtual int32_t GetPosition(tagHMFRect* out) = 0;
  virtual int32_t InvalidateInactiveUI() = 0;
  virtual int32_t ShowPropertyPages(unsigned long page) = 0;
  virtual int32_t GetPersistProperty(unsigned long id, tagHMFVariant* out) = 0;
  virtual int32_t SetPersistProperty(unsigned long id, tagHMFVariant* value) = 0;
  virtual int32_t RemovePersistProperty(unsigned long id) = 0;
  virtual int32_t RemoveAllPersistProperties() = 0;
  virtual int32_t GetPersistFile(unsigned long id, wchar_t** out) = 0;
  virtual int32_t SetPersistFile(unsigned long id, wchar_t* path) = 0;
  virtual int32_t RemovePersistFile(unsigned long id) = 0;
  virtual int32_t RemoveAllPersistFiles() = 0;
  virtual int32_t GetTransientProperty(unsigned long id, tagHMFVariant* out) = 0;
  virtual int32_t SetTransientProperty(unsigned long id, tagHMFVariant* value) = 0;
  virtual int32_t RemoveTransientProperty(unsigned long id) = 0;
  virtual int32_t RemoveAllTransientProperties() = 0;
  virtual int32_t GetTransientFile(unsigned long id, wchar_t** out) = 0;
  virtual int32_t SetTransientFile(unsigned long id, wchar_t* path) = 0;
  virtual int32_t RemoveTransientFile(unsigned long id) = 0;
  virtual int32_t RemoveAllTransientFiles() = 0;
  virtual int32_t GetObjectInformation(HMFObjInfoID id, tagHMFVariant* out) = 0;
  virtual int32_t SetObjectInformation(HMFObjInfoID id, tagHMFVariant* value) = 0;
  virtual int32_t RemoveObjectInformation(HMFObjInfoID id) = 0;
  virtual int32_t InternetGetURL(wchar_t* url, unsigned long flags, void* p1, void* p2,
                                 HMFGetURLCallback callback) = 0;
  virtual int32_t GetEventSourceCount() = 0;
  virtual int32_t GetEventSource(unsigned long index, unsigned long* outId,
                                 tagHMFVariant* outData) = 0;
  virtual int32_t LookupEventSource(unsigned long id, tagHMFVariant* out) = 0;
  virtual int32_t SetEventSource(unsigned long id, tagHMFVariant* value) = 0;
  virtual int32_t LookupEventSink(unsigned long id, tagHMFVariant* out) = 0;
  virtual int32_t SetEventSink(unsigned long id, tagHMFVariant* value) = 0;
  virtual int32_t NotifyEvent(unsigned long eventId) = 0;
  virtual int32_t NotifyParent(unsigned long code, tagHMFVariant* data) = 0;
  virtual int32_t SendChildCmd(unsigned long command, tagHMFVariant* data, HMFChildCmdOpt option,
                               unsigned long childId) = 0;
  virtual int32_t QueryChildState(unsigned long childId, unsigned long stateId, tagHMFVariant* in,
                                  tagHMFVariant* out) = 0;
  virtual int32_t GetChildObjectCount() = 0;
  virtual int32_t GetChildObject(unsigned long index, unsigned long* outId, wchar_t* nameBuffer,
                                 unsigned long bufferLength) = 0;
};

class IHMFContainerRuntime {
 public:
  virtual int32_t IsConnected() = 0;
  virtual int32_t GetOpenMode() = 0;
  virtual int32_t SendCommandDataToAll(unsigned char* data, unsigned long length,
                                       unsigned char) = 0;
  virtual int32_t SendCommandDataToUser(unsigned char* data, unsigned long length,
                                        unsigned long userId, unsigned char) = 0;
  virtual int32_t SendBlockData(unsigned long blockId, unsigned char* data, unsigned long length,
                                tagHMFVdData*) = 0;
  virtual int32_t SendBlockDataInFile(unsigned long blockId, wchar_t* path, tagHMFVdData*) = 0;
  virtual int32_t RemoveBlockDataInFile(unsigned long blockId) = 0;
  virtual int32_t RequestAllBlockDataID() = 0;
  virtual int32_t RequestBlockData(unsigned long blockId) = 0;
  virtual int32_t UpdateBlockDataProgress(unsigned long blockId, unsigned long) = 0;
  virtual int32_t RemoveBlockData(unsigned long blockId) = 0;
  virtual int32_t RemoveAllBlockData() = 0;
  virtual int32_t PublishParameterData(unsigned long id, unsigned char* data,
                                       unsigned long length) = 0;
  virtual int32_t AppendParameterData(unsigned long id, unsigned char* data,
                                      unsigned long length) = 0;
  virtual int32_t RequestParameterData(unsigned long id) = 0;
  virtual int32_t RemoveParameterData(unsigned long id) = 0;
  virtual int32_t RemoveAllParameterData() = 0;
  virtual int32_t GetUserRole() = 0;
  virtual int32_t GetLocalUserID(unsigned long* out) = 0;
  virtual int32_t GetPresenterID(unsigned long* out) = 0;
  virtual int32_t GetHostID(unsigned long* out) = 0;
  virtual int32_t GetTotalUserCount() = 0;
  virtual int32_t GetUserID(unsigned long index, unsigned long* out) = 0;
  virtual int32_t GetUserInfoByID(unsigned long userId, tagHMFUserInfo* out) = 0;
  virtual int32_t IsSelfMuted(unsigned char* out) = 0;
  virtual int32_t IsUserMuted(unsigned long userId, unsigned char* out) = 0;
  virtual int32_t GetAllUsersMuteStatus(HMFMuteStatus* out) = 0;
  virtual int32_t MuteSelf(unsigned char) = 0;
  virtual int32_t MuteUser(unsigned long userId, unsigned char) = 0;
  virtual int32_t MuteAllUsers(unsigned char) = 0;
  virtual int32_t IsHoldingToken(unsigned long tokenId) = 0;
  virtual int32_t GetTokenState(unsigned long tokenId, HMFTokenState* out,
                                unsigned long* outUser) = 0;
  virtual int32_t RequestToken(unsigned long tokenId, tagHMFVdData*) = 0;
  virtual int32_t ReleaseToken(unsigned long tokenId, tagHMFVdData*) = 0;
  virtual int32_t AssignTokenToUser(unsigned long tokenId, unsigned long userId, tagHMFVdData*) = 0;
  virtual int32_t AssignTokenToSelf(unsigned long tokenId, tagHMFVdData*) = 0;
  virtual int32_t DepriveToken(unsigned long tokenId, tagHMFVdData*) = 0;
  virtual int32_t SetStatus(unsigned long, unsigned long, tagHMFVdData*) = 0;
  virtual int32_t GetStatus(unsigned long, unsigned long, unsigned long* out) = 0;
  virtual int32_t SetModified() = 0;
  virtual int32_t IsInteractive() = 0;
};

class IHMFContainerToolbar {
 public:
  virtual int32_t ReplaceToolbar(tagHMFTBItem* items, unsigned long count, void*, unsigned short,
                                 unsigned short, unsigned long, unsigned long, unsigned long) = 0;
  virtual int32_t RestoreToolbar() = 0;
  virtual int32_t IsItemEnabled(unsigned long itemId) = 0;
  virtual int32_t EnableItem(unsigned long itemId, unsigned char) = 0;
  virtual int32_t IsButtonChecked(unsigned long itemId) = 0;
  virtual int32_t CheckButton(unsigned long itemId, unsigned char) = 0;
  virtual int32_t GetButtonImage(unsigned long itemId) = 0;
  virtual int32_t SetButtonImage(unsigned long itemId, unsigned long image) = 0;
  virtual int32_t GetComboBoxWindow(unsigned long itemId) = 0;
  virtual int32_t GetItemRect(unsigned long itemId, tagHMFRect* out) = 0;
};

class IHMFObjectBase {
 public:
  virtual int32_t GetHMFInterface(HMFInterfaceID id, void** out) = 0;
  virtual int32_t Release() = 0;
  virtual int32_t IsReleaseOnKillActive(HMFUsageMode mode) = 0;
  virtual int32_t OnSetActive(unsigned char again) = 0;
  virtual int32_t OnKillActive() = 0;
  virtual int32_t DrawInactiveUI(void* port, tagHMFRect* rect) = 0;
  virtual int32_t CreateActiveUI(void* parent, tagHMFRect* rect) = 0;
  virtual int32_t DestroyActiveUI() = 0;
  virtual int32_t OnPositionChanged(tagHMFRect* rect) = 0;
  virtual int32_t OnParentWindowChanged(void* parent) = 0;
};

class IHMFObjectAuthor {
 public:
  virtual int32_t GetPropertyPageCount() = 0;
  virtual int32_t GetPropertyPageResource(unsigned long index, short*, void**) = 0;
  virtual int32_t OnPropertyPage(void* window, unsigned long index, HMFPropPageEvent, unsigned long,
                                 tagHMFPropPageCmd*) = 0;
  virtual int32_t GetFitSize(tagHMFSize* out) = 0;
  virtual int32_t OnStartSlideShow() = 0;
};

class IHMFObjectRuntime {
 public:
  virtual int32_t OnCommandData(unsigned char* data, unsigned long length, unsigned long,
                                unsigned long) = 0;
  virtual int32_t OnAllBlockDataID(unsigned long count, unsigned long* ids, tagHMFVdData*) = 0;
  virtual int32_t OnBlockDataID(unsigned long blockId, tagHMFVdData*) = 0;
  virtual int32_t OnBlockData(unsigned long blockId, unsigned char* data, unsigned long length) = 0;
  virtual int32_t OnBlockDataRemoved(unsigned long blockId) = 0;
  virtual int32_t OnAllBlockDataRemoved() = 0;
  virtual int32_t OnFileDownloadProgress(unsigned long blockId, wchar_t* name, wchar_t* path,
                                         unsigned long, unsigned long, tagHMFVdData*) = 0;
  virtual int32_t OnBlockDataInFileRemoved(unsigned long blockId) = 0;
  virtual int32_t OnParameterData(unsigned long id, unsigned char* data, unsigned long length) = 0;
  virtual int32_t OnParameterDataAppended(unsigned long id, unsigned char* data,
                                          unsigned long length) = 0;
  virtual int32_t OnParameterDataRemoved(unsigned long id) = 0;
  virtual int32_t OnAllParameterDataRemoved() = 0;
  virtual int32_t OnUserRoleChanged(unsigned long role) = 0;
  virtual int32_t OnUsersChanged(HMFUsersChange change, unsigned long userId) = 0;
  virtual int32_t OnMute(unsigned long userId, unsigned char muted) = 0;
  virtual int32_t OnSystemCommand(HMFSysCmd command, tagHMFVariant* data) = 0;
  virtual int32_t OnStatusChanged(unsigned long, unsigned long, unsigned long, tagHMFVdData*) = 0;
  virtual int32_t SetProperty(wchar_t* name, wchar_t* value) = 0;
};

class IHMFMsgRouter {
 public:
  virtual int RouteMessage(enumMODULE_TYPE from, enumMODULE_TYPE to, unsigned long message,
                           unsigned long param, void* p1, void* p2) = 0;
};

// Object-side sinks the host asks for by id 7, 8 and 9.
class IHMFObjectEventSink {
 public:
  virtual int32_t Reserved0() = 0;
  virtual int32_t Reserved1() = 0;
  virtual int32_t OnEvent(unsigned long eventId, tagHMFVariant* data) = 0;
};

class IHMFChildNotifySink {
 public:
  virtual int32_t OnChildNotify(unsigned long code, tagHMFVariant* data, unsigned long childId,
                                const wchar_t* childName) = 0;
};

class IHMFChildCmdSink {
 public:
  virtual int32_t OnChildCmd(unsigned long command, tagHMFVariant* data) = 0;
  virtual int32_t OnQueryState(unsigned long stateId, tagHMFVariant* in, tagHMFVariant* out) = 0;
};

// The object's side of the container toolbar, asked for by id 11: the
// toolbar's events by item index.
class IHMFObjectToolbarSink {
 public:
  virtual int32_t GetTooltipText(unsigned long index, wchar_t* text, unsigned long size) = 0;
  virtual int32_t OnButtonCmd(unsigned long index) = 0;
  virtual int32_t OnDropdownCmd(unsigned long index, tagPOINT* point, unsigned long) = 0;
  virtual int32_t OnComboBoxCmd(unsigned long index, unsigned short, unsigned long) = 0;
  virtual int32_t OnComboBoxEdit(unsigned long, unsigned long, unsigned long, unsigned long,
                                 unsigned long) = 0;
  virtual int32_t OnComboBoxOwnerDraw(unsigned long index, unsigned long, void*) = 0;
};

// The host's enumerator over the containers of one document.
class IEnumHMF {
 public:
  virtual IHMFContainerBase* Next() = 0;
  virtual bool Reset() = 0;
  virtual void Release() = 0;
};

// ---- bundle exports ------------------------------------------------------------------
// Looked up by these plain names after loading.
extern "C" {
typedef int (*PFN_HMFInitialize)();
typedef int (*PFN_HMFCleanup)();
typedef int (*PFN_HMFDeleteInstance)();
typedef int (*PFN_HMFGetInterfaceVersion)();
typedef int (*PFN_HMFCreateInstance)(IHMFContainerBase* container, const char* componentName,
                                     HMFCtx context, void* data1, void* data2, unsigned char mode,
                                     IHMFObjectBase** outObject);
}

// ---- helpers ---------------------------------------------------------------------------
void HMFVariantInit(tagHMFVariant* v);
// Null gives 0; frees what the value owns and zeroes it.
int HMFVariantClear(tagHMFVariant* v);
// 1, or 0 (destination kind 0) when an allocation fails.
int HMFVariantCopy(tagHMFVariant* to, const tagHMFVariant* from);
tagHMFVdData* HMFVdDataClear(tagHMFVdData* d);
int HMFVdDataCopy(tagHMFVdData* to, const tagHMFVdData* from);
// Null source: 0, nothing written. Else a new[] copy, 1 (0 when short of
// memory). The wide form measures up to 1024 characters (a longer text
// gives an empty copy); the narrow form copies at most 1024 bytes.
int HMFAllocCopyStr(wchar_t** to, const wchar_t* from);
int HMFAllocCopyStr(char** to, const char* from);
int HMFAllocCopyStr(uint16_t** to, const uint16_t* from);
// Kind 12 to kind 10 (ASCII up to the first other character); other kinds
// leave the destination alone. 1.
int HMFVariantStrUToA(tagHMFVariant& to, tagHMFVariant& from);

// 16-bit text length, 0 for null.
unsigned long GetPDTCHARLen(const uint16_t* text);
