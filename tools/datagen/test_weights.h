// For tests: loads libosl's weights once per test program.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "tools/datagen/labeller.h"

inline void load_weights_once() {
  static const bool loaded = [] {
    std::string error;
    const bool ok = Labeller::load_weights(&error);
    if (!ok) ADD_FAILURE() << error;
    return ok;
  }();
  ASSERT_TRUE(loaded);
}
