// The playback node of one embedded object of a recorded page (a movie,
// sound or Flash object, a recorder object, a web object). It keeps the
// object's recorded node records, replays them into the live object of
// the view at their play time, answers the live object's requests for
// recorded data, and holds playback back through its page while the
// object still lacks its data.
//
// A node only talks to its live object through node-command PDUs handed
// to the view; it never holds the object. Commands replayed from the
// recording reach the node with sender kReplayedSender, the live object's
// own with any other sender.
//
// Records: the file-information, file-id and share-information records
// stay owned by the tree's manager (which keeps them whether or not a node
// took them); command records by the manager's flat list. Main thread
// only.
#pragma once

#include <cstdint>
#include <vector>

#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"

class CPDCommDisp;
class CPDPduIntp;
class CPDPduPage;
class CPDUBag;
class IQVXDocView;

// The most file ids one object's recorded range can name.
inline constexpr uint64_t kPDMaxObjectFileIds = 65536;

class CPDPduHmfBase {
 public:
  enum : uint32_t { kReplayedSender = 0xFFFFFFFE };
  // Play states.
  enum : uint32_t { kPlayNormal = 1, kPlayPaused = 2, kPlayResumeWanted = 3, kPlayUnitialized = 4 };

  CPDPduHmfBase(CPDPduPage& page, uint32_t objectId, uint32_t createTime);
  CPDPduHmfBase(const CPDPduHmfBase&) = delete;
  CPDPduHmfBase& operator=(const CPDPduHmfBase&) = delete;

  // Virtual slots in this order.
  virtual bool Initialize(IQVXDocView& view);
  virtual bool Unitialize(IQVXDocView& view);
  virtual bool OnActive(uint32_t t, IQVXDocView& view) = 0;
  virtual bool SeekTo(IQVXDocView& view) = 0;
  virtual bool SeekTo(uint32_t t, IQVXDocView& view) = 0;
  virtual bool Stop(IQVXDocView& view) = 0;
  virtual bool Pause(uint32_t t, IQVXDocView& view) = 0;
  virtual bool Resume(uint32_t t, IQVXDocView& view) = 0;
  virtual bool AddPduIntp(CPDPduIntp* record);
  virtual CPDPduIntp* GetKeyCommand(uint32_t t);
  virtual bool Jump(uint32_t t, IQVXDocView& view) = 0;
  virtual bool JumpEx(uint32_t t, IQVXDocView& view) = 0;
  virtual bool Synchronize(uint32_t t, IQVXDocView& view, unsigned char active) = 0;
  virtual bool PreRequestShareData(uint32_t from, uint32_t to, std::vector<unsigned long>& ids) = 0;
  virtual bool Play(CPDPduIntp& record, IQVXDocView& view);
  virtual bool PreDispatchUserData(NodeCmdType type, short priority, uint32_t sender, uint32_t room,
                                   UserDataOpt opt, IQVXDocView& view);
  virtual bool DispatchCommData(const CPDCommDisp* disp, short priority, uint32_t sender, IQVXDocView& view);
  virtual ~CPDPduHmfBase();
  // Play reached t, past node information records of this node.
  virtual void OnNodeInfoDue(uint32_t, IQVXDocView&) {}

  uint32_t GetDocID() const { return m_nDocID; }
  uint32_t GetPageID() const { return m_nPageID; }
  uint32_t GetID() const { return m_nObjectID; }
  uint32_t GetCreateTime() const { return m_nCreateTime; }
  uint32_t GetPlayState() const { return m_nPlayState; }

  // A whole node-command PDU: handled when its path starts with this
  // node's document, page and object; true in every case.
  bool OnDataIndication(const unsigned char* bytes, unsigned long length, short priority, uint32_t sender,
                        IQVXDocView& view);
  // One command whose body the archive stands at; true.
  bool OnDataIndication(NodeCmdType type, CPDUReadArchive& body, short priority, uint32_t sender,
                        IQVXDocView& view);

  // ---- senders: a PDU to the live code, as if from the session; true
  // whatever the view makes of it.
  bool SendData(const unsigned char* bytes, unsigned long length, IQVXDocView& view);
  bool SendData(NodeCmdType type, const CPDUBag& bag, IQVXDocView& view);
  bool SendCommandData(NodeCmdType type, const unsigned char* bytes, unsigned long length, IQVXDocView& view);
  bool SendPublicData(UserDataOpt opt, PublicDataRoom room, unsigned long dataId, const unsigned char* bytes,
                      unsigned long length, const unsigned char* added, unsigned long addedLength,
                      IQVXDocView& view);
  bool SendPrivateData(UserDataOpt opt, PrivateDataRoom room, unsigned long dataId, const unsigned char* bytes,
                       unsigned long length, const unsigned char* added, unsigned long addedLength,
                       IQVXDocView& view);
  bool SetParameterData(UserDataOpt opt, unsigned long dataId, const unsigned char* bytes, unsigned long length,
                        IQVXDocView& view);
  bool PublishParameterData(unsigned long dataId, const unsigned char* bytes, unsigned long length,
                            IQVXDocView& view);

  const std::vector<CPDPduIntp*>& GetFileInfoPdus() const { return m_vecFileInfo; }
  const std::vector<CPDPduIntp*>& GetFileIdPdus() const { return m_vecFileIds; }
  const std::vector<CPDPduIntp*>& GetCommandPdus() const { return m_vecCommands; }
  const std::vector<CPDPduIntp*>& GetShareInfoPdus() const { return m_vecShareInfo; }

 protected:
  // Replays records into the live code (interpreting clears their dirty
  // flag); only the dirty ones when asked.
  static void Replay(const std::vector<CPDPduIntp*>& records, IQVXDocView& view, bool dirtyOnly);
  static void MarkDirty(const std::vector<CPDPduIntp*>& records);
  CPDPduPage& GetPage() { return m_rPage; }
  void SetPlayState(uint32_t s) { m_nPlayState = s; }

 private:
  uint32_t m_nPlayState = kPlayNormal;
  uint32_t m_nCreateTime;
  uint32_t m_nObjectID;
  uint32_t m_nPageID;
  uint32_t m_nDocID;
  CPDPduPage& m_rPage;
  std::vector<CPDPduIntp*> m_vecFileInfo;
  std::vector<CPDPduIntp*> m_vecFileIds;
  std::vector<CPDPduIntp*> m_vecCommands;
  std::vector<CPDPduIntp*> m_vecShareInfo;
};

// Readiness, blocking and the time operations of every kind.
class CPDPduHmfObj : public CPDPduHmfBase {
 public:
  using CPDPduHmfBase::CPDPduHmfBase;
  ~CPDPduHmfObj() override;

  bool Initialize(IQVXDocView& view) override;
  bool Unitialize(IQVXDocView& view) override;
  bool Jump(uint32_t t, IQVXDocView& view) override;
  bool JumpEx(uint32_t t, IQVXDocView& view) override;
  bool Synchronize(uint32_t t, IQVXDocView& view, unsigned char active) override;
  bool PreRequestShareData(uint32_t from, uint32_t to, std::vector<unsigned long>& ids) override;
  bool PreDispatchUserData(NodeCmdType type, short priority, uint32_t sender, uint32_t room, UserDataOpt opt,
                           IQVXDocView& view) override;
  bool DispatchCommData(const CPDCommDisp* disp, short priority, uint32_t sender, IQVXDocView& view) override;
  void OnNodeInfoDue(uint32_t t, IQVXDocView& view) override;
  // The bytes live as long as the PDU being dispatched.
  virtual bool OnCommandData(const unsigned char* data, unsigned long length, uint32_t sender, uint32_t reserved,
                             IQVXDocView& view) = 0;
  virtual bool IsReady() { return m_bReady; }
  virtual bool IsNeedWait() = 0;

  bool IsBlocked() const { return m_bBlocked; }
  bool IsSignalled() const { return m_bSignalled; }
  uint32_t GetLastTime() const { return m_nLastTime; }

 protected:
  // The play-time checks the pause and resume commands share: the node's
  // page shown, its key page at t, the object ready and not blocked.
  bool PassesPlayGate(uint32_t t, IQVXDocView& view);
  // The live object said it is ready: unblock by jumping again to the
  // last time, the object brought to where the meeting is now (its page
  // may have taken a while), then tell the page.
  void OnObjectReady(IQVXDocView& view);
  // Walks the command records up to t; replays the dirty ones (those the
  // recording made on its own behalf only when asked). True when a node
  // command was among them.
  bool ReplayCommands(uint32_t t, IQVXDocView& view, bool replayOwn);
  // Jump; for the first page of a document without a page switch, JumpEx.
  // The records are replayed up to t, the object seeks to seekAt where
  // that is later.
  bool JumpImpl(uint32_t t, IQVXDocView& view, bool firstPage, uint32_t seekAt = 0);
  // The file information and block ids recorded up to t that the live
  // object has not had since it asked for them all: a file is announced as
  // its blocks go out, after the object was made.
  void ReplayNewFileRecords(uint32_t t, IQVXDocView& view);
  // Synchronize with the recorder's two differences when asked.
  bool SynchronizeImpl(uint32_t t, IQVXDocView& view, unsigned char active, bool blockThroughPage,
                       bool replayOwn);
  void BecomeSignalled();
  void AppendFileIds(std::vector<unsigned long>& ids, bool log);

  bool m_bReady = false;
  bool m_bBlocked = false;
  bool m_bSignalled = false;
  // The live object asked for every file-information or block-id record.
  bool m_bFileInfoAsked = false;
  bool m_bFileIdsAsked = false;
  uint32_t m_nLastTime = 0;
  // The time the last jump asked for, kept when its page was not up then.
  uint32_t m_nJumpTime = 0;
};
