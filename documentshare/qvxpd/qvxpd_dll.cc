/*
 * Creates, wires and tears down the document instance that the host knows only as a void pointer.
 * The handle is a CPDBundle; wiring builds a CPDQvxApp for it and files that adapter in the
 * process-wide CQvxPlayerMgr, and deletion takes it out again before the bundle is uninitialised.
 * The calls are meant to come in that order for an instance. Exceptions end in these functions, as
 * a null handle, a return of 1 or a log line.
 */
#include "documentshare/qvxpd/qvxpd_dll.h"

#include <exception>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/pdui/pd_bundle.h"
#include "documentshare/dvsrc/dv_pd_mod.h"

namespace {
// The application the document plays in.
constexpr char kPlayerProductName[] = "QVX2 Player";
}  // namespace

CQvxPlayerMgr& CQvxPlayerMgr::Instance() {
  static CQvxPlayerMgr mgr;
  return mgr;
}

CQvxPlayerMgr::~CQvxPlayerMgr() = default;

bool CQvxPlayerMgr::push(CPDBundle* instance, std::unique_ptr<CPDQvxApp>& adapter) {
  if (instance == nullptr || !adapter) return false;
  return m_mapPlayers.emplace(instance, std::move(adapter)).second;
}

std::unique_ptr<CPDQvxApp> CQvxPlayerMgr::pop(CPDBundle* instance) {
  if (instance == nullptr) return nullptr;
  const auto it = m_mapPlayers.find(instance);
  if (it == m_mapPlayers.end()) return nullptr;
  // Moved out before the erase, which destroys the map entry and would delete an adapter still in
  // it.
  std::unique_ptr<CPDQvxApp> adapter = std::move(it->second);
  m_mapPlayers.erase(it);
  return adapter;
}

CPDQvxApp* CQvxPlayerMgr::find(CPDBundle* instance) const {
  const auto it = m_mapPlayers.find(instance);
  return it == m_mapPlayers.end() ? nullptr : it->second.get();
}

namespace qvxpd {
namespace {

// A static inside a function exists from the first call on, so the factory can be set or read
// whatever order the program's static objects are built in.
CPDQvxApp::PlayerFactory& PlayerFactory() {
  static CPDQvxApp::PlayerFactory factory;
  return factory;
}

}  // namespace

// Read only when InitCCInterface makes an adapter, so it has to be set before the instance is
// wired.
void SetPlayerFactory(CPDQvxApp::PlayerFactory factory) { PlayerFactory() = std::move(factory); }

void* NewInstance(uintptr_t parentView, uintptr_t reserved) {
  try {
    RegisterEngine();
    CPDBundle* bundle = CPDBundle::GetInstance()->QVXInitialize(parentView, reserved);
    // The name its alerts are titled with.
    if (bundle != nullptr) bundle->PDSetProductName(kPlayerProductName);
    return bundle;
  } catch (...) {
    return nullptr;
  }
}

int InitCCInterface(uint32_t channel, void* instance, IQVXCCPSECtl* ctl, IQVXPlayCCSink* sink,
                    IQVXCCPSESink** outSink, IQVXPlayCCCtl** outCtl) {
  if (instance == nullptr) return 0;
  try {
    auto* bundle = static_cast<CPDBundle*>(instance);
    CQvxPlayerMgr& mgr = CQvxPlayerMgr::Instance();
    // One adapter per instance: the viewer stays bound to the one it has.
    if (mgr.find(bundle) != nullptr) {
      PDLog::DebugError(L"(Qvx2) QVXInitCCInterface, the instance is already wired\n");
      return 1;
    }
    auto adapter = std::make_unique<CPDQvxApp>(PlayerFactory());
    // push() moves the adapter into the registry and leaves the local pointer empty, so the raw
    // pointer for QVX2_Initialize is taken beforehand.
    CPDQvxApp* app = adapter.get();
    // Runs before the adapter is filed: if it throws, the local pointer deletes the adapter, the
    // registry has no entry and a later call can wire the instance.
    app->Initialize(channel, ctl, sink, outSink, outCtl);
    mgr.push(bundle, adapter);
    if (CPDMod* mod = bundle->GetPDMod()) mod->QVX2_Initialize(static_cast<IQVXPlaySink*>(app));
    return 0;
  } catch (const std::exception& e) {
    PDLog::DebugError(L"(Qvx2) QVXInitCCInterface failed: %s\n", e.what());
    return 1;
  } catch (...) {
    return 1;
  }
}

void DeleteInstance(void* instance) {
  if (instance == nullptr) return;
  try {
    auto* bundle = static_cast<CPDBundle*>(instance);
    // The adapter leaves the registry but lives until the try block ends. The bundle's module was
    // given a pointer to it as its sink, so it has to outlast QVXUninitialze().
    std::unique_ptr<CPDQvxApp> adapter = CQvxPlayerMgr::Instance().pop(bundle);
    if (adapter) adapter->Clear();
    bundle->QVXUninitialze();
  } catch (...) {
    PDLog::DebugError(L"(Qvx2) QVXDeleteInstance failed\n");
  }
}

}  // namespace qvxpd
