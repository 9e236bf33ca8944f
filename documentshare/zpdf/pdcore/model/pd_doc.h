// The content-independent part of every document (id, path, title, views,
// enable/visible/agenda state) and its unknown-record store: the bytes its
// records carried that this version does not understand, kept in a
// temporary file behind a large in-memory window so they can be written
// back unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

class CPDView;
class PDDocHost;
class CPDUnrecogManager;

class CPDDocManager {
 public:
  virtual ~CPDDocManager() = default;

  bool EnableDoc(unsigned char enable);
  bool SetVisible(unsigned char visible);
  bool SetPractiveSessionDoc(unsigned char on);
  void SwitchPanelist(unsigned char panelist);
  void SetAgendaDoc(unsigned char on);
  // true: is the agenda document; false: has been one.
  bool IsAgendaDoc(unsigned char current) const;
  bool IsVisible() const { return m_bVisible != 0; }
  bool IsEnableDoc() const { return m_bEnabled != 0; }
  bool IsPractiveSessionDoc() const { return m_bPractice != 0; }
  bool IsShareOwner() const { return m_bShareOwner != 0; }

 private:
  unsigned char m_bEnabled = 1;
  unsigned char m_bVisible = 1;
  unsigned char m_bPractice = 0;
  unsigned char m_byAgenda = 0;
  unsigned char m_bShareOwner = 0;
};

class CPDException : public CPDObject {
 public:
  CPDException(int code, const wchar_t* message);
  CPDException(const CPDException& other) = default;
  int GetCode() const { return m_nCode; }
  const wchar_t* GetMessage() const { return m_szMessage; }

 private:
  int m_nCode = 0;
  wchar_t m_szMessage[256] = {};
};

class CPDDoc : public CPDObject {
 public:
  explicit CPDDoc(PDDocHost* app);
  CPDDoc(const CPDDoc&) = delete;
  CPDDoc& operator=(const CPDDoc&) = delete;
  ~CPDDoc() override;

  // Virtual slots in this order, after those of CPDObject.
  int OnCommand(int command, unsigned long param) override;
  virtual bool OpenFile(const char* path);
  virtual void NotifyViews(CPDView* sender, unsigned long code, unsigned long param);
  virtual unsigned long FormDocID(unsigned long value);
  virtual unsigned long GetDocID();
  virtual void SetDocID(unsigned long id);
  virtual unsigned char GetVersion();
  virtual unsigned char GetOriginalDocVersion();

  static unsigned long GetDocIndex(unsigned long value) { return (value & 0xFFFFFFFFu) >> 16; }
  // The next document gets number + 1; also the counter's reset for tests.
  static void SetInitialDocNumber(unsigned long number);

  void SetModifiedFlag(unsigned char on) { m_bModified = on ? 1 : 0; }
  bool IsModified() const { return m_bModified != 0; }
  void SetPathName(const wchar_t* path);
  const wchar_t* GetPathName() const { return m_szPathName; }
  bool SetTabTitle(const wchar_t* title);
  const PDUTF16String& GetTabTitle() const { return m_strTabTitle; }

  bool AddView(CPDView* view);
  void RemoveView(CPDView* view);
  CPDView* GetView(int index) const;
  int GetViewCount() const { return static_cast<int>(m_views.size()); }
  void SetExcludeView(CPDView* view) { m_pExcludeView = view; }
  CPDView* GetExcludeView() const { return m_pExcludeView; }

  bool VisibleDoc(unsigned char visible);
  bool EnableDoc(unsigned char enable);
  bool SendGlobalCallbackDocState();
  bool IsVisibleDoc() const { return m_oDocManager.IsVisible(); }
  bool IsEnableDoc() const { return m_oDocManager.IsEnableDoc(); }
  CPDDocManager& GetDocManager() { return m_oDocManager; }

  // Created on first use; null only when it cannot be made.
  CPDUnrecogManager* GetUnrecogManager();
  PDDocHost* GetApp() const { return m_pApp; }

  // Receiver of SendGlobalCallbackDocState (the viewer's global callback:
  // kind, message, document id, state bits, data); none by default.
  using GlobalCallback = void (*)(int kind, int message, long value1, long value2, void* data);
  static void SetGlobalCallback(GlobalCallback callback);
  // Sends one message to that receiver; 0 without one.
  static int SendGlobalCallbackMessage(int kind, int message, long value1, long value2, void* data);

 private:
  unsigned char m_bModified = 0;
  wchar_t m_szPathName[1024] = {};
  PDUTF16String m_strTabTitle;
  std::vector<CPDView*> m_views;
  int32_t m_nDocID = 0;
  CPDView* m_pExcludeView = nullptr;
  CPDDocManager m_oDocManager;
  std::unique_ptr<CPDUnrecogManager> m_pUnrecogManager;
  PDDocHost* m_pApp = nullptr;

  static uint32_t s_dwDocIndex;
};

// The window over the store's file: entries are a 32-bit host-order
// length and that many bytes; an entry's index is its file offset.
class CPDStreamManager {
 public:
  static constexpr uint32_t kWindowSize = 5140000;

  explicit CPDStreamManager(CPDUnrecogManager* owner) : m_pOwner(owner) {}
  CPDStreamManager(const CPDStreamManager&) = delete;
  CPDStreamManager& operator=(const CPDStreamManager&) = delete;
  ~CPDStreamManager();

  // Index of the new entry, -1 on failure.
  long AddDataToStream(CPDArchive& source, unsigned long length);
  // Valid until the next call on the store; null (count 0) when missing.
  const unsigned char* GetDataFromStream(long index, unsigned long& count);

  bool InitWriteStreamMem();
  bool GetStreamMem(long offset, unsigned long count);
  bool SaveStreamMem();
  bool InitializeStream();
  void UInitializeStream(bool save = true);

  unsigned long GetFileLength() const { return m_dwFileLength; }
  bool HasWindow() const { return m_pWindow != nullptr; }

 private:
  enum State { kEmpty, kClean, kDirty };

  bool CreateWindow();
  void MakeEmpty() {
    m_lWindowStart = -1;
    m_dwWindowLength = 0;
    m_eState = kEmpty;
  }
  const unsigned char* EntryInWindow(long index, unsigned long& count) const;

  CPDUnrecogManager* m_pOwner;
  std::unique_ptr<CPDMemArchive> m_pWindow;
  long m_lWindowStart = -1;
  uint32_t m_dwWindowLength = 0;
  uint32_t m_dwFileLength = 0;
  State m_eState = kEmpty;
};

class CPDUnrecogManager {
 public:
  explicit CPDUnrecogManager(CPDDoc* doc);
  CPDUnrecogManager(const CPDUnrecogManager&) = delete;
  CPDUnrecogManager& operator=(const CPDUnrecogManager&) = delete;
  ~CPDUnrecogManager();

  long AddObject(CPDArchive& source, unsigned long length) {
    return m_oStream.AddDataToStream(source, length);
  }
  const unsigned char* GetObjectData(unsigned long index, unsigned long& count) {
    return m_oStream.GetDataFromStream(static_cast<long>(static_cast<int32_t>(index)), count);
  }
  bool IsTempStreamExist();
  bool IsTempStreamEmpty();
  bool DeleteFile();
  bool InitializeSerialize() { return true; }
  void UInitializeSerialize() { m_oStream.UInitializeStream(); }

  // Null when no private file could be created.
  const wchar_t* GetTempStreamFile() const { return m_strPath.empty() ? nullptr : m_strPath.c_str(); }
  CPDStreamManager& GetStream() { return m_oStream; }

 private:
  bool CreateStreamFile();

  CPDStreamManager m_oStream;
  CPDDoc* m_pDoc;
  std::wstring m_strPath;
};

// A record of a type this version does not know: its whole body is kept
// and written back as it came.
class CPDUnknownObject : public CPDIDObject {
 public:
  CPDUnknownObject() { SetObjectType(254); }
  explicit CPDUnknownObject(CPDDocument* doc) : CPDIDObject(doc) { SetObjectType(254); }

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;

  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;
  bool IsUnknownObject() override { return true; }
};
