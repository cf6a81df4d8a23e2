// Reports fed by SQLite queries: group footers that see the last row of
// their group through the query's one step back, and a detail query whose
// parameter is a report variable naming the master's field.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "report/frxSQLiteQuery.h"
#include "tests/unit/engine/EngineFixture.h"

namespace zentavo::testing {
namespace {

using Texts = std::vector<std::string>;

class SQLQueryReport : public ::testing::Test {
 public:
  void SetUp() override {
    // mkdtemp needs the trailing XXXXXX and rewrites them in place in this writable array, so the
    // unique directory name is read back from pattern on the next line.
    char pattern[] = "/tmp/zentavo-sqlreport.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/lab.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    // Patient 1 has three tests in two groups, patient 3 has one, and patient 2 (Ayşe) has none;
    // the expected texts of every test below rest on these rows and their sira order.
    const char* sql =
        "CREATE TABLE hasta(id INTEGER, ad TEXT);"
        "INSERT INTO hasta VALUES (1, 'Ali'), (2, 'Ayşe'), (3, 'Can');"
        "CREATE TABLE istem(hasta_id INTEGER, grup TEXT, tetkik TEXT, sira INTEGER);"
        "INSERT INTO istem VALUES (1, 'Biyokimya', 'Glukoz', 1), (1, 'Biyokimya', 'Üre', 2),"
        " (1, 'Hematoloji', 'Hemogram', 3), (3, 'Hematoloji', 'Sedimantasyon', 4);";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    // The engine is installed before any page or band is built on report_.
    InstallEngine();
    page_ = AddPage(report_);
    page_->SetPaperHeight(300);
    report_.EngineOptions.ReloadAfterPrepare = false;
    report_.EngineOptions.NewSilentMode = TfrxSilentMode::simSilent;
  }
  // Removes the temporary folder with the database in it, so each test starts from a fresh file.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Stacks each new band 25 units below the previous one, 20 high, with a single memo named after
  // the band plus "Text" that shows the given bracket text.
  template <class B>
  B* Band(const char* name, const char* text) {
    B* band = AddBand<B>(*page_, name, top_, 20);
    top_ += 25;
    AddMemo(*band, (std::string(name) + "Text").c_str(), 0, 0, 150, 20, text);
    return band;
  }
  // The query points at the fixture's database file and is registered with report_ under the user
  // name that the brackets use, such as T."grup".
  void Query(TfrxSQLiteQuery& q, const char* name, const char* sql) {
    q.SetUserName(name);
    q.DatabaseName = path_;
    q.SQL.SetText(sql);
    report_.AddDataSet(&q);
  }
  // Gathers every memo's text from all preview pages in page order, so a test compares the whole
  // printed output as one list.
  Texts Printed() {
    Texts out;
    for (int i = 0; i < report_.PreviewPages().PageCount(); ++i)
      for (TfrxComponent* c : report_.PreviewPages().BuildPage(i)->AllObjects())
        if (auto* m = dynamic_cast<TfrxMemoView*>(c)) out.push_back(m->Text());
    return out;
  }
  // Joins the report's error lines, one per line, to print beside a failed assertion.
  std::string Errors() const {
    std::string all;
    for (const std::string& e : report_.Errors()) all += e + "\n";
    return all;
  }

  std::string dir_, path_;
  TfrxReport report_;
  TfrxReportPage* page_ = nullptr;
  // The top of the next band added by Band.
  double top_ = 0;
};

// Ordered by sira, the rows run Glukoz, Üre in Biyokimya, then Hemogram, Sedimantasyon in
// Hematoloji, so each footer must print its group's last test, Üre and then Sedimantasyon, not the
// next group's first.
TEST_F(SQLQueryReport, GroupFootersSeeTheLastRowOfTheirGroup) {
  TfrxSQLiteQuery q(&report_);
  Query(q, "T", "SELECT grup, tetkik FROM istem ORDER BY sira");
  Band<TfrxGroupHeader>("G1", "G:[T.\"grup\"]")->Condition = "T.\"grup\"";
  Band<TfrxMasterData>("MasterData1", "[T.\"tetkik\"]")->SetDataSet(&q);
  Band<TfrxGroupFooter>("F1", "f:[T.\"tetkik\"]");
  ASSERT_TRUE(report_.PrepareReport()) << Errors();
  EXPECT_EQ(Printed(), (Texts{"G:Biyokimya", "Glukoz", "Üre", "f:Üre", "G:Hematoloji", "Hemogram", "Sedimantasyon",
                              "f:Sedimantasyon"}));
}

// For each master row the detail query runs again with :hid taken from the variable's expression,
// so Ali gets his three tests, Ayşe gets none and Can gets one.
TEST_F(SQLQueryReport, ADetailQueryTakesItsParameterFromTheMasterRow) {
  TfrxSQLiteQuery master(&report_), detail(&report_);
  Query(master, "M", "SELECT id, ad FROM hasta ORDER BY id");
  Query(detail, "D", "SELECT tetkik FROM istem WHERE hasta_id = :hid ORDER BY sira");
  TfrxVariable hid;
  hid.Name = "hid";
  hid.Value = Variant::String("M.\"id\"");  // an expression: the master's current id
  report_.Variables.push_back(hid);
  Band<TfrxMasterData>("MasterData1", "[M.\"ad\"]")->SetDataSet(&master);
  Band<TfrxDetailData>("DetailData1", "- [D.\"tetkik\"]")->SetDataSet(&detail);
  ASSERT_TRUE(report_.PrepareReport()) << Errors();
  // Ayşe has no tests: a master without detail rows is not printed.
  EXPECT_EQ(Printed(), (Texts{"Ali", "- Glukoz", "- Üre", "- Hemogram", "Can", "- Sedimantasyon"}));
}

// With enaz set to 1, the filter ad <> 'Can' AND id >= 1 leaves Ali and Ayşe, in id order.
TEST_F(SQLQueryReport, ATemplateHoldsItsQuery) {
  // As a template file gives it: the source before the page, its query with
  // an escaped quote and a parameter, the variable a literal number.
  const std::string xml = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport>
  <TfrxSQLiteQuery Name="Sorgu" UserName="H" DatabaseName=")" + path_ + R"(" SQL.Text="SELECT ad FROM hasta WHERE ad &#60;&#62; &#39;Can&#39; AND id &#62;= :enaz ORDER BY id"/>
  <TfrxReportPage Name="Page1" PaperWidth="50" PaperHeight="300">
    <TfrxMasterData Name="MasterData1" Top="10" Height="20" DataSetName="H">
      <TfrxMemoView Name="Memo1" Width="100" Height="18" Text="[H.&#34;ad&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";
  std::unique_ptr<TfrxReport> loaded = LoadReport(xml);
  ASSERT_TRUE(loaded->Errors().empty());
  loaded->EngineOptions.NewSilentMode = TfrxSilentMode::simSilent;
  // The parameter's value is set on the loaded report before PrepareReport runs the query.
  loaded->SetVariable("enaz", Variant::Int(1));
  ASSERT_TRUE(loaded->PrepareReport());
  Texts printed;
  for (int i = 0; i < loaded->PreviewPages().PageCount(); ++i)
    for (TfrxComponent* c : loaded->PreviewPages().BuildPage(i)->AllObjects())
      if (auto* m = dynamic_cast<TfrxMemoView*>(c)) printed.push_back(m->Text());
  EXPECT_EQ(printed, (Texts{"Ali", "Ayşe"}));
}

// A missing table must fail the whole run, with the data set's user name and SQLite's message in
// the error line and no pages kept.
TEST_F(SQLQueryReport, AQueryErrorIsTheReportsError) {
  TfrxSQLiteQuery q(&report_);
  Query(q, "T", "SELECT * FROM yok");
  Band<TfrxMasterData>("MasterData1", "[T.\"a\"]")->SetDataSet(&q);
  EXPECT_FALSE(report_.PrepareReport());
  EXPECT_NE(Errors().find("Dataset \"T\": no such table: yok"), std::string::npos) << Errors();
  EXPECT_EQ(report_.PreviewPages().PageCount(), 0) << "no partial report";
}

}  // namespace
}  // namespace zentavo::testing
