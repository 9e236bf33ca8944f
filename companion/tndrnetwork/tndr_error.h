// The network framework's error domains; the error object is the
// companion frameworks' own.
#pragma once

#include "outside/tndrerror/tndr_error.h"
#include "platform/base/export.h"

QVX_EXPORT extern const char* const kTNDRNetworkErrorDomain;
QVX_EXPORT extern const char* const kTNDRNetworkSecurityErrorDomain;
QVX_EXPORT extern const char* const kTNDRNetworkUserActionErrorDomain;
// The platform's own connection failures; the code is platform/net's.
QVX_EXPORT extern const char* const kTNDRPlatformNetErrorDomain;
