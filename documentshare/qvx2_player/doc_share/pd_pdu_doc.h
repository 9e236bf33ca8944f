// The playback PDU tree: the manager keeps every recorded interpreter in
// arrival order (the list the player's tick plays) and files it under its
// document and page; documents and pages rebuild in the viewer what they
// show at a play time, and name the shared blocks they will need.
//
// Ownership: the manager owns its documents and every record of its flat
// list; documents own their pages. Every other list refers to records it
// does not own. Lists keep arrival order and are never sorted; searches
// take list order for time order. Pages own the nodes of their embedded
// objects; the manager owns the node information records they are given.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CPDPduIntp;
class CPDPduDoc;
class CPDPduHmfBase;
class CPDPduHmfObj;
class CPDPduMgr;
class IQVXDocView;

inline constexpr uint32_t kPDInfoDoc = 0x10000;
inline constexpr uint32_t kPDQuickStartDoc = 0xFFE0000;
inline constexpr uint32_t kPDNoID = 0xFFFFFFFF;

// What the tree asks of its player.
class IPDPduMgrOwner {
 public:
  virtual ~IPDPduMgrOwner() = default;
  virtual bool Block(unsigned long docId, unsigned long pageId, unsigned long objectId) = 0;
  virtual bool UnBlock() = 0;
  // The meeting's play time now (not the last record's), or 0 when the
  // host has told none.
  virtual uint32_t MeetingTime() { return 0; }
};

class CPDPduPage {
 public:
  CPDPduPage(CPDPduDoc& doc, uint32_t pageId);
  CPDPduPage(CPDPduDoc& doc, CPDPduIntp* record);
  virtual ~CPDPduPage();
  CPDPduPage(const CPDPduPage&) = delete;
  CPDPduPage& operator=(const CPDPduPage&) = delete;

  virtual bool Jump(uint32_t t, IQVXDocView& view);
  virtual bool JumpEx(uint32_t t, IQVXDocView& view);
  virtual bool Synchronize(uint32_t t, IQVXDocView& view, bool pageFlag);
  virtual bool AddPduIntp(CPDPduIntp* record);
  virtual bool PreRequestShareData(uint32_t from, uint32_t to, std::vector<unsigned long>& ids);

  uint32_t GetID() const { return m_nPageID; }
  uint32_t GetDocID() const { return m_nDocID; }
  CPDPduDoc& GetDoc() { return m_rDoc; }
  uint32_t GetCreateTime() const;
  bool SetNewPagePdu(CPDPduIntp* record);
  bool OnInitPage();
  bool CreatePage(uint32_t t, IQVXDocView& view);
  bool Initialize(IQVXDocView& view);
  bool Unitialize(IQVXDocView& view);
  bool Pause(uint32_t t, IQVXDocView& view);
  bool Resume(uint32_t t, IQVXDocView& view);
  // The node of the object, made on first use of the kind the flag names.
  CPDPduHmfObj* GetHMFObject(unsigned char flag, uint32_t objectId);
  CPDPduHmfBase* GetNodeByPath(uint32_t objectId);
  // True without a node for the object.
  bool IsHMFObjectReady(uint32_t objectId);
  bool OnBlock(uint32_t objectId);
  bool OnHmfObjectReady(uint32_t objectId);
  uint32_t MeetingTime();
  bool IsActive(uint32_t t, IQVXDocView& view);
  bool GetHMFObjectDataIDs(uint32_t objectId, std::vector<unsigned long>& ids);
  uint32_t GetLastPlayTime() const;
  const std::vector<CPDPduIntp*>& GetRecords() const { return m_vecPdus; }
  // The next jump replays the page from its start.
  void Rewind() { m_nLastPlayTime = kPDNoID; }

 private:
  bool Replay(uint32_t t, IQVXDocView& view, bool ex);
  // The share tables of the page's object tables and its own block.
  void AppendOwnShareData(std::vector<unsigned long>& ids);
  bool PlayUpTo(uint32_t t, IQVXDocView& view);

  std::vector<CPDPduIntp*> m_vecPdus;
  uint32_t m_nLastPlayTime = 0;
  uint32_t m_nPageID;
  uint32_t m_nDocID;
  CPDPduIntp* m_pNewPagePdu = nullptr;
  // Visited in ascending object id.
  std::map<uint32_t, std::unique_ptr<CPDPduHmfObj>> m_mapNodes;
  CPDPduDoc& m_rDoc;
};

class CPDPduDoc {
 public:
  CPDPduDoc(CPDPduMgr& mgr, CPDPduIntp* record);
  CPDPduDoc(CPDPduMgr& mgr, uint32_t docId);
  virtual ~CPDPduDoc();
  CPDPduDoc(const CPDPduDoc&) = delete;
  CPDPduDoc& operator=(const CPDPduDoc&) = delete;

  virtual bool Jump(uint32_t t, IQVXDocView& view);
  virtual bool Synchronize(uint32_t t, IQVXDocView& view, bool switchFlag, bool pageFlag);
  virtual bool AddPduIntp(CPDPduIntp* record);
  virtual bool PreRequestShareData(uint32_t from, uint32_t to, std::vector<unsigned long>& ids);
  // After a jump to t, the pages drawable: the last page turn at or before
  // t is played again from the page it left as it stood then, and dated
  // at its recorded time against the play time now; the page turned to is
  // played up to t again. False when there was no turn to another page.
  bool ReplayLastTurn(uint32_t t, uint32_t now, IQVXDocView& view);
  // The fit and viewport the presenter showed at t, on the page shown now:
  // the last one recorded at or before t, or the document's own fit when
  // there is none but a later one was shown. Nothing when no record of
  // the document's view was shown.
  bool RestoreView(uint32_t t, IQVXDocView& view);

  uint32_t GetID() const { return m_nDocID; }
  uint32_t GetCreateTime() const;
  CPDPduPage* FindPage(uint32_t pageId);
  uint32_t FindKeyPage(uint32_t t);
  CPDPduPage* CreatePduPage(CPDPduIntp* record);
  CPDPduPage* CreatePduPage(uint32_t pageId);
  bool SetNewDocPdu(CPDPduIntp* record);
  bool Initialize(IQVXDocView& view);
  bool Unitialize(IQVXDocView& view);
  bool Pause(uint32_t t, IQVXDocView& view);
  bool Resume(uint32_t t, IQVXDocView& view);
  CPDPduHmfBase* GetNodeByPath(uint32_t pageId, uint32_t objectId);
  bool GetHMFObjectDataIDs(uint32_t pageId, uint32_t objectId, std::vector<unsigned long>& ids);
  bool IsHMFObjectReady(uint32_t pageId, uint32_t objectId);
  bool OnBlock(uint32_t pageId, uint32_t objectId);
  bool OnUnBlock();
  uint32_t MeetingTime();
  bool OnCaptureCmd(unsigned char capture) {
    m_nCapture = capture;
    return true;
  }
  CPDPduIntp* GetNewDocPdu() const { return m_pNewDocPdu; }
  const std::vector<std::unique_ptr<CPDPduPage>>& GetPages() const { return m_vecPages; }

 protected:
  // The first pages, the creating record and the document's object tables
  // into a view that lacks the document.
  void Recreate(IQVXDocView& view);
  std::vector<std::unique_ptr<CPDPduPage>> m_vecPages;
  uint32_t m_nDocID;
  CPDPduIntp* m_pNewDocPdu = nullptr;
  std::vector<CPDPduIntp*> m_vecPagePdus;
  std::vector<CPDPduIntp*> m_vecObjTables;
  // Fit and viewport records (not full screen, which is the viewer's).
  std::vector<CPDPduIntp*> m_vecViewPdus;
  CPDPduMgr& m_rMgr;
  unsigned char m_nCapture = 0;
};

// The information document: never re-created in the view, needs no blocks.
class CPDQvxInfoDoc : public CPDPduDoc {
 public:
  using CPDPduDoc::CPDPduDoc;
  ~CPDQvxInfoDoc() override;
  bool Jump(uint32_t t, IQVXDocView& view) override;
  bool Synchronize(uint32_t t, IQVXDocView& view, bool switchFlag, bool pageFlag) override;
  bool PreRequestShareData(uint32_t, uint32_t, std::vector<unsigned long>&) override { return true; }
};

class CPDQvxQuickstarDoc : public CPDPduDoc {
 public:
  using CPDPduDoc::CPDPduDoc;
  ~CPDQvxQuickstarDoc() override;
};

class CPDPduMgr {
 public:
  enum E_KEY_PDU_LEVEL { kKeyDocument = 1, kKeyPage = 2 };

  explicit CPDPduMgr(IPDPduMgrOwner& owner) : m_rOwner(owner) {}
  ~CPDPduMgr() { ClearAll(); }
  CPDPduMgr(const CPDPduMgr&) = delete;
  CPDPduMgr& operator=(const CPDPduMgr&) = delete;

  // Takes the record.
  bool AddPduIntp(CPDPduIntp* record);
  CPDPduDoc* FindDoc(uint32_t docId);
  CPDPduDoc* CreatePduDoc(CPDPduIntp* record);
  CPDPduDoc* CreatePduDoc(uint32_t docId);
  // The document shown at t (its last switch at or before t), or -1.
  uint32_t FindKeyDoc(uint32_t t);
  CPDPduHmfBase* GetNodeByPath(uint32_t docId, uint32_t pageId, uint32_t objectId);
  bool GetHMFObjectDataIDs(uint32_t docId, uint32_t pageId, uint32_t objectId, std::vector<unsigned long>& ids);
  bool PreRequestShareData(uint32_t start, uint32_t end, std::vector<unsigned long>& ids);
  // A node-command PDU the live code sent, to its node.
  bool OnDataIndication(const unsigned char* bytes, unsigned long length, short priority, uint32_t channel,
                        IQVXDocView& view);
  bool Initialize(IQVXDocView& view);
  bool Unitialize(IQVXDocView& view);
  bool Pause(uint32_t t, IQVXDocView& view);
  bool Resume(uint32_t t, IQVXDocView& view);
  bool OnBlock(uint32_t docId, uint32_t pageId, uint32_t objectId) { return m_rOwner.Block(docId, pageId, objectId); }
  bool OnUnBlock() { return m_rOwner.UnBlock(); }
  uint32_t MeetingTime() { return m_rOwner.MeetingTime(); }
  bool OnCaptureCmd(unsigned char capture);
  uint32_t GetFirstPduTime() const;
  uint32_t GetLastPduTime() const;
  bool ClearAll();
  // Hands the node information records recorded up to t, not handed yet,
  // to their nodes: a file is announced block by block after its object
  // was made, and the live object follows.
  void PlayNodeInfo(uint32_t t, IQVXDocView& view);
  // Whether PlayNodeInfo at t would hand a record on.
  bool HasNodeInfoDueBy(uint32_t t) const;
  // Position in the key records of the last one at or before t, or their
  // end; with a level, among the document (1) or page (2) records only.
  size_t FindKeyPdu(uint32_t t) const;
  size_t FindKeyPdu(uint32_t t, E_KEY_PDU_LEVEL level) const;
  bool ClearDocs(IQVXDocView& view, uint32_t t);
  // Full screen as the presenter had it at t, in the active document: the
  // last full-screen record at or before t, or leaving full screen when
  // there is none but a later one was shown.
  bool RestoreScreen(uint32_t t, IQVXDocView& view);

  const std::vector<CPDPduIntp*>& GetPduList() const { return m_vecPdus; }
  const std::vector<CPDPduIntp*>& GetKeyPdus() const { return m_vecKeyPdus; }
  const std::vector<std::unique_ptr<CPDPduDoc>>& GetDocs() const { return m_vecDocs; }

 private:
  std::vector<CPDPduIntp*> m_vecPdus;
  std::vector<std::unique_ptr<CPDPduDoc>> m_vecDocs;
  std::vector<CPDPduIntp*> m_vecDocPdus;
  std::vector<CPDPduIntp*> m_vecKeyPdus;
  std::vector<CPDPduIntp*> m_vecScreenPdus;
  // Node information records: owned here, used by their nodes (a record
  // that reaches no node is freed all the same).
  std::vector<CPDPduIntp*> m_vecNodeInfoPdus;
  size_t m_nNodeInfoCursor = 0;
  IPDPduMgrOwner& m_rOwner;
  unsigned char m_nCapture = 0;
};

// The shared-data ids of an object-table record's share table (none when
// its PDU does not read). The reader also gives the table's entry count and
// answers false when the PDU does not read; entries cut short end the list.
void PDAppendShareTableIDs(CPDPduIntp& record, std::vector<unsigned long>& ids);
bool PDReadShareTable(CPDPduIntp& record, unsigned& count, std::vector<unsigned long>& ids);
