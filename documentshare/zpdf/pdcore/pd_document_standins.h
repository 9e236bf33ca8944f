// What the document needs of its neighbours: the node tree it belongs to
// and the received communication records are the embedded-object
// runtime's.
#pragma once

#include "documentshare/HMF-SDK/HMFRuntime/pd_comm_disp.h"
#include "documentshare/HMF-SDK/HMFRuntime/pd_node_base.h"
