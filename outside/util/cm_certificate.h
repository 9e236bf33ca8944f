// The framework's certificate and server-type calls. A TLS connection
// refused on its certificate reports the refusal's code (12037 expired,
// 12038 wrong name, 12045 unknown issuer, 12057 revocation unknown, 12170
// revoked, 12169 other) as the id GetCertificate takes; the text it gives
// names the host, the subject and the SHA-256 fingerprint, and is the key
// SetActionForCert takes to trust that certificate for that host.
#pragma once

#include "outside/util/cm_string.h"
#include "platform/base/export.h"

// The certificate text of the last refusal with this id; null for none.
// The text stays valid until the calling thread's next call.
QVX_EXPORT const char* GetCertificate(long aId);
// Decision 1 refuses (forgets an earlier acceptance); any other value
// trusts the certificate of the text for its host for the rest of the
// process. CM_OK, or CM_ERROR_FAILURE for a text GetCertificate did not
// give.
QVX_EXPORT int SetActionForCert(const CCmString& aKey, int aDecision);

// The client's server type (1: an on-premises server). 0 until set.
QVX_EXPORT void SetServerType(long aType);
QVX_EXPORT long GetServerType();
// Part of util_reset_for_testing.
void ResetServerTypeForTesting();
