// What the report's library gives every script: the library and message
// texts that are there before any report binds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "report/frxReportScript.h"
#include "script/fs_iinterpreter.h"
#include "script/fs_imessages.h"
#include "tests/unit/engine/EngineFixture.h"

namespace zentavo::testing {
namespace {

// The report module is installed with the layers: a script that no report
// ever bound sees it, and the report engine's message texts.
TEST(ScriptLibrary, TheReportModuleIsThereBeforeAnyReportBinds) {
  InstallEngine();
  TfsScript script;
  script.AddLibrary();
  ASSERT_NE(script.Find("fr1cm"), nullptr);
  EXPECT_DOUBLE_EQ(script.Find("fr1cm")->value.ToDouble(), 37.7953);
  EXPECT_NE(script.Find("TfrxMemoView"), nullptr);
  EXPECT_NE(script.Find("bcCode39"), nullptr);
  EXPECT_EQ(MessageText(ScriptMessage::SIdUndeclared), "Undeclared identifier:");
  std::vector<std::string> names;
  for (const TfsLibraryModule& m : LibraryModules()) names.push_back(m.name);
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names.front(), "system");
  EXPECT_NE(std::find(names.begin(), names.end(), "report"), names.end());
}

}  // namespace
}  // namespace zentavo::testing
