#include "gpc/common/site_check.h"

#include "gpc/plugin/gpc_window.h"

std::string CGpcWindow::CorrectSchemaofUrlRoot(const char* url) { return GpcCorrectUrlRoot(url, *this); }
