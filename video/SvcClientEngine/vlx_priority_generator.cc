/*
 * Works out, for each NAL unit of a scalable H.264 stream, one priority per subscription slot.
 * InputReceivedNal records the unit's type and layer ids, then GetNalPrioirty maps them into each
 * slot's range, where the minimum goes to the base and max + 1 marks a unit the slot does not
 * take. One generator derives the temporal depth of each layer from the encoding parameters; the
 * other builds layer tables and grades from an SSEI message. CVlxPriorityGenerator forwards to
 * whichever is in use. The two calls must alternate, unit by unit in stream order, because a
 * prefix unit affects the slice after it.
 */
#include "video/SvcClientEngine/vlx_priority_generator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "video/SvcClientEngine/svc_encoding_param.h"
#include "video/common/svc_nal.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

namespace {

constexpr const char* kModule = "client/SvcClientEngine/VlxPriorityGenerator";
constexpr int kMaxGradeValue = 254;

// Two bits of the first header byte; zero means that no other picture is predicted from this unit.
// 0x65 gives 3 and 0x01 gives 0.
int NalRefIdc(const unsigned char* nal) { return (nal[0] >> 5) & 0x03; }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// trunc(((max + 1 - min) / (steps + 1)) * step + min) in single precision.
int Spread(int min, int max, int steps, int step) {
  // Dividing by steps + 1 keeps the divisor above zero and the last step inside the range. For 0
  // to 14 with 3 steps the width is 15 / 4 = 3.75, so steps 1, 2 and 3 land on 3, 7 and 11.
  const float width = static_cast<float>(max + 1 - min) / static_cast<float>(steps + 1);
  return static_cast<int>(width * static_cast<float>(step) + static_cast<float>(min));
}

// Writes the priority range only; the other fields of the four slots keep their values.
void DefaultSlots(SubscribeParam* slots) {
  for (int i = 0; i < 4; ++i) {
    slots[i].minPriority = 0;
    slots[i].maxPriority = 14;
  }
}

// The ids of a prefix or slice extension unit; false, with the trace, for
// a unit too short to hold them or ids outside the tables.
bool ReadSvcIds(const unsigned char* nal, int len, int& d, int& q, int& t) {
  // One header byte and the three bytes of the scalable extension must be there before the ids are
  // read.
  if (len < 4) {
    VLX_ASSERT_TRACE(kModule, "(len > 3)");
    return false;
  }
  // The outputs are written before they are checked, so callers read into locals and take them
  // over only on true.
  d = CSvcNAL::GetSpatialId(nal);
  q = CSvcNAL::GetQualityId(nal);
  t = CSvcNAL::GetTemporalId(nal);
  if (d > 7) {
    VLX_ASSERT_TRACE(kModule, "(m_CurrDependencyID<8)");
    return false;
  }
  if (q > 7) {
    VLX_ASSERT_TRACE(kModule, "(m_CurrQualityLevel<8)");
    return false;
  }
  if (t > 4) {
    VLX_ASSERT_TRACE(kModule, "(m_CurrTemporalLevel<5)");
    return false;
  }
  return true;
}

// One to four entries; false, with the trace and the slots untouched, else.
bool CopySubscriptions(int count, const SubscribeParam* list, SubscribeParam* slots) {
  if (count < 1 || count > 4 || list == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(subnumber>0 && subnumber<=4)");
    return false;
  }
  // Slots past count keep their old content; the callers store count, and their loops stop there.
  std::memcpy(slots, list, sizeof(SubscribeParam) * static_cast<size_t>(count));
  return true;
}

}  // namespace

// Parameter mode.

void CVlxPriorityGeneratorFromParam::xReset() {
  m_MaxDependencyID = 0;
  std::fill(std::begin(m_MaxTemporalID), std::end(m_MaxTemporalID), 0);
  m_CurrDependencyID = m_CurrQualityLevel = m_CurrTemporalLevel = 0;
  m_nLastNalType = 0;
  m_bPrefixNal = m_bNonRefSlice = false;
  m_SubscribeNumber = 0;
  std::memset(m_SubscribeParam, 0, sizeof(m_SubscribeParam));
  m_bSubscribeSet = false;
}

// Derives the highest temporal id of each spatial layer from how far its frame rate lies below the
// stream's. The current ids go back to zero, while slots given by SetSubscribeParamList are kept.
int CVlxPriorityGeneratorFromParam::SetEncodeParam(const void* p) {
  if (p == nullptr) return VLX_E_INVALIDARG;
  m_CurrDependencyID = m_CurrQualityLevel = m_CurrTemporalLevel = 0;
  const int n = svc_encoding_param::TemporalLevels(p);
  // The record holds four layers; a larger count would read past it.
  const int layers = Clamp(svc_encoding_param::SpatialLayers(p), 0, svc_encoding_param::kMaxSpatialLayers);
  const float streamRate = svc_encoding_param::StreamFrameRate(p);
  // Becomes -1 for zero layers, which GetTemporalLayerNum tests before its unsigned comparison.
  m_MaxDependencyID = layers - 1;
  std::fill(std::begin(m_MaxTemporalID), std::end(m_MaxTemporalID), 0);
  for (int i = 0; i < layers; ++i) {
    const float rate = svc_encoding_param::LayerFrameRate(p, i);
    // Each halving of the rate costs one temporal level, and the limits sit just below 2, 4, 8 and
    // 16 to absorb rounding in the rates. With 4 levels, a layer at full rate gets 4 - 1 = 3 as
    // its highest id; one at 15 of 30 frames has ratio 2 and gets 4 - 2 = 2. A layer without a
    // rate counts as the slowest.
    const float ratio = rate > 0 ? streamRate / rate : 1e9f;
    int delta = -1;
    if (ratio > 15.5f)
      delta = -5;
    else if (ratio > 7.5f)
      delta = -4;
    else if (ratio > 3.5f)
      delta = -3;
    else if (ratio > 1.5f)
      delta = -2;
    m_MaxTemporalID[i] = n + delta < 0 ? n : n + delta;
  }
  // An explicit list wins whichever call comes first, until xReset clears the flag. Otherwise
  // there is one slot per layer, since GetNalPrioirty matches slot i with dependency id i.
  if (!m_bSubscribeSet) {
    m_SubscribeNumber = layers;
    DefaultSlots(m_SubscribeParam);
  }
  return VLX_S_OK;
}

int CVlxPriorityGeneratorFromParam::SetSubscribeParamList(int count, const SubscribeParam* list) {
  if (!CopySubscriptions(count, list, m_SubscribeParam)) return 1;
  m_SubscribeNumber = count;
  m_bSubscribeSet = true;
  return VLX_S_OK;
}

int CVlxPriorityGeneratorFromParam::InputReceivedNal(const unsigned char* nal, int len) {
  if (nal == nullptr || len < 2) {
    VLX_ASSERT_TRACE(kModule, "(nal && len > 1)");
    return VLX_E_INVALIDARG;
  }
  const int type = CSvcNAL::GetNALType(nal);
  // Stored before the unit is checked further, so a refused prefix or extension unit still counts
  // as the last type, with the ids of an earlier unit.
  m_nLastNalType = type;
  if (type == 1 || type == 5) {
    // A plain slice carries no layer ids. The current ones stay, so after a prefix unit the slice
    // uses the ids of that prefix.
    m_bNonRefSlice = NalRefIdc(nal) == 0;
    return VLX_S_OK;
  }
  if (type != 14 && type != 20) return VLX_S_OK;
  int d = 0, q = 0, t = 0;
  // Ids outside the tables are not taken as the current ones.
  if (!ReadSvcIds(nal, len, d, q, t)) return VLX_E_INVALIDARG;
  m_CurrDependencyID = d;
  m_CurrQualityLevel = q;
  m_CurrTemporalLevel = t;
  return VLX_S_OK;
}

// Writes m_SubscribeNumber entries, at most four, so out must have room for them. Slice types are
// placed by temporal level, filler data (type 12) gets the slot's maximum, and the remaining
// types, parameter sets among them, get the minimum.
int CVlxPriorityGeneratorFromParam::GetNalPrioirty(int* out) {
  if (m_SubscribeNumber > 4) {
    VLX_ASSERT_TRACE(kModule, "(m_SubscribeNumber<=4)");
    return 1;
  }
  const int t = m_nLastNalType;
  const int d = m_CurrDependencyID;
  const int maxT = m_MaxTemporalID[d];
  for (int i = 0; i < m_SubscribeNumber; ++i) {
    const int min = m_SubscribeParam[i].minPriority, max = m_SubscribeParam[i].maxPriority;
    if (t == 1 || t == 5 || t == 14 || t == 20) {
      int level = m_CurrTemporalLevel;
      // Without a prefix unit the temporal level is unknown and is taken from the reference bits:
      // 1 for a slice nothing refers to, 0 otherwise.
      if ((t == 1 || t == 5) && !m_bPrefixNal) level = m_bNonRefSlice ? 1 : 0;
      // With a range of 0 to 14 and highest temporal id 3, level 0 gives 0, level 2 gives 7 and
      // level 4 gives 15. Slots of other spatial layers also get 15.
      if (level > maxT || i != d)
        out[i] = max + 1;
      else if (level == 0 || min == max)
        out[i] = min;
      else
        out[i] = Clamp(Spread(min, max, maxT, level), min, max);
    } else if (t == 12) {
      out[i] = max;
    } else {
      out[i] = min;
    }
  }
  // Set here and not in InputReceivedNal, so the flag still describes the previous unit while the
  // current one is ranked. Skipping this call for a prefix unit would make the next slice look
  // unprefixed.
  m_bPrefixNal = t == 14;
  return VLX_S_OK;
}

int CVlxPriorityGeneratorFromParam::GetDTQValue(int& d, int& t, int& q) {
  d = m_CurrDependencyID;
  t = m_CurrTemporalLevel;
  q = m_CurrQualityLevel;
  return VLX_S_OK;
}

int CVlxPriorityGeneratorFromParam::GetTemporalLayerNum(unsigned int d) {
  if (m_MaxDependencyID >= 0 && d <= static_cast<unsigned int>(m_MaxDependencyID) && d < 8)
    return m_MaxTemporalID[d] + 1;
  VLX_INFO_TRACE("VLX Info: " << "CVlxPriorityGeneratorFromParam::GetTemporalLayerNum()" << ", spatial_id = " << d
                              << ", m_MaxDependencyID = " << m_MaxDependencyID);
  VLX_ASSERT_TRACE(kModule, "(0)");
  return VLX_E_INVALIDARG;
}

// SSEI mode.

CVlxPriorityGeneratorFromSSEI::CVlxPriorityGeneratorFromSSEI() : m_pSSEI(new CVlxSSEI()) {
  for (auto& s : m_SubscribeParam) s = SubscribeParam{0, 120, 90, 15.0f, 0, 0, 0};
}

void CVlxPriorityGeneratorFromSSEI::xReset() {
  // With zero slots GetNalPrioirty writes nothing to out.
  m_SubscribeNumber = 0;
  m_bPrefixNal = m_bNonRefSlice = false;
  m_CurrDependencyID = m_CurrQualityLevel = m_CurrTemporalLevel = 0;
  m_bSubscribeSet = false;
}

int CVlxPriorityGeneratorFromSSEI::SetSubscribeParamList(int count, const SubscribeParam* list) {
  if (!CopySubscriptions(count, list, m_SubscribeParam)) return 1;
  m_SubscribeNumber = count;
  m_bSubscribeSet = true;
  return VLX_S_OK;
}

// Types 1, 5, 14 and 20 only update the current unit's state. A type 6 unit that holds an SSEI
// message rebuilds the layer tables for every slot, and either all of them take effect or none.
int CVlxPriorityGeneratorFromSSEI::InputReceivedNal(const unsigned char* nal, int len) {
  if (nal == nullptr || len < 2) {
    VLX_ASSERT_TRACE(kModule, "(nal && len > 1)");
    return 1;
  }
  const int type = CSvcNAL::GetNALType(nal);
  m_nLastNalType = type;
  if (type > 20) return VLX_S_OK;
  if (type == 1 || type == 5) {
    m_bNonRefSlice = NalRefIdc(nal) == 0;
    return VLX_S_OK;
  }
  if (type == 14 || type == 20) {
    int d = 0, q = 0, t = 0;
    if (!ReadSvcIds(nal, len, d, q, t)) return 1;
    m_CurrDependencyID = d;
    m_CurrQualityLevel = q;
    m_CurrTemporalLevel = t;
    return VLX_S_OK;
  }
  if (type != 6) return VLX_S_OK;
  int pos = 0;
  // The parser works on its own copy; the caller's unit is not written.
  auto* unit = const_cast<unsigned char*>(nal);
  if (!m_pSSEI->CheckIfSSEIMessage(unit, len, pos)) return VLX_S_OK;
  if (m_pSSEI->ParseSSEIMessage(unit, len, pos) != VLX_S_OK) {
    VLX_ASSERT_TRACE(kModule, "(VLX_S_OK == lret)");
    return 1;
  }
  // AnalyzeSSEI overwrites tables and ids while it is still checking the message. The copy lets a
  // message refused halfway, or at a later slot, leave the previous priorities in force.
  const Tables saved = m_t;
  const int savedD = m_CurrDependencyID, savedQ = m_CurrQualityLevel, savedT = m_CurrTemporalLevel;
  for (int i = 0; i < m_SubscribeNumber; ++i) {
    if (UpdateNalPriority(i) != VLX_S_OK) {
      VLX_ASSERT_TRACE(kModule, "(VLX_S_OK == lret)");
      m_t = saved;
      m_CurrDependencyID = savedD;
      m_CurrQualityLevel = savedQ;
      m_CurrTemporalLevel = savedT;
      return 1;
    }
  }
  // Runs once all slots have their highest grade, because the spacing of priorities depends on it.
  SetPriorityArray();
  return VLX_S_OK;
}

// The order of steps matters: AnalyzeSSEI checks the message and fills the id tables, the target
// layer sets the highest spatial layer wanted, the dependency steps mark the layers needed, and
// only then can grades be numbered and their maximum taken.
int CVlxPriorityGeneratorFromSSEI::UpdateNalPriority(int slot) {
  SSEIMessage* msg = m_pSSEI->GetSSEIMessage();
  if (msg == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pSSEIMessage)");
    return VLX_E_FAIL;
  }
  if (AnalyzeSSEI() != VLX_S_OK) {
    VLX_ASSERT_TRACE(kModule, "(VLX_S_OK == lret)");
    return VLX_E_FAIL;
  }
  const int target = GetTargetScalableLayerID(slot);
  if (target < 0 || target >= kLayers) return VLX_E_FAIL;
  const uint32_t d = msg->m_dependency_id[target];
  if (d >= 8) {
    VLX_ASSERT_TRACE(kModule, "(iDID<8)");
    return VLX_E_CREATE;
  }
  if (msg->m_temporal_id[target] >= 5) {
    VLX_ASSERT_TRACE(kModule, "(iTL<5)");
    return VLX_E_CREATE;
  }
  if (m_t.m_MaxQualityID[d] >= 8) {
    VLX_ASSERT_TRACE(kModule, "(iQL<8)");
    return VLX_E_CREATE;
  }
  if (GetDependencyInfo() != VLX_S_OK || GetAllDependencyLayerID(static_cast<int>(d), slot) != VLX_S_OK ||
      SetPriorityTemporalFirst(slot) != VLX_S_OK) {
    VLX_ASSERT_TRACE(kModule, "(VLX_S_OK == lret)");
    return VLX_E_FAIL;
  }
  m_t.m_MaxGrade[slot] = GetMaxPriority(slot);
  return VLX_S_OK;
}

int CVlxPriorityGeneratorFromSSEI::AnalyzeSSEI() {
  SSEIMessage* msg = m_pSSEI->GetSSEIMessage();
  if (msg == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pSSEIMessage)");
    return VLX_E_FAIL;
  }
  // The field holds the count less one, so this limit admits exactly kLayers entries and keeps the
  // inclusive loops below inside the arrays.
  if (msg->m_num_layers_minus1 >= static_cast<uint32_t>(kLayers)) {
    VLX_ASSERT_TRACE(kModule, "(pSSEIMessage->m_num_layers_minus1<(8 * 5 * 8))");
    return VLX_E_CREATE;
  }
  // The ids belonged to the previous layer layout; until the next prefix or extension unit the
  // current layer is the base.
  m_CurrDependencyID = m_CurrQualityLevel = m_CurrTemporalLevel = 0;
  m_t.m_MaxDependencyID = 0;
  std::fill(std::begin(m_t.m_MaxTemporalID), std::end(m_t.m_MaxTemporalID), 0);
  std::fill(std::begin(m_t.m_MaxQualityID), std::end(m_t.m_MaxQualityID), 0);
  for (uint32_t i = 0; i <= msg->m_num_layers_minus1; ++i) {
    const uint32_t d = msg->m_dependency_id[i], t = msg->m_temporal_id[i], q = msg->m_quality_id[i];
    // Layer ids and ids index the tables: refuse what lies outside them.
    if (msg->m_layer_id[i] >= static_cast<uint32_t>(kLayers)) {
      VLX_ASSERT_TRACE(kModule, "(iScalableLayerID < (8 * 5 * 8))");
      return VLX_E_CREATE;
    }
    if (d >= 8) {
      VLX_ASSERT_TRACE(kModule, "(iDID<8)");
      return VLX_E_CREATE;
    }
    if (t >= 5) {
      VLX_ASSERT_TRACE(kModule, "(iTL<5)");
      return VLX_E_CREATE;
    }
    if (q >= 8) {
      VLX_ASSERT_TRACE(kModule, "(iQL<8)");
      return VLX_E_CREATE;
    }
    // The maxima are kept per spatial layer because layers may differ in temporal and quality
    // depth; they bound the loops of SetPriorityTemporalFirst.
    m_t.m_MaxDependencyID = std::max(m_t.m_MaxDependencyID, static_cast<int>(d));
    m_t.m_MaxTemporalID[d] = std::max(m_t.m_MaxTemporalID[d], static_cast<int>(t));
    m_t.m_MaxQualityID[d] = std::max(m_t.m_MaxQualityID[d], static_cast<int>(q));
    // Maps the three ids a unit carries to its layer id, through which GetNalPrioirty finds the
    // grade.
    m_t.m_LayerTable[d][t][q] = static_cast<int>(msg->m_layer_id[i]);
  }
  if (!m_bSubscribeSet) {
    m_SubscribeNumber = 4;
    DefaultSlots(m_SubscribeParam);
  }
  return VLX_S_OK;
}

// Finds the message entry closest to what the slot asks for, in two passes: first the nearest
// frame size, then the nearest frame rate among layers of exactly that size. The result is an
// index into the message's arrays.
int CVlxPriorityGeneratorFromSSEI::GetTargetScalableLayerID(int slot) {
  SSEIMessage* msg = m_pSSEI->GetSSEIMessage();
  if (msg == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pSSEIMessage)");
    return VLX_E_FAIL;
  }
  const SubscribeParam& sub = m_SubscribeParam[slot & 3];
  // Limiting before adding one keeps the count within kLayers and avoids wrapping at the largest
  // 32-bit value.
  const int layers = static_cast<int>(std::min<uint32_t>(msg->m_num_layers_minus1, kLayers - 1)) + 1;
  double best = 1e10;
  // Sizes stay doubles: a message may give more macroblocks than an int holds pixels.
  double chosenW = 640, chosenH = 480;
  // Both sizes are divisors below. If either is missing, 640 by 480 stays the wanted size.
  if (sub.width > 0 && sub.height > 0) {
    for (int i = 0; i < layers; ++i) {
      if (!msg->m_frm_size_info_present_flag[i]) continue;
      // Sizes come in macroblocks of 16 pixels, less one: 39 means 640.
      const double w = 16.0 * (msg->m_frm_width_in_mbs_minus1[i] + 1.0);
      const double h = 16.0 * (msg->m_frm_height_in_mbs_minus1[i] + 1.0);
      // Relative errors weigh width and height alike. For a wanted 640 by 480, a 320 by 240 layer
      // scores 0.5 + 0.5 = 1.
      const double err = std::abs(sub.width - w) / sub.width + std::abs(sub.height - h) / sub.height;
      // Equality is accepted, so among equally good entries the last one listed is chosen.
      if (err <= best) {
        best = err;
        chosenW = w;
        chosenH = h;
      }
    }
  }
  int result = 0;
  best = 1e10;
  for (int i = 0; i < layers; ++i) {
    if (!msg->m_frm_rate_info_present_flag[i] || !msg->m_frm_size_info_present_flag[i]) {
      result = i;
      continue;
    }
    const double w = 16.0 * (msg->m_frm_width_in_mbs_minus1[i] + 1.0);
    const double h = 16.0 * (msg->m_frm_height_in_mbs_minus1[i] + 1.0);
    // Exact comparison of doubles works because both sides come from the same whole-number
    // formula. The rate test also guards the division below.
    if (w != chosenW || h != chosenH || sub.frameRate <= 0) continue;
    // The message gives the rate in 256ths of a frame per second: 3840 is 15.
    const double err = std::abs(sub.frameRate - msg->m_avg_frm_rate[i] / 256.0) / sub.frameRate;
    if (err <= best) {
      best = err;
      result = i;
    }
  }
  return result;
}

// Turns the relative dependencies of the message into absolute layer ids for
// GetAllDependencyLayerID.
int CVlxPriorityGeneratorFromSSEI::GetDependencyInfo() {
  SSEIMessage* msg = m_pSSEI->GetSSEIMessage();
  if (msg == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pSSEIMessage)");
    return VLX_E_FAIL;
  }
  if (msg->m_num_layers_minus1 >= static_cast<uint32_t>(kLayers)) {
    VLX_ASSERT_TRACE(kModule, "(pSSEIMessage->m_num_layers_minus1<(8 * 5 * 8))");
    return VLX_E_CREATE;
  }
  for (uint32_t i = 0; i <= msg->m_num_layers_minus1; ++i) {
    const uint32_t count = msg->m_num_directly_dependent_layers[i];
    // More than two direct dependencies refuse the message; the caller treats anything but
    // VLX_S_OK as failure.
    if (count > 2) return 1;
    m_t.m_DirectDependencyNum[i] = static_cast<int>(count);
    for (uint32_t j = 0; j < count; ++j) {
      // Deltas count back from the layer's own id, less one: layer 5 with a stored 1 depends on 5
      // - 1 - 1 = 3. Signed 64-bit arithmetic makes a delta reaching below layer 0 negative, so
      // the next test catches it instead of seeing a wrapped value.
      const int64_t dep =
          static_cast<int64_t>(msg->m_layer_id[i]) - 1 - msg->m_directly_dependent_layer_id_delta_minus1[i][j];
      if (dep < 0 || dep >= kLayers) {
        VLX_ASSERT_TRACE(kModule, "(iDependencyLayerID < (8 * 5 * 8))");
        return VLX_E_CREATE;
      }
      m_t.m_DirectDependency[i][j] = static_cast<int>(dep);
    }
  }
  return VLX_S_OK;
}

// Marks what the slot needs: -1 stands for a layer it does not take, 0 for one it does. The zeros
// are placeholders that SetPriorityTemporalFirst replaces by real grades. Needs the tables of
// GetDependencyInfo.
int CVlxPriorityGeneratorFromSSEI::GetAllDependencyLayerID(int d, int slot) {
  SSEIMessage* msg = m_pSSEI->GetSSEIMessage();
  if (msg == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pSSEIMessage)");
    return VLX_E_FAIL;
  }
  if (msg->m_num_layers_minus1 >= static_cast<uint32_t>(kLayers)) {
    VLX_ASSERT_TRACE(kModule, "(pSSEIMessage->m_num_layers_minus1<(8 * 5 * 8))");
    return VLX_E_CREATE;
  }
  int* grade = m_t.m_Grade[slot & 3];
  const int last = static_cast<int>(msg->m_num_layers_minus1);
  for (int i = 0; i <= last; ++i) grade[i] = -1;
  // Dependencies point to lower layer ids, so walking down meets a layer before those it builds
  // on.
  for (int i = last; i >= 0; --i) {
    if (static_cast<int>(msg->m_dependency_id[i]) > d) continue;
    if (grade[i] == -1) grade[i] = 0;
    // A layer that depends on nothing ends the walk; entries below it stay at -1 unless already
    // marked as a dependency.
    if (m_t.m_DirectDependencyNum[i] == 0) break;
    for (int j = 0; j < m_t.m_DirectDependencyNum[i]; ++j) {
      const int dep = m_t.m_DirectDependency[i][j];
      if (grade[dep] == -1) grade[dep] = 0;
    }
  }
  return VLX_S_OK;
}

// Numbers the marked layers upwards from 0 by spatial layer, then quality, then temporal level. A
// lower grade becomes a lower priority number, so the base comes first and enhancements follow.
int CVlxPriorityGeneratorFromSSEI::SetPriorityTemporalFirst(int slot) {
  if (m_t.m_MaxDependencyID > 7 || slot > 3 || slot < 0) {
    VLX_ASSERT_TRACE(kModule, "(m_MaxDependencyID<8 && subscribe_id<4)");
    return 1;
  }
  int* grade = m_t.m_Grade[slot];
  int next = 0;
  int prevMaxT = -1;
  for (int d = 0; d <= m_t.m_MaxDependencyID; ++d) {
    if (m_t.m_MaxQualityID[d] > 7) {
      VLX_ASSERT_TRACE(kModule, "(m_MaxQualityID[iDID]<8)");
      return VLX_E_CREATE;
    }
    for (int q = 0; q <= m_t.m_MaxQualityID[d]; ++q) {
      if (m_t.m_MaxTemporalID[d] > 4) {
        VLX_ASSERT_TRACE(kModule, "(m_MaxTemporalID[iDID] < 5)");
        return VLX_E_CREATE;
      }
      for (int t = 0; t <= m_t.m_MaxTemporalID[d]; ++t) {
        const int l = m_t.m_LayerTable[d][t][q];
        if (l < 0 || l >= kLayers) {
          VLX_ASSERT_TRACE(kModule, "(iScalableLayerID < (8 * 5 * 8))");
          return VLX_E_CREATE;
        }
        // Layers the slot does not take keep -1 and use up no grade, so the numbering has no gaps.
        if (grade[l] == -1) continue;
        // The grade-to-priority table has 255 entries.
        if (next > kMaxGradeValue) {
          VLX_ASSERT_TRACE(kModule, "(iGrade<255)");
          return VLX_E_CREATE;
        }
        grade[l] = next;
        // At quality 0, temporal levels below the top of the previous spatial layer share one
        // grade. With levels 0 to 2 in both layers, the first gets grades 0, 1 and 2; in the
        // second all three levels get 3, and only the last moves the counter to 4.
        if (t > prevMaxT || q != 0 || t == prevMaxT) ++next;
      }
    }
    // Remembered per spatial layer; the initial -1 makes each level of the first layer advance the
    // grade.
    prevMaxT = m_t.m_MaxTemporalID[d];
  }
  return VLX_S_OK;
}

int CVlxPriorityGeneratorFromSSEI::GetMaxPriority(int slot) {
  SSEIMessage* msg = m_pSSEI->GetSSEIMessage();
  if (msg == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pSSEIMessage)");
    return VLX_E_FAIL;
  }
  if (msg->m_num_layers_minus1 >= static_cast<uint32_t>(kLayers)) {
    VLX_ASSERT_TRACE(kModule, "(pSSEIMessage->m_num_layers_minus1<(8 * 5 * 8))");
    return 0;
  }
  // Starting at 0 skips the -1 marks, so a slot with a single grade answers 0.
  int best = 0;
  for (uint32_t i = 0; i <= msg->m_num_layers_minus1; ++i) best = std::max(best, m_t.m_Grade[slot & 3][i]);
  return best;
}

// Precomputes the priority of each grade, so GetNalPrioirty needs only a lookup per unit. A
// highest grade of 3 and a range of 0 to 14 give 0, 3, 7 and 11.
void CVlxPriorityGeneratorFromSSEI::SetPriorityArray() {
  if (m_SubscribeNumber > 4) {
    VLX_ASSERT_TRACE(kModule, "(m_SubscribeNumber<=4)");
    return;
  }
  for (int i = 0; i < m_SubscribeNumber; ++i) {
    const int r = std::min(m_t.m_MaxGrade[i], kMaxGradeValue);
    if (r < 0) continue;
    const int min = m_SubscribeParam[i].minPriority, max = m_SubscribeParam[i].maxPriority;
    m_t.m_GradePriority[i][0] = min;
    for (int g = 1; g <= r; ++g) m_t.m_GradePriority[i][g] = Spread(min, max, r, g);
  }
}

// Same contract as in parameter mode, with the layer's grade in place of the temporal level. Here
// the local d holds a grade, not a dependency id.
int CVlxPriorityGeneratorFromSSEI::GetNalPrioirty(int* out) {
  if (m_SubscribeNumber > 4) {
    VLX_ASSERT_TRACE(kModule, "(m_SubscribeNumber<=4)");
    return 1;
  }
  const int t = m_nLastNalType;
  // The indexes need no test: ReadSvcIds has bounded each id before it became current.
  const int l = m_t.m_LayerTable[m_CurrDependencyID][m_CurrTemporalLevel][m_CurrQualityLevel];
  for (int i = 0; i < m_SubscribeNumber; ++i) {
    const int min = m_SubscribeParam[i].minPriority, max = m_SubscribeParam[i].maxPriority;
    const int r = m_t.m_MaxGrade[i];
    if (t == 1 || t == 5 || t == 14 || t == 20) {
      int d = 0;
      // An unprefixed slice names no layer, so its grade comes from the reference bits alone: 0 if
      // others refer to it, else 1.
      if ((t == 1 || t == 5) && !m_bPrefixNal) {
        d = m_bNonRefSlice ? 1 : 0;
      } else {
        d = l >= 0 && l < kLayers ? m_t.m_Grade[i][l] : -1;
        // A negative grade means the slot does not need this layer.
        if (d < 0) {
          out[i] = max + 1;
          continue;
        }
      }
      // Also catches an unprefixed non-reference slice, grade 1, when the slot's highest grade is
      // 0.
      if (d > r)
        out[i] = max + 1;
      else if (d == 0 || min == max)
        out[i] = min;
      else if (r == 1 && d == 1)
        out[i] = max / 2;
      else
        out[i] = Clamp(m_t.m_GradePriority[i][std::min(d, kMaxGradeValue)], min, max);
    } else if (t == 12) {
      out[i] = max;
    } else {
      out[i] = min;
    }
  }
  // Updated after the loop, since the test above needs to know whether the unit before this one
  // was a prefix.
  m_bPrefixNal = t == 14;
  return VLX_S_OK;
}

int CVlxPriorityGeneratorFromSSEI::GetDTQValue(int& d, int& t, int& q) {
  d = m_CurrDependencyID;
  t = m_CurrTemporalLevel;
  q = m_CurrQualityLevel;
  return VLX_S_OK;
}

// Answers -1 for a spatial id beyond the last message's highest; before the unsigned comparison a
// negative maximum must be ruled out.
int CVlxPriorityGeneratorFromSSEI::GetTemporalLayerNum(unsigned int d) {
  if (m_t.m_MaxDependencyID < 0 || d > static_cast<unsigned int>(m_t.m_MaxDependencyID) || d >= 8) {
    VLX_ASSERT_TRACE(kModule, "(spatial_id <=m_MaxDependencyID)");
    return -1;
  }
  return m_t.m_MaxTemporalID[d] + 1;
}

// The front.

CVlxPriorityGenerator::CVlxPriorityGenerator() : m_pFromParam(new CVlxPriorityGeneratorFromParam()) {}

CVlxPriorityGenerator::~CVlxPriorityGenerator() = default;

// Holds one generator at a time. A real switch destroys the other with its subscriptions, ids and
// tables, so the list, and in parameter mode the encoding parameters, must be given again. Asking
// for the present mode keeps everything.
int CVlxPriorityGenerator::SetSSEIparseFlag(bool enable) {
  if (enable == m_bSSEIMode) return VLX_S_OK;
  m_bSSEIMode = enable;
  if (enable) {
    m_pFromParam.reset();
    if (!m_pFromSSEI) m_pFromSSEI.reset(new CVlxPriorityGeneratorFromSSEI());
  } else {
    m_pFromSSEI.reset();
    if (!m_pFromParam) m_pFromParam.reset(new CVlxPriorityGeneratorFromParam());
  }
  return VLX_S_OK;
}

int CVlxPriorityGenerator::SetSubscribeParamList(int count, SubscribeParam* list) {
  if (m_bSSEIMode) return m_pFromSSEI ? m_pFromSSEI->SetSubscribeParamList(count, list) : 0;
  return m_pFromParam ? m_pFromParam->SetSubscribeParamList(count, list) : 0;
}

// In SSEI mode the parameters are dropped, not kept for a later switch. The answer is VLX_S_OK
// even when the generator refuses a null record.
int CVlxPriorityGenerator::SetEncodeParam(void* encodingParam) {
  if (!m_bSSEIMode && m_pFromParam) m_pFromParam->SetEncodeParam(encodingParam);
  return VLX_S_OK;
}

int CVlxPriorityGenerator::InputReceivedNal(unsigned char* nal, int len) {
  // A priority failure never stops packing.
  if (m_bSSEIMode) {
    if (m_pFromSSEI) m_pFromSSEI->InputReceivedNal(nal, len);
  } else if (m_pFromParam) {
    m_pFromParam->InputReceivedNal(nal, len);
  }
  return VLX_S_OK;
}

// Unlike InputReceivedNal, this passes the generator's failure on, and the caller must then not
// rely on the contents of priorities.
int CVlxPriorityGenerator::GetNalPrioirty(int* priorities) {
  if (m_bSSEIMode) return m_pFromSSEI ? m_pFromSSEI->GetNalPrioirty(priorities) : VLX_E_FAIL;
  return m_pFromParam ? m_pFromParam->GetNalPrioirty(priorities) : VLX_E_FAIL;
}

int CVlxPriorityGenerator::GetDTQValue(int& d, int& t, int& q) {
  if (m_bSSEIMode) return m_pFromSSEI ? m_pFromSSEI->GetDTQValue(d, t, q) : VLX_E_FAIL;
  return m_pFromParam ? m_pFromParam->GetDTQValue(d, t, q) : VLX_E_FAIL;
}

// Failure looks different by mode: -1 from the SSEI generator, VLX_E_INVALIDARG from the other,
// and 0 when there is none.
int CVlxPriorityGenerator::GetTemporalLayerNum(unsigned int d) {
  if (m_bSSEIMode) return m_pFromSSEI ? m_pFromSSEI->GetTemporalLayerNum(d) : 0;
  return m_pFromParam ? m_pFromParam->GetTemporalLayerNum(d) : 0;
}
