#include <gtest/gtest.h>

#include "platform/testing/headless_world.h"
