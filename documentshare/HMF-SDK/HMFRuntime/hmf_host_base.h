// The host side of one embedded object: loads the bundle that serves its
// component name, creates, activates, draws, deactivates and releases the
// object, and answers the container interface from its property bag and
// its own transient sets. The page node derives from it and overrides the
// hooks after the container's slots.
//
// The base neither releases the object nor unloads the bundle when it is
// destroyed: its owner deactivates and releases the object first.
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/base/hmf_interface.h"
#include "documentshare/HMF-SDK/HMFBase/hmf_property_bag.h"
#include "documentshare/HMF-SDK/HMFRuntime/hmf_loader.h"

class CTandorHMFBase : public IHMFContainerBase, public CHMFPropertyBag {
 public:
  // DoCreateObject results.
  enum { kCreated = 0, kRefused = 1, kFailed = 2 };

  CTandorHMFBase();
  CTandorHMFBase(const CTandorHMFBase&) = delete;
  CTandorHMFBase& operator=(const CTandorHMFBase&) = delete;

  // ---- IHMFContainerBase, slots 0-42 ----------------------------------------
  int32_t GetHMFInterface(HMFInterfaceID id, void** out) override;
  int32_t GetUsageMode() override;
  int32_t Alloc(unsigned long size, void** out) override;
  int32_t Realloc(void* block, unsigned long size, void** out) override;
  void Free(void* block) override;
  tagHMFVdData* ClearVdData(tagHMFVdData* data) override;
  void ClearVariant(tagHMFVariant* value) override;
  int32_t GetParentWindow(void** out) override;
  int32_t GetPosition(tagHMFRect* out) override;
  int32_t InvalidateInactiveUI() override;
  int32_t ShowPropertyPages(unsigned long page) override;
  int32_t GetPersistProperty(unsigned long id, tagHMFVariant* out) override;
  int32_t SetPersistProperty(unsigned long id, tagHMFVariant* value) override;
  int32_t RemovePersistProperty(unsigned long id) override;
  int32_t RemoveAllPersistProperties() override;
  int32_t GetPersistFile(unsigned long id, wchar_t** out) override;
  // Refused: a file entry has no stored form, and one entry would make the
  // whole bag unwritable.
  int32_t SetPersistFile(unsigned long id, wchar_t* path) override;
  int32_t RemovePersistFile(unsigned long id) override;
  int32_t RemoveAllPersistFiles() override;
  int32_t GetTransientProperty(unsigned long id, tagHMFVariant* out) override;
  int32_t SetTransientProperty(unsigned long id, tagHMFVariant* value) override;
  int32_t RemoveTransientProperty(unsigned long id) override;
  int32_t RemoveAllTransientProperties() override;
  int32_t GetTransientFile(unsigned long id, wchar_t** out) override;
  int32_t SetTransientFile(unsigned long id, wchar_t* path) override;
  int32_t RemoveTransientFile(unsigned long id) override;
  int32_t RemoveAllTransientFiles() override;
  int32_t GetObjectInformation(HMFObjInfoID id, tagHMFVariant* out) override;
  int32_t SetObjectInformation(HMFObjInfoID id, tagHMFVariant* value) override;
  int32_t RemoveObjectInformation(HMFObjInfoID id) override;
  // No transfer is made; the callback is never called.
  int32_t InternetGetURL(wchar_t* url, unsigned long flags, void* p1, void* p2,
                         HMFGetURLCallback callback) override;
  int32_t GetEventSourceCount() override;
  int32_t GetEventSource(unsigned long index, unsigned long* outId,
                         tagHMFVariant* outData) override;
  int32_t LookupEventSource(unsigned long id, tagHMFVariant* out) override;
  int32_t SetEventSource(unsigned long id, tagHMFVariant* value) override;
  int32_t LookupEventSink(unsigned long id, tagHMFVariant* out) override;
  int32_t SetEventSink(unsigned long id, tagHMFVariant* value) override;
  int32_t NotifyEvent(unsigned long eventId) override;
  int32_t NotifyParent(unsigned long code, tagHMFVariant* data) override;
  int32_t SendChildCmd(unsigned long command, tagHMFVariant* data, HMFChildCmdOpt option,
                       unsigned long childId) override;
  int32_t QueryChildState(unsigned long childId, unsigned long stateId, tagHMFVariant* in,
                          tagHMFVariant* out) override;
  int32_t GetChildObjectCount() override;
  int32_t GetChildObject(unsigned long index, unsigned long* outId, wchar_t* nameBuffer,
                         unsigned long bufferLength) override;

  // ---- hooks, after the container's slots ------------------------------------
  ~CTandorHMFBase() override;
  virtual int SetModifiedFlag(unsigned char modified);
  // Non-zero: go on with the first creation.
  virtual int DoInitObject();
  virtual int DoGetUsageMode();
  // Non-zero with *out set: an enumeration of the document's containers.
  virtual int StartEnumContainer(IEnumHMF** out);
  virtual void* GetGpcModule();
  virtual void* GetGpcCookie();
  // Non-zero: the new object is accepted.
  virtual int OnCreateObject(int mode);

  // ---- host operations ---------------------------------------------------------
  // An object never stored: a local media file with its size, or an
  // address as source and size 0. 1 or 0.
  int CreateOnFile(const wchar_t* componentName, const wchar_t* localFile, const wchar_t* source,
                   unsigned long fileSize);
  int SetLocalFile(const wchar_t* path);
  // kCreated, kRefused (the object declined; no error), kFailed.
  int DoCreateObject(int mode);
  // 0, or what the creation answered.
  int ActivateHMF();
  int DeactivateHMF();
  // An inactive object is activated for the draw and deactivated after.
  bool DrawHMF(void* port, tagHMFRect* rect);
  int SetParentWindow(void* parent);
  int32_t DoFindParent();
  int32_t DoFindChildren();

  IHMFObjectBase* GetHMFObject() const { return m_pObject; }
  HMFBundleRef GetBundle() const { return m_hBundle; }
  bool IsActive() const { return m_bActive != 0; }
  bool IsInitialised() const { return m_bInitialised != 0; }
  bool IsReleaseOnDeactivate() const { return m_bReleaseOnDeactivate != 0; }
  const wchar_t* GetLocalFile() const { return m_pszLocalFile; }
  void SetPosition(const tagHMFRect& r) { m_position = r; }

 protected:
  IHMFObjectBase* m_pObject = nullptr;
  HMFBundleRef m_hBundle = nullptr;
  unsigned char m_bReleaseOnDeactivate = 0;
  unsigned char m_bCreatedOnFile = 0;
  wchar_t* m_pszLocalFile = nullptr;
  unsigned char m_bInitialised = 0;
  unsigned char m_bActive = 0;
  void* m_pParentWindow = nullptr;
  tagHMFRect m_position{0, 0, 0, 0};
  CHMFPropSet* m_pTransientProps = nullptr;
  CHMFFileSet* m_pTransientFiles = nullptr;
  IHMFContainerBase* m_pParent = nullptr;
  unsigned char m_bChildrenFound = 0;
  uint32_t m_nChildCount = 0;
  IHMFContainerBase** m_ppChildren = nullptr;
};
