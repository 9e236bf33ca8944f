// What the document needs of its neighbours: the node tree it belongs to
// and the received communication records (pd_comm_disp.h, where the
// records are read) are the embedded-object runtime's.
#pragma once

#include "documentshare/HMF-SDK/HMFRuntime/pd_node_base.h"
