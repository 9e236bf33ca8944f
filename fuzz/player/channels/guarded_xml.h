// The shared XML parse of the text channels over fuzz input that ends, with
// its NUL padding, right before a page that cannot be read: a read past the
// padding stops the target (the sanitizers cannot see reads inside the
// uninstrumented XML library).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/testing/guarded_bytes.h"
#include "player/channels/common/tnd_conf_xml.h"

inline void ParseXmlAtAGuardPage(const uint8_t* data, size_t size) {
  std::string padded(reinterpret_cast<const char*>(data), size);
  padded.append(kQVXXmlParsePadding, '\0');
  qvx_testing::GuardedBytes guarded(padded);
  TiXmlDocument doc;
  QVXParseXmlPadded(doc, std::string_view(guarded.c_str(), guarded.size()));
}
