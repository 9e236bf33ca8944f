// What the test object bundle reads its behaviour from and records its
// calls in. The test puts the block's address in the environment variable
// below; the bundle finds it there on every call, so the block outlives
// the bundle's unloads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

struct HMFTestControl {
  // Behaviour.
  int version = 5;
  int createResult = 0;
  int32_t releaseOnKill = 0;
  int32_t drawResult = 0;
  // Calls.
  int loads = 0;  // HMFInitialize
  int unloads = 0;
  int versionChecks = 0;
  int creations = 0;
  int modes[8] = {};
  int contexts[8] = {};
  std::string names[8];
  std::string data1[8];
  std::string data2[8];
  int releases = 0;
  int activations = 0;
  int again[8] = {};
  int deactivations = 0;
  int draws = 0;
  uint32_t releaseAskedMode = 0xFFFFFFFFu;
};

inline constexpr const char kHMFTestControlVariable[] = "QVX_HMF_TEST_CONTROL";

inline HMFTestControl* HMFTestControlFromEnvironment() {
  const char* text = std::getenv(kHMFTestControlVariable);
  if (text == nullptr) return nullptr;
  return reinterpret_cast<HMFTestControl*>(std::strtoull(text, nullptr, 16));
}

inline void HMFTestControlToEnvironment(HMFTestControl* control) {
  char text[32];
  std::snprintf(text, sizeof text, "%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(control)));
  setenv(kHMFTestControlVariable, text, 1);
}
