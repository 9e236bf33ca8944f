/*
 * Turns network loss into a number of Reed-Solomon parity packets for one group of data packets. A
 * caller maps the loss rate to a state and the layer ids to a level, then looks up level, state
 * and group size k in one table that the compiler fills in from a sparse set of columns. The
 * functions keep nothing between calls, so they share no data but that constant table.
 */
#include "video/SvcClientEngine/vlx_fec_control.h"

#include <array>
#include <cstdint>

#include "video/common/vlx_trace.h"

namespace {

constexpr int kLevels = CVlxFecControl::kLevels;
constexpr int kStates = CVlxFecControl::kStates;
constexpr int kK = CVlxFecControl::kMaxDataPackets;

// One threshold fewer than there are states, so counting those reached gives 0 to 7. A loss of 60
// reaches 20 and 50 and gives state 2.
constexpr unsigned int kThresholds[7] = {20, 50, 70, 120, 170, 220, 250};

// The counts at these k are fixed; the columns between them are filled in
// by linear interpolation, which keeps them non-decreasing in the state
// (rounding is monotone) and roughly proportional to k.
constexpr int kKnownK[12] = {1, 2, 3, 4, 5, 8, 10, 16, 20, 32, 48, 64};
// Counts must not fall from one state row to the next in a column: GetFecCodingParam assigns
// parity packets to states on that basis. The largest entry, 44, fits its 64-octet state map.
constexpr uint8_t kKnown[kLevels][kStates][12] = {
    {{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 3, 3},
     {0, 0, 1, 1, 1, 2, 2, 3, 3, 4, 5, 6},
     {1, 1, 2, 2, 2, 3, 3, 4, 4, 5, 7, 9},
     {1, 2, 2, 3, 3, 4, 4, 6, 7, 9, 12, 14},
     {2, 3, 3, 4, 4, 5, 6, 8, 9, 12, 17, 21},
     {2, 3, 4, 4, 5, 7, 7, 10, 12, 16, 22, 28},
     {3, 4, 5, 5, 6, 8, 9, 13, 15, 21, 28, 35},
     {3, 4, 5, 6, 7, 10, 11, 15, 18, 26, 34, 44}},
    {{0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2},
     {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 4, 5},
     {1, 1, 1, 1, 2, 2, 2, 3, 3, 5, 6, 8},
     {1, 1, 2, 2, 2, 3, 4, 5, 6, 8, 11, 13},
     {1, 2, 2, 3, 3, 4, 5, 7, 8, 11, 16, 20},
     {2, 2, 3, 4, 4, 6, 6, 9, 11, 15, 21, 27},
     {2, 3, 4, 4, 5, 7, 8, 12, 14, 20, 27, 34},
     {2, 4, 5, 6, 7, 9, 10, 14, 17, 25, 33, 43}},
    {{0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 3, 4},
     {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 4},
     {0, 0, 1, 1, 1, 1, 1, 2, 2, 3, 5, 6},
     {0, 1, 1, 1, 1, 2, 2, 3, 3, 4, 6, 8},
     {0, 1, 1, 1, 2, 2, 3, 4, 4, 6, 9, 11},
     {1, 1, 2, 2, 2, 3, 4, 5, 6, 9, 13, 17},
     {1, 2, 2, 3, 3, 4, 5, 7, 9, 13, 18, 23},
     {1, 2, 3, 3, 4, 5, 6, 8, 10, 14, 19, 24}},
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1},
     {0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 3, 4},
     {0, 0, 0, 0, 1, 1, 1, 2, 2, 4, 5, 6},
     {0, 0, 1, 1, 1, 2, 3, 4, 5, 7, 9, 12},
     {0, 1, 1, 2, 2, 3, 4, 6, 7, 10, 14, 18},
     {0, 1, 1, 2, 3, 5, 5, 8, 9, 13, 19, 24},
     {0, 1, 2, 3, 4, 6, 7, 10, 12, 18, 25, 31},
     {0, 1, 2, 3, 5, 7, 9, 12, 15, 22, 31, 39}},
};

using Table = std::array<std::array<std::array<uint8_t, kK>, kStates>, kLevels>;

constexpr Table BuildTable() {
  Table t{};
  for (int l = 0; l < kLevels; ++l) {
    for (int s = 0; s < kStates; ++s) {
      for (int c = 0; c + 1 < 12; ++c) {
        const int k0 = kKnownK[c], k1 = kKnownK[c + 1];
        const int a = kKnown[l][s][c], b = kKnown[l][s][c + 1];
        for (int k = k0; k <= k1; ++k) {
          // Integer rounding, halves up. For level 0, state 7, k=9 lies between 8 (10 packets) and
          // 10 (11 packets): num is 21, span 2, and (42 + 2) / 4 gives 11. A column shared by two
          // spans is written twice with the same value.
          const int span = k1 - k0;
          const int num = a * (k1 - k) + b * (k - k0);
          t[l][s][k - 1] = static_cast<uint8_t>((2 * num + span) / (2 * span));
        }
      }
    }
  }
  return t;
}

constexpr Table kTable = BuildTable();

}  // namespace

int CVlxFecControl::GetFecState(unsigned int lossRate) {
  int state = 0;
  for (unsigned int t : kThresholds)
    if (lossRate >= t) ++state;
  return state;
}

// With three layers the middle temporal layer takes level 2, so level 1 occurs only with four. The
// highest temporal layer gets no FEC when there are two or more. The -1 can go straight into
// GetFecCodingParam, which then gives zero packets without an error.
int CVlxFecControl::GetFecProtectLevel(int temporalId, int /*dependencyId*/, int qualityId, int temporalLayerCount) {
  const bool q0 = qualityId == 0;
  switch (temporalLayerCount) {
    case 1:
    case 2:
      return temporalId == 0 && q0 ? 0 : -1;
    case 3:
      if (q0 && temporalId == 0) return 0;
      if (q0 && temporalId == 1) return 2;
      if (!q0 && temporalId == 0) return 3;
      return -1;
    case 4:
      if (q0 && temporalId >= 0 && temporalId <= 2) return temporalId;
      if (!q0 && temporalId == 0) return 3;
      return -1;
    default:
      VLX_WARNING_TRACE("unsupported temporal_layer_num=" << temporalLayerCount);
      return -1;
  }
}

int CVlxFecControl::GetSuitabeMinPacketNum(int level) {
  switch (level) {
    case 0:
      return 5;
    case 1:
    case 2:
      return 3;
    default:
      return -1;
  }
}

int CVlxFecControl::FecCount(int level, int state, int k) {
  if (level < 0 || level >= kLevels || state < 0 || state >= kStates || k < 1 || k > kK) return 0;
  return kTable[level][state][k - 1];
}

int CVlxFecControl::GetFecCodingParam(int level, int k, int& m, unsigned char* stateMap, int state) {
  m = 0;
  if (k <= 0) {
    VLX_ERROR_TRACE("invalid param while calling GetFecCodingParam, data_packet_num=" << k);
    return -1;
  }
  // Tested before the quiet zero below, so level -1 with state 8 is an error, while level -1 with
  // state 3 is simply no FEC.
  if (state >= kStates) {
    VLX_ERROR_TRACE("invalid fec_state while calling GetFecCodingParam, fec_state=" << state);
    return -1;
  }
  if (state < 0 || level < 0 || level >= kLevels || k > kK) return 0;
  m = kTable[level][state][k - 1];
  // Packet j belongs to the lowest state whose count exceeds j; s never moves back because counts
  // do not fall with the state. Level 0, k=10, state 2 has counts 1, 2, 3 for states 0 to 2, so
  // the map is 0, 1, 2, and a receiver in state 1 keeps the first two.
  int s = 0;
  for (int j = 0; j < m; ++j) {
    while (s < state && j >= kTable[level][s][k - 1]) ++s;
    if (stateMap != nullptr) stateMap[j] = static_cast<unsigned char>(s);
  }
  return 0;
}
