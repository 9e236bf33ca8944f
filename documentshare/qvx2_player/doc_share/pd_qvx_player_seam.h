// What the playback adapter asks of the time-driven player. The adapter
// owns one; tests hand it a fake. Times are milliseconds of recording time.
#pragma once

#include <memory>
#include <vector>

class CPDPduIntp;
class IQVXDocView;

class IPDQvxPlayer {
 public:
  virtual ~IPDQvxPlayer() = default;
  // Binds the viewer and starts the tick.
  virtual bool Initialize(IQVXDocView& view) = 0;
  virtual bool Clear() = 0;
  // The player owns the interpreter from here on.
  virtual bool AddPduIntp(std::unique_ptr<CPDPduIntp> intp) = 0;
  virtual bool Play(unsigned long time) = 0;
  virtual bool Jump(unsigned long time) = 0;
  virtual bool Pause(unsigned long time) = 0;
  virtual bool Resume(unsigned long time) = 0;
  virtual bool Stop(unsigned long time) = 0;
  // Pause and resume for data (blocking), apart from the user's.
  virtual bool PauseEx(unsigned long time) = 0;
  virtual bool ResumeEx(unsigned long time) = 0;
  // Resume before play after a jump made while paused or stopped.
  virtual bool ResumeEx1(unsigned long time) = 0;
  virtual bool HandlePlayCmd(unsigned long command, unsigned long time) = 0;
  // 2 while paused.
  virtual int GetRealStatus() = 0;
  // The cache ids the records between the two times need.
  virtual bool PreRequestShareData(unsigned long startTime, unsigned long endTime,
                                   std::vector<unsigned long>& ids) = 0;
  // The data ids of one embedded object.
  virtual bool GetHMFObjectDataIDs(unsigned long docId, unsigned long pageId, unsigned long objectId,
                                   std::vector<unsigned long>& ids) = 0;
  // Copies a PDU the live code sent into the receive queue; 1 when queued.
  virtual int OnReceivePdu(const unsigned char* data, unsigned long length, short priority,
                           unsigned long channelId) = 0;
  // A jump's data is all in; the play time is the jump's.
  virtual bool OnJumpReady(unsigned long time) {
    (void)time;
    return true;
  }
  // A jump made while the play stands: the objects it brought back are
  // paused as the play is.
  virtual bool PauseObjects(unsigned long time) {
    (void)time;
    return true;
  }
};

// A player that keeps the interpreters and does nothing else (tools and
// fuzzing drive the adapter with it).
class CPDQvxIdlePlayer : public IPDQvxPlayer {
 public:
  bool Initialize(IQVXDocView&) override { return true; }
  CPDQvxIdlePlayer();
  bool Clear() override;
  bool AddPduIntp(std::unique_ptr<CPDPduIntp> intp) override;
  bool Play(unsigned long) override { return true; }
  bool Jump(unsigned long) override { return true; }
  bool Pause(unsigned long) override { return true; }
  bool Resume(unsigned long) override { return true; }
  bool Stop(unsigned long) override { return true; }
  bool PauseEx(unsigned long) override { return true; }
  bool ResumeEx(unsigned long) override { return true; }
  bool ResumeEx1(unsigned long) override { return true; }
  bool HandlePlayCmd(unsigned long, unsigned long) override { return true; }
  int GetRealStatus() override { return 0; }
  bool PreRequestShareData(unsigned long, unsigned long, std::vector<unsigned long>&) override { return true; }
  bool GetHMFObjectDataIDs(unsigned long, unsigned long, unsigned long, std::vector<unsigned long>&) override {
    return true;
  }
  int OnReceivePdu(const unsigned char*, unsigned long, short, unsigned long) override { return 0; }
  ~CPDQvxIdlePlayer() override;

 private:
  std::vector<std::unique_ptr<CPDPduIntp>> m_intps;
};
