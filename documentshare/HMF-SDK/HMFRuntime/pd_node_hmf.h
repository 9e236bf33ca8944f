// The node of one embedded media object on a page: a document object
// stored with the page (type 95), the host of the object, its container
// runtime and toolbar, and a node of the tree under its page node, at
// path (document id, page number, object id).
//
// Stored record (little-endian, after the object header): bag format (16),
// the property bag's main record, the large object id (-1 none), the bag's
// extra-data record. The older type 94 carries no readable bag.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "documentshare/include/hmf/base/hmf_interface.h"
#include "documentshare/HMF-SDK/HMFRuntime/hmf_host_base.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm_disp.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_node_base.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

class CPDNodeHMF;

// The document's other embedded objects, page by page.
class CEnumHMF : public IEnumHMF {
 public:
  explicit CEnumHMF(CPDNodeHMF* node);
  IHMFContainerBase* Next() override;
  bool Reset() override;
  void Release() override { delete this; }

 private:
  virtual ~CEnumHMF() = default;
  bool Check();

  CPDNodeHMF* m_pNode;
  CPDNodeBase* m_pDocument;
  size_t m_nPage = 0;
  size_t m_nChild = 0;
};

struct BackStatusInfo {
  unsigned long m_dwStatusID;
  unsigned long m_dwValue;
};

class CPDNodeHMF : public CPDIDObject,
                   public CTandorHMFBase,
                   public IHMFContainerRuntime,
                   public IHMFContainerToolbar,
                   public CPDNodeBase {
 public:
  enum : unsigned short { kObjectType = 95, kObjectTypeOld = 94 };
  enum : uint32_t { kBagFormat = 16 };

  explicit CPDNodeHMF(CPDNodeBase* pageNode);
  ~CPDNodeHMF() override;

  // ---- document object
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long size, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;
  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;

  // ---- node
  const CPDCommDisp* DispatchCommData(const CPDCommDisp* disp) override;
  void CloseCommLinks() override;
  bool QueryNodeInterface(QueryNode kind, void** out) override;
  unsigned long GetNodeID() const override { return GetObjectID(); }
  void SetNodeID(unsigned long id) { SetObjectID(id); }

  // ---- host hooks
  int32_t GetHMFInterface(HMFInterfaceID id, void** out) override;
  int DoGetUsageMode() override;
  int StartEnumContainer(IEnumHMF** out) override;
  void* GetGpcModule() override { return nullptr; }
  void* GetGpcCookie() override { return nullptr; }
  int SetModifiedFlag(unsigned char) override { return 1; }
  int DoInitObject() override { return 1; }

  // ---- container runtime
  int32_t IsConnected() override;
  int32_t GetOpenMode() override;
  int32_t SendCommandDataToAll(unsigned char* data, unsigned long length, unsigned char) override;
  int32_t SendCommandDataToUser(unsigned char* data, unsigned long length, unsigned long userId,
                                unsigned char) override;
  int32_t SendBlockData(unsigned long blockId, unsigned char* data, unsigned long length,
                        tagHMFVdData* vd) override;
  int32_t SendBlockDataInFile(unsigned long blockId, wchar_t* path, tagHMFVdData* vd) override;
  int32_t RemoveBlockDataInFile(unsigned long blockId) override;
  int32_t RequestAllBlockDataID() override;
  int32_t RequestBlockData(unsigned long blockId) override;
  int32_t UpdateBlockDataProgress(unsigned long received, unsigned long total) override;
  int32_t RemoveBlockData(unsigned long blockId) override;
  int32_t RemoveAllBlockData() override;
  int32_t PublishParameterData(unsigned long id, unsigned char* data,
                               unsigned long length) override;
  int32_t AppendParameterData(unsigned long id, unsigned char* data,
                              unsigned long length) override;
  int32_t RequestParameterData(unsigned long id) override;
  int32_t RemoveParameterData(unsigned long id) override;
  int32_t RemoveAllParameterData() override;
  int32_t GetUserRole() override;
  int32_t GetLocalUserID(unsigned long* out) override;
  int32_t GetPresenterID(unsigned long* out) override;
  int32_t GetHostID(unsigned long*) override { return 0; }
  int32_t GetTotalUserCount() override;
  int32_t GetUserID(unsigned long index, unsigned long* out) override;
  int32_t GetUserInfoByID(unsigned long userId, tagHMFUserInfo* out) override;
  int32_t IsSelfMuted(unsigned char*) override { return 0; }
  int32_t IsUserMuted(unsigned long, unsigned char*) override { return 0; }
  int32_t GetAllUsersMuteStatus(HMFMuteStatus*) override { return 0; }
  int32_t MuteSelf(unsigned char) override { return 0; }
  int32_t MuteUser(unsigned long, unsigned char) override { return 0; }
  int32_t MuteAllUsers(unsigned char) override { return 0; }
  int32_t IsHoldingToken(unsigned long tokenId) override;
  int32_t GetTokenState(unsigned long tokenId, HMFTokenState* state,
                        unsigned long* user) override;
  int32_t RequestToken(unsigned long tokenId, tagHMFVdData* vd) override;
  int32_t ReleaseToken(unsigned long tokenId, tagHMFVdData* vd) override;
  int32_t AssignTokenToUser(unsigned long tokenId, unsigned long userId,
                            tagHMFVdData* vd) override;
  int32_t AssignTokenToSelf(unsigned long tokenId, tagHMFVdData* vd) override;
  int32_t DepriveToken(unsigned long tokenId, tagHMFVdData* vd) override;
  int32_t SetStatus(unsigned long statusId, unsigned long value, tagHMFVdData* vd) override;
  int32_t GetStatus(unsigned long userId, unsigned long statusId, unsigned long* out) override;
  int32_t SetModified() override { return 0; }
  int32_t IsInteractive() override { return 1; }

  // ---- container toolbar: nothing is shown
  int32_t ReplaceToolbar(tagHMFTBItem*, unsigned long, void*, unsigned short, unsigned short,
                         unsigned long, unsigned long, unsigned long) override {
    return 0;
  }
  int32_t RestoreToolbar() override { return 0; }
  int32_t IsItemEnabled(unsigned long) override { return 0; }
  int32_t EnableItem(unsigned long, unsigned char) override { return 0; }
  int32_t IsButtonChecked(unsigned long) override { return 0; }
  int32_t CheckButton(unsigned long, unsigned char) override { return 0; }
  int32_t GetButtonImage(unsigned long) override { return 0; }
  int32_t SetButtonImage(unsigned long, unsigned long) override { return 0; }
  int32_t GetComboBoxWindow(unsigned long) override { return 0; }
  int32_t GetItemRect(unsigned long, tagHMFRect*) override { return 0; }
  static bool TBIdToIndex(unsigned short id, unsigned long* index);
  static unsigned short TBIdFromIndex(unsigned long index) {
    return static_cast<unsigned short>(index + 1000);
  }
  // The toolbar's events, forwarded to the object's toolbar sink; without
  // one nothing happens (a tooltip is then empty, the answers 0).
  IHMFObjectToolbarSink* GetToolbarPtr() const;
  void TBTooltipText(unsigned long index, wchar_t* text, unsigned long size);
  void TBOnButtonCmd(unsigned long index);
  void TBOnDropdownCmd(unsigned long index, tagPOINT* point, unsigned long value);
  void TBOnComboBoxCmd(unsigned long index, unsigned short code, unsigned long value);
  int TBOnComboBoxOwnerDraw(unsigned long index, unsigned long item, void* draw);
  bool TBOnComboBoxEdit(unsigned long a, unsigned long b, unsigned long c, unsigned long d,
                        unsigned long e);

  // ---- node events
  void OnSetPresent(bool present) override;
  void OnUserChanged(CDvUser* user, unsigned long change) override;
  void OnMute(unsigned long userId, unsigned char muted) override;
  void OnSystemConnect(bool connected) override;
  void OnDestroy() override;
  void OnInactive() override;
  void OnActive() override;
  void OnSetParent(unsigned long window) override;
  void OnSize() override;
  void OnDraw(void* context, unsigned char thumbnail) override;
  void OnSetObjectTable(void* table) override;
  void OnDownloadSize(double& received, double& total) override;
  int GetHMFType() override;

  // ---- recording
  void OnQVX2RecordHMF() override;
  bool QVX2RecordFileInfo(UserDataOpt, unsigned long fileId, const unsigned char* data,
                          unsigned long size) override;
  bool QVX2RecordFileIdsInfo(UserDataOpt, unsigned long fileId, const unsigned char* data,
                             unsigned long size, unsigned long firstId,
                             unsigned long endId) override;
  bool QVX2RecordShareInfo(UserDataOpt, unsigned long blockId, unsigned long globalId,
                           const unsigned char* data, unsigned long size) override;
  bool QVX2SendPublicData(UserDataOpt, PublicDataRoom, unsigned long dataId,
                          const unsigned char* data, unsigned long size,
                          const unsigned char* added, unsigned long addedSize,
                          unsigned long param0, unsigned long param1) override;
  bool OnClearCommSharedData() override;
  bool GetLastestStatus();

  int RouteMessage(enumMODULE_TYPE from, enumMODULE_TYPE to, unsigned long message,
                   unsigned long param, void* p1, void* p2) override;

  // ---- own operations
  int32_t SetParameterData(UserDataOpt opt, unsigned long id, unsigned char* data,
                           unsigned long length);
  void UpdateStatus(unsigned long userId, unsigned long statusId, unsigned long value);
  // Persistent property 10, 0xFFFFFFFF when absent.
  unsigned long GetObjectIndex();
  // The object's rectangle in the page view's pixels.
  void GetDrawRect(tagHMFRect& rect);
  bool IsUnsupported() const { return m_nUnsupported != 0; }
  CPDNodePage* GetOwnerPage() const;
  CPDDocument* GetOwnerDocument() const;
  const std::wstring& GetCompName() const { return GetWideName(); }
  void SetLargeObjectID(unsigned long id) { m_dwLargeObjectID = static_cast<uint32_t>(id); }
  unsigned long GetLargeObjectID() const { return m_dwLargeObjectID; }
  bool IsHoldStatus() const { return m_bHoldStatus != 0; }
  bool IsNotRecorded() const { return m_bNotRecorded != 0; }
  unsigned long GetReceived() const { return m_dwReceived; }
  unsigned long GetTotal() const { return m_dwTotal; }

 protected:
  IHMFObjectRuntime* Runtime() const;

 private:
  using CPDObject::OnCommand;
  int OnFileDownLoading(const CPDCommDisp* disp, int& handled);
  int OnSharedData(const CPDCommDisp* disp, int& handled);
  int OnCommand(const CPDCommDisp* disp, int& handled);
  int OnDataInfo(const CPDCommDisp* disp, int& handled);
  int OnParamData(const CPDCommDisp* disp, int& handled);
  int OnStatus(const CPDCommDisp* disp, int& handled);
  int32_t AssignToken(unsigned long value, unsigned long tokenId, unsigned long userId,
                      tagHMFVdData* vd);
  // Unsupported (and the media code) from a media path's extension.
  void ClassifyMedia(const std::string& path, int& mediaCode);
  std::string MediaPath();
  void FindStreamedMovieBesideDocument(CPDDocument& doc);
  void MarkStreamPage();
  void SendEmptyPublicData();
  // Traces the document's clearing flag and tells the object when set.
  void TellClearing(const wchar_t* trace);
  // Recording hooks record only while recording.
  bool MayRecord() const;

  unsigned char m_bActivatedOnce = 0;
  unsigned char m_bNotRecorded = 1;
  uint32_t m_nUnsupported = 0;
  std::map<unsigned long, unsigned long> m_tokenHolders;
  uint32_t m_dwReceived = 0;
  uint32_t m_dwTotal = 0;
  // A file of the object was found damaged (counted once on its document).
  bool m_bFileDamageNoted = false;
  uint32_t m_dwLargeObjectID = 0xFFFFFFFFu;
  std::vector<BackStatusInfo> m_backStatus;
  uint32_t m_bHoldStatus = 0;
  std::map<std::pair<unsigned long, unsigned long>, unsigned long> m_status;
};

// Makes the document's object factory build embedded-object nodes for the
// codes 94 and 95: under the node of the given page (else the current one),
// created when missing; nothing without a current page. The node tree owns
// what it builds (the page's object tables keep such nodes undeleted).
void RegisterNodeHMFObjects();
