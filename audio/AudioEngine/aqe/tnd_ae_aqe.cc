/*
 * Builds twelve processing modules from one table, joins them into a playback chain and a capture
 * chain, and sends each incoming media block to the head of its chain. Set-up runs load, defaults,
 * link and then StartWork; teardown goes the other way, and unlinking or unloading is refused
 * while the engine is started. The modules sit in a list under a recursive mutex, and counted
 * pointers taken from it keep a module usable after the lock is released. Parameters are addressed
 * by a module type and a place, with one pair standing for the engine itself. Receivers and status
 * objects are kept here and handed to the modules at registration and again at each start.
 */
#include "audio/AudioEngine/aqe/tnd_ae_aqe.h"

#include <array>
#include <cmath>
#include <cstring>

#include "audio/AudioEngine/aqe/tnd_ae_aec_module.h"
#include "audio/AudioEngine/aqe/tnd_ae_analog_agc_decide.h"
#include "audio/AudioEngine/aqe/tnd_ae_aqe_trace.h"
#include "audio/AudioEngine/aqe/tnd_ae_buffer_module.h"
#include "audio/AudioEngine/aqe/tnd_ae_digital_agc_module.h"
#include "audio/AudioEngine/aqe/tnd_ae_media_block_ref.h"
#include "audio/AudioEngine/aqe/tnd_ae_nr_module.h"
#include "audio/AudioEngine/aqe/tnd_ae_prepare_aec_data.h"
#include "audio/AudioEngine/aqe/tnd_ae_signal_analysis_module.h"
#include "audio/AudioEngine/common/i_unified_timer.h"
#include "audio/AudioEngine/common/tnd_ae_media_block.h"
#include "outside/util/cm_mutex_guard_t.h"

namespace {

constexpr char kAqeSource[] = "AudioEngine/src/aqe/TndAeAQE";
// Blocks between two progress lines in the trace, counted separately for capture and playback.
constexpr int kCountLine = 6000;
// Upper bound for the microphone input rate; SetAQEPara lowers a higher request to this value
// instead of refusing it.
constexpr int32_t kMaxMicRate = 48000;
// Longest request RequestData accepts, which is ten ticks of the playback timer in one call.
constexpr long kMaxRequestMs = AQE_LOW_INTERVAL_TIMER * 10;
constexpr char kRequestCheck[] = "len_ms%AQE_LOW_INTERVAL_TIMER == 0 && len_ms <= AQE_LOW_INTERVAL_TIMER*10";
using Guard = CCmMutexGuardT<CCmMutexThreadRecursive>;

// The type and place together are the module's key in the list; the name serves the link traces
// alone.
struct TableRow {
  ModuleType type;
  PlaceType place;
  const char* name;
};

// The twelve modules, in the order every walk uses.
enum : size_t {
  // These values index both kModuleTable and ChainModules, so a module added or moved here needs
  // the same change in the table. Otherwise kLinks would join the wrong modules without any
  // compile error.
  kSaPostBefore,
  kDagcPostBefore,
  kBufferPostBefore,
  kSaPreBefore,
  kAagcPreAfter,
  kBufferPreBefore,
  kPrepareBeforeAec,
  kAecInAec,
  kSaPostAfter,
  kNrPreAfter,
  kDagcPreAfter,
  kSaPreAfter,
  kModuleCount
};

// Row i must describe the module whose enum value is i. Each type and place pair occurs once,
// which matters because loading treats a second row with the same pair as already loaded.
constexpr std::array<TableRow, kModuleCount> kModuleTable{{
    {SA_MODULE, POST_PROC_BEFORE_AEC, "pSA_Post_before_AEC"},
    {DAGC_MODULE, POST_PROC_BEFORE_AEC, "pDAGC_Post_before_AEC"},
    {BUFFER_MODULE, POST_PROC_BEFORE_AEC, "pBuffer_Post_before_AEC"},
    {SA_MODULE, PRE_PROC_BEFORE_AEC, "pSA_Pre_before_AEC"},
    {AAGC_MODULE, PRE_PROC_AFTER_AEC, "pAAGC_Pre_after_AEC"},
    {BUFFER_MODULE, PRE_PROC_BEFORE_AEC, "pBuffer_Pre_before_AEC"},
    {PREPARE_AEC_MODULE, BEFORE_AEC, "pPrepareAEC_before_AEC"},
    {AEC_MODULE, IN_AEC, "pAEC_in_AEC"},
    {SA_MODULE, POST_PROC_AFTER_AEC, "pSA_Post_after_AEC"},
    {NR_MODULE, PRE_PROC_AFTER_AEC, "pNR_Pre_after_AEC"},
    {DAGC_MODULE, PRE_PROC_AFTER_AEC, "pDAGC_Pre_after_AEC"},
    {SA_MODULE, PRE_PROC_AFTER_AEC, "pSA_Pre_after_AEC"},
}};

// The eight links of the two chains, in the order they are made and undone.
enum class LinkKind { kNext, kExtraAndNext, kSingleBuffer };
// What the two indexes mean depends on the kind. The second one is read for kExtraAndNext alone;
// the 0 in the other rows is a filler, although 0 is also the index of kSaPostBefore.
struct LinkRow {
  size_t from;
  LinkKind kind;
  size_t first;   // the next module, the extra next module or the buffer
  size_t second;  // the next module of the two-successor form
};
// Playback runs from analysis to digital gain, which feeds both the speaker-side analysis and the
// far-end buffer. Capture runs analysis, echo canceller, noise reduction, analog gain, digital
// gain, analysis. The two chains meet at kBufferPostBefore, which the echo canceller gets as its
// single buffer. The microphone-side buffer and the data preparation module take part in no link
// and are reached by lookup.
constexpr std::array<LinkRow, 8> kLinks{{
    {kSaPostBefore, LinkKind::kNext, kDagcPostBefore, 0},
    {kDagcPostBefore, LinkKind::kExtraAndNext, kSaPostAfter, kBufferPostBefore},
    {kSaPreBefore, LinkKind::kNext, kAecInAec, 0},
    {kAecInAec, LinkKind::kSingleBuffer, kBufferPostBefore, 0},
    {kAecInAec, LinkKind::kNext, kNrPreAfter, 0},
    {kNrPreAfter, LinkKind::kNext, kAagcPreAfter, 0},
    {kAagcPreAfter, LinkKind::kNext, kDagcPreAfter, 0},
    {kDagcPreAfter, LinkKind::kNext, kSaPreAfter, 0},
}};

// Copies the bytes instead of casting the pointer, so the caller's value needs no particular
// alignment or type. At least four readable bytes must be there, and the pointer must not be null.
int32_t ReadInt(const void* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Answers -1 for an empty pointer, which keeps "no module" apart from a real count in the traces.
// The count is a snapshot and includes the references of whoever is asking.
int ReferNum(const CBaseModulePtr& p) { return p ? static_cast<int>(p->referNum.load()) : -1; }

}  // namespace

// Holds one reference per module while the links are made or undone, so no module can go away in
// the middle of a walk. Slots are indexed by the enum above.
struct CTNDAE_AQE::ChainModules {
  std::array<CBaseModulePtr, kModuleCount> m;
};

// The trace comes first because the count can be read only while the entry still has its pointer.
// Dropping the pointer frees the module only if no link, cached pointer or running call still
// holds it.
Module_struct::~Module_struct() {
  AQE_INFO_TRACE_AT(30, "[AE AQE Module_struct] ~Module_struct()  Before NULL. referNum = " << ReferNum(pModule));
  pModule = nullptr;
}

// Construction and teardown.

CTNDAE_AQE::CTNDAE_AQE() { AQE_INFO_TRACE("[AE AQE] CTNDAE_AQE::CTNDAE_AQE()  AQE Create! "); }

// Neither stops nor unlinks anything, so StopWork and Unload belong before it. Receivers and
// status objects are let go under the same mutexes that guard them elsewhere, and the engine's own
// module references go before the list.
CTNDAE_AQE::~CTNDAE_AQE() {
  {
    Guard g(m_sinkMutex);
    m_pCaptureReceiver = nullptr;
    m_pPlaybackReceiver = nullptr;
  }
  {
    Guard g(m_statusMutex);
    m_pCaptureStatus = nullptr;
    m_pPlaybackStatus = nullptr;
  }
  m_pCaptureTimer.store(nullptr);
  m_pPlaybackTimer.store(nullptr);
  m_pNetOutSA = nullptr;
  m_pSpkOutSA = nullptr;
  m_pNetBuffer = nullptr;
  m_pMicBuffer = nullptr;
  m_pAECModule = nullptr;
  AQE_INFO_TRACE("[AE AQE] CTNDAE_AQE::~CTNDAE_AQE()  AQE Destroy! ");
  // Entries left by a missing Unload go too; the links only point forward,
  // so dropping the table frees every module.
  Guard g(m_moduleMutex);
  m_moduleList.clear();
  ++m_moduleListChanges;
}

// The order matters: defaults need loaded modules and linking needs all twelve. A failure returns
// at once and leaves the loaded modules in the list; calling again is possible, because loading
// accepts modules that already exist.
int CTNDAE_AQE::Initial() {
  if (LoadAllBasicModules() != TNDAE_SUCCESS) return TNDAE_AQE_ERR_LOAD;
  if (InitialBasicModulesDefault() != TNDAE_SUCCESS) return TNDAE_AQE_ERR_DEFAULTS;
  if (LinkModulesInAQE() != TNDAE_SUCCESS) return TNDAE_AQE_ERR_LINK;
  return TNDAE_SUCCESS;
}

// Undoes Initial in reverse and stops at the first failure. While the engine is linked and started
// the unlink step refuses, so nothing has been unloaded when the error comes back.
int CTNDAE_AQE::Unload() {
  if (UnlinkModulesInAQE() != TNDAE_SUCCESS) {
    AQE_WARNING_TRACE("[AE AQE] UnlinkModulesInAQE() Failed!");
    return TNDAE_AQE_ERR_UNLINK;
  }
  if (UnloadAllBasicModules() != TNDAE_SUCCESS) {
    AQE_WARNING_TRACE("[AE AQE] UnloadAllBasicModules() Failed!");
    return TNDAE_AQE_ERR_UNLOAD;
  }
  return TNDAE_SUCCESS;
}

CBaseModule* CTNDAE_AQE::NewModule(ModuleType type, PlaceType place) {
  // A factory, when set, replaces the whole switch, also for types it does not know. A null answer
  // from either path becomes TNDAE_AQE_ERR_UNKNOWN_MODULE in LoadOneModule.
  if (m_factory != nullptr) return m_factory(type, place);
  switch (type) {
    case SA_MODULE:
      return new CSignalAnalysis_Module(place);
    case NR_MODULE:
      return new CNR_Module(place);
    case AEC_MODULE:
      return new CAEC_Module(place);
    case DAGC_MODULE:
      return new CDigitalAGC_Module(place);
    case AAGC_MODULE:
      return new CAnalogAGCDecide(place);
    case BUFFER_MODULE:
      return new CBuffer_Module(place);
    case PREPARE_AEC_MODULE:
      return new CPrepareAECData(place);
    default:
      return nullptr;
  }
}

int CTNDAE_AQE::LoadAllBasicModules() {
  int sum = 0;
  // Every row is tried even after a failure. LoadOneModule answers success or one single error
  // code, so the sum cannot cancel out: two failed modules give twice that code.
  for (const TableRow& row : kModuleTable) sum += LoadOneModule(row.type, row.place);
  if (sum != 0) {
    AQE_WARNING_TRACE("[AE AQE] LoadAllBasicModules() Failed!  ret = " << sum);
    return TNDAE_AQE_ERR_LOAD;
  }
  // These five references spare the level, delay, mute and debug calls a search of the list. They
  // are taken after all modules loaded, and UnloadAllBasicModules has to drop them or the modules
  // would outlive the unload.
  m_pNetOutSA = Hold(SA_MODULE, PRE_PROC_AFTER_AEC);
  m_pSpkOutSA = Hold(SA_MODULE, POST_PROC_AFTER_AEC);
  m_pNetBuffer = Hold(BUFFER_MODULE, POST_PROC_BEFORE_AEC);
  m_pMicBuffer = Hold(BUFFER_MODULE, PRE_PROC_BEFORE_AEC);
  m_pAECModule = Hold(AEC_MODULE, IN_AEC);
  return TNDAE_SUCCESS;
}

int CTNDAE_AQE::LoadOneModule(ModuleType type, PlaceType place) {
  // The lock covers the search, the creation and the insertion, so two threads cannot both add the
  // same pair. Get_Module_s locks again inside, which works because the mutex is recursive.
  Guard g(m_moduleMutex);
  if (Get_Module_s(type, place) != nullptr) {
    AQE_INFO_TRACE("[AE AQE] LoadOneModule() Sucess!  Module Existed!  moduOptType = " << type
                                                                                       << ", placeType = " << place);
    // Loading a pair twice is a success and keeps the existing module with its parameters.
    return TNDAE_SUCCESS;
  }
  auto entry = std::make_unique<Module_struct>();
  entry->pModule = NewModule(type, place);
  // On a null module the new entry is simply destroyed here; the list and its change count stay as
  // they were.
  if (!entry->pModule) {
    AQE_WARNING_TRACE("[AE AQE] LoadOneModule() Failed!  moduOptType = " << type << ", placeType = " << place);
    return TNDAE_AQE_ERR_UNKNOWN_MODULE;
  }
  entry->moduleType = type;
  entry->placeType = place;
  // Read before the push, because the entry pointer is empty once it has been moved into the list.
  const int refs = ReferNum(entry->pModule);
  m_moduleList.push_back(std::move(entry));
  // Each insertion or removal must raise this count, since HoldChainHead trusts its remembered
  // entry for as long as the count stays the same.
  ++m_moduleListChanges;
  AQE_INFO_TRACE("[AE AQE] LoadOneModule() Sucess!  New Module !  moduOptType = " << type << ", placeType = " << place
                                                                                  << ", referNum = " << refs);
  return TNDAE_SUCCESS;
}

// Runs InitPara on all modules and then sets the values in which this engine differs: playback
// digital gain and first playback analysis off, capture digital gain on, speaker-side analysis at
// 48000. The returned result reflects the InitPara pass.
int CTNDAE_AQE::InitialBasicModulesDefault() {
  int sum = 0;
  for (const TableRow& row : kModuleTable) sum += InitialOneModule(row.type, row.place);
  // Parameters travel as untyped pointers, so the variable's type has to fit the parameter: a
  // signed char for STATUS, a 32-bit integer for SAMPLERATE.
  signed char off = 0;
  signed char on = 1;
  int32_t speakerRate = 48000;
  // These calls come after the InitPara pass so that their values are the last ones written.
  SetModulePara(DAGC_MODULE, STATUS, POST_PROC_BEFORE_AEC, &off);
  SetModulePara(SA_MODULE, STATUS, POST_PROC_BEFORE_AEC, &off);
  SetModulePara(DAGC_MODULE, STATUS, PRE_PROC_AFTER_AEC, &on);
  SetModulePara(SA_MODULE, SAMPLERATE, POST_PROC_AFTER_AEC, &speakerRate);
  if (sum != 0) {
    AQE_WARNING_TRACE("[AE AQE] InitialBasicModulesDefault() Failed!  ret = " << sum);
    return TNDAE_AQE_ERR_DEFAULTS;
  }
  AQE_INFO_TRACE("[AE AQE] InitialBasicModulesDefault() Successfully! ");
  return TNDAE_SUCCESS;
}

int CTNDAE_AQE::InitialOneModule(ModuleType type, PlaceType place) {
  // The counted pointer keeps the module alive while InitPara runs without the list lock.
  CBaseModulePtr module = Hold(type, place);
  if (!module) return TNDAE_AQE_ERR_NO_MODULE;
  const int ret = module->InitPara();
  if (ret != TNDAE_SUCCESS)
    AQE_WARNING_TRACE("[AE AQE] InitialOneModule() Failed!  moduOptType = " << type << ", placeType = " << place);
  return ret;
}

// Fills the slots in table order and goes on after a miss, leaving that slot empty. Callers must
// look at the answer before using any slot, because WalkLinks does not test for null.
bool CTNDAE_AQE::FetchAllModules(ChainModules& modules) {
  bool all = true;
  for (size_t i = 0; i < kModuleCount; ++i) {
    modules.m[i] = Hold(kModuleTable[i].type, kModuleTable[i].place);
    all = all && modules.m[i];
  }
  return all;
}

// Makes or undoes the eight links; answers the sum of their answers.
int CTNDAE_AQE::WalkLinks(ChainModules& c, bool undo) {
  // Needs a fully filled ChainModules. A failing link does not end the walk, so the remaining ones
  // are still made or undone, and undoing goes through the rows in the same order as making.
  int sum = 0;
  for (const LinkRow& l : kLinks) {
    CBaseModule* from = c.m[l.from].Get();
    CBaseModule* first = c.m[l.first].Get();
    switch (l.kind) {
      case LinkKind::kNext:
        sum += undo ? from->UnConnect(first) : from->Connect(first);
        break;
      case LinkKind::kExtraAndNext:
        sum += undo ? from->UnConnect(first, c.m[l.second].Get()) : from->Connect(first, c.m[l.second].Get());
        break;
      case LinkKind::kSingleBuffer:
        sum += undo ? from->UnConnectSingleBuffer(first) : from->ConnectSingleBuffer(first);
        break;
    }
  }
  return sum;
}

int CTNDAE_AQE::LinkModulesInAQE() {
  // A second call changes nothing and answers success, although it leaves a warning in the trace.
  if (IsLinked()) {
    AQE_WARNING_TRACE("[AE AQE] LinkModulesInAQE() Failed ! The Link Existed!");
    return TNDAE_SUCCESS;
  }
  ChainModules c;
  if (!FetchAllModules(c)) {
    AQE_WARNING_TRACE("[AE AQE] LinkModulesInAQE() Failed !  Get Some Modules Failed!");
    return TNDAE_AQE_ERR_LINK;
  }
  // The far-end buffer starts with saving switched off; SetSinkCaptureData turns it on once
  // somebody wants captured data.
  if (auto* buffer = dynamic_cast<CBuffer_Module*>(c.m[kBufferPostBefore].Get())) buffer->EnableSaveData(0);
  // The analog gain stage and the echo canceller are given the address of the same member, which
  // is how they come to share one record. The record lives as long as the engine object.
  c.m[kAagcPreAfter]->SetModuleInfoShared(&m_infoShared);
  c.m[kAecInAec]->SetModuleInfoShared(&m_infoShared);

  const int sum = WalkLinks(c, false);
  // The level is tested outside the loop so that normal runs skip the twelve trace statements
  // altogether.
  if (g_AETraceLevel >= 30)
    for (size_t i = 0; i < kModuleCount; ++i)
      AQE_INFO_TRACE_AT(30,
                        "[AE AQE] LinkModulesInAQE() " << kModuleTable[i].name << ".  referNum = " << ReferNum(c.m[i]));
  if (sum != 0) {
    AQE_WARNING_TRACE("[AE AQE] LinkModulesInAQE() Failed !  Connect Failed!");
    return TNDAE_AQE_ERR_LINK;
  }
  // Set after all eight links answered success. The release order makes the finished links visible
  // to a thread that reads the flag with acquire order and finds it true.
  m_IsLinked.store(true, std::memory_order_release);
  AQE_INFO_TRACE("[AE AQE] LinkModulesInAQE() Successfully! ");
  return TNDAE_SUCCESS;
}

int CTNDAE_AQE::UnlinkModulesInAQE() {
  // Nothing to undo counts as success, which lets Unload run on an engine that was loaded but
  // never linked.
  if (!IsLinked()) return TNDAE_SUCCESS;
  // Started modules keep their successor links, so an unlink now would
  // undo only some links and leave the pipeline neither linked nor free.
  if (IsStarted()) {
    AQE_WARNING_TRACE("[AE AQE] UnlinkModulesInAQE() Failed !  AQE is still working!");
    return TNDAE_AQE_ERR_UNLINK;
  }
  ChainModules c;
  // All twelve modules must still be in the list, including the two that no link uses; a single
  // missing one makes the unlink fail before any link is touched.
  if (!FetchAllModules(c)) return TNDAE_AQE_ERR_UNLINK;
  const int sum = WalkLinks(c, true);
  if (g_AETraceLevel >= 30)
    for (size_t i = 0; i < kModuleCount; ++i)
      AQE_INFO_TRACE_AT(30, "[AE AQE] UnlinkModulesInAQE()  " << kModuleTable[i].name
                                                              << "  After Unlink  referNum = " << ReferNum(c.m[i]));
  // The flag stays set when a link could not be undone, so the engine still counts as linked and a
  // later call walks all the links again.
  if (sum != 0) return TNDAE_AQE_ERR_UNLINK;
  m_IsLinked.store(false, std::memory_order_release);
  return TNDAE_SUCCESS;
}

// Can be called without Unload, because it undoes the links itself if they still exist. The
// started check comes first, so a running engine keeps its modules, links and cached pointers.
int CTNDAE_AQE::UnloadAllBasicModules() {
  if (IsStarted()) {
    AQE_WARNING_TRACE("[AE AQE] UnloadAllBasicModules() Failed !  AQE is still working!");
    return TNDAE_AQE_ERR_UNLOAD_STARTED;
  }
  if (IsLinked()) {
    const int ret = UnlinkModulesInAQE();
    if (ret != TNDAE_SUCCESS) {
      AQE_WARNING_TRACE("[AE AQE] UnloadAllBasicModules() Failed !  UnlinkModulesInAQE, ret =" << ret);
      return TNDAE_AQE_ERR_UNLINK;
    }
  }
  // Removes the list's references. Five modules survive this loop through the cached pointers,
  // which are dropped below after their counts have been traced.
  for (const TableRow& row : kModuleTable) UnloadOneModule(row.type, row.place);
  AQE_INFO_TRACE_AT(30, "[AE AQE] UnloadAllBasicModules() Before NULL.  m_pNetOutSA referNum = "
                            << ReferNum(m_pNetOutSA) << ", m_pSpkOutSA referNum = " << ReferNum(m_pSpkOutSA)
                            << ", m_pNetBuffer referNum = " << ReferNum(m_pNetBuffer) << ", m_pMicBuffer referNum = "
                            << ReferNum(m_pMicBuffer) << ", m_pAECModule referNum = " << ReferNum(m_pAECModule));
  m_pNetOutSA = nullptr;
  m_pSpkOutSA = nullptr;
  m_pNetBuffer = nullptr;
  m_pMicBuffer = nullptr;
  m_pAECModule = nullptr;
  AQE_INFO_TRACE_AT(30, "[AE AQE] UnloadAllBasicModules() After NULL.");
  return TNDAE_SUCCESS;
}

int CTNDAE_AQE::UnloadOneModule(ModuleType type, PlaceType place) {
  // A module that is not in the list is no error, so repeated unloading is harmless. Removing the
  // entry drops one reference; a block still inside the chain keeps its first module alive through
  // its own counted pointer.
  Guard g(m_moduleMutex);
  if (m_moduleList.empty()) {
    AQE_WARNING_TRACE("[AE AQE] UnloadOneModule() Failed!  Empty Buffer!  moduOptType = " << type
                                                                                          << ", placeType = " << place);
    return TNDAE_SUCCESS;
  }
  for (auto it = m_moduleList.begin(); it != m_moduleList.end(); ++it) {
    if ((*it)->moduleType != type || (*it)->placeType != place) continue;
    AQE_INFO_TRACE_AT(30, "[AE AQE] UnloadOneModule()  moduOptType = " << type << ", placeType = " << place
                                                                       << ", referNum = " << ReferNum((*it)->pModule));
    // The erase makes the iterator invalid, so the loop must end here. One match is enough, as
    // LoadOneModule never adds a second entry for a pair.
    m_moduleList.erase(it);
    ++m_moduleListChanges;
    break;
  }
  return TNDAE_SUCCESS;
}

// StartWork calls this before its own checks, so the parameters appear in the trace even when the
// start is then refused.
void CTNDAE_AQE::OutputModuleStatus() {
  for (const TableRow& row : kModuleTable) {
    CBaseModulePtr module = Hold(row.type, row.place);
    if (module) module->ParaTrace();
  }
}

int CTNDAE_AQE::GetLocTime() { return TNDAE_AQE_ERR_FAILED; }

size_t CTNDAE_AQE::GetModuleCount() {
  Guard g(m_moduleMutex);
  return m_moduleList.size();
}

// Module addressing.

CBaseModule* CTNDAE_AQE::Get_Module(ModuleType type, PlaceType place) {
  // The pointer returned carries no reference of its own and the lock ends with the call. Hold is
  // the form to use when the module will be called.
  Guard g(m_moduleMutex);
  Module_struct* entry = Get_Module_s(type, place);
  return entry != nullptr ? entry->pModule.Get() : nullptr;
}

CBaseModulePtr CTNDAE_AQE::Hold(ModuleType type, PlaceType place) {
  // The lock spans the lookup and the creation of the counted pointer. Without it, another thread
  // could unload the module between the two steps. A missing module gives an empty pointer.
  Guard g(m_moduleMutex);
  return CBaseModulePtr(Get_Module(type, place));
}

// Finds the first module of a chain for each block without searching the list each time. The entry
// is looked up again only if the list changed: one found at change count 12 is reused until a load
// or unload makes it 13. A missing module is remembered as null in the same way. Entry addresses
// stay valid while the list grows, because the list holds pointers to them.
CBaseModulePtr CTNDAE_AQE::HoldChainHead(bool capture) {
  Guard g(m_moduleMutex);
  ChainHead& head = m_chainHeads[capture ? 1 : 0];
  if (head.asOf != m_moduleListChanges) {
    head.entry = Get_Module_s(SA_MODULE, capture ? PRE_PROC_BEFORE_AEC : POST_PROC_BEFORE_AEC);
    head.asOf = m_moduleListChanges;
  }
  return CBaseModulePtr(head.entry != nullptr ? head.entry->pModule.Get() : nullptr);
}

// The entry returned belongs to the list and is valid only while the caller itself holds
// m_moduleMutex; the lock taken here is released on return.
Module_struct* CTNDAE_AQE::Get_Module_s(ModuleType type, PlaceType place) {
  Guard g(m_moduleMutex);
  Module_struct* found = nullptr;
  for (const auto& entry : m_moduleList)
    if (entry->moduleType == type && entry->placeType == place) found = entry.get();
  return found;
}

// Runs op on each module in load order with the list lock held. A failure does not stop the walk,
// so the remaining modules still get the call, and an empty list counts as success. The op must
// not load or unload modules: the recursive mutex would let it in and the loop would go on over a
// changed list.
template <class Op>
int CTNDAE_AQE::ForEachModule(Op op) {
  Guard g(m_moduleMutex);
  bool all = true;
  for (const auto& entry : m_moduleList) {
    if (!entry->pModule) {
      all = false;
      continue;
    }
    if (op(entry->pModule.Get()) != TNDAE_SUCCESS) all = false;
  }
  return all ? TNDAE_SUCCESS : TNDAE_AQE_ERR_FAILED;
}

// Parameters and measurements.

int CTNDAE_AQE::SetModulePara(ModuleType type, ParaType para, PlaceType place, void* lpValue) {
  // A null value is refused before addressing, so the engine's own parameters and the modules' are
  // covered by one check.
  AQE_ASSERT_RETURN(NULL != lpValue, TNDAE_AQE_ERR_NULL_POINTER);
  // This pair means the engine itself, whose parameters are the interval and the four sample
  // rates; there is no module behind it in kModuleTable.
  if (type == AQE_MODULE && place == IN_AQE) return SetAQEPara(para, lpValue);
  int ret = TNDAE_AQE_ERR_NO_MODULE;
  if (CBaseModulePtr module = Hold(type, place); module) {
    ret = module->SetPara(para, lpValue);
    module->ParaTrace();
  }
  // The noise reduction level is the echo canceller's level too.
  if (type == NR_MODULE && para == LEVEL) SetModulePara(AEC_MODULE, LEVEL, IN_AEC, lpValue);
  // The result is that of the module addressed, not of the forwarded level. The forwarding call
  // cannot repeat itself, since its type is AEC_MODULE.
  return ret;
}

int CTNDAE_AQE::GetModulePara(ModuleType type, ParaType para, PlaceType place, void*& out) {
  // Same addressing as in SetModulePara. When the module is missing, out is left untouched, so
  // callers set it to null first and test it afterwards.
  if (type == AQE_MODULE && place == IN_AQE) return GetAQEPara(para, out);
  CBaseModulePtr module = Hold(type, place);
  if (!module) return TNDAE_AQE_ERR_GET_PARA;
  return module->GetPara(para, out);
}

int CTNDAE_AQE::SetAQEPara(ParaType para, void* lpValue) {
  AQE_ASSERT_RETURN(NULL != lpValue, TNDAE_AQE_ERR_NULL_POINTER);
  // Each sample rate belongs to the analysis module at one end of a chain: microphone and network
  // output on the capture side, network input and speaker output on the playback side. GetAQEPara
  // must keep the same mapping.
  switch (para) {
    case INTERVALTIME:
      AQE_INFO_TRACE("[AE AQE] SetAQEPara, INTERVALTIME:  *(int*)lpValue=" << ReadInt(lpValue));
      return SetAQEIntervalTime(lpValue);
    case MIC_IN_SAMPRATE: {
      // Works on a local copy, so the limit does not alter the caller's value. A request for 96000
      // is traced as 96000 and passed on as 48000; 44100 passes unchanged.
      int32_t rate = ReadInt(lpValue);
      AQE_INFO_TRACE("[AE AQE] SetAQEPara, MIC_IN_SAMPRATE = " << rate);
      if (rate > kMaxMicRate) rate = kMaxMicRate;
      return SetModulePara(SA_MODULE, SAMPLERATE, PRE_PROC_BEFORE_AEC, &rate);
    }
    case NET_IN_SAMPRATE:
      AQE_INFO_TRACE("[AE AQE] SetAQEPara, NET_IN_SAMPRATE: =" << ReadInt(lpValue));
      return SetModulePara(SA_MODULE, SAMPLERATE, POST_PROC_BEFORE_AEC, lpValue);
    case SPK_OUT_SAMPRATE:
      AQE_INFO_TRACE("[AE AQE] SetAQEPara, SPK_OUT_SAMPRATE = " << ReadInt(lpValue));
      return SetModulePara(SA_MODULE, SAMPLERATE, POST_PROC_AFTER_AEC, lpValue);
    case NET_OUT_SAMPRATE:
      AQE_INFO_TRACE("[AE AQE] SetAQEPara, NET_OUT_SAMPRATE = " << ReadInt(lpValue));
      return SetModulePara(SA_MODULE, SAMPLERATE, PRE_PROC_AFTER_AEC, lpValue);
    default:
      return TNDAE_AQE_ERR_UNKNOWN_PARA;
  }
}

int CTNDAE_AQE::GetAQEPara(ParaType para, void*& out) {
  switch (para) {
    case INTERVALTIME:
      return GetAQEIntervalTime(out);
    case MIC_IN_SAMPRATE:
      return GetModulePara(SA_MODULE, SAMPLERATE, PRE_PROC_BEFORE_AEC, out);
    case NET_IN_SAMPRATE:
      return GetModulePara(SA_MODULE, SAMPLERATE, POST_PROC_BEFORE_AEC, out);
    case SPK_OUT_SAMPRATE:
      return GetModulePara(SA_MODULE, SAMPLERATE, POST_PROC_AFTER_AEC, out);
    case NET_OUT_SAMPRATE:
      return GetModulePara(SA_MODULE, SAMPLERATE, PRE_PROC_AFTER_AEC, out);
    default:
      return TNDAE_AQE_ERR_GET_PARA;
  }
}

int32_t CTNDAE_AQE::IntervalTime() const {
  // The member is a plain integer whose address GetAQEIntervalTime hands out, so atomic access
  // goes through atomic_ref. That type refers to a non-const object, hence the cast in this const
  // method.
  return std::atomic_ref<int32_t>(const_cast<int32_t&>(m_intervalTime)).load(std::memory_order_acquire);
}

int CTNDAE_AQE::SetAQEIntervalTime(void* lpValue) {
  AQE_ASSERT_RETURN(NULL != lpValue, TNDAE_AQE_ERR_NULL_POINTER);
  const int32_t ms = ReadInt(lpValue);
  // Accepts positive multiples of the low interval up to the maximum. The first test is needed
  // because zero and negative multiples also leave no remainder. A refused value leaves the old
  // interval in place.
  if (ms <= 0 || ms % AQE_LOW_INTERVAL_TIMER != 0 || ms > AQE_MAX_INTERVAL_TIMER) return TNDAE_AQE_ERR_FAILED;
  // Running timers do not notice this; StartWork passes the interval to them, so a change takes
  // effect there at the next start.
  std::atomic_ref<int32_t>(m_intervalTime).store(ms, std::memory_order_release);
  return TNDAE_SUCCESS;
}

int CTNDAE_AQE::GetAQEIntervalTime(void*& out) {
  // Hands out the address of the live member, not a copy, so the value behind it follows later
  // changes and must not be used after the engine is gone.
  out = &m_intervalTime;
  return TNDAE_SUCCESS;
}

// Uses the SetPara form that takes an InfoType. Unlike SetModulePara it has no pair for the engine
// itself and writes no parameter trace.
int CTNDAE_AQE::SetModuleInfo(ModuleType type, InfoType info, PlaceType place, void* lpValue) {
  AQE_ASSERT_RETURN(NULL != lpValue, TNDAE_AQE_ERR_NULL_POINTER);
  CBaseModulePtr module = Hold(type, place);
  if (!module) return TNDAE_AQE_ERR_FAILED;
  return module->SetPara(info, lpValue);
}

int CTNDAE_AQE::GetModuleInfo(ModuleType type, InfoType info, PlaceType place, void*& out) {
  CBaseModulePtr module = Hold(type, place);
  if (!module) return TNDAE_AQE_ERR_GET_INFO;
  return module->GetPara(info, out);
}

// Sinks and hooks.

int CTNDAE_AQE::SetSinkCaptureData(ICaptureReceiver* pReceiver) {
  AQE_ASSERT_RETURN(NULL != pReceiver, TNDAE_AQE_ERR_NULL_POINTER);
  {
    Guard g(m_sinkMutex);
    // Setting the same receiver again is allowed; a different one has to wait until the present
    // one is removed.
    if (m_pCaptureReceiver != nullptr && m_pCaptureReceiver != pReceiver) return TNDAE_AQE_ERR_DUPLICATE_SINK;
  }
  if (auto* buffer = dynamic_cast<CBuffer_Module*>(Hold(BUFFER_MODULE, POST_PROC_BEFORE_AEC).Get())) {
    AQE_WARNING_TRACE("[AE AQE] SetSinkCaptureData(), set POST_PROC_BEFORE_AEC buffer enable save data!");
    buffer->EnableSaveData(1);
  }
  Guard g(m_sinkMutex);
  // Must come before SetReceiverForSA, which reads this member to know what to hand over. That
  // method locks m_sinkMutex again, so the mutex has to be recursive.
  m_pCaptureReceiver = pReceiver;
  SetReceiverForSA(1);
  // Only asks for the clear. The next OnCaptureData performs it before its block enters the chain,
  // so far-end data saved before the change of receiver is gone by then.
  m_bNeedClearBuffer = true;
  return TNDAE_SUCCESS;
}

int CTNDAE_AQE::RemoveSinkCaptureData(ICaptureReceiver* pReceiver) {
  {
    Guard g(m_sinkMutex);
    // Removing when nothing is registered is a success, while naming a receiver other than the
    // registered one is an error and changes nothing.
    if (m_pCaptureReceiver == nullptr) return TNDAE_SUCCESS;
    if (m_pCaptureReceiver != pReceiver) return TNDAE_AQE_ERR_OTHER_SINK;
  }
  if (auto* buffer = dynamic_cast<CBuffer_Module*>(Hold(BUFFER_MODULE, POST_PROC_BEFORE_AEC).Get())) {
    AQE_WARNING_TRACE("[AE AQE] RemoveSinkCaptureData(), set POST_PROC_BEFORE_AEC buffer not save data!");
    buffer->EnableSaveData(0);
  }
  Guard g(m_sinkMutex);
  // Has to run before the member is set to null, because it passes that member to the analysis
  // module as the receiver to remove.
  RmvReceiverForSA(1);
  m_pCaptureReceiver = nullptr;
  m_bNeedClearBuffer = true;
  return TNDAE_SUCCESS;
}

int CTNDAE_AQE::SetSinkPlaybackData(IPlaybackReceiver* pReceiver) {
  AQE_ASSERT_RETURN(NULL != pReceiver, TNDAE_AQE_ERR_NULL_POINTER);
  Guard g(m_sinkMutex);
  if (m_pPlaybackReceiver != nullptr && m_pPlaybackReceiver != pReceiver) return TNDAE_AQE_ERR_DUPLICATE_SINK;
  // Stored first, since SetReceiverForSA takes the receiver from this member. The playback side
  // has no buffer to switch or clear, so one lock covers the whole method.
  m_pPlaybackReceiver = pReceiver;
  SetReceiverForSA(0);
  return TNDAE_SUCCESS;
}

int CTNDAE_AQE::RemoveSinkPlaybackData(IPlaybackReceiver* pReceiver) {
  Guard g(m_sinkMutex);
  if (m_pPlaybackReceiver == nullptr) return TNDAE_SUCCESS;
  if (m_pPlaybackReceiver != pReceiver) return TNDAE_AQE_ERR_OTHER_SINK;
  RmvReceiverForSA(0);
  m_pPlaybackReceiver = nullptr;
  return TNDAE_SUCCESS;
}

// Serves both status kinds; the slot is a reference to the member that HandStatus reads, so it
// must be written before that call. The answer of HandStatus is not passed on: a status registered
// before the modules are loaded is kept and handed over again by StartWork.
template <class Status>
int CTNDAE_AQE::RegisterStatus(Status*& slot, Status* status, bool capture) {
  Guard g(m_statusMutex);
  if (slot != nullptr && slot != status) return TNDAE_AQE_ERR_DUPLICATE_SINK;
  slot = status;
  HandStatus(capture, false);
  return TNDAE_SUCCESS;
}

template <class Status>
int CTNDAE_AQE::UnregisterStatus(Status*& slot, Status* status, bool capture) {
  Guard g(m_statusMutex);
  if (slot == nullptr) return TNDAE_SUCCESS;
  if (slot != status) return TNDAE_AQE_ERR_FAILED;
  // The modules are told while the slot still holds the status, because HandStatus reads it from
  // there. The slot is emptied even if a module answers with an error, and that error is returned.
  const int ret = HandStatus(capture, true);
  slot = nullptr;
  return ret;
}

int CTNDAE_AQE::SetSinkCaptureStatus(ITndAeAudioCaptureStatus* pCaptureStatus) {
  AQE_ASSERT_RETURN(NULL != pCaptureStatus, TNDAE_AQE_ERR_NULL_POINTER);
  return RegisterStatus(m_pCaptureStatus, pCaptureStatus, true);
}

int CTNDAE_AQE::RemoveSinkCaptureStatus(ITndAeAudioCaptureStatus* pCaptureStatus) {
  return UnregisterStatus(m_pCaptureStatus, pCaptureStatus, true);
}

int CTNDAE_AQE::SetSinkPlaybackStatus(ITndAeAudioPlayStatus* pPlaybackStatus) {
  AQE_ASSERT_RETURN(NULL != pPlaybackStatus, TNDAE_AQE_ERR_NULL_POINTER);
  return RegisterStatus(m_pPlaybackStatus, pPlaybackStatus, false);
}

int CTNDAE_AQE::RemoveSinkPlaybackStatus(ITndAeAudioPlayStatus* pPlaybackStatus) {
  return UnregisterStatus(m_pPlaybackStatus, pPlaybackStatus, false);
}

int CTNDAE_AQE::SetSinkInfoCollector(IInfoCollector* pCollector) {
  AQE_ASSERT_RETURN(NULL != pCollector, TNDAE_AQE_ERR_NULL_POINTER);
  // Reaches the modules that are in the list now. The engine keeps no note of the collector here,
  // so a module loaded later needs another call.
  const int ret = ForEachModule([&](CBaseModule* m) { return m->SetInfoCollect(pCollector); });
  return ret == TNDAE_SUCCESS ? TNDAE_SUCCESS : TNDAE_AQE_ERR_SET_COLLECTOR;
}

int CTNDAE_AQE::RemoveSinkInfoCollector(IInfoCollector* pCollector) {
  const int ret = ForEachModule([&](CBaseModule* m) { return m->RmvInfoCollect(pCollector); });
  return ret == TNDAE_SUCCESS ? TNDAE_SUCCESS : TNDAE_AQE_ERR_RMV_COLLECTOR;
}

int CTNDAE_AQE::SetSinkMediaProcess(int channelID, ITndMediaProcess* pProcess, ModuleType type, PlaceType place,
                                    signed char bIsInput) {
  AQE_ASSERT_RETURN(NULL != pProcess, TNDAE_AQE_ERR_NULL_POINTER);
  CBaseModulePtr module = Hold(type, place);
  if (!module) {
    AQE_WARNING_TRACE("[AE AQE] SetSinkMediaProcess(): can't get moduOptType moduOptType=" << type
                                                                                           << ", placeType=" << place);
    return TNDAE_AQE_ERR_SET_PROCESS;
  }
  // The channel is set before the process is attached; removal puts the channel back to -1 before
  // detaching.
  module->SetChannelID(channelID);
  return module->SetTndMediaProc(pProcess, bIsInput);
}

int CTNDAE_AQE::RemoveMediaProcess(ITndMediaProcess* pProcess, ModuleType type, PlaceType place, signed char bIsInput) {
  AQE_ASSERT_RETURN(NULL != pProcess, TNDAE_AQE_ERR_NULL_POINTER);
  CBaseModulePtr module = Hold(type, place);
  if (!module) return TNDAE_AQE_ERR_RMV_PROCESS;
  module->SetChannelID(-1);
  return module->RmvTndMediaProc(pProcess, bIsInput);
}

int CTNDAE_AQE::RemoveMediaProcessAll() {
  // Always answers success, so the overall result fails only for a list entry without a module.
  const int ret = ForEachModule([](CBaseModule* m) {
    m->RmvTndMediaProcAll();
    return TNDAE_SUCCESS;
  });
  return ret == TNDAE_SUCCESS ? TNDAE_SUCCESS : TNDAE_AQE_ERR_RMV_PROCESS_ALL;
}

// Takes the place of any earlier timer. The engine keeps just the raw pointer, so the timer must
// stay alive until it has been removed.
void CTNDAE_AQE::AddCaptureTimer(IUnifiedTimer* pTimer) { m_pCaptureTimer.store(pTimer); }
void CTNDAE_AQE::AddPlaybackTimer(IUnifiedTimer* pTimer) { m_pPlaybackTimer.store(pTimer); }
// Clears the slot only if it still holds this very timer. If timer A was replaced by timer B, a
// late removal of A leaves B in place.
void CTNDAE_AQE::RmvCaptureTimer(IUnifiedTimer* pTimer) { m_pCaptureTimer.compare_exchange_strong(pTimer, nullptr); }
void CTNDAE_AQE::RmvPlaybackTimer(IUnifiedTimer* pTimer) { m_pPlaybackTimer.compare_exchange_strong(pTimer, nullptr); }

// Captured data is delivered from the analysis at the end of the capture chain, playback data from
// the analysis behind the playback gain. StartWork calls this whether or not a receiver is
// registered, so the module may be handed null.
int CTNDAE_AQE::SetReceiverForSA(signed char bCapture) {
  Guard g(m_sinkMutex);
  const PlaceType place = bCapture ? PRE_PROC_AFTER_AEC : POST_PROC_AFTER_AEC;
  CBaseModulePtr module = Hold(SA_MODULE, place);
  // A factory may supply some other class for this pair, so the type is checked; a wrong type is
  // treated like a missing module.
  auto* sa = dynamic_cast<CSignalAnalysis_Module*>(module.Get());
  if (sa == nullptr) return TNDAE_AQE_ERR_SA_RECEIVER;
  return bCapture ? sa->SetCaptReceiver(m_pCaptureReceiver) : sa->SetPlayReceiver(m_pPlaybackReceiver);
}

int CTNDAE_AQE::RmvReceiverForSA(signed char bCapture) {
  Guard g(m_sinkMutex);
  const PlaceType place = bCapture ? PRE_PROC_AFTER_AEC : POST_PROC_AFTER_AEC;
  CBaseModulePtr module = Hold(SA_MODULE, place);
  auto* sa = dynamic_cast<CSignalAnalysis_Module*>(module.Get());
  if (sa == nullptr) return TNDAE_AQE_ERR_FAILED;
  return bCapture ? sa->RmvCaptReceiver(m_pCaptureReceiver) : sa->RmvPlayReceiver(m_pPlaybackReceiver);
}

int CTNDAE_AQE::SetCapturePlayStatus(signed char bCapture) { return HandStatus(bCapture != 0, false); }

int CTNDAE_AQE::RemoveCapturePlayStatus(signed char bCapture) { return HandStatus(bCapture != 0, true); }

// The answer is that of the last module called: the data preparation's
// when it exists, else the echo canceller's.
int CTNDAE_AQE::HandStatus(bool capture, bool remove) {
  Guard g(m_statusMutex);
  CBaseModulePtr aecHold = Hold(AEC_MODULE, IN_AEC);
  CBaseModulePtr prepareHold = Hold(PREPARE_AEC_MODULE, BEFORE_AEC);
  // One generic lambda does for both modules because they offer the same four method names. It
  // reads the status members, so m_statusMutex has to be held and the members must be set before
  // this method is called.
  auto hand = [&](auto* m) {
    if (capture) return remove ? m->RmvCaptureStatus(m_pCaptureStatus) : m->SetCaptureStatus(m_pCaptureStatus);
    return remove ? m->RmvPlaybackStatus(m_pPlaybackStatus) : m->SetPlaybackStatus(m_pPlaybackStatus);
  };
  int ret = TNDAE_AQE_ERR_FAILED;
  // Both modules are tried independently. If neither exists, the answer remains
  // TNDAE_AQE_ERR_FAILED.
  if (auto* aec = dynamic_cast<CAEC_Module*>(aecHold.Get())) ret = hand(aec);
  if (auto* prepare = dynamic_cast<CPrepareAECData*>(prepareHold.Get())) ret = hand(prepare);
  return ret;
}

// Running.

int CTNDAE_AQE::StartWork() {
  AQE_INFO_TRACE("[AE AQE] StartWork()!");
  OutputModuleStatus();
  // Linking is a precondition, checked before anything is handed to the modules; a second start is
  // refused as well and leaves the running engine alone.
  if (!IsLinked()) {
    AQE_WARNING_TRACE("[AE AQE] StartWork() Failed ! m_IsLinked = " << IsLinked());
    return TNDAE_AQE_ERR_NOT_LINKED;
  }
  if (IsStarted()) return TNDAE_AQE_ERR_STARTED;
  // Receivers and status objects are handed over before the modules start. This also picks up
  // those registered before loading, and those that StopWork took from the modules earlier.
  SetReceiverForSA(1);
  SetReceiverForSA(0);
  SetCapturePlayStatus(1);
  SetCapturePlayStatus(0);
  const int ret = StartAllModules();
  if (ret != TNDAE_SUCCESS) {
    AQE_WARNING_TRACE("[AE AQE] StartWork() Failed !  StartAllModules, ret =" << ret);
    return TNDAE_AQE_ERR_START_MODULES;
  }
  // Read once, so both timers get the same interval even if it is changed meanwhile. A missing
  // timer is skipped and does not prevent the start.
  const auto interval = static_cast<unsigned long>(IntervalTime());
  if (IUnifiedTimer* t = m_pCaptureTimer.load()) t->SetTimerInterval(interval);
  if (IUnifiedTimer* t = m_pPlaybackTimer.load()) t->SetTimerInterval(interval);
  // Set last: until then EnterChain refuses blocks, so none reaches a chain whose modules have not
  // been started yet.
  m_IsAQEStarted.store(true, std::memory_order_release);
  AQE_INFO_TRACE("[AE AQE] StartWork() Successfully! ");
  return TNDAE_SUCCESS;
}

int CTNDAE_AQE::StopWork() {
  AQE_INFO_TRACE("[AE AQE] StopWork()!");
  if (!IsStarted()) {
    AQE_WARNING_TRACE("[AE AQE] StopWork() Failed!  AQE is not working!");
    return TNDAE_AQE_ERR_NOT_STARTED;
  }
  // Takes the receivers and status objects from the modules, but the engine's own members keep
  // them. A later StartWork can therefore hand them over again without a new registration.
  RmvReceiverForSA(1);
  RmvReceiverForSA(0);
  RemoveCapturePlayStatus(1);
  RemoveCapturePlayStatus(0);
  // If stopping or clearing fails, the started flag stays set, so StopWork can be called again,
  // while unlinking and unloading remain refused.
  int ret = StopAllModules();
  if (ret != TNDAE_SUCCESS) {
    AQE_WARNING_TRACE("[AE AQE] StopWork() Failed !  StopAllModules, ret =" << ret);
    return TNDAE_AQE_ERR_STOP_MODULES;
  }
  // Empties the far-end and the microphone-side buffer, so the next start does not begin with data
  // from this run.
  ret = ClearBuffer(POST_PROC_BEFORE_AEC) + ClearBuffer(PRE_PROC_BEFORE_AEC);
  if (ret != 0) {
    AQE_WARNING_TRACE("[AE AQE] StopWork() Failed !  ClearBuffer,ret =" << ret);
    return TNDAE_AQE_ERR_CLEAR_BUFFERS;
  }
  m_IsAQEStarted.store(false, std::memory_order_release);
  AQE_INFO_TRACE("[AE AQE] StopWork() Successfully! ");
  return TNDAE_SUCCESS;
}

int CTNDAE_AQE::StartAllModules() {
  // Start is called on the modules in load order under the list lock. The result turns into an
  // error only for an entry without a module, as the lambda itself answers success.
  const int ret = ForEachModule([](CBaseModule* m) {
    m->Start();
    return TNDAE_SUCCESS;
  });
  return ret == TNDAE_SUCCESS ? TNDAE_SUCCESS : TNDAE_AQE_ERR_START_MODULES;
}

int CTNDAE_AQE::StopAllModules() {
  const int ret = ForEachModule([](CBaseModule* m) {
    m->Stop();
    return TNDAE_SUCCESS;
  });
  return ret == TNDAE_SUCCESS ? TNDAE_SUCCESS : TNDAE_AQE_ERR_STOP_MODULES;
}

int CTNDAE_AQE::ClearBuffer(PlaceType place) {
  AQE_INFO_TRACE("[AE AQE] ClearBuffer()!");
  // A missing buffer and a module of another class end the same way: the cast gives null and the
  // call fails.
  CBaseModulePtr module = Hold(BUFFER_MODULE, place);
  auto* buffer = dynamic_cast<CBuffer_Module*>(module.Get());
  if (buffer == nullptr) return TNDAE_AQE_ERR_FAILED;
  return buffer->Clear();
}

void CTNDAE_AQE::SetPlaybackMuteStatus(signed char mute) {
  AQE_INFO_TRACE_AT(30, "[AE AQE] SetPlaybackMuteStatus  to   status  =" << int{mute});
  // The echo canceller is told if it is loaded; the flag below is stored in either case.
  // RequestData reads that flag and stops driving the playback timer while it is set.
  if (m_pAECModule) m_pAECModule->SetPlaybackMuteStatus(mute);
  m_PlaybackMuteStatus.store(mute != 0, std::memory_order_release);
}

void CTNDAE_AQE::SetCaputreMuteStatus(signed char mute) {
  m_CaptureMuteStatus.store(mute != 0, std::memory_order_release);
}

bool CTNDAE_AQE::SetWriteDebugInfo(signed char enabled) {
  AQE_INFO_TRACE("[AE AQE] SetWriteDebugInfo  to   enabled  =" << int{enabled});
  // The flag is kept even when the method then answers false, which means that no echo canceller
  // was there to receive the setting.
  m_bWriteDebugInfo.store(enabled != 0, std::memory_order_release);
  if (!m_pAECModule) return false;
  m_pAECModule->SetWriteDebugInfo(enabled);
  return true;
}

int CTNDAE_AQE::InitProperty(TNDAEAudioProperty* pProperty_set) {
  AQE_ASSERT_RETURN(NULL != pProperty_set, TNDAE_AQE_ERR_NULL_POINTER);
  TNDAEAudioProperty& p = *pProperty_set;
  // Resets the properties a block carries, so that values left from an earlier use do not reach
  // the modules. It writes 0 to bCapture too, so EnterChain must set the direction after this
  // call.
  p.dwSize = sizeof(TNDAEAudioProperty);
  p.dwEnerge = 0.0f;
  p.bZero = 0;
  p.fSnr = 0.0f;
  p.bAnalysisFlag = 0;
  p.fNoiseLevel = 0.0f;
  p.fAnalysisLevel = 0.0f;
  p.bVAD = 0;
  p.bCapture = 0;
  p.dataType = AE_SHORT_16_TYPE;
  p.nEchoPresent = 0;
  p.nEchoIndicator = 0;
  p.fSpeechLevel = 0.0f;
  p.fGainFloorDb = 0.0f;
  return TNDAE_SUCCESS;
}

// Levels and delays.

int CTNDAE_AQE::ChangeDbToInt(float db) {
  AQE_ASSERT_RETURN(db <= 0, TNDAE_AQE_ERR_FAILED);  // also refuses NaN
  // Maps a level of at most 0 dB to 0..100 in sections that meet at their borders; the casts cut
  // off fractions. Levels above zero are an error here, which is why LevelOf deals with them
  // beforehand.
  if (db < -60.0f) return 0;
  // From -60 to -45 dB the scale rises 2 points per 3 dB, from 0 to 10. For -51 dB: 6 / -3 * 2 +
  // 10 = 6; for -47 dB the result 8.67 becomes 8.
  if (db < -45.0f) return static_cast<int>((-45.0f - db) / -3.0f * 2.0f + 10.0f);
  // 5 dB steps of 10 points from 20 at -40 dB.
  for (int upper = -40; upper <= -5; upper += 5) {
    const auto u = static_cast<float>(upper);
    // Counts back 2 points per dB from the upper end of the step. For -42 dB the step ends at -40,
    // worth 20 points, and 2 dB below it gives 16. The steps are tried from the lowest up, so the
    // first match is the right one.
    if (db < u) return static_cast<int>((u - db) * -2.0f + static_cast<float>(2 * (upper + 50)));
  }
  // Reached from -5 to 0 dB, continuing at 2 points per dB: -5 gives 90 and 0 gives 100.
  return static_cast<int>(db * 2.0f + 100.0f);
}

int CTNDAE_AQE::LevelOf(const CBaseModulePtr& cached, PlaceType place) {
  // A stopped engine has no current level, so it reads as silence instead of showing the last
  // measured value.
  if (!IsStarted()) return 0;
  // Read while the chain's thread measures it: copied under the module's lock.
  float db = 0.0f;
  // Prefers the cached pointer and searches the list only when that is empty. Either way the copy
  // here holds a reference during the read.
  const CBaseModulePtr module = cached ? cached : Hold(SA_MODULE, place);
  if (!module || module->ReadInfo(INFO_AUDIO_LEVEL, &db, sizeof db) != TNDAE_SUCCESS) return 0;
  // A level past full scale is the top of the scale, not an error code.
  if (std::isnan(db)) return 0;
  // NaN has to be filtered out before this point, since it compares false here and would then make
  // ChangeDbToInt return its error code as a level.
  if (db > 0.0f) return 100;
  return ChangeDbToInt(db);
}

int CTNDAE_AQE::GetInputLevel() { return LevelOf(m_pNetOutSA, PRE_PROC_AFTER_AEC); }

int CTNDAE_AQE::GetOutputLevel() { return LevelOf(m_pSpkOutSA, POST_PROC_AFTER_AEC); }

int CTNDAE_AQE::GetCaptureDelay() {
  if (!IsStarted()) return 0;
  // GetPara answers by pointing out at the value. If the echo canceller is missing or sets
  // nothing, out stays null and the delay is 0.
  void* out = nullptr;
  if (m_pAECModule)
    m_pAECModule->GetPara(CAPTURE_DELAY, out);
  else
    GetModulePara(AEC_MODULE, CAPTURE_DELAY, IN_AEC, out);
  return out != nullptr ? ReadInt(out) : 0;
}

int CTNDAE_AQE::GetPlaybackDelay() {
  if (!IsStarted()) return 0;
  // Adds the length waiting in the far-end buffer to the echo canceller's playback delay: 40
  // buffered and a delay of 25 give 65. A part that cannot be read counts as 0.
  int buffered = 0;
  if (auto* buffer = dynamic_cast<CBuffer_Module*>(m_pNetBuffer.Get())) {
    buffered = buffer->GetBufferLen();
  } else {
    void* out = nullptr;
    GetModuleInfo(BUFFER_MODULE, INFO_BUFFER_LEN, POST_PROC_BEFORE_AEC, out);
    if (out != nullptr) buffered = ReadInt(out);
  }
  void* out = nullptr;
  if (m_pAECModule)
    m_pAECModule->GetPara(PLAYBACK_DELAY, out);
  else
    GetModulePara(AEC_MODULE, PLAYBACK_DELAY, IN_AEC, out);
  return buffered + (out != nullptr ? ReadInt(out) : 0);
}

// Entry points.

int CTNDAE_AQE::RequestData(long len_ms) {
  // Accepts multiples of the low interval up to ten of them; anything else is reported with the
  // text of the check and refused before the mute state matters.
  if (len_ms % AQE_LOW_INTERVAL_TIMER != 0 || len_ms > kMaxRequestMs) {
    TndAeAssertFailed(kAqeSource, __LINE__, kRequestCheck);
    return TNDAE_AQE_ERR_INTERVAL;
  }
  AQE_INFO_TRACE_AT(30, "[AE AQE] RequestData!   m_PlaybackMuteStatus =" << GetPlaybackMuteStatus());
  // Zero and negative multiples pass the check above and end here as a success without a tick.
  // Muted playback is answered the same way, so the caller sees no error.
  if (GetPlaybackMuteStatus() || len_ms < AQE_LOW_INTERVAL_TIMER) return TNDAE_SUCCESS;
  // One tick per low interval: a request of three intervals calls the timer three times. The
  // pointer is loaded anew for each tick, so a timer removed in between gets no further ones.
  for (long n = len_ms / AQE_LOW_INTERVAL_TIMER; n > 0; --n)
    if (IUnifiedTimer* timer = m_pPlaybackTimer.load()) timer->OnUnifiedTimer();
  return TNDAE_SUCCESS;
}

// The first argument plays no part; every captured block takes the same path.
int CTNDAE_AQE::OnCaptureData(int, CTndAeMediaBlock* pDataBlock) { return EnterChain(pDataBlock, true); }

int CTNDAE_AQE::OnPlaybackData(CTndAeMediaBlock* pDataBlock) { return EnterChain(pDataBlock, false); }

// Steps shared by both entry points; the capture side also serves a pending
// far-end clear, counted and cleared even while stopped.
int CTNDAE_AQE::EnterChain(CTndAeMediaBlock* pDataBlock, bool capture) {
  AQE_ASSERT_RETURN(NULL != pDataBlock, TNDAE_AQE_ERR_NULL_POINTER);
  const char* const entry = capture ? "OnCaptureData()" : "OnPlaybackData()";
  // Blocks turned away before the chain get this code for their direction, while an error from
  // inside the chain is returned as the module gave it.
  const int refused = capture ? TNDAE_AQE_ERR_CAPTURE_REFUSED : TNDAE_AQE_ERR_PLAYBACK_REFUSED;
  // fetch_add answers the old value, so adding 1 gives this block its own number even if several
  // threads enter at once.
  const int count = (capture ? m_count_capt : m_count_play).fetch_add(1, std::memory_order_relaxed) + 1;

  if (capture) {
    // SetSinkCaptureData and RemoveSinkCaptureData raise the flag under this same mutex, so a
    // request is neither lost nor served twice.
    Guard g(m_sinkMutex);
    if (m_bNeedClearBuffer) {
      AQE_INFO_TRACE("[AE AQE] OnCaptureData() m_bNeedClearBuffer = " << m_bNeedClearBuffer);
      CBaseModulePtr module = Hold(BUFFER_MODULE, POST_PROC_BEFORE_AEC);
      if (auto* buffer = dynamic_cast<CBuffer_Module*>(module.Get())) {
        AQE_WARNING_TRACE("[AE AQE] OnCaptureData clear pBuffer_Post_before_AEC() buffer");
        buffer->Clear();
      }
      // Lowered even when no buffer was found, so a missing module does not bring the request back
      // with each captured block.
      m_bNeedClearBuffer = false;
    }
  }

  if (count % kCountLine == 0)
    AQE_INFO_TRACE("[AE AQE] AQE IN! " << entry
                                       << (capture ? "!  Input new 6000 data block! m_count_capt = "
                                                   : " !  Input new 6000 data block! m_count_play = ")
                                       << count);
  // The running time is an estimate that takes each block as one interval. The product is formed
  // in 64 bits: 110,000,000 blocks of 20 ms make 2,200,000,000, too much for a 32-bit int.
  AQE_INFO_TRACE_AT(20, (capture ? "[AE AQE] OnCaptureData() % Begin!  m_count_capt = "
                                 : "[AE AQE] OnPlaybackData Begin!   m_count_play = ")
                            << count << ", Last Time = " << static_cast<int64_t>(IntervalTime()) * count << " ms");
  if (g_AETraceLevel >= 200) {
    const TNDWAVEFORMAT& wf = pDataBlock->m_WaveFormat;
    AQE_INFO_TRACE_AT(
        200, "[AE AQE] " << entry << " Input Data Para, dwSize = " << wf.dwSize << ", wFormatTag = " << wf.wFormatTag
                         << ", nChannels = " << wf.nChannels << ", nSamplesPerSec = " << wf.nSamplesPerSec
                         << ", nAvgBytesPerSec = " << wf.nAvgBytesPerSec << ", nBlockAlign = " << wf.nBlockAlign
                         << ", wBitsPerSample = " << wf.wBitsPerSample
                         << ", Data Len = " << pDataBlock->GetLeftLength());
  }

  // Placed after the counting and the clearing on purpose of order: both must also happen for
  // blocks that arrive while the engine is stopped.
  if (!IsStarted()) return refused;
  TndAeBlockRef block(pDataBlock);
  // The reference lasts until the end of the call, so the first module survives an unload on
  // another thread. The list lock is already released, so a long chain run does not block other
  // users of the list.
  CBaseModulePtr first = HoldChainHead(capture);
  if (!first) {
    AQE_WARNING_TRACE("[AE AQE ] " << entry << "  Failed!  " << (capture ? "pSA_Pre_before_AEC" : "pSA_Post_before_AEC")
                                   << ".Get() is NULL");
    return refused;
  }
  // Must precede the next line, because the reset would otherwise wipe out the direction just
  // written.
  InitProperty(pDataBlock->GetProperty());
  pDataBlock->GetProperty()->bCapture = capture ? 1 : 0;

  // The first module works out the block's duration. A duration that is not a valid interval is
  // refused here, before any module processes the block.
  const int len_ms = first->GetMeidiaBlockTime(pDataBlock);
  if (!AqeIsValidInterval(len_ms)) {
    AQE_WARNING_TRACE("[AE AQE ] " << entry << "  Failed!  len_ms  Error!, len_ms = " << len_ms);
    return refused;
  }
  // Runs the chain: the first module passes the block on through the links made by
  // LinkModulesInAQE. The result is traced and returned unchanged.
  const int result = first->OnInputData(pDataBlock, len_ms);
  if (result != TNDAE_SUCCESS) {
    AQE_WARNING_TRACE("[AE AQE ] " << entry << "  Failed!  OnInputData Error!, result = " << result
                                   << ", len_ms = " << len_ms << ", m_IsAQEStarted = " << IsStarted()
                                   << ", first module = " << static_cast<const void*>(first.Get())
                                   << ", pAutoDataBlock.Get() = " << static_cast<const void*>(pDataBlock));
    // The format is traced with the failure, at warning level, so that a wrong rate or channel
    // count shows up without raising the trace level.
    const TNDWAVEFORMAT& wf = pDataBlock->m_WaveFormat;
    AQE_WARNING_TRACE("[AE AQE]  " << entry << "  Failed!, dwSize = " << wf.dwSize << ", wFormatTag = " << wf.wFormatTag
                                   << ", nChannels = " << wf.nChannels << ", nSamplesPerSec = " << wf.nSamplesPerSec
                                   << ", nAvgBytesPerSec = " << wf.nAvgBytesPerSec << ", nBlockAlign = "
                                   << wf.nBlockAlign << ", wBitsPerSample = " << wf.wBitsPerSample);
  } else {
    AQE_INFO_TRACE_AT(30, (capture ? "[AE AQE] OnCaptureData() %  Success! len_ms = "
                                   : "[AE AQE] OnPlaybackData() End.    Success! len_ms = ")
                              << len_ms);
  }
  AQE_INFO_TRACE_AT(
      20, (capture ? "[AE AQE] OnCaptureData() % End!  result = " : "[AE AQE] OnPlaybackData() End.  result = ")
              << result);
  return result;
}
