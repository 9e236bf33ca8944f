// How much Reed-Solomon FEC protects one NAL unit: the FEC state of a loss
// rate, the protection level of a unit's temporal and quality ids, the
// smallest group worth protecting, and the FEC count for (level, state, k)
// with the state each FEC packet belongs to, so that a receiver keeping
// only the FEC of its own state can cut the protection down.
#pragma once

class CVlxFecControl {
 public:
  static constexpr int kLevels = 4;
  static constexpr int kStates = 8;
  static constexpr int kMaxDataPackets = 64;

  // 0..7; lossRate in thousandths.
  static int GetFecState(unsigned int lossRate);
  // -1 (no FEC) or 0..3, 0 the strongest; dependencyId is not used.
  static int GetFecProtectLevel(int temporalId, int dependencyId, int qualityId, int temporalLayerCount);
  static int GetSuitabeMinPacketNum(int level);
  // 0, or -1 for k <= 0 or a state of 8 or more. A negative state, a level
  // outside 0..3 or k above 64 give 0 with no FEC. stateMap receives one
  // octet per FEC packet and must hold 64.
  static int GetFecCodingParam(int level, int dataPacketCount, int& fecPacketCount, unsigned char* stateMap,
                               int fecState);

  // The table entry, 0 outside it; for the tests and the packer's groups.
  static int FecCount(int level, int state, int dataPacketCount);
};
