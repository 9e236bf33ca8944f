// Which reader a fuzz target drives, by number and corpus name.
#pragma once

enum FuzzRecord {
  kFuzzInit = 1, kFuzzUser, kFuzzRaw, kFuzzSync, kFuzzCache, kFuzzAsp, kFuzzSaInfo, kFuzzCommonCache,
  kFuzzRecordVersion, kFuzzRequest, kFuzzEventList, kFuzzMgrIntake,
};
