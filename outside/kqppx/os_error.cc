/*
 * Builds the what() text as location, message and status, for example "Open: failed (-50)",
 * keeping each part separately.
 */
#include "outside/kqppx/os_error.h"

namespace PPx {

OSError::OSError(OSStatus status, const std::string& message, const std::string& location)
    : std::runtime_error(location + ": " + message + " (" + std::to_string(status) + ")"),
      status_(status),
      message_(message),
      location_(location) {}

OSError::~OSError() = default;

}  // namespace PPx
