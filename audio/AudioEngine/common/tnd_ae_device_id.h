// The device descriptor exchanged by pointer between the caller and the
// engine library, built separately, so its layout is fixed. Whoever builds
// one zero-fills it first; only the UID (a NUL-terminated UTF-8 device UID
// of at most 1024 bytes) and the kind ('m' microphone, 's' speaker) are used.
#pragma once

#include <cstddef>

struct TndAEdeviceID {
  char reserved0[2056];
  char szDeviceUID[1024];
  char reserved1[1024];
  char cDeviceKind;
  char reserved2[1023];
};

static_assert(sizeof(TndAEdeviceID) == 5128);
static_assert(offsetof(TndAEdeviceID, szDeviceUID) == 2056);
static_assert(offsetof(TndAEdeviceID, cDeviceKind) == 4104);
