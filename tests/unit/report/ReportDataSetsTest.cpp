// Sources a template holds: read as the report's own wherever they stand,
// written before the pages, found by the objects that name them, replaced
// and found again, and gone with the report.
#include <gtest/gtest.h>

#include <algorithm>

#include "report/frxClass.h"
#include "report/frxClassRegistry.h"

namespace zentavo {
namespace {

// A database-backed source of the tests' own, with one published property.
class TestSource : public TfrxCustomDBDataSet {
 public:
  using TfrxCustomDBDataSet::TfrxCustomDBDataSet;
  static const ClassInfo& StaticClassInfo() {
    static const ClassInfo info = ClassBuilder<TestSource>("TTestSource", &TfrxCustomDBDataSet::StaticClassInfo())
                                      .String("FileName", &TestSource::FileName)
                                      .Build();
    return info;
  }
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  std::string FileName;
};

class ReportDataSets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterClass({&TestSource::StaticClassInfo(), [](const ClassInfo&) -> TfrxComponent* {
                     return new TestSource(nullptr);
                   }});
  }
  static void Load(TfrxReport& report, const std::string& text) {
    TMemoryStream s(text);
    report.LoadFromStream(s);
  }
  static std::string Save(TfrxReport& report) {
    TMemoryStream s;
    report.SaveToStream(s);
    return s.Data();
  }
};

// The source stands after the page that names it: the band, the memo and the
// alias lookup still find it.
const char* const kSourceAfterPage = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport>
  <TfrxReportPage Name="Page1">
    <TfrxMasterData Name="MasterData1" Top="10" Height="20" DataSetName="Rows">
      <TfrxMemoView Name="Memo1" Width="100" Height="18" DataSetName="Rows" Text="x"/>
    </TfrxMasterData>
  </TfrxReportPage>
  <TTestSource Name="RowsSource" UserName="Rows" FileName="rows.csv"/>
</TfrxReport>
)";

TEST_F(ReportDataSets, ASourceInTheTemplateBelongsToTheReportAndIsFoundByItsUsers) {
  TfrxReport report;
  Load(report, kSourceAfterPage);
  ASSERT_TRUE(report.Errors().empty()) << *report.Errors().begin();
  ASSERT_EQ(report.OwnDataSets().size(), 1u);
  auto* source = dynamic_cast<TestSource*>(report.OwnDataSets()[0].get());
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->FileName, "rows.csv");
  EXPECT_EQ(source->UserName(), "Rows");
  EXPECT_EQ(source->OwnerReport(), &report);
  // Not part of the object tree: pages and bands are what the tree holds.
  auto all = report.AllObjects();
  EXPECT_EQ(std::find(all.begin(), all.end(), source), all.end());

  auto* band = dynamic_cast<TfrxDataBand*>(report.FindObject("MasterData1"));
  auto* memo = dynamic_cast<TfrxView*>(report.FindObject("Memo1"));
  ASSERT_NE(band, nullptr);
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(band->DataSet(), source);
  EXPECT_EQ(memo->DataSet(), source);
  EXPECT_EQ(report.GetDataset("ROWS"), source) << "aliases compare ignoring case";
  EXPECT_EQ(report.UsedDataSets(), std::vector<TfrxDataSet*>{source});
  EXPECT_TRUE(report.MissingDataSetNames().empty());

  // Written first, so that a reader finds it before the objects naming it;
  // read again, the saved text is the same.
  std::string saved = Save(report);
  EXPECT_LT(saved.find("<TTestSource"), saved.find("<TfrxReportPage")) << saved;
  TfrxReport again;
  Load(again, saved);
  EXPECT_EQ(Save(again), saved);
  ASSERT_EQ(again.OwnDataSets().size(), 1u);
  EXPECT_EQ(dynamic_cast<TfrxDataBand*>(again.FindObject("MasterData1"))->DataSet(), again.OwnDataSets()[0].get());

  // A new report drops what the template held, and the band's link with it.
  report.Clear();
  EXPECT_TRUE(report.OwnDataSets().empty());
}

TEST_F(ReportDataSets, TwoReportsEachFindTheirOwnSourceOfTheSameName) {
  TfrxReport first, second;
  Load(first, kSourceAfterPage);
  Load(second, kSourceAfterPage);
  for (TfrxReport* r : {&first, &second}) {
    auto* band = dynamic_cast<TfrxDataBand*>(r->FindObject("MasterData1"));
    ASSERT_EQ(r->OwnDataSets().size(), 1u);
    EXPECT_EQ(band->DataSet(), r->OwnDataSets()[0].get());
  }
}

TEST_F(ReportDataSets, ASourceMadeAfterLoadingOrPutInPlaceOfAnotherIsFoundAgainByName) {
  TfrxReport report;
  Load(report, R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport>
  <TfrxReportPage Name="Page1">
    <TfrxMasterData Name="MasterData1" Top="10" Height="20" DataSetName="Rows"/>
    <TfrxMasterData Name="MasterData2" Top="40" Height="20" DataSetName="Other"/>
  </TfrxReportPage>
</TfrxReport>
)");
  auto* band = dynamic_cast<TfrxDataBand*>(report.FindObject("MasterData1"));
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->DataSet(), nullptr);
  EXPECT_EQ(band->DataSetName(), "Rows") << "the name is remembered while no source answers it";
  EXPECT_EQ(report.MissingDataSetNames(), (std::vector<std::string>{"Rows", "Other"}));

  auto made = std::make_unique<TestSource>();
  made->SetName("Made");
  made->SetUserName("Rows");
  TfrxDataSet& first = report.AdoptDataSet(std::move(made));
  report.ResolveDataSetNames();
  EXPECT_EQ(band->DataSet(), &first);
  EXPECT_EQ(report.MissingDataSetNames(), std::vector<std::string>{"Other"});

  // Replaced by another source of that user name: the band follows.
  report.RemoveOwnDataSet(&first);
  EXPECT_EQ(band->DataSet(), nullptr);
  EXPECT_EQ(band->DataSetName(), "Rows");
  auto replacement = std::make_unique<TestSource>();
  replacement->SetUserName("Rows");
  TfrxDataSet& second = report.AdoptDataSet(std::move(replacement));
  report.ResolveDataSetNames();
  EXPECT_EQ(band->DataSet(), &second);
}

TEST_F(ReportDataSets, ADataSetsEntryWithoutItsSourceIsFoundOnceTheSourceExists) {
  TfrxReport report;
  report.AddDataSet(nullptr, "Rows");
  EXPECT_EQ(report.MissingDataSetNames(), std::vector<std::string>{"Rows"});
  auto made = std::make_unique<TestSource>();
  made->SetUserName("rows");
  TfrxDataSet& ds = report.AdoptDataSet(std::move(made));
  report.ResolveDataSetNames();
  EXPECT_TRUE(report.MissingDataSetNames().empty());
  EXPECT_EQ(report.DataSets.at(0).DataSet.Get(), &ds);
  EXPECT_EQ(report.UsedDataSets(), std::vector<TfrxDataSet*>{&ds}) << "a source listed and owned counts once";
}

TEST_F(ReportDataSets, ChildElementsInsideASourceAreReportedAndTheRestLoads) {
  TfrxReport report;
  Load(report, R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport>
  <TTestSource Name="RowsSource" UserName="Rows"><TfrxMemoView Name="Stray"/></TTestSource>
  <TfrxReportPage Name="Page1"/>
</TfrxReport>
)");
  EXPECT_EQ(report.OwnDataSets().size(), 1u);
  EXPECT_EQ(report.FindObject("Stray"), nullptr);
  EXPECT_NE(report.FindObject("Page1"), nullptr);
  ASSERT_EQ(report.Errors().size(), 1u);
  EXPECT_NE(report.Errors().begin()->find("RowsSource"), std::string::npos) << *report.Errors().begin();
}

}  // namespace
}  // namespace zentavo
