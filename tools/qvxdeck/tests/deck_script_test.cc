#include <gtest/gtest.h>

#include "tools/qvxdeck/deck_script.h"
