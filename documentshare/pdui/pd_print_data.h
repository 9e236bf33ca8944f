// Reading what arrives at the print-to-PDF listener: the pages of the
// printed PDF, and the owner of a connecting socket from the kernel's TCP
// table. Both read outside input.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// Pages of the PDF document in bytes (0 when they hold none).
int PDCountPdfPages(std::span<const uint8_t> bytes);

// The owner of the TCP socket whose local end is local and whose remote
// end is remote (IPv4 address in host order, port), from the text of
// /proc/net/tcp; none when no line matches or the matching line is
// malformed.
struct PDTcpEnd {
  uint32_t address = 0;
  uint16_t port = 0;
};
std::optional<uid_t> PDTcpSocketOwner(std::string_view procNetTcp, PDTcpEnd local, PDTcpEnd remote);
