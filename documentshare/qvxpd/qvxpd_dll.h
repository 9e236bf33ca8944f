// The document-sharing plug-in's channel entry points and its registry of
// playback adapters, one per instance handle. The handle is the engine's
// one facade; the registry owns the adapters and deletes what is left in
// it when the process ends.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "documentshare/qvx2_player/doc_share/pd_qvx_app.h"

class CPDBundle;

class CQvxPlayerMgr {
 public:
  static CQvxPlayerMgr& Instance();
  ~CQvxPlayerMgr();

  // Takes the adapter when both are given and the instance has none yet;
  // false otherwise (the caller keeps it).
  bool push(CPDBundle* instance, std::unique_ptr<CPDQvxApp>& adapter);
  // The instance's adapter, out of the registry; null when it has none.
  std::unique_ptr<CPDQvxApp> pop(CPDBundle* instance);
  CPDQvxApp* find(CPDBundle* instance) const;
  size_t size() const { return m_mapPlayers.size(); }
  // Deletes every adapter (tests share the one registry).
  void ResetForTesting() { m_mapPlayers.clear(); }

 private:
  CQvxPlayerMgr() = default;
  std::map<CPDBundle*, std::unique_ptr<CPDQvxApp>> m_mapPlayers;
};

namespace qvxpd {

// The bodies of the exports; none throws.
void* NewInstance(uintptr_t parentView, uintptr_t reserved);
int InitCCInterface(uint32_t channel, void* instance, IQVXCCPSECtl* ctl, IQVXPlayCCSink* sink,
                    IQVXCCPSESink** outSink, IQVXPlayCCCtl** outCtl);
void DeleteInstance(void* instance);

// The engine's start-up set-up (the annotation kinds, the page's drawing
// lookup); once per process, on the first instance.
void RegisterEngine();

// How new adapters get their player (the time-driven player when unset).
void SetPlayerFactory(CPDQvxApp::PlayerFactory factory);

}  // namespace qvxpd
