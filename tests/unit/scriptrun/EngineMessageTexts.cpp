// These tests check the script engine's own message texts. The layers this
// program links install the report's texts at start-up (as every program
// of ours does), so the engine's defaults are put back before the tests run.
#include <gtest/gtest.h>

#include "script/fs_imessages.h"

namespace {

class EngineMessageTexts : public ::testing::Environment {
 public:
  void SetUp() override { zentavo::UseDefaultMessageTexts(); }
};

[[maybe_unused]] ::testing::Environment* const kEngineMessageTexts =
    ::testing::AddGlobalTestEnvironment(new EngineMessageTexts);

}  // namespace
