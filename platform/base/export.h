// The one export marker. Libraries and bundles build with hidden visibility;
// a name leaves a shared object only when it carries QVX_EXPORT (and, for a
// bundle, is listed under EXPORTS in its qvx_bundle call).
#pragma once

#define QVX_EXPORT __attribute__((visibility("default")))
