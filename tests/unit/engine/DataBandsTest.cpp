// Data bands: linking the bands of a page and its errors, rows with headers
// and footers, virtual rows, groups with their change test and footers,
// master and detail, and headers repeated on new pages.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/OpenFiles.h"
#include "tests/unit/engine/EngineFixture.h"

namespace zentavo::testing {
namespace {

// One report with one page, on which Band() stacks bands from top to bottom in the order they are
// added; Printed() and PrintedPages() read the memo texts back after PrepareReport, and Errors()
// reads back its failures.
struct BandReport {
  TfrxReport report;
  TfrxReportPage* page;
  // The design top for the next band. Each Band() call moves it down by that band's height plus 5,
  // so bands never overlap and their design order is the order of the calls.
  double top = 0;

  BandReport() {
    InstallEngine();
    page = AddPage(report);
    // Tests that need pages to break at a known point change this height, or call SmallPages,
    // after the constructor has run.
    page->SetPaperHeight(200);
    report.EngineOptions.ReloadAfterPrepare = false;
    // Failures are not shown here; the tests read them back through Errors().
    report.EngineOptions.NewSilentMode = TfrxSilentMode::simSilent;
  }
  // A band of class B with one memo showing `text`, placed below the last.
  template <class B>
  B* Band(const char* name, const char* text, double height = 20) {
    // With the default height of 20, the first band stands at 0, the second at 25 and the third at
    // 50.
    B* band = AddBand<B>(*page, name, top, height);
    top += height + 5;
    // The memo is named after its band plus "Text" and fills the band's height, so each printed
    // band gives exactly one text.
    AddMemo(*band, (std::string(name) + "Text").c_str(), 0, 0, 150, height, text);
    return band;
  }
  // The texts of every memo on every prepared page, in output order.
  std::vector<std::string> Printed() {
    // Each page is rebuilt with BuildPage and scanned in AllObjects order. Objects that are not
    // memos are skipped, so a page with no memos adds nothing.
    std::vector<std::string> out;
    for (int i = 0; i < report.PreviewPages().PageCount(); ++i)
      for (TfrxComponent* c : report.PreviewPages().BuildPage(i)->AllObjects())
        if (auto* m = dynamic_cast<TfrxMemoView*>(c)) out.push_back(m->Text());
    return out;
  }
  // The same, one list a page.
  std::vector<std::vector<std::string>> PrintedPages() {
    // Every page gets a list, even when it holds no memo, so the page count can be seen in the
    // result.
    std::vector<std::vector<std::string>> out;
    for (int i = 0; i < report.PreviewPages().PageCount(); ++i) {
      out.emplace_back();
      for (TfrxComponent* c : report.PreviewPages().BuildPage(i)->AllObjects())
        if (auto* m = dynamic_cast<TfrxMemoView*>(c)) out.back().push_back(m->Text());
    }
    return out;
  }
  // Every error ends with a newline, so a single error compares equal to its text plus "\n".
  std::string Errors() const {
    std::string all;
    for (const std::string& e : report.Errors()) all += e + "\n";
    return all;
  }
};

using Texts = std::vector<std::string>;

// A data set of rows given as field values; past its end it stays on the
// last row, as a database cursor does.
struct Rows {
  // Declared before ds so it is filled first. The value handler captures this, so a Rows must stay
  // where it was built: it must never be copied or moved after construction.
  std::vector<std::vector<std::string>> rows;
  TfrxUserDataSet ds;
  Rows(TfrxReport& report, const char* name, std::vector<std::string> fields, std::vector<std::vector<std::string>> r)
      : rows(std::move(r)), ds(&report) {
    ds.SetUserName(name);
    for (const auto& f : fields) ds.Fields.Add(f);
    // The data set ends after exactly as many records as there are rows; an empty list gives a set
    // with no records.
    ds.RangeEnd = TfrxRangeEnd::reCount;
    ds.RangeEndCount = static_cast<int>(rows.size());
    ds.OnGetValue = [this, fields](const std::string& field, TfrxFieldValue& v) {
      // With no rows the value is left as it came in.
      if (rows.empty()) return;
      // RecNo is clamped into the row range: with three rows, RecNo 5 reads row 2 and a negative
      // RecNo reads row 0.
      std::size_t row = std::min<std::size_t>(static_cast<std::size_t>(std::max(ds.RecNo, 0)), rows.size() - 1);
      for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i] == field) {
          // Numbers come as numbers, as a database gives them.
          const std::string& t = rows[row][i];
          // Only non-empty, all-digit texts become integers: "10" becomes the number 10, but "-5",
          // "x" and "" stay strings.
          if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos)
            v = static_cast<std::int64_t>(std::stoll(t));
          else
            v = t;
        }
    };
    // Registered with the report, so band expressions can reach the set by its user name.
    report.AddDataSet(&ds);
  }
};

// Each case builds a fresh report, so errors from one case never leak into the next.
TEST(DataBands, LinkingErrorsStopTheRunBeforeItStarts) {
  struct Case {
    const char* why;
    std::function<void(BandReport&)> build;
    const char* error;
  };
  const Case cases[] = {
      {"a header with no data band below it",
       [](BandReport& r) {
         // The page footer is not a data band, so the header has nothing to attach to.
         r.Band<TfrxHeader>("Header1", "h");
         r.Band<TfrxPageFooter>("PageFooter1", "p");
       },
       "Unconnected header/footer Header1"},
      {"a footer that does not follow its data band",
       [](BandReport& r) {
         // Band() stacks in call order, so this footer stands above its master, at top 0 against
         // the master's 25.
         r.Band<TfrxFooter>("Footer1", "f");
         r.Band<TfrxMasterData>("MasterData1", "m")->SetRowCount(1);
       },
       "Unconnected header/footer Footer1"},
      {"a group header with no data band below",
       [](BandReport& r) {
         r.Band<TfrxMasterData>("MasterData1", "m")->SetRowCount(1);
         r.Band<TfrxGroupHeader>("GroupHeader1", "g");
       },
       "No data band for the group GroupHeader1"},
      {"a group footer with no header above",
       [](BandReport& r) {
         r.Band<TfrxMasterData>("MasterData1", "m")->SetRowCount(1);
         r.Band<TfrxGroupFooter>("GroupFooter1", "g");
       },
       "No group header for GroupFooter1"},
      {"a detail band without a master above it",
       [](BandReport& r) { r.Band<TfrxDetailData>("DetailData1", "d")->SetRowCount(1); },
       "Incorrect band position: DetailData1"},
  };
  // For every case the run must fail, name the band in its errors, and produce no pages at all.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    BandReport r;
    c.build(r);
    EXPECT_FALSE(r.report.PrepareReport());
    EXPECT_NE(r.Errors().find(c.error), std::string::npos) << r.Errors();
    EXPECT_EQ(r.report.PreviewPages().PageCount(), 0) << "the run did not start";
  }
}

// A band, a page or a view naming a source nobody supplied would print
// nothing of it: the run does not start, and the error names the source.
TEST(DataBands, ASourceNamedButNotSuppliedStopsTheRunBeforeItStarts) {
  BandReport r;
  auto* band = r.Band<TfrxMasterData>("MasterData1", "r");
  // No data set named "Hastalar" exists at this point, so the first run fails.
  band->SetDataSetName("Hastalar");
  EXPECT_FALSE(r.report.PrepareReport());
  EXPECT_EQ(r.Errors(), "Dataset \"Hastalar\" does not exist\n");
  EXPECT_EQ(r.report.PreviewPages().PageCount(), 0);

  // Supplied afterwards under that user name, it is found and runs.
  TfrxUserDataSet rows(&r.report);
  // Only the letter case differs from the name the band asks for, and the set is not passed to
  // AddDataSet. The second run still binds it, as the DataSet() check below shows.
  rows.SetUserName("hastalar");
  rows.RangeEnd = TfrxRangeEnd::reCount;
  rows.RangeEndCount = 2;
  ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
  EXPECT_EQ(band->DataSet(), &rows);
  // A count of 2 prints the band twice.
  EXPECT_EQ(r.Printed(), (Texts{"r", "r"}));
}

TEST(DataBands, RowsWithHeaderAndFooter) {
  struct Case {
    const char* why;
    bool footerAfterEach;
    bool withDataSet;
    Texts expected;
  };
  // With FooterAfterEach the footer follows every row, not only the last one.
  const Case cases[] = {
      {"header, three rows, footer", false, true, {"H", "1/Ali", "2/Veli", "3/Can", "F"}},
      {"the footer after every row", true, true, {"H", "1/Ali", "F", "2/Veli", "F", "3/Can", "F"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    BandReport r;
    // One field "Ad" with three rows; [Line] numbers them 1 to 3.
    Rows rows(r.report, "D", {"Ad"}, {{"Ali"}, {"Veli"}, {"Can"}});
    r.Band<TfrxHeader>("Header1", "H");
    auto* master = r.Band<TfrxMasterData>("MasterData1", "[Line]/[D.\"Ad\"]");
    master->SetDataSet(&rows.ds);
    master->FooterAfterEach = c.footerAfterEach;
    r.Band<TfrxFooter>("Footer1", "F");
    ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
    EXPECT_EQ(r.Printed(), c.expected);
  }
}

TEST(DataBands, RowCountWithoutADataSetPrintsThatManyRows) {
  BandReport r;
  // No data set is set here, so SetRowCount alone decides how many rows are printed: four.
  r.Band<TfrxMasterData>("MasterData1", "[Line#]")->SetRowCount(4);
  ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
  EXPECT_EQ(r.Printed(), (Texts{"1", "2", "3", "4"}));
}

TEST(DataBands, NestedGroupsRestartLineAndFootersSeeTheLastRowOfTheirGroup) {
  BandReport r;
  // The rows as (A,B) are x1, x1, x2 and y2. The inner group changes at row 3, and both groups
  // change at row 4.
  Rows rows(r.report, "D", {"A", "B"}, {{"x", "1"}, {"x", "1"}, {"x", "2"}, {"y", "2"}});
  auto* outer = r.Band<TfrxGroupHeader>("G1", "G1:[D.\"A\"]");
  outer->Condition = "D.\"A\"";
  auto* inner = r.Band<TfrxGroupHeader>("G2", "G2:[D.\"B\"]");
  inner->Condition = "D.\"B\"";
  r.Band<TfrxMasterData>("MasterData1", "[Line]/[Line#]")->SetDataSet(&rows.ds);
  r.Band<TfrxGroupFooter>("F2", "f2:[D.\"B\"]");
  r.Band<TfrxGroupFooter>("F1", "f1:[D.\"A\"]");
  ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
  // [Line] restarts in each inner group while [Line#] runs over all four rows. Row 4 keeps B=2,
  // the same as row 3, yet G2 opens again because its outer group changed. Each footer shows the
  // values of its group's last row.
  EXPECT_EQ(r.Printed(), (Texts{"G1:x", "G2:1", "1/1", "2/2", "f2:1", "G2:2", "1/3", "f2:2", "f1:x", "G1:y", "G2:2",
                                "1/4", "f2:2", "f1:y"}));
}

TEST(DataBands, HideIfSingleDataRecordHidesTheFooterOfAOneRowGroup) {
  BandReport r;
  // Group x has a single row, group y two rows.
  Rows rows(r.report, "D", {"A"}, {{"x"}, {"y"}, {"y"}});
  r.Band<TfrxGroupHeader>("G1", "G:[D.\"A\"]")->Condition = "D.\"A\"";
  r.Band<TfrxMasterData>("MasterData1", "r")->SetDataSet(&rows.ds);
  r.Band<TfrxGroupFooter>("F1", "f:[D.\"A\"]")->HideIfSingleDataRecord = true;
  ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
  // Only x's footer is hidden; y's two rows keep "f:y".
  EXPECT_EQ(r.Printed(), (Texts{"G:x", "r", "G:y", "r", "r", "f:y"}));
}

TEST(DataBands, StartNewPageBreaksBeforeEveryGroupOrRowButTheFirst) {
  using Pages = std::vector<Texts>;
  struct Case {
    // The flag is set on the group header when onGroup is true, otherwise on the data band.
    bool onGroup;  // StartNewPage on the group header, else on the data band
    Pages expected;
    const char* why;
  } cases[] = {
      {true, {{"G:x", "r1", "r2"}, {"G:y", "r3"}, {"G:z", "r4"}}, "a page for each group, the first group on the first"},
      // The break comes before the row itself: its group header, shown
      // before it, stays on the page before.
      {false, {{"G:x", "r1"}, {"r2", "G:y"}, {"r3", "G:z"}, {"r4"}}, "a page for each row but the first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    BandReport r;
    // The groups are x (two rows), y and z.
    Rows rows(r.report, "D", {"A"}, {{"x"}, {"x"}, {"y"}, {"z"}});
    auto* group = r.Band<TfrxGroupHeader>("G1", "G:[D.\"A\"]");
    group->Condition = "D.\"A\"";
    auto* master = r.Band<TfrxMasterData>("MasterData1", "r[Line#]");
    master->SetDataSet(&rows.ds);
    (c.onGroup ? static_cast<TfrxBand*>(group) : master)->StartNewPage = true;
    ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
    EXPECT_EQ(r.PrintedPages(), c.expected);
  }
}

TEST(DataBands, MasterDetailAndSubdetail) {
  BandReport r;
  // Master a has RecNo 0 and master b RecNo 1. The detail count below depends on that.
  Rows masters(r.report, "M", {"Ad"}, {{"a"}, {"b"}});
  Rows details(r.report, "Dt", {"No"}, {{"1"}, {"2"}, {"3"}});
  Rows subs(r.report, "S", {"No"}, {{"s"}});
  // Master a has one detail row, master b three; every detail row one sub-detail.
  details.ds.OnFirst = [&](TfrxDataSet& ds) {
    // The expected output relies on this running when each master's details start. Detail values
    // past row 0 come from rows 1 and 2 of details.
    static_cast<TfrxUserDataSet&>(ds).RangeEndCount = masters.ds.RecNo == 0 ? 1 : 3;
  };
  r.Band<TfrxMasterData>("MasterData1", "[M.\"Ad\"]")->SetDataSet(&masters.ds);
  r.Band<TfrxDetailData>("DetailData1", "[M.\"Ad\"][Dt.\"No\"]")->SetDataSet(&details.ds);
  r.Band<TfrxSubdetailData>("SubdetailData1", "[S.\"No\"]")->SetDataSet(&subs.ds);
  ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
  // The single sub-detail row "s" follows every detail row.
  EXPECT_EQ(r.Printed(), (Texts{"a", "a1", "s", "b", "b1", "s", "b2", "s", "b3", "s"}));
}

TEST(DataBands, AMasterWhoseDetailsAreEmptyIsLeftOutUnlessPrintIfDetailEmpty) {
  for (bool printIfEmpty : {false, true}) {
    SCOPED_TRACE(printIfEmpty);
    BandReport r;
    Rows masters(r.report, "M", {"Ad"}, {{"a"}, {"b"}});
    Rows details(r.report, "Dt", {"No"}, {{"1"}});
    details.ds.OnFirst = [&](TfrxDataSet& ds) {
      // Master a gets no detail rows and master b gets one.
      static_cast<TfrxUserDataSet&>(ds).RangeEndCount = masters.ds.RecNo == 0 ? 0 : 1;
    };
    auto* master = r.Band<TfrxMasterData>("MasterData1", "[M.\"Ad\"]");
    master->SetDataSet(&masters.ds);
    master->PrintIfDetailEmpty = printIfEmpty;
    r.Band<TfrxDetailData>("DetailData1", "d")->SetDataSet(&details.ds);
    ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
    // Without the flag "a" disappears, because its details are empty. With the flag it prints
    // alone, with no "d".
    EXPECT_EQ(r.Printed(), printIfEmpty ? (Texts{"a", "b", "d"}) : (Texts{"b", "d"}));
  }
}

TEST(DataBands, AReprintedHeaderStartsEveryPageOfItsRowsAndNotAfterItsFooter) {
  BandReport r;
  // Sixty is short enough that the first band's twelve rows need several pages.
  r.page->SetPaperHeight(60);  // room for a few rows a page
  auto* header = r.Band<TfrxHeader>("Header1", "H");
  header->ReprintOnNewPage = true;
  r.Band<TfrxMasterData>("MasterData1", "[Line]")->SetRowCount(12);
  r.Band<TfrxFooter>("Footer1", "F");
  // The second data band has no header, so no "H" may appear after the first band's footer.
  r.Band<TfrxMasterData>("MasterData2", "b")->SetRowCount(12);
  ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
  const int pages = r.report.PreviewPages().PageCount();
  ASSERT_GE(pages, 3);
  bool footerSeen = false;
  int pagesAfterFooter = 0;
  for (int i = 0; i < pages; ++i) {
    std::vector<std::string> texts;
    for (TfrxComponent* c : r.report.PreviewPages().BuildPage(i)->AllObjects())
      if (auto* m = dynamic_cast<TfrxMemoView*>(c)) texts.push_back(m->Text());
    ASSERT_FALSE(texts.empty());
    if (!footerSeen) {
      EXPECT_EQ(texts.front(), "H") << "page " << i + 1;
    } else {
      EXPECT_EQ(std::count(texts.begin(), texts.end(), "H"), 0) << "page " << i + 1;
    }
    if (footerSeen) ++pagesAfterFooter;
    // This is updated only after the page has been checked, so the page holding "F" must still
    // start with "H". Only later pages count as after the footer.
    footerSeen = footerSeen || std::count(texts.begin(), texts.end(), "F") > 0;
  }
  EXPECT_GT(pagesAfterFooter, 0) << "the second band spills onto a page of its own";
}

// Amounts 5, 3, 10, 2 in groups x (5, 3) and y (10, 2).
struct Amounts {
  BandReport r;
  // Declared after r, so r.report exists before the data set is built.
  Rows rows{r.report, "D", {"G", "N"}, {{"x", "5"}, {"x", "3"}, {"y", "10"}, {"y", "2"}}};
  TfrxMasterData* master = nullptr;
  // The texts for the group footer and the summary vary from case to case; the header and data
  // band are always the same.
  Amounts(const char* groupFooter, const char* footer) {
    r.Band<TfrxGroupHeader>("G1", "G:[D.\"G\"]")->Condition = "D.\"G\"";
    master = r.Band<TfrxMasterData>("MasterData1", "[D.\"N\"]");
    master->SetDataSet(&rows.ds);
    r.Band<TfrxGroupFooter>("GF1", groupFooter);
    r.Band<TfrxReportSummary>("Summary1", footer);
  }
};

TEST(DataBands, AggregatesOfGroupsAndTheReport) {
  struct Case {
    const char* groupFooter;
    const char* summary;
    Texts expected;
    const char* why;
  };
  const Case cases[] = {
      {"[SUM(<D.\"N\">)]", "[SUM(<D.\"N\">)]", {"G:x", "5", "3", "8", "G:y", "10", "2", "12", "20"},
       "group totals start again after their footer; the summary has them all"},
      {"[COUNT()]/[AVG(<D.\"N\">)]", "[COUNT()]", {"G:x", "5", "3", "2/4", "G:y", "10", "2", "2/6", "4"},
       "count and average"},
      {"[MIN(<D.\"N\">)]-[MAX(<D.\"N\">)]", "[max(<D.\"N\">, MasterData1)]",
       {"G:x", "5", "3", "3-5", "G:y", "10", "2", "2-10", "10"}, "smallest and largest, a band named, any case"},
      {"[SUM(<D.\"N\">, MasterData1, 2)]", "-",
       {"G:x", "5", "3", "8", "G:y", "10", "2", "20", "-"}, "a running total is not reset by its footer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Amounts a(c.groupFooter, c.summary);
    ASSERT_TRUE(a.r.report.PrepareReport()) << a.r.Errors();
    EXPECT_EQ(a.r.Printed(), c.expected);
  }
}

TEST(DataBands, InvisibleRowsCountOnlyWithFlagBitZero) {
  for (int flags : {0, 1}) {
    SCOPED_TRACE(flags);
    // Flag 0 sums only the rows that printed; flag 1 also sums the rows made invisible.
    std::string summary = "[SUM(<D.\"N\">, MasterData1, " + std::to_string(flags) + ")]";
    Amounts a("g", summary.c_str());
    // The rows of group y are hidden by the band's handler.
    a.master->OnBeforePrint = "Gizle";
    a.r.report.ScriptText.SetText(
        "procedure Gizle(Sender: TfrxComponent); begin MasterData1.Visible := <D.\"G\"> = 'x' end;\nbegin end.");
    ASSERT_TRUE(a.r.report.PrepareReport()) << a.r.Errors();
    Texts printed = a.r.Printed();
    ASSERT_FALSE(printed.empty());
    // The last text is the summary: 5+3=8 from the visible rows, or 20 with the hidden rows
    // included.
    EXPECT_EQ(printed.back(), flags == 1 ? "20" : "8");
  }
}

TEST(DataBands, PageFooterTotalsArePerPage) {
  BandReport r;
  r.page->SetPaperHeight(60);
  // SUM(1) in a page footer counts the rows of its page.
  r.Band<TfrxPageFooter>("PageFooter1", "p[SUM(1)]");
  r.Band<TfrxMasterData>("MasterData1", "r")->SetRowCount(25);
  ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
  ASSERT_GE(r.report.PreviewPages().PageCount(), 2);
  int rows = 0, total = 0;
  // Rows counted since the previous footer must match this footer's number; the counter then
  // restarts for the next page.
  for (const std::string& t : r.Printed()) {
    if (t == "r") ++rows;
    if (t.rfind("p", 0) == 0) {
      EXPECT_EQ(t, "p" + std::to_string(rows)) << "the rows of this page only";
      total += rows;
      rows = 0;
    }
  }
  // Adding up the per-page totals gives back all 25 rows.
  EXPECT_EQ(total, 25);
}

// Each master row keeps its six detail rows on one page: the second block
// does not fit below the first and moves whole, and the page footer counts
// only the detail rows that stand on its page.
TEST(DataBands, AKeptBlockMovesWithItsTotals) {
  BandReport r;
  // Each master with its six details is seven 20 px bands, 140 px in all, so two blocks do not fit
  // on one page.
  r.page->SetPaperHeight(70);
  r.Band<TfrxPageFooter>("PageFooter1", "p[COUNT(DetailData1)]");
  auto* master = r.Band<TfrxMasterData>("MasterData1", "m[Line]");
  master->SetRowCount(3);
  master->KeepTogether = true;
  r.Band<TfrxDetailData>("DetailData1", "d")->SetRowCount(6);
  ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
  ASSERT_GE(r.report.PreviewPages().PageCount(), 2);
  int details = 0, total = 0;
  for (int i = 0; i < r.report.PreviewPages().PageCount(); ++i) {
    std::vector<std::string> texts;
    for (TfrxComponent* c : r.report.PreviewPages().BuildPage(i)->AllObjects())
      if (auto* m = dynamic_cast<TfrxMemoView*>(c)) texts.push_back(m->Text());
    // Only detail texts are counted; the master's "m1"-style texts and the footer's text are not.
    details = static_cast<int>(std::count(texts.begin(), texts.end(), "d"));
    // A count that is not a multiple of six would mean a block was split across pages.
    EXPECT_EQ(details % 6, 0) << "page " << i + 1 << ": a block was split";
    EXPECT_NE(std::find(texts.begin(), texts.end(), "p" + std::to_string(details)), texts.end())
        << "page " << i + 1 << " counts its own " << details << " detail rows";
    total += details;
  }
  EXPECT_EQ(total, 18);
}

// Pages of 60 mm with 5 mm margins hold 188.98 px; with 20 px bands a page
// takes nine of them (eight above a 20 px page footer).
void SmallPages(BandReport& r, double width = 100, double height = 60) {
  // Both sizes can be overridden; the column test widens the page to 120.
  r.page->SetPaperWidth(width);
  r.page->SetPaperHeight(height);
  // With 5 on every side, 60 leaves 50 of height, which is the 188.98 px above. Nine 20 px bands
  // need 180 and fit; ten need 200 and do not.
  r.page->LeftMargin = r.page->RightMargin = r.page->TopMargin = r.page->BottomMargin = 5;
}

// Every band stored, page by page: "Name left,top".
std::vector<Texts> Placed(BandReport& r) {
  std::vector<Texts> out;
  for (int i = 0; i < r.report.PreviewPages().PageCount(); ++i) {
    out.emplace_back();
    for (const Stored& s : StoredOn(r.report, i)) {
      // Objects that are not bands, such as memos, are left out.
      if (dynamic_cast<const TfrxBand*>(s.source) == nullptr) continue;
      // The left position comes from the stored "l" property; when it is missing, the source
      // band's own Left is used.
      double left = ParseStoredFloat(s.item->Prop("l"), s.source->Left());
      char text[64];
      std::snprintf(text, sizeof text, "%.2f,%.2f", left, s.Top());
      out.back().push_back(s.name + " " + text);
    }
  }
  return out;
}

// The outline, entries in tree order: "depth text page top", pages from 0.
Texts Outline(BandReport& r) {
  Texts out;
  // The lambda takes itself as its first argument, which lets a generic lambda recurse. Top-level
  // entries get depth 1.
  auto walk = [&](auto& self, const TfrxXMLItem& item, int depth) -> void {
    for (int i = 0; i < item.Count(); ++i) {
      const TfrxXMLItem& e = *item.Items(i);
      out.push_back(std::to_string(depth) + " " + XMLToStr(e.Prop("text")) + " " + e.Prop("page") + " " +
                    e.Prop("top"));
      self(self, e, depth + 1);
    }
  };
  // The "outline" section of the prepared pages is walked depth-first, in the order its entries
  // are stored.
  walk(walk, PreviewPagesOf(r.report).Section("outline"), 1);
  return out;
}

// Two columns of 55 mm (the second at 207.87 px) under a page header: the
// column header and the repeated header open every column, the column
// footer closes each below its last row, with the count of that column,
// and the next page starts again in the first column.
TEST(DataBands, PageColumnsRepeatTheirHeadersAndCloseWithTheirFooters) {
  BandReport r;
  SmallPages(r, 120);
  // The second column's left of 207.87 comes from the wider 120 page split into two.
  r.page->SetColumns(2);
  r.Band<TfrxPageHeader>("PH", "ph");
  r.Band<TfrxColumnHeader>("CH", "ch");
  r.Band<TfrxHeader>("H", "h")->ReprintOnNewPage = true;
  // Thirteen rows fill five in each column of page 1 and leave three for page 2.
  r.Band<TfrxMasterData>("MD", "[Line]")->SetRowCount(13);
  r.Band<TfrxColumnFooter>("CF", "cf[COUNT(MD)]");
  ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
  // COUNT(MD) restarts in each column, so the column footers show 5, 5 and 3.
  EXPECT_EQ(r.PrintedPages(), (std::vector<Texts>{
                                  {"ph", "ch", "h", "1", "2", "3", "4", "5", "cf5", "ch", "h", "6", "7", "8", "9", "10",
                                   "cf5"},
                                  {"ph", "ch", "h", "11", "12", "13", "cf3"}}));
  // Rows stop at 140 so the column footer at 160 ends at 180, still within 188.98. Column two
  // repeats the same tops with left 207.87.
  EXPECT_EQ(Placed(r), (std::vector<Texts>{
                           {"PH 0.00,0.00", "CH 0.00,20.00", "H 0.00,40.00", "MD 0.00,60.00", "MD 0.00,80.00",
                            "MD 0.00,100.00", "MD 0.00,120.00", "MD 0.00,140.00", "CF 0.00,160.00", "CH 207.87,20.00",
                            "H 207.87,40.00", "MD 207.87,60.00", "MD 207.87,80.00", "MD 207.87,100.00",
                            "MD 207.87,120.00", "MD 207.87,140.00", "CF 207.87,160.00"},
                           {"PH 0.00,0.00", "CH 0.00,20.00", "H 0.00,40.00", "MD 0.00,60.00", "MD 0.00,80.00",
                            "MD 0.00,100.00", "CF 0.00,120.00"}}));
}

TEST(DataBands, RepeatedHeadersArePlacedOnceAndShowTheirOwnNumbers) {
  using Pages = std::vector<Texts>;
  struct Case {
    const char* why;
    std::function<void(BandReport&, Rows&)> build;
    Pages expected;
  };
  const Case cases[] = {
      {"a header that does not fit below the title breaks the page and stands there once",
       [](BandReport& r, Rows&) {
         // The title is 170 px, and a header below it would end at 190, past the 188.98 px page.
         // So the header moves to page 2.
         r.Band<TfrxReportTitle>("T", "t", 170);
         r.Band<TfrxHeader>("H", "h")->ReprintOnNewPage = true;
         r.Band<TfrxMasterData>("MD", "[Line]")->SetRowCount(10);
       },
       {{"t"}, {"h", "1", "2", "3", "4", "5", "6", "7", "8"}, {"h", "9", "10"}}},
      {"a group header repeated on the next page shows its group's number, not the row's",
       [](BandReport& r, Rows& rows) {
         // [Line] in a group header gives the group's number. The repeated header on page 2 still
         // shows x1/1, not row 9's numbers.
         auto* g = r.Band<TfrxGroupHeader>("G", "[D.\"G\"][Line]/[Line#]");
         g->Condition = "D.\"G\"";
         g->ReprintOnNewPage = true;
         r.Band<TfrxMasterData>("MD", "r[Line]")->SetDataSet(&rows.ds);
       },
       {{"x1/1", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8"}, {"x1/1", "r9", "r10", "y2/2", "r1", "r2"}}},
      {"a header listed while a block was kept is repeated above a block kept later",
       [](BandReport& r, Rows&) {
         // This runs after SmallPages, so 70 replaces its height of 60.
         r.page->SetPaperHeight(70);
         r.Band<TfrxMasterData>("M0", "o")->SetRowCount(1);
         r.Band<TfrxHeader>("H", "h")->ReprintOnNewPage = true;
         auto* m = r.Band<TfrxMasterData>("MD", "b[Line]");
         m->SetRowCount(4);
         m->KeepTogether = true;
         r.Band<TfrxDetailData>("DD", "d")->SetRowCount(3);
       },
       {{"o", "h", "b1", "d", "d", "d", "b2", "d", "d", "d"}, {"h", "b3", "d", "d", "d", "b4", "d", "d", "d"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    BandReport r;
    SmallPages(r);
    // Twelve rows: the first ten in group x and the last two in group y. Cases that do not use
    // them ignore them.
    std::vector<std::vector<std::string>> data;
    for (int i = 0; i < 12; ++i) data.push_back({i < 10 ? "x" : "y"});
    Rows rows(r.report, "D", {"G"}, data);
    // The build runs after SmallPages, so a case may still change the page height.
    c.build(r, rows);
    ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
    EXPECT_EQ(r.PrintedPages(), c.expected);
  }
}

TEST(DataBands, OutlineEntriesFollowTheirRows) {
  struct Case {
    const char* why;
    std::function<void(BandReport&, Rows&)> build;
    Texts expected;
  };
  const Case cases[] = {
      {"a kept block of 140 px that does not fit below the first moves with its entry to the top of the next page",
       [](BandReport& r, Rows&) {
         // Each block here is the master plus six details, 140 px, so every block gets a page of
         // its own and its entry sits at top 0 of that page.
         r.page->SetPaperHeight(70);
         auto* m = r.Band<TfrxMasterData>("MD", "b");
         m->SetRowCount(3);
         m->KeepTogether = true;
         m->OutlineText = "'b' + IntToStr(<Line>)";
         r.Band<TfrxDetailData>("DD", "d")->SetRowCount(6);
       },
       {"1 b1 0 0", "1 b2 1 0", "1 b3 2 0"}},
      {"a footer kept with the last row takes the row's entry along",
       [](BandReport& r, Rows&) {
         auto* m = r.Band<TfrxMasterData>("MD", "r");
         m->SetRowCount(9);
         // Nine rows and the footer make ten 20 px bands, one more than a page holds. Row 9 goes
         // to page 1 with the footer and takes its entry along.
         m->KeepFooter = true;
         m->OutlineText = "IntToStr(<Line>)";
         r.Band<TfrxFooter>("F", "f");
       },
       {"1 1 0 0", "1 2 0 20", "1 3 0 40", "1 4 0 60", "1 5 0 80", "1 6 0 100", "1 7 0 120", "1 8 0 140",
        "1 9 1 0"}},
      {"rows that spill onto the next page stay under their group's entry",
       [](BandReport& r, Rows& rows) {
         auto* g = r.Band<TfrxGroupHeader>("G", "g");
         g->Condition = "D.\"G\"";
         // Group entries are at depth 1 and row entries under them at depth 2. Rows 9 and 10 stay
         // under "gx" although they print on page 1.
         g->OutlineText = "'g' + <D.\"G\">";
         auto* m = r.Band<TfrxMasterData>("MD", "r");
         m->SetDataSet(&rows.ds);
         m->OutlineText = "IntToStr(<Line>)";
       },
       {"1 gx 0 0", "2 1 0 20", "2 2 0 40", "2 3 0 60", "2 4 0 80", "2 5 0 100", "2 6 0 120", "2 7 0 140",
        "2 8 0 160", "2 9 1 0", "2 10 1 20", "1 gy 1 40", "2 1 1 60", "2 2 1 80"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    BandReport r;
    SmallPages(r);
    std::vector<std::vector<std::string>> data;
    for (int i = 0; i < 12; ++i) data.push_back({i < 10 ? "x" : "y"});
    Rows rows(r.report, "D", {"G"}, data);
    c.build(r, rows);
    ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
    EXPECT_EQ(Outline(r), c.expected);
  }
}

// A user data set computes its values from the record number, as a host
// program's often do: past its last record it gives another value. A footer
// that takes the last row to the next page gives the row's totals back to
// that page as they were, not as the row would read now.
TEST(DataBands, AKeptFooterMovesItsRowsTotalsAsTheyWere) {
  BandReport r;
  SmallPages(r);
  TfrxUserDataSet data(&r.report);
  data.SetUserName("D");
  data.Fields.Add("N");
  data.RangeEnd = TfrxRangeEnd::reCount;
  data.RangeEndCount = 8;
  // There is no clamping here: RecNo 8 would read 9, a value the footer must not show.
  data.OnGetValue = [&data](const std::string&, TfrxFieldValue& v) { v = static_cast<std::int64_t>(data.RecNo + 1); };
  r.report.AddDataSet(&data);
  // The page footer sums and counts only this page's MD rows.
  r.Band<TfrxPageFooter>("PF", "p[SUM(<D.\"N\">, MD)]/[COUNT(MD)]");
  auto* m = r.Band<TfrxMasterData>("MD", "[D.\"N\"]");
  m->SetDataSet(&data);
  m->KeepFooter = true;
  // The footer sums all eight rows, 1..8 = 36, and its largest value is 8.
  r.Band<TfrxFooter>("F", "f[SUM(<D.\"N\">)]/[MAX(<D.\"N\">)]");
  ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
  // Rows 1..7 (28) on page 1; row 8 moves with the footer (1..8: 36, largest 8).
  EXPECT_EQ(r.PrintedPages(), (std::vector<Texts>{{"1", "2", "3", "4", "5", "6", "7", "p28/7"}, {"8", "f36/8", "p8/1"}}));
}

TEST(DataBands, AnAggregateNoBandCollectedIsEmpty) {
  BandReport r;
  // The only band is the data band holding the aggregate itself, so the sum prints as nothing and
  // leaves "x".
  r.Band<TfrxMasterData>("MasterData1", "[SUM(1)]x")->SetRowCount(1);
  ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
  EXPECT_EQ(r.Printed(), (Texts{"x"})) << "a data band shows no totals of its own";
}

}  // namespace
}  // namespace zentavo::testing

namespace zentavo::testing {
namespace {

// Twenty thousand rows in groups of twenty, through the file cache with a
// store limit of one megabyte: every row, every group total and the grand
// total survive the pages' trip through the temporary file, which only its
// owner may read, which has no name a killed process could leave behind,
// and which goes with the report.
TEST(DataBands, ALargeGroupedReportRunsThroughTheFileCache) {
  constexpr int kRows = 20000, kGroup = 20;
  std::string tempFile;
  int tempFd = -1;
  {
    BandReport r;
    r.report.EngineOptions.UseFileCache = true;
    // A limit this small makes prepared pages leave memory, which the temp file checks below
    // depend on.
    r.report.EngineOptions.MaxMemSize = 1;
    TfrxUserDataSet data(&r.report);
    data.SetUserName("D");
    for (const char* f : {"No", "Tutar", "Grup"}) data.Fields.Add(f);
    data.RangeEnd = TfrxRangeEnd::reCount;
    data.RangeEndCount = kRows;
    data.OnGetValue = [&data](const std::string& field, TfrxFieldValue& v) {
      // Past the last record the values stay those of record kRows-1.
      const int i = std::min(data.RecNo, kRows - 1);
      if (field == "No") v = static_cast<std::int64_t>(i + 1);
      // The amounts repeat 0.5 .. 99.5 every hundred rows; Grup changes every twenty rows.
      if (field == "Tutar") v = (i % 100) + 0.5;
      if (field == "Grup") v = static_cast<std::int64_t>(i / kGroup);
    };
    r.report.AddDataSet(&data);
    r.Band<TfrxGroupHeader>("G1", "g[D.\"Grup\"]", 10)->Condition = "D.\"Grup\"";
    r.Band<TfrxMasterData>("MasterData1", "r[D.\"No\"]", 10)->SetDataSet(&data);
    r.Band<TfrxGroupFooter>("F1", "t[SUM(<D.\"Tutar\">,MasterData1)]", 10);
    r.Band<TfrxReportSummary>("S1", "s[SUM(<D.\"Tutar\">,MasterData1)] [COUNT(MasterData1)]", 10);
    ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();

    TfrxPreviewPages& pages = PreviewPagesOf(r.report);
    tempFile = pages.Document().TempFile();
    // An empty name would mean no page was ever written to the file.
    ASSERT_FALSE(tempFile.empty()) << "no page left memory";
    tempFd = pages.Document().TempFileDescriptor();
    OpenFile file = DescribeDescriptor(tempFd);
    ASSERT_TRUE(file.open);
    // Only the owner may read and write the file.
    EXPECT_EQ(file.mode, 0600u);
    // No directory entry points to the file. The descriptor's link ends in " (deleted)", and stat
    // by the old name fails.
    EXPECT_EQ(file.links, 0u) << "the file still has a name in its folder";
    EXPECT_EQ(file.target, tempFile + " (deleted)");
    struct stat named{};
    EXPECT_NE(stat(tempFile.c_str(), &named), 0);

    int rows = 0;
    std::vector<std::string> totals;
    std::string summary;
    for (const std::string& t : r.Printed()) {
      // Rows, group totals and the summary are told apart by their first letter. Rows must come
      // out numbered 1..20000 in order.
      if (t[0] == 'r') {
        EXPECT_EQ(t, "r" + std::to_string(++rows));
      } else if (t[0] == 't') {
        totals.push_back(t);
      } else if (t[0] == 's') {
        summary = t;
      }
    }
    EXPECT_EQ(rows, kRows);
    // Group g holds the amounts 20 (g mod 5) + k + 0.5 for k = 0 .. 19.
    ASSERT_EQ(totals.size(), static_cast<std::size_t>(kRows / kGroup));
    for (std::size_t g = 0; g < totals.size(); ++g)
      ASSERT_EQ(totals[g], "t" + std::to_string(400 * (g % 5) + 200)) << "group " << g;
    // 200 runs of 0 .. 99 and 20000 halves.
    EXPECT_EQ(summary, "s1000000 20000");
  }
  // Once the report is destroyed, the descriptor no longer leads to the deleted temp file.
  EXPECT_NE(DescriptorTarget(tempFd), tempFile + " (deleted)") << "the temporary file outlived its report";
}

}  // namespace
}  // namespace zentavo::testing
