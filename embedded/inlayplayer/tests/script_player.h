// A player that writes down what its object asked of it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "embedded/inlayplayer/player_base.h"

namespace inlay_testing {

// Keeps flash, scene, show and hide requests as text in one ordered log, so a test can check their
// sequence. Display texts, attached addresses and statistics go to members of their own and leave
// no trace in that log. SetStatus, SetPosition and MarkPlayed work the other way: they put the
// base class into a state before the step under test.
class ScriptPlayer : public CBaseCtrlView {
 public:
  void SetFlashProp(tagFlashProps p) override {
    log.push_back("flash " + std::to_string(p.a) + "," + std::to_string(p.b) + "," + std::to_string(p.c));
  }
  void SetScene(long scene, const CVideoPos* pos) override {
    log.push_back("scene " + std::to_string(scene) + " " + (pos ? std::to_string(pos->m_nValue) : "null"));
  }
  void SetDisplayMovieStatus(const char* text) override { statuses.emplace_back(text ? text : ""); }
  void SetStatisticStatus(tagStatisticStatus s) override {
    ++statistic_calls;
    last_statistic = s;
  }
  // A null address is refused unrecorded; any other is kept even when attach_ok makes the call
  // fail.
  bool AttachMovieFromFileURL(const char* url) override {
    if (url == nullptr) return false;
    attached.emplace_back(url);
    return attach_ok;
  }
  bool IsMovieReady() override { return true; }
  void Show() override { log.push_back("show"); }
  void Hide() override { log.push_back("hide"); }
  void SetStatus(VIDEO_STATUS s) { m_nStatus = s; }
  void SetPosition(int32_t v) { m_InitPos = v; }
  // The movie player keeps 4 as its last playing status.
  void MarkPlayed() { m_nOldStatus = VIDEO_STATUS_PLAYING; }
  bool FileMissing() const { return m_bFileMissing != 0; }

  std::vector<std::string> log;
  std::vector<std::string> statuses;
  std::vector<std::string> attached;
  bool attach_ok = true;
  int statistic_calls = 0;
  tagStatisticStatus last_statistic;
};

}  // namespace inlay_testing
