// What report scripts do to a run from the events the engine calls: the
// page operations that need a page, refused before the first one opens.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/Cp1254.h"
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

TEST(ScriptEngineApi, EventsSteerTheRun) {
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
