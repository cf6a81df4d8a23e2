// What the report's library gives every script: the model's enumerations
// with the model's own values, the members of the view class, and the
// library and message texts that are there before any report binds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Cp1254.h"
#include "report/frxClassRegistry.h"
#include "report/frxDataSet.h"
#include "report/frxReportScript.h"
#include "script/fs_iinterpreter.h"
#include "script/fs_imessages.h"
#include "tests/unit/engine/EngineFixture.h"

namespace zentavo::testing {
namespace {

struct ModelEnumeration {
  const EnumInfo* info;
  bool set;
  std::string where;  // the class and property that publish it
};

// Every enumeration and set the model's objects publish: each registered
// class, and the objects its instances hold (fonts, frames, options ...),
// found by walking the properties, so a new class or property is covered
// without touching this test.
std::vector<ModelEnumeration> ModelEnumerations() {
  std::vector<ModelEnumeration> found;
  std::set<std::pair<const EnumInfo*, bool>> seen;
  std::set<const TfrxPersistent*> visited;
  auto note = [&](const ClassInfo& cls, const PropInfo& p) {
    if (p.enumInfo == nullptr || (p.kind != PropKind::Enum && p.kind != PropKind::Set)) return;
    bool set = p.kind == PropKind::Set;
    if (seen.insert({p.enumInfo, set}).second) found.push_back({p.enumInfo, set, cls.Name() + "." + p.name});
  };
  std::function<void(TfrxPersistent&)> walk = [&](TfrxPersistent& object) {
    if (!visited.insert(&object).second) return;
    const ClassInfo& cls = object.GetClassInfo();
    for (const PropInfo& p : cls.Props()) {
      note(cls, p);
      if (p.kind == PropKind::Object && p.getObject)
        if (TfrxPersistent* nested = p.getObject(object)) walk(*nested);
    }
  };
  std::vector<std::unique_ptr<TfrxComponent>> made;
  for (const RegisteredClass& rc : RegisteredClasses()) {
    if (rc.create == nullptr) {
      for (const PropInfo& p : rc.info->Props()) note(*rc.info, p);
      continue;
    }
    made.emplace_back(rc.create(*rc.info));
    walk(*made.back());
  }
  // The data sets' field types are the type of an indexed property.
  found.push_back({&kFieldTypeInfo, false, "TfrxDataSet.FieldType"});
  return found;
}

TEST(ScriptLibrary, EveryModelEnumerationNameHasTheModelsValue) {
  InstallEngine();
  TfsScript script;
  script.AddLibrary();
  std::vector<ModelEnumeration> all = ModelEnumerations();
  ASSERT_GT(all.size(), 20u) << "the walk found the model's enumerations";
  for (const ModelEnumeration& e : all) {
    SCOPED_TRACE(e.where + " (" + e.info->typeName + ")");
    for (std::size_t i = 0; i < e.info->names.size(); ++i) {
      const char* name = e.info->names[i];
      TfsItem* item = script.Find(name);
      ASSERT_NE(item, nullptr) << name << " is not known to scripts";
      std::int64_t expected = e.set ? std::int64_t{1} << i : static_cast<std::int64_t>(i);
      EXPECT_EQ(item->value.ToInt64(), expected) << name;
      EXPECT_TRUE(cp1254::SameText(item->type.name, e.info->typeName)) << name << " is of type " << item->type.name;
    }
  }
}

// Names the script's list has and the model does not: kept, with values
// that do not collide with the model's names (or that stand for the
// model's name they replace).
TEST(ScriptLibrary, ScriptOnlyNamesStayNameable) {
  InstallEngine();
  TfsScript script;
  script.AddLibrary();
  struct Case {
    const char* name;
    std::int64_t value;
    const char* why;
  };
  const Case cases[] = {
      {"pbTree", 1 << 6, "the preview's tree button is the model's outline button (pbOutline, bit 6)"},
      {"pbRefresh", 1 << 12, "after the model's twelve buttons"},
      {"fsxBold", 1, "an enumeration the model does not have keeps the script's list"},
      {"fsx15cpi", 1 << 8, "its last name"},
  };
  for (const Case& c : cases) {
    TfsItem* item = script.Find(c.name);
    ASSERT_NE(item, nullptr) << c.why;
    EXPECT_EQ(item->value.ToInt64(), c.value) << c.why;
  }
}

// A name set from a script is the value the model reads and saves back.
TEST(ScriptLibrary, EnumerationNamesRoundTripThroughTheTemplate) {
  struct Case {
    const char* script;
    const char* saved;  // in the saved template
    const char* why;
  };
  const Case cases[] = {
      {"begin Shape1.Shape := skDiagonal1 end.", "Shape=\"skDiagonal1\"", "the model's skDiamond sits before it"},
      {"begin Shape1.Shape := skDiamond end.", "Shape=\"skDiamond\"", "the model's name is nameable"},
      {"begin Memo1.Align := baClient end.", "Align=\"baClient\"", "baClient, which the script's list lacks"},
      {"begin Report.PreviewOptions.Buttons := [pbPrint, pbTree] end.", "PreviewOptions.Buttons=\"65\"",
       "pbTree is the outline button, bit 6"},
  };
  InstallEngine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TfrxReport report;
    TfrxReportPage* page = AddPage(report);
    AddMemo(*page, "Memo1", 0, 0, 50, 10);
    auto* shape = new TfrxShapeView(page);
    shape->SetName("Shape1");
    report.EngineOptions.ReloadAfterPrepare = false;
    report.EngineOptions.NewSilentMode = TfrxSilentMode::simSilent;
    report.ScriptText.SetText(c.script);
    ASSERT_TRUE(report.PrepareReport());
    const std::string saved = Bytes(report);
    EXPECT_NE(saved.find(c.saved), std::string::npos) << saved;
  }
}

// TfrxView(Sender) reaches what every view has, also where the model
// publishes it only with its printable classes.
TEST(ScriptLibrary, TheViewClassHasTagStrUrlAndItsAppearance) {
  InstallEngine();
  TfrxReport report;
  TfrxReportPage* page = AddPage(report);
  TfrxMemoView* memo = AddMemo(*page, "Memo1", 0, 0, 50, 10);
  TfrxMemoView* out = AddMemo(*page, "Memo2", 0, 20, 50, 10);
  auto* shape = new TfrxShapeView(page);
  shape->SetName("Shape1");
  shape->TagStr = "etiket";
  report.EngineOptions.ReloadAfterPrepare = false;
  report.EngineOptions.NewSilentMode = TfrxSilentMode::simSilent;
  report.ScriptText.SetText(
      "var v: TfrxView;\n"
      "begin\n"
      "  v := TfrxView(Memo1);\n"
      "  v.TagStr := 'tg'; v.URL := 'https://lab/1'; v.Color := 255; v.Cursor := 151; v.Frame.Width := 3;\n"
      "  Memo2.Text := v.TagStr + '|' + v.URL + '|' + TfrxView(Shape1).TagStr\n"
      "end.");
  ASSERT_TRUE(report.PrepareReport());
  EXPECT_EQ(memo->TagStr, "tg");
  EXPECT_EQ(memo->URL, "https://lab/1");
  EXPECT_EQ(memo->Color, 255);
  EXPECT_EQ(memo->Cursor, 151);
  EXPECT_DOUBLE_EQ(memo->Frame.Width, 3);
  EXPECT_EQ(out->Text(), "tg|https://lab/1|etiket");
}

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
