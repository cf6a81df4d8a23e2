// Band layouts: data bands in columns, page columns without listed
// positions, bands split across pages, vertical bands with cross cells and
// their totals per column, and subreports beside and inside their band.
// Reports are read from template text; pages are 60 mm high with 5 mm
// margins (188.98 px) unless a case says otherwise.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/unit/engine/EngineFixture.h"

namespace zentavo::testing {
namespace {

using Texts = std::vector<std::string>;
using Pages = std::vector<Texts>;

// Rounds to two decimals, for example 188.976 to "188.98", so positions from millimetre
// conversions compare as exact strings.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// What a prepared report holds, page by page: every band as "Name x,y h"
// and every object in it as "Name x,y text", x and y on the page.
Pages Layout(TfrxReport& report) {
  Pages out;
  // Walks the prepared preview pages, building each one in turn with BuildPage.
  for (int p = 0; p < report.PreviewPages().PageCount(); ++p) {
    out.emplace_back();
    TfrxReportPage* page = report.PreviewPages().BuildPage(p);
    for (TfrxComponent* band : page->Objects()) {
      // Only bands are listed, and TfrxNullBand is skipped, so the expected lists name bands at
      // their top level and nothing else.
      if (dynamic_cast<TfrxBand*>(band) == nullptr || dynamic_cast<TfrxNullBand*>(band) != nullptr) continue;
      out.back().push_back(band->Name() + " " + Number(band->Left()) + "," + Number(band->Top()) + " " +
                           Number(band->Height()));
      // Object positions are made page-absolute by adding the band's Left and Top. Objects that
      // are not memos get an empty text, as the shape line "S 0.00,0.00 " in SplitBands shows.
      for (TfrxComponent* c : band->Objects()) {
        auto* memo = dynamic_cast<TfrxCustomMemoView*>(c);
        out.back().push_back("  " + c->Name() + " " + Number(band->Left() + c->Left()) + "," +
                             Number(band->Top() + c->Top()) + " " + (memo != nullptr ? memo->Text() : ""));
      }
    }
  }
  return out;
}

// Only the bands of Layout, without their objects.
Pages Bands(TfrxReport& report) {
  Pages out;
  for (const Texts& page : Layout(report)) {
    out.emplace_back();
    // rfind with position 0 tests for a leading two-space indent. Lines without it are band lines,
    // since Layout indents only objects.
    for (const std::string& line : page)
      if (line.rfind("  ", 0) != 0) out.back().push_back(line);
  }
  return out;
}

// Wraps the page XML in a TfrxReport root and prepares it. With no succeeded pointer, a failed
// preparation fails the test and prints the first error. With a pointer, the caller checks the
// outcome itself, as the error cases do.
std::unique_ptr<TfrxReport> Prepared(const std::string& pages, bool* succeeded = nullptr) {
  auto report = LoadReport("<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport>" + pages + "</TfrxReport>");
  report->EngineOptions.NewSilentMode = TfrxSilentMode::simSilent;
  // The tests that inspect template objects after preparing (FindObject in the cross and subreport
  // tests) read the template with this setting off.
  report->EngineOptions.ReloadAfterPrepare = false;
  const bool ok = report->PrepareReport();
  if (succeeded != nullptr)
    *succeeded = ok;
  else
    EXPECT_TRUE(ok) << (report->Errors().empty() ? std::string() : *report->Errors().begin());
  return report;
}

// A 120 x 60 mm sheet with 5 mm margins leaves 110 x 50 mm, which is 415.75 x 188.98 px. extra
// carries page attributes such as columns, and name lets a subreport's Page attribute point here.
std::string Page(const std::string& bands, const char* extra = "", const char* name = "Page1") {
  return std::string("<TfrxReportPage Name=\"") + name +
         "\" PaperWidth=\"120\" PaperHeight=\"60\" LeftMargin=\"5\" RightMargin=\"5\" TopMargin=\"5\" "
         "BottomMargin=\"5\" " +
         extra + ">" + bands + "</TfrxReportPage>";
}

// text is pasted into the attribute as it stands, so callers write line breaks and angle brackets
// as XML entities (&#13;&#10;, &#60;). extra goes before Text.
std::string Memo(const char* name, const char* text, double left = 0, double top = 0, double width = 90,
                 double height = 20, const char* extra = "") {
  return std::string("<TfrxMemoView Name=\"") + name + "\" Left=\"" + Number(left) + "\" Top=\"" + Number(top) +
         "\" Width=\"" + Number(width) + "\" Height=\"" + Number(height) + "\" " + extra + " Text=\"" + text + "\"/>";
}

// ---------------------------------------------------------------- band columns

TEST(BandLayouts, DataBandColumns) {
  struct Case {
    const char* why;
    std::string pages;
    Pages expected;
  };
  // One memo printing [Line], so each copy of the band shows its record number.
  const std::string rows = Memo("M", "[Line]");
  // Case 1: columns stand ColumnWidth + ColumnGap = 110 apart, and row 4 drops by the band height
  // of 40. Case 2: rows at 0, 60 and 120 end at 180. A fourth row would end at 240 > 188.98, so
  // records 7 and 8 go to page 2. Case 4: record 7 goes to the second page column, not a new page.
  const Case cases[] = {
      {"three columns 110 apart: rows left to right, a fourth row starts a row of columns below the lowest",
       Page("<TfrxMasterData Name=\"D\" Top=\"0\" Height=\"40\" RowCount=\"5\" Columns=\"3\" ColumnWidth=\"100\" "
            "ColumnGap=\"10\">" + rows + "</TfrxMasterData><TfrxFooter Name=\"F\" Top=\"50\" Height=\"20\"/>"),
       {{"D 0.00,0.00 40.00", "  M 0.00,0.00 1", "D 110.00,0.00 40.00", "  M 110.00,0.00 2", "D 220.00,0.00 40.00",
         "  M 220.00,0.00 3", "D 0.00,40.00 40.00", "  M 0.00,40.00 4", "D 110.00,40.00 40.00", "  M 110.00,40.00 5",
         "F 0.00,80.00 20.00"}}},
      {"a row of columns that passes the page's end moves whole to the next page",
       Page("<TfrxMasterData Name=\"D\" Top=\"0\" Height=\"60\" RowCount=\"8\" Columns=\"2\" ColumnWidth=\"100\">" +
            rows + "</TfrxMasterData>"),
       {{"D 0.00,0.00 60.00", "  M 0.00,0.00 1", "D 100.00,0.00 60.00", "  M 100.00,0.00 2", "D 0.00,60.00 60.00",
         "  M 0.00,60.00 3", "D 100.00,60.00 60.00", "  M 100.00,60.00 4", "D 0.00,120.00 60.00", "  M 0.00,120.00 5",
         "D 100.00,120.00 60.00", "  M 100.00,120.00 6"},
        {"D 0.00,0.00 60.00", "  M 0.00,0.00 7", "D 100.00,0.00 60.00", "  M 100.00,0.00 8"}}},
      {"a last row of one column passing the end moves too, and the footer follows it",
       Page("<TfrxMasterData Name=\"D\" Top=\"0\" Height=\"60\" RowCount=\"7\" Columns=\"2\" ColumnWidth=\"100\">" +
            rows + "</TfrxMasterData><TfrxFooter Name=\"F\" Top=\"70\" Height=\"20\"/>"),
       {{"D 0.00,0.00 60.00", "  M 0.00,0.00 1", "D 100.00,0.00 60.00", "  M 100.00,0.00 2", "D 0.00,60.00 60.00",
         "  M 0.00,60.00 3", "D 100.00,60.00 60.00", "  M 100.00,60.00 4", "D 0.00,120.00 60.00", "  M 0.00,120.00 5",
         "D 100.00,120.00 60.00", "  M 100.00,120.00 6"},
        {"D 0.00,0.00 60.00", "  M 0.00,0.00 7", "F 0.00,60.00 20.00"}}},
      {"band columns inside the second page column start at that column's left (55 mm = 207.87 px)",
       Page("<TfrxMasterData Name=\"D\" Top=\"0\" Height=\"60\" RowCount=\"7\" Columns=\"2\" ColumnWidth=\"100\">" +
                rows + "</TfrxMasterData>",
            "Columns=\"2\" ColumnWidth=\"55\" ColumnPositions.Text=\"0&#13;&#10;55\""),
       {{"D 0.00,0.00 60.00", "  M 0.00,0.00 1", "D 100.00,0.00 60.00", "  M 100.00,0.00 2", "D 0.00,60.00 60.00",
         "  M 0.00,60.00 3", "D 100.00,60.00 60.00", "  M 100.00,60.00 4", "D 0.00,120.00 60.00", "  M 0.00,120.00 5",
         "D 100.00,120.00 60.00", "  M 100.00,120.00 6", "D 207.87,0.00 60.00", "  M 207.87,0.00 7"}}},
  };
  for (const Case& c : cases) {
    // Tags any failure inside this iteration with the case's why, because all cases share the same
    // EXPECT line.
    SCOPED_TRACE(c.why);
    auto report = Prepared(c.pages);
    EXPECT_EQ(Layout(*report), c.expected);
  }
}

TEST(BandLayouts, TheLowestRowOfARowOfColumnsDecidesWhereTheNextStarts) {
  // Row 2 holds three lines: 3 x 15.28 + 2 = 47.84, rounded 48 px.
  auto report = Prepared(Page(
      "<TfrxMasterData Name=\"D\" Top=\"0\" Height=\"20\" RowCount=\"3\" Columns=\"2\" ColumnWidth=\"100\" "
      "Stretched=\"True\">" +
      Memo("M", "[IIF(&#60;Line&#62; = 2, 'a' + #13#10 + 'b' + #13#10 + 'c', 'x')]", 0, 0, 90, 20,
           "StretchMode=\"smActualHeight\"") +
      "</TfrxMasterData>"));
  // Record 2 stands beside record 1, which is 20 high. The next row of columns starts at 48, below
  // the taller of the two, not at 20.
  EXPECT_EQ(Bands(*report), (Pages{{"D 0.00,0.00 20.00", "D 100.00,0.00 48.00", "D 0.00,48.00 20.00"}}));
}

TEST(BandLayouts, PageColumnsWithoutListedPositionsStandOneColumnWidthApart) {
  // ColumnPositions lists only the first column; the second stands at 50 mm.
  auto report = Prepared(Page(
      "<TfrxMasterData Name=\"D\" Top=\"0\" Height=\"60\" RowCount=\"4\">" + Memo("M", "[Line]") + "</TfrxMasterData>",
      "Columns=\"2\" ColumnWidth=\"50\" ColumnPositions.Text=\"0\""));
  // Three bands of 60 end at 180 within 188.98; the fourth would end at 240, so it opens page
  // column 2 at 0 + 50 mm = 188.98 px.
  EXPECT_EQ(Bands(*report),
            (Pages{{"D 0.00,0.00 60.00", "D 0.00,60.00 60.00", "D 0.00,120.00 60.00", "D 188.98,0.00 60.00"}}));
}

TEST(BandLayouts, ARepeatedGroupHeaderOpensEveryPageColumn) {
  // Eight rows of 20 fill the first column below the group header; the
  // second column (55 mm = 207.87 px) starts with the header again.
  auto report = Prepared(Page(
      "<TfrxGroupHeader Name=\"G\" Top=\"0\" Height=\"20\" Condition=\"1\" ReprintOnNewPage=\"True\">" +
          Memo("GM", "g") +
          "</TfrxGroupHeader><TfrxMasterData Name=\"D\" Top=\"30\" Height=\"20\" RowCount=\"12\">" +
          Memo("M", "[Line]") + "</TfrxMasterData><TfrxGroupFooter Name=\"GF\" Top=\"60\" Height=\"20\"/>",
      "Columns=\"2\" ColumnWidth=\"55\" ColumnPositions.Text=\"0&#13;&#10;55\""));
  // The header's 20 plus eight rows of 20 end at 180 ≤ 188.98, and a ninth would end at 200.
  // Condition is the constant 1, so all 12 records form one group.
  Texts expected = {"G 0.00,0.00 20.00"};
  for (int i = 1; i <= 8; ++i) expected.push_back("D 0.00," + Number(20.0 * i) + " 20.00");
  expected.push_back("G 207.87,0.00 20.00");
  // Records 9 to 12 stand at 20 to 80 below the reprinted header, so the group footer follows at
  // 100.
  for (int i = 1; i <= 4; ++i) expected.push_back("D 207.87," + Number(20.0 * i) + " 20.00");
  expected.push_back("GF 207.87,100.00 20.00");
  EXPECT_EQ(Bands(*report), (Pages{expected}));
}

// ---------------------------------------------------------------- splitting

std::string Lines(int from, int to) {
  std::string out;
  // The lines are joined with the XML entity for CR LF, which the loaded memo holds as "\r\n", the
  // form the expected texts use.
  for (int i = from; i <= to; ++i) out += (out.empty() ? "" : "&#13;&#10;") + std::string("L") + std::to_string(i);
  return out;
}

TEST(BandLayouts, SplitBands) {
  struct Case {
    const char* why;
    std::string pages;
    Pages expected;
  };
  // Lines of 10 points are 15.28 px. A part of height H at Y lays its text
  // out in Round(Y + H) - Round(Y) px (the text's box at scale 1), holding
  // Trunc of that / 15.28 lines; what it leaves below them is unused.
  const std::string longMemo = Memo("T", Lines(1, 20).c_str(), 0, 0, 200, 20, "StretchMode=\"smActualHeight\"");
  // The 308 px of the second case follows the rule of the row-height test: 20 x 15.28 + 2 = 307.6,
  // rounded to 308. In the third case, the shape at 60..110 of a band placed at 100 would end at
  // 210 > 188.98, so part 1 keeps only A (20 high). B, 60 below the shape's top, stays 60 below it
  // in part 2, which makes that part 60 + 20 = 80 high.
  const Case cases[] = {
      {"20 lines (308 px) after a 100 px title: 5 of 89 px on page 1 (76.38 used), 12 of 189 on page 2 (183.34 "
       "used; 188.98 - 100 and 188.98 are the spaces), the last 3 in the 48.29 px left",
       Page("<TfrxReportTitle Name=\"R\" Top=\"0\" Height=\"100\"/>"
            "<TfrxMasterData Name=\"D\" Top=\"110\" Height=\"20\" RowCount=\"1\" AllowSplit=\"True\" Stretched=\"True\">" +
            longMemo + "</TfrxMasterData>"),
       {{"R 0.00,0.00 100.00", "D 0.00,100.00 88.98", "  T 0.00,100.00 L1\r\nL2\r\nL3\r\nL4\r\nL5"},
        {"D 0.00,0.00 188.98", "  T 0.00,0.00 " + std::string("L6\r\nL7\r\nL8\r\nL9\r\nL10\r\nL11\r\nL12\r\nL13\r\nL14\r\nL15\r\nL16\r\nL17")},
        {"D 0.00,0.00 48.29", "  T 0.00,0.00 L18\r\nL19\r\nL20"}}},
      {"without AllowSplit the same band moves whole to the next page and runs past its end",
       Page("<TfrxReportTitle Name=\"R\" Top=\"0\" Height=\"100\"/>"
            "<TfrxMasterData Name=\"D\" Top=\"110\" Height=\"20\" RowCount=\"1\" Stretched=\"True\">" +
            longMemo + "</TfrxMasterData>"),
       {{"R 0.00,0.00 100.00"}, {"D 0.00,0.00 308.00", "  T 0.00,0.00 " + std::string("L1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\nL7\r\nL8\r\nL9\r\nL10\r\nL11\r\nL12\r\nL13\r\nL14\r\nL15\r\nL16\r\nL17\r\nL18\r\nL19\r\nL20")}}},
      {"a shape across the page's end moves to the next part, and the memo below it keeps its distance",
       Page("<TfrxReportTitle Name=\"R\" Top=\"0\" Height=\"100\"/>"
            "<TfrxMasterData Name=\"D\" Top=\"110\" Height=\"150\" RowCount=\"1\" AllowSplit=\"True\">"
            "<TfrxShapeView Name=\"S\" Left=\"0\" Top=\"60\" Width=\"50\" Height=\"50\"/>" +
            Memo("A", "a") + Memo("B", "b", 0, 120) + "</TfrxMasterData>"),
       {{"R 0.00,0.00 100.00", "D 0.00,100.00 20.00", "  A 0.00,100.00 a"},
        {"D 0.00,0.00 80.00", "  S 0.00,0.00 ", "  B 0.00,60.00 b"}}},
      {"a bottom-aligned object waits for the last part and stands at its bottom; a full-height one reaches it",
       Page("<TfrxReportTitle Name=\"R\" Top=\"0\" Height=\"100\"/>"
            "<TfrxMasterData Name=\"D\" Top=\"110\" Height=\"40\" RowCount=\"1\" AllowSplit=\"True\" Stretched=\"True\">" +
            longMemo + Memo("Bottom", "z", 210, 20, 50, 20, "Align=\"baBottom\"") +
            Memo("Side", "s", 270, 0, 50, 20, "StretchMode=\"smMaxHeight\"") + "</TfrxMasterData>"),
       {{"R 0.00,0.00 100.00", "D 0.00,100.00 88.98", "  T 0.00,100.00 L1\r\nL2\r\nL3\r\nL4\r\nL5",
         "  Side 270.00,100.00 s"},
        {"D 0.00,0.00 188.98", "  T 0.00,0.00 " + std::string("L6\r\nL7\r\nL8\r\nL9\r\nL10\r\nL11\r\nL12\r\nL13\r\nL14\r\nL15\r\nL16\r\nL17"),
         "  Side 270.00,0.00 "},
        {"D 0.00,0.00 48.29", "  T 0.00,0.00 L18\r\nL19\r\nL20", "  Side 270.00,0.00 ", "  Bottom 210.00,28.29 z"}}},
  };
  // In the last case, the bottom-aligned memo stands at 48.29 - 20 = 28.29 in the last part. The
  // smMaxHeight memo appears in every part but has text only in the first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    auto report = Prepared(c.pages);
    EXPECT_EQ(Layout(*report), c.expected);
  }
}

// Each band is allowed to split and to stretch, so only an object that no empty page can hold, or
// a split that runs past the page limit, stops preparation.
TEST(BandLayouts, ABandThatNoPagesCanHoldEndsTheReport) {
  struct Case {
    const char* why;
    std::string objects;
    const char* error;
  };
  // The second case makes one text line taller than 188.98 px through Font.Height -300. In the
  // third, 1000000 / 188.98 ≈ 5291.6, so the band would need 5292 parts against a limit of 1000.
  const Case cases[] = {
      {"a shape taller than a page", "<TfrxShapeView Name=\"S\" Left=\"0\" Top=\"10\" Width=\"50\" Height=\"400\"/>",
       "D: S does not fit on an empty page"},
      {"a text whose first line is taller than a page",
       Memo("T", "a&#13;&#10;b", 0, 0, 200, 20,
            "StretchMode=\"smActualHeight\" ParentFont=\"False\" Font.Name=\"Arial\" Font.Height=\"-300\""),
       "D: T does not fit on an empty page"},
      {"a line a million pixels long, which would take 5292 pages of 188.98",
       "<TfrxLineView Name=\"L\" Left=\"0\" Top=\"0\" Width=\"0\" Height=\"1000000\"/>",
       "D: the band would take more than 1000 pages"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    bool ok = true;
    auto report = Prepared(Page("<TfrxMasterData Name=\"D\" Top=\"0\" Height=\"20\" RowCount=\"1\" "
                                "AllowSplit=\"True\" Stretched=\"True\">" +
                                c.objects + "</TfrxMasterData>"),
                           &ok);
    // ok starts true, so only a failing PrepareReport can make this pass.
    EXPECT_FALSE(ok);
    ASSERT_FALSE(report->Errors().empty());
    EXPECT_EQ(*report->Errors().begin(), c.error);
    // Preparation must stop early rather than emit parts up to the page limit.
    EXPECT_LT(PreviewPagesOf(*report).PageCount(), 4) << "stops at the first page that cannot hold it";
  }
}

// ---------------------------------------------------------------- cross cells

// Two rows by four columns of 40 px after a 50 px row header; the page is
// 110 mm = 415.75 px wide, so columns 1-4 fit (ending at 210) in one page,
// or, with columns 100 wide, 1-3 (ending at 350) and 4 on a second page.
std::string CrossTab(int columnWidth, const char* footerText = "[SUM(&#60;R.&#34;v&#34;&#62; * &#60;C.&#34;k&#34;&#62;, D)]") {
  // w is only used for the vertical data band's width.
  const std::string w = std::to_string(columnWidth);
  // HCol, DCell and FCol stand at Left 50 with the column width, the same span as the vertical
  // data band VD. The data band VD reads C. The row-end totals stand at 50 + width, where the
  // vertical footer VF starts.
  return Page(
      "<TfrxHeader Name=\"H\" Top=\"0\" Height=\"20\">" + Memo("HName", "-", 0, 0, 50, 18) +
      Memo("HCol", "c[C.&#34;k&#34;]", 50, 0, columnWidth, 18) + Memo("HTot", "t", 50.0 + columnWidth, 0, 50, 18) +
      "</TfrxHeader>"
      "<TfrxMasterData Name=\"D\" Top=\"30\" Height=\"20\" DataSetName=\"R\">" +
      Memo("DName", "r[R.&#34;v&#34;]", 0, 0, 50, 18) +
      Memo("DCell", "[&#60;R.&#34;v&#34;&#62; * &#60;C.&#34;k&#34;&#62;]", 50, 0, columnWidth, 18) +
      Memo("DTot", "[SUM(&#60;R.&#34;v&#34;&#62; * &#60;C.&#34;k&#34;&#62;)]", 50.0 + columnWidth, 0, 50, 18) +
      "</TfrxMasterData>"
      "<TfrxFooter Name=\"F\" Top=\"60\" Height=\"20\">" + Memo("FName", "s", 0, 0, 50, 18) +
      Memo("FCol", footerText, 50, 0, columnWidth, 18) +
      Memo("FTot", "[SUM(&#60;R.&#34;v&#34;&#62; * &#60;C.&#34;k&#34;&#62;)]", 50.0 + columnWidth, 0, 50, 18) +
      "</TfrxFooter>"
      "<TfrxHeader Name=\"VH\" Vertical=\"True\" Left=\"0\" Width=\"50\" ReprintOnNewPage=\"True\"/>"
      "<TfrxMasterData Name=\"VD\" Vertical=\"True\" Left=\"50\" Width=\"" + w + "\" DataSetName=\"C\"/>"
      "<TfrxFooter Name=\"VF\" Vertical=\"True\" Left=\"" + std::to_string(50 + columnWidth) + "\" Width=\"50\"/>");
}

// Keeps the report together with the two user data sets it reads, so they stay alive while the
// report is prepared.
struct CrossData {
  std::unique_ptr<TfrxReport> report;
  std::unique_ptr<TfrxUserDataSet> rows, columns;
};

// R: v = 1, 2; C: k = 1, 2, 3, 4.
CrossData PreparedCrossTab(const std::string& pages) {
  CrossData d;
  d.report = LoadReport("<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport>" + pages + "</TfrxReport>");
  d.report->EngineOptions.NewSilentMode = TfrxSilentMode::simSilent;
  d.report->EngineOptions.ReloadAfterPrepare = false;
  // The field value is RecNo + 1 whatever field is asked for, so v runs 1, 2 and k runs 1 to 4.
  // The lambda captures the raw pointer because ds is moved out on return.
  auto make = [&](const char* name, const char* field, int count) {
    auto ds = Records(*d.report, count, name);
    ds->Fields.Add(field);
    TfrxUserDataSet* raw = ds.get();
    ds->OnGetValue = [raw](const std::string&, TfrxFieldValue& v) { v = static_cast<std::int64_t>(raw->RecNo + 1); };
    return ds;
  };
  d.rows = make("R", "v", 2);
  d.columns = make("C", "k", 4);
  // The bands named their sources before they existed.
  for (TfrxComponent* c : d.report->AllObjects())
    if (auto* band = dynamic_cast<TfrxDataBand*>(c)) band->SetDataSetName(band->DataSetName());
  // PrepareReport is left to the caller, so a test can assert on its result.
  return d;
}

// The counterpart of Bands: only object lines, with the two-space indent removed.
Pages Texts_(TfrxReport& report) {
  Pages out;
  for (const Texts& page : Layout(report)) {
    out.emplace_back();
    for (const std::string& line : page)
      if (line.rfind("  ", 0) == 0) out.back().push_back(line.substr(2));
  }
  return out;
}

TEST(BandLayouts, CrossCellsWithTotalsPerVerticalColumn) {
  CrossData d = PreparedCrossTab(CrossTab(40));
  ASSERT_TRUE(d.report->PrepareReport()) << (d.report->Errors().empty() ? "" : *d.report->Errors().begin());
  // Cells at 50 + 40 (k - 1); row totals (v x 10) and column totals (3k),
  // the grand total 30.
  const Texts header = {"HName 0.00,0.00 -", "HCol 50.00,0.00 c1", "HCol 90.00,0.00 c2", "HCol 130.00,0.00 c3",
                        "HCol 170.00,0.00 c4", "HTot 210.00,0.00 t"};
  Texts expected = header;
  for (int v = 1; v <= 2; ++v) {
    // The header is 20 high, so row v stands at 20v and the footer at 60 after two rows. Row total
    // 10v is v x (1 + 2 + 3 + 4), and column total 3k is (1 + 2) x k.
    const std::string y = Number(20.0 * v) ;
    expected.push_back("DName 0.00," + y + " r" + std::to_string(v));
    for (int k = 1; k <= 4; ++k)
      expected.push_back("DCell " + Number(50.0 + 40 * (k - 1)) + "," + y + " " + std::to_string(v * k));
    expected.push_back("DTot 210.00," + y + " " + std::to_string(10 * v));
  }
  expected.push_back("FName 0.00,60.00 s");
  for (int k = 1; k <= 4; ++k) expected.push_back("FCol " + Number(50.0 + 40 * (k - 1)) + ",60.00 " + std::to_string(3 * k));
  expected.push_back("FTot 210.00,60.00 30");
  EXPECT_EQ(Texts_(*d.report), (Pages{expected}));
  // The template keeps its objects where they were.
  EXPECT_EQ(d.report->FindObject("DCell")->Parent()->Name(), "D");
  // Preparation placed the cells in output only. The template's DCell is still a child of D, and
  // VD holds no objects.
  EXPECT_EQ(d.report->FindObject("VD")->Objects().size(), 0u);
}

TEST(BandLayouts, CrossCellsPastThePageWidthGoToAPageBeside) {
  CrossData d = PreparedCrossTab(CrossTab(100));
  ASSERT_TRUE(d.report->PrepareReport()) << (d.report->Errors().empty() ? "" : *d.report->Errors().begin());
  // Columns at 50, 150, 250 end at 350; column 4 would end at 450 > 415.75
  // and starts page 2 after the repeated row header, the totals beside it.
  Pages expected(2);
  expected[0] = {"HName 0.00,0.00 -", "HCol 50.00,0.00 c1", "HCol 150.00,0.00 c2", "HCol 250.00,0.00 c3"};
  // HName returns on page 2 because VH is reprinted on a new page. Column 4 takes the first
  // column's place at 50, and the total follows at 50 + 100 = 150.
  expected[1] = {"HName 0.00,0.00 -", "HCol 50.00,0.00 c4", "HTot 150.00,0.00 t"};
  for (int v = 1; v <= 2; ++v) {
    const std::string y = Number(20.0 * v);
    expected[0].push_back("DName 0.00," + y + " r" + std::to_string(v));
    for (int k = 1; k <= 3; ++k)
      expected[0].push_back("DCell " + Number(50.0 + 100 * (k - 1)) + "," + y + " " + std::to_string(v * k));
    expected[1].push_back("DName 0.00," + y + " r" + std::to_string(v));
    expected[1].push_back("DCell 50.00," + y + " " + std::to_string(v * 4));
    expected[1].push_back("DTot 150.00," + y + " " + std::to_string(10 * v));
  }
  expected[0].insert(expected[0].end(), {"FName 0.00,60.00 s", "FCol 50.00,60.00 3", "FCol 150.00,60.00 6",
                                         "FCol 250.00,60.00 9"});
  // Column totals 3, 6 and 9 print beside their columns on page 1. Column 4's 12 and the grand
  // total 30 print on page 2.
  expected[1].insert(expected[1].end(), {"FName 0.00,60.00 s", "FCol 50.00,60.00 12", "FTot 150.00,60.00 30"});
  EXPECT_EQ(Texts_(*d.report), expected);
}

TEST(BandLayouts, AVerticalBandShownOutsideACrossBandPrintsNothing) {
  auto report = LoadReport(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport>" +
      Page("<TfrxMasterData Name=\"VD\" Vertical=\"True\" Left=\"0\" Width=\"50\" RowCount=\"3\"/>"
           "<TfrxMasterData Name=\"D\" Top=\"0\" Height=\"20\" RowCount=\"1\">" +
           Memo("M", "m", 100, 0, 50, 18) + "</TfrxMasterData>") +
      "</TfrxReport>");
  report->EngineOptions.NewSilentMode = TfrxSilentMode::simSilent;
  // VD reads no data set, so the page prints only the horizontal band D once.
  ASSERT_TRUE(report->PrepareReport());
  EXPECT_EQ(Bands(*report), (Pages{{"D 0.00,0.00 20.00"}}));
}

// ---------------------------------------------------------------- subreports

std::string SubPage(const char* name, const char* band, int rows, double height, const char* text,
                    const std::string& more = "") {
  // Builds a page named name holding one stretched data band of rows records, with a memo named
  // after the band plus "M". more adds objects inside that band, such as a nested subreport.
  return Page(std::string("<TfrxMasterData Name=\"") + band + "\" Top=\"0\" Height=\"" + Number(height) +
                  "\" RowCount=\"" + std::to_string(rows) + "\" Stretched=\"True\">" +
                  Memo((std::string(band) + "M").c_str(), text, 0, 0, 60, height) + more + "</TfrxMasterData>",
              "", name);
}

TEST(BandLayouts, Subreports) {
  struct Case {
    const char* why;
    std::string pages;
    Pages expected;
  };
  const std::string master = "<TfrxMasterData Name=\"D\" Top=\"0\" Height=\"20\" RowCount=\"2\" Stretched=\"True\">" +
                             Memo("DM", "d[Line]", 0, 0, 60, 20);
  // Case 1: A's rows at 0 and 20 end at 40, while B starts at S2's Top 5 and its rows end at 65.
  // So D2 starts at 65, below the subreport that reached furthest. Case 2: each 15-high A row
  // holds three B rows of 10, so it grows to 30. Two A rows make D 60 high, and B stands at 100 +
  // 70 = 170.
  const Case cases[] = {
      {"two beside the band (25 high with the second's 5 + 20): the next row starts below the one that reached "
       "furthest",
       Page(master +
            "<TfrxSubreport Name=\"S1\" Left=\"100\" Top=\"0\" Width=\"60\" Height=\"20\" Page=\"P2\"/>"
            "<TfrxSubreport Name=\"S2\" Left=\"200\" Top=\"5\" Width=\"60\" Height=\"20\" Page=\"P3\"/>"
            "</TfrxMasterData>") +
           SubPage("P2", "A", 2, 20, "a[Line]") + SubPage("P3", "B", 3, 20, "b[Line]"),
       {{"D 0.00,0.00 25.00", "  DM 0.00,0.00 d1", "A 100.00,0.00 20.00", "  AM 100.00,0.00 a1",
         "A 100.00,20.00 20.00", "  AM 100.00,20.00 a2", "B 200.00,5.00 20.00", "  BM 200.00,5.00 b1",
         "B 200.00,25.00 20.00", "  BM 200.00,25.00 b2", "B 200.00,45.00 20.00", "  BM 200.00,45.00 b3",
         "D 0.00,65.00 25.00", "  DM 0.00,65.00 d2", "A 100.00,65.00 20.00", "  AM 100.00,65.00 a1",
         "A 100.00,85.00 20.00", "  AM 100.00,85.00 a2", "B 200.00,70.00 20.00", "  BM 200.00,70.00 b1",
         "B 200.00,90.00 20.00", "  BM 200.00,90.00 b2", "B 200.00,110.00 20.00", "  BM 200.00,110.00 b3"}}},
      {"printed on the band: the band grows around the rows, nested ones grow their own band first",
       Page(master +
            "<TfrxSubreport Name=\"S1\" Left=\"100\" Top=\"0\" Width=\"60\" Height=\"20\" Page=\"P2\" "
            "PrintOnParent=\"True\"/></TfrxMasterData>") +
           SubPage("P2", "A", 2, 15, "a[Line]",
                   "<TfrxSubreport Name=\"S2\" Left=\"70\" Top=\"0\" Width=\"60\" Height=\"10\" Page=\"P3\" "
                   "PrintOnParent=\"True\"/>") +
           SubPage("P3", "B", 3, 10, "b[Line]"),
       {{"D 0.00,0.00 60.00", "  DM 0.00,0.00 d1", "  AM 100.00,0.00 a1", "  BM 170.00,0.00 b1",
         "  BM 170.00,10.00 b2", "  BM 170.00,20.00 b3", "  AM 100.00,30.00 a2", "  BM 170.00,30.00 b1",
         "  BM 170.00,40.00 b2", "  BM 170.00,50.00 b3", "D 0.00,60.00 60.00", "  DM 0.00,60.00 d2",
         "  AM 100.00,60.00 a1", "  BM 170.00,60.00 b1", "  BM 170.00,70.00 b2", "  BM 170.00,80.00 b3",
         "  AM 100.00,90.00 a2", "  BM 170.00,90.00 b1", "  BM 170.00,100.00 b2", "  BM 170.00,110.00 b3"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    auto report = Prepared(c.pages);
    EXPECT_EQ(Layout(*report), c.expected);
    // The copies collected into the band are gone from the template.
    EXPECT_EQ(report->FindObject("D")->Objects().size(), c.pages.find("S2\" Left=\"200") != std::string::npos ? 3u : 2u);
  }
}

TEST(BandLayouts, ASubreportRunningItsOwnPageIsAnError) {
  bool ok = true;
  // P2's band holds a subreport whose Page is P2 itself, so printing P2 would start P2 again
  // inside it.
  auto report = Prepared(Page("<TfrxMasterData Name=\"D\" Top=\"0\" Height=\"20\" RowCount=\"1\">"
                              "<TfrxSubreport Name=\"S1\" Left=\"0\" Top=\"0\" Width=\"60\" Height=\"20\" Page=\"P2\"/>"
                              "</TfrxMasterData>") +
                             Page("<TfrxMasterData Name=\"A\" Top=\"0\" Height=\"20\" RowCount=\"1\">"
                                  "<TfrxSubreport Name=\"S2\" Left=\"0\" Top=\"0\" Width=\"60\" Height=\"20\" "
                                  "Page=\"P2\"/></TfrxMasterData>",
                                  "", "P2"),
                         &ok);
  EXPECT_FALSE(ok);
  ASSERT_FALSE(report->Errors().empty());
  // The error names S2, the subreport that would restart the page, not S1, which first opened it.
  EXPECT_EQ(*report->Errors().begin(), "S2: the subreport's page is already being printed");
}

}  // namespace
}  // namespace zentavo::testing
