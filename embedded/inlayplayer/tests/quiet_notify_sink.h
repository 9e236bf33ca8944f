// A player's object side for tests: takes every report and does nothing
// with it; a test overrides the reports it writes down.
#pragma once

#include "embedded/inlayplayer/player_base.h"

namespace inlay_testing {

class QuietNotifySink : public IPlayerNotifySink {
 public:
  void OnStateChange(CPlayerBase*, VIDEO_STATUS, VIDEO_STATUS) override {}
  void OnPositionEndChange(CPlayerBase*, CVideoPos&) override {}
  void OnPositionChange(CPlayerBase*, CVideoPos&, CVideoPos&) override {}
  void OnMessage(CPlayerBase*, unsigned long, unsigned long, unsigned long) override {}
  void OnMute(bool) override {}
  void OnValume(CPlayerBase*, int) override {}
  void OnError(unsigned long, bool, wchar_t*) override {}
  void OnOpenOK(VIDEO_STATUS) override {}
  void OnPubDataBlock(unsigned long, unsigned char*, unsigned long, tagHMFVdData*) override {}
  void OnInitAutoPlay() override {}
  void OnInitFullScn() override {}
  void OnShowStatus(const wchar_t*) override {}
  long GetLocationInSink() override { return 0; }
  void OnIdle() override {}
};

}  // namespace inlay_testing
