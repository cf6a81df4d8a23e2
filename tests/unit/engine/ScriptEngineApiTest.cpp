// What report scripts do to a run from the events the engine calls: the
// dialogs' say, master/detail, page and column breaks, stopping, moving
// objects, names resolved where a procedure runs, data-set members; and the
// page operations that need a page, refused before the first one opens.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/Cp1254.h"
#include "report/frxCSVDataSet.h"
#include "report/frxReportScript.h"
#include "tests/unit/engine/EngineFixture.h"

namespace zentavo::testing {
namespace {

// A report "Rpt" of two pages: Page1 with the band Band1 (shown only by
// scripts) holding InBand, and the memo Memo1; Page2 with Memo2. The
// template is not read back, so report variables stay to be looked at.
struct EventReport {
  TfrxReport report;
  TfrxReportPage* page1;
  TfrxReportPage* page2;
  TfrxChild* band;
  TfrxMemoView* inBand;
  TfrxMemoView* memo1;
  TfrxMemoView* memo2;
  // A source a row adds; it goes before the report.
  std::unique_ptr<TfrxDataSet> rows;

  EventReport() {
    report.SetName("Rpt");
    page1 = AddPage(report, "Page1");
    band = AddBand<TfrxChild>(*page1, "Band1", 60, 20);
    inBand = AddMemo(*band, "InBand", 0, 0, 100, 18, "band");
    memo1 = AddMemo(*page1, "Memo1", 0, 0, 100, 18, "one");
    page2 = AddPage(report, "Page2");
    memo2 = AddMemo(*page2, "Memo2", 0, 0, 100, 18, "two");
    report.EngineOptions.ReloadAfterPrepare = false;
    report.EngineOptions.NewSilentMode = TfrxSilentMode::simSilent;
  }
  std::string Out() {
    TfrxVariable* v = report.FindVariable("Out");
    return v == nullptr ? "<unset>" : VarToStr(v->Value);
  }
  std::string Errors() const {
    std::string all;
    for (const std::string& e : report.Errors()) all += e + "\n";
    return all;
  }
};

// A CSV source of two rows, in a folder of its own.
class CsvFile {
 public:
  CsvFile() {
    dir_ = std::filesystem::temp_directory_path() /
           ("zentavo-engine-api-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "rows.csv") << "name,amount\nali,3\nveli,4\n";
  }
  ~CsvFile() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string Path() const { return (dir_ / "rows.csv").string(); }

 private:
  std::filesystem::path dir_;
};

TEST(ScriptEngineApi, EventsSteerTheRun) {
  CsvFile csv;
  struct Case {
    const char* why;
    std::function<void(EventReport&)> setup;
    const char* script;  // VadoziDaruro
    bool prepared;       // PrepareReport's result
    int pages;
    const char* out;    // Report.Variables['Out'] afterwards
    const char* error;  // the one error line, or "" for none
  };
  const Case cases[] = {
      // OnRunDialogs: its variable argument starts True and decides.
      {"OnRunDialogs leaving its argument True: the run goes on",
       [](EventReport& r) { r.report.OnRunDialogs = "D"; },
       "procedure D(var Go: Boolean); begin Report.Variables['Out'] := VarToStr(Go) end; begin end.", true, 2,
       "True", ""},
      {"OnRunDialogs setting False: no pages, no error, the run reports failure",
       [](EventReport& r) { r.report.OnRunDialogs = "D"; },
       "procedure D(var Go: Boolean); begin Go := False; Report.Variables['Out'] := 'asked' end; begin end.", false,
       0, "asked", ""},
      // OnMasterDetail runs when the engine asks whether a page has rows.
      {"OnMasterDetail of a data band, with its band as Sender",
       [](EventReport& r) {
         r.rows = Records(r.report, 2);
         auto* data = AddBand<TfrxMasterData>(*r.page2, "Data1", 30, 10);
         data->SetDataSet(r.rows.get());
         data->OnMasterDetail = "MD";
         r.report.EngineOptions.PrintIfEmpty = false;
       },
       "procedure MD(Sender: TfrxComponent); begin Report.Variables['Out'] := 'MD:' + Sender.Name end; begin end.",
       true, 1, "MD:Data1", ""},
      // Page operations from the page's own build.
      {"NewColumn on a page of one column starts a new page",
       [](EventReport& r) { r.page1->OnManualBuild = "M"; },
       "procedure M(Sender: TfrxComponent); begin Engine.ShowBand(Band1); Engine.NewColumn; Engine.ShowBand(Band1);"
       " Report.Variables['Out'] := IntToStr(Engine.CurColumn) end; begin end.",
       true, 3, "1", ""},
      {"Terminated set by the main block: the script ends there, the run ends after the first page",
       [](EventReport&) {},
       "begin Report.Terminated := True; Report.Variables['Out'] := 'after' end.", true, 1, "<unset>", ""},
      {"Terminated set by a handler: the rest of the handler does not run",
       [](EventReport& r) { r.memo1->OnBeforePrint = "B"; },
       "procedure B(Sender: TfrxComponent); begin Report.Variables['Out'] := 'before'; Report.Terminated := True;"
       " Report.Variables['Out'] := 'after' end; begin end.",
       true, 1, "before", ""},
      // Parent := moves an object, but never under itself.
      {"Parent := moves a memo to another page", [](EventReport&) {},
       "begin Memo1.Parent := Page2; Report.Variables['Out'] := Memo1.Parent.Name end.", true, 2, "Page2", ""},
      {"a memo cannot be its own parent", [](EventReport&) {}, "begin Memo1.Parent := Memo1 end.", false, 0,
       "<unset>", "Circular parent reference is not allowed"},
      {"a page cannot go under its own memo", [](EventReport&) {}, "begin Page1.Parent := Memo1 end.", false, 0,
       "<unset>", "Circular parent reference is not allowed"},
      // A memo shown while a procedure runs sees that procedure's names.
      {"a bracket evaluated inside a handler sees the handler's locals",
       [](EventReport& r) {
         r.page1->OnManualBuild = "M";
         r.inBand->SetText("[loc] [loc * 2]");
         r.inBand->OnAfterData = "AD";
       },
       "var loc: Integer;\nprocedure M(Sender: TfrxComponent); var loc: Integer; begin loc := 7;"
       " Engine.ShowBand(Band1) end;\n"
       "procedure AD(Sender: TfrxComponent); begin Report.Variables['Out'] := TfrxMemoView(Sender).Text end;\n"
       "begin loc := 5 end.",
       true, 2, "7 14", ""},
      // The members of a data set, walked by the script itself.
      {"data-set members: First, Next, Eof, Value[], RecordCount, FieldType[]",
       [&csv](EventReport& r) {
         auto source = std::make_unique<TfrxCSVDataSet>(nullptr);
         source->SetName("RowsData");
         source->SetUserName("Rows");
         source->FileName = csv.Path();
         source->FieldTypes.SetText("amount=Integer");
         r.report.AdoptDataSet(std::move(source));
         r.report.OnStartReport = "S";
       },
       "procedure S(Sender: TfrxComponent); var n: Integer; s: String;\nbegin\n  RowsData.First; n := 0; s := '';\n"
       "  while not RowsData.Eof do begin n := n + RowsData.Value['amount']; s := s + RowsData.Value['name'];"
       " RowsData.Next end;\n"
       "  Report.Variables['Out'] := IntToStr(n) + '/' + s + '/' + IntToStr(RowsData.RecordCount) + '/' +"
       " IntToStr(RowsData.FieldType['amount']) + IntToStr(RowsData.FieldType['name']) + '/' +"
       " VarToStr(RowsData.Eof)\nend;\nbegin end.",
       true, 2, "7/aliveli/2/01/True", ""},
      // Page operations before a page is open are refused with a clear error.
      {"NewPage in OnStartReport", [](EventReport& r) { r.report.OnStartReport = "S"; },
       "procedure S(Sender: TfrxComponent); begin Engine.NewPage end; begin end.", false, 0, "<unset>",
       "Rpt: NewPage needs an open page; none is open before the first page starts"},
      {"NewColumn in OnStartReport", [](EventReport& r) { r.report.OnStartReport = "S"; },
       "procedure S(Sender: TfrxComponent); begin Engine.NewColumn end; begin end.", false, 0, "<unset>",
       "Rpt: NewColumn needs an open page; none is open before the first page starts"},
      {"ShowBand in OnStartReport", [](EventReport& r) { r.report.OnStartReport = "S"; },
       "procedure S(Sender: TfrxComponent); begin Engine.ShowBand(Band1) end; begin end.", false, 0, "<unset>",
       "Rpt: ShowBand needs an open page; none is open before the first page starts"},
      {"NewPage in OnRunDialogs", [](EventReport& r) { r.report.OnRunDialogs = "D"; },
       "procedure D(var Go: Boolean); begin Engine.NewPage end; begin end.", false, 0, "<unset>",
       "NewPage needs an open page; none is open before the first page starts"},
      {"ShowBand in the first page's OnBeforePrint, before its page opens",
       [](EventReport& r) { r.page1->OnBeforePrint = "B"; },
       "procedure B(Sender: TfrxComponent); begin Engine.ShowBand(Band1) end; begin end.", false, 0, "<unset>",
       "Page1: ShowBand needs an open page; none is open before the first page starts"},
      {"ShowBand(nil) shows nothing, open page or not", [](EventReport& r) { r.report.OnStartReport = "S"; },
       "procedure S(Sender: TfrxComponent); begin Engine.ShowBand(nil); Report.Variables['Out'] := 'ok' end;"
       " begin end.",
       true, 2, "ok", ""},
      {"FreeSpace and AddAnchor need no page", [](EventReport& r) { r.report.OnStartReport = "S"; },
       "procedure S(Sender: TfrxComponent); begin Engine.AddAnchor('a');"
       " Report.Variables['Out'] := FloatToStr(Engine.FreeSpace) end; begin end.",
       true, 2, "0", ""},
  };
  InstallEngine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EventReport r;
    c.setup(r);
    r.report.ScriptText.SetText(c.script);
    EXPECT_EQ(r.report.PrepareReport(), c.prepared) << r.Errors();
    EXPECT_EQ(r.Errors(), std::string(c.error).empty() ? std::string() : std::string(c.error) + "\n");
    EXPECT_EQ(r.Out(), c.out);
    if (c.prepared) {
      EXPECT_EQ(r.report.PreviewPages().PageCount(), c.pages);
    }
  }
}

}  // namespace
}  // namespace zentavo::testing
