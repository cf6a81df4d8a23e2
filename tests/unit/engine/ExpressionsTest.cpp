// Expressions in memo text as the engine prepares them: Calc with its names
// (data fields, system and report variables, the host's OnGetValue, the
// script's own), the four languages, the host functions, and the memo's
// HideZeros, Highlight, SuppressRepeated, FlowTo, TagStr and URL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Cp1254.h"
#include "report/frxReportScript.h"
#include "script/fs_iformat.h"
#include "tests/unit/engine/EngineFixture.h"

namespace zentavo::testing {
namespace {

// A report with one memo on each of `pages` report pages, prepared without
// reading the template back, so its objects stay to be looked at.
struct TextReport {
  // The report itself; memos holds pointers to objects made inside its pages by AddPage and
  // AddMemo.
  TfrxReport report;
  // One memo per page in page order: memos[i] is named M followed by i + 1, so page index 0 goes
  // with M1, index 1 with M2, and so on, which is how Text and Printed are called.
  std::vector<TfrxMemoView*> memos;

  // InstallEngine runs before any page is added. Page i + 1 gets one memo at its top left, 180 by
  // 20, and every memo receives the same text, so a test can compare what each page made of it.
  explicit TextReport(const std::string& text, int pages = 1) {
    InstallEngine();
    for (int i = 0; i < pages; ++i) {
      TfrxReportPage* page = AddPage(report, ("Page" + std::to_string(i + 1)).c_str());
      memos.push_back(AddMemo(*page, ("M" + std::to_string(i + 1)).c_str(), 0, 0, 180, 20));
      memos.back()->SetText(text);
    }
    // With ReloadAfterPrepare off, the template objects keep whatever preparing left in them.
    // Tests read any failure back from Errors() under the silent mode set here.
    report.EngineOptions.ReloadAfterPrepare = false;
    report.EngineOptions.NewSilentMode = TfrxSilentMode::simSilent;
  }
  // The language name decides how both the script text and the memo brackets are compiled, as the
  // per-language cases below show; the same report can be given a different language before
  // preparing.
  void Script(const std::string& language, const std::string& text) {
    report.ScriptLanguage = language;
    report.ScriptText.SetText(text);
  }
  // The memo `name` as page `index` of the prepared report holds it.
  TfrxMemoView* Printed(int index, const std::string& name) {
    // BuildPage gives page index of the prepared output. The cast yields null for a missing name
    // or an object that is not a memo, and the non-fatal EXPECT reports that without stopping the
    // test.
    auto* m = dynamic_cast<TfrxMemoView*>(report.PreviewPages().BuildPage(index)->FindObject(name));
    EXPECT_NE(m, nullptr) << name << " on page " << index;
    return m;
  }
  std::string Text(int index = 0, const std::string& name = "M1") {
    TfrxMemoView* m = Printed(index, name);
    // The placeholder makes a missing memo fail the text comparison visibly instead of being
    // dereferenced.
    return m != nullptr ? m->Text() : std::string("<none>");
  }
  std::string Errors() const {
    // Every error line is joined with a newline after each, so no errors gives an empty string; it
    // serves as the failure message after a failed PrepareReport.
    std::string all;
    for (const std::string& e : report.Errors()) all += e + "\n";
    return all;
  }
};

// Each language compiles the expressions in its own program form.
TEST(Expressions, EachLanguageEvaluatesItsBrackets) {
  struct Case {
    const char* language;
    const char* script;
    const char* text;
    const char* expected;
  };
  // Every row expects the same output, only spelled in its language: the third bracket joins two
  // strings with that language's own quotes and operator (& in one, + in the others), and the
  // fourth reads Uzunluk, whose text 3 + 4 is evaluated to 7.
  const Case cases[] = {
      {"VadoziDaruro", "begin end.", "[2*3] [IIF(1 > 2, 1 / 0, 5)] ['a' + 'b'] [Uzunluk]", "6 5 ab 7"},
      {"R++Izozev", "{}", "[2*3] [IIF(1 > 2, 1 / 0, 5)] [\"a\" + \"b\"] [Uzunluk]", "6 5 ab 7"},
      {"DarozOzuziz", "", "[2*3] [IIF(1 > 2, 1 / 0, 5)] [\"a\" & \"b\"] [Uzunluk]", "6 5 ab 7"},
      {"JScript", "", "[2*3] [IIF(1 > 2, 1 / 0, 5)] [\"a\" + \"b\"] [Uzunluk]", "6 5 ab 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // A fresh report for each language, so nothing compiled for one row carries over into the
    // next.
    TextReport r(c.text);
    r.Script(c.language, c.script);
    // A report variable holds an expression; the unchosen IIF branch, which
    // would divide by zero, is never run.
    r.report.SetVariable("Uzunluk", Variant::String("3 + 4"));
    ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
    EXPECT_EQ(r.Text(), c.expected);
  }
}

// Names ignore letter case, but two texts that differ only in case are two
// expressions: 'a' is not 'A'.
TEST(Expressions, TextsDifferingInCaseAreDifferentExpressions) {
  struct Case {
    const char* language;
    const char* script;
    const char* text;
    const char* expected;
    const char* why;
  };
  const Case cases[] = {
      {"VadoziDaruro", "begin end.", "['a'] ['A'] ['abc'] ['ABC']", "a A abc ABC", "string literals keep their case"},
      {"JScript", "", "[\"x\" + \"1\"] [\"X\" + \"1\"]", "x1 X1", "in another language too"},
      {"VadoziDaruro", "var Sayi: Integer;\nbegin Sayi := 41 end.", "[Sayi + 1] [SAYI + 1] [sayi + 2]", "42 42 43",
       "a script name in any case is the same variable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Each row gets its own report; the third row's script sets the global in its main block
    // before the memo is printed, so all three spellings read 41.
    TextReport r(c.text);
    r.Script(c.language, c.script);
    ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
    EXPECT_EQ(r.Text(), c.expected);
  }
}

// An expression is compiled once per preparation, however many pages use
// it, and again when the report is prepared again (its cache starts empty).
TEST(Expressions, AnExpressionIsCompiledOncePerPreparation) {
  // Three pages, each with its own memo holding the same text; Get('Page') gives 1, 2 and 3 there,
  // so the memos print 10, 20 and 30.
  TextReport r("[Get('Page') * 10]", 3);
  // The counter is compared by difference from this reading, so whatever it held before this
  // report does not matter.
  const int before = r.report.Script().ExpressionCompilations();
  ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
  EXPECT_EQ(r.Text(0, "M1") + " " + r.Text(1, "M2") + " " + r.Text(2, "M3"), "10 20 30")
      << "the one function is called on every page";
  EXPECT_EQ(r.report.Script().ExpressionCompilations() - before, 1);
  // Preparing the same report again must add exactly one more compilation: 2 in all since the
  // first reading.
  ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
  EXPECT_EQ(r.report.Script().ExpressionCompilations() - before, 2) << "a new preparation compiles afresh";
  // Names of variables never reach the compiler.
  TextReport names("[Page#] [TotalPages#] [Line]", 2);
  const int namesBefore = names.report.Script().ExpressionCompilations();
  ASSERT_TRUE(names.report.PrepareReport()) << names.Errors();
  EXPECT_EQ(names.report.Script().ExpressionCompilations(), namesBefore);
}

// Calc inside a procedure sees that procedure's locals: the same text in
// another procedure reads the other procedure's, and outside any procedure
// the script's global. Each scope compiles the text once.
TEST(Expressions, CalcSeesTheLocalsOfTheProcedureItRunsIn) {
  TextReport r("x");
  // The page that holds M1; the three memos added to it get C, D and B, so B runs for two memos.
  TfrxComponent* page = r.memos[0]->Parent();
  r.memos[0]->OnBeforePrint = "B";
  AddMemo(*page, "M2", 0, 30, 180, 20)->OnBeforePrint = "C";
  AddMemo(*page, "M3", 0, 60, 180, 20)->OnBeforePrint = "D";
  AddMemo(*page, "M4", 0, 90, 180, 20)->OnBeforePrint = "B";
  // The main block sets the global loc to 5. B sets its own local to 41, giving 42; C sets its own
  // to 100, giving 101; D declares no local, so Calc finds the global and gives 6.
  r.Script("VadoziDaruro",
           "var loc: Integer;\n"
           "procedure B(Sender: TfrxComponent); var loc: Integer; begin loc := 41;"
           " TfrxMemoView(Sender).Text := VarToStr(Report.Calc('loc + 1')) end;\n"
           "procedure C(Sender: TfrxComponent); var loc: Integer; begin loc := 100;"
           " TfrxMemoView(Sender).Text := VarToStr(Report.Calc('loc + 1')) end;\n"
           "procedure D(Sender: TfrxComponent); begin TfrxMemoView(Sender).Text := VarToStr(Report.Calc('loc + 1')) end;\n"
           "begin loc := 5 end.");
  const int before = r.report.Script().ExpressionCompilations();
  ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
  EXPECT_EQ(r.Text(0, "M1"), "42");
  EXPECT_EQ(r.Text(0, "M2"), "101") << "C's own local, not B's";
  EXPECT_EQ(r.Text(0, "M3"), "6") << "D has no local of that name: the global";
  EXPECT_EQ(r.Text(0, "M4"), "42");
  // Four memos run handlers but M4 reuses what B compiled for M1, so four runs make three
  // compilations.
  EXPECT_EQ(r.report.Script().ExpressionCompilations() - before, 3) << "once in each of B, C and D";
}

// A literal variable is data: whatever it holds is printed as it stands,
// where the same text in an ordinary variable is an expression.
TEST(Expressions, ALiteralVariableIsNeverEvaluated) {
  struct Case {
    const char* value;
    bool literal;
    const char* expected;
  };
  // The third row holds quotes, a semicolon and a comment marker, the fourth brackets and a system
  // name; as literals each prints between the angle marks unchanged, and the empty literal leaves
  // only the marks.
  const Case cases[] = {
      {"3 + 4", false, "<7>"},
      {"3 + 4", true, "<3 + 4>"},
      {"x'; DROP TABLE t; --", true, "<x'; DROP TABLE t; -->"},
      {"[Page#]", true, "<[Page#]>"},
      {"", true, "<>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TextReport r("<[Deger]>");
    r.report.SetVariable("Deger", Variant::String(c.value));
    // Literal is set after SetVariable, because storing a value clears the flag again, as the end
    // of this test shows.
    r.report.FindVariable("Deger")->Literal = c.literal;
    ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
    EXPECT_EQ(r.Text(), c.expected);
    // VariableValue has a value for any variable that was set, literal or not, and none for a name
    // never set.
    ASSERT_TRUE(r.report.VariableValue("Deger").has_value());
    EXPECT_FALSE(r.report.VariableValue("Nope").has_value());
  }
  // What a script stores afterwards follows the ordinary rule again.
  TfrxReport report;
  report.SetVariable("V", Variant::String("1 + 1"));
  report.FindVariable("V")->Literal = true;
  report.SetVariable("V", Variant::String("2 + 2"));
  EXPECT_FALSE(report.FindVariable("V")->Literal);
}

TEST(Expressions, AnUnknownNameStopsPreparationWithTheObjectsName) {
  // The text around the bracket does not matter: preparation fails before anything is printed.
  TextReport r("Ad: [Bilinmeyen]");
  EXPECT_FALSE(r.report.PrepareReport());
  const std::string errors = r.Errors();
  EXPECT_NE(errors.find("M1: Error in expression 'Bilinmeyen': "), std::string::npos) << errors;
  // find and rfind differ only when the name with its closing quote occurs at least twice, once in
  // the engine's prefix and again in the compiler's part of the line.
  EXPECT_NE(errors.find("Bilinmeyen'"), errors.rfind("Bilinmeyen'")) << "the compiler's message names it too";
}

TEST(Expressions, AnObjectHasNoTextToPrint) {
  // The memo's own name in brackets resolves to the memo object, which cannot be turned into text,
  // so preparation fails and the error line starts with M1.
  TextReport r("[M1]");
  EXPECT_FALSE(r.report.PrepareReport());
  EXPECT_NE(r.Errors().find("M1: Could not convert variant of type (Object) into type (String)"), std::string::npos)
      << r.Errors();
}

TEST(Expressions, SystemVariablesOnThreePages) {
  struct Case {
    bool doublePass;
    std::vector<std::string> expected;
    const char* why;
  };
  const Case cases[] = {
      {false, {"1 1 [TotalPages#] 0 0", "2 2 [TotalPages#] 0 0", "3 3 [TotalPages#] 0 0"},
       "one pass: no total yet; the page count token waits for the drawing"},
      {true, {"1 1 [TotalPages#] 3 3", "2 2 [TotalPages#] 3 3", "3 3 [TotalPages#] 3 3"},
       "two passes: the first pass's count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Page# and Page both give the page number. TotalPages# stays in the printed text as written,
    // while TotalPages and totalpages, the same name in other case, give the total: 0 in one pass,
    // 3 in two.
    TextReport r("[Page#] [Page] [TotalPages#] [TotalPages] [totalpages]", 3);
    r.report.EngineOptions.DoublePass = c.doublePass;
    ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
    // Page i holds memo M followed by i + 1, so page 0 is read through M1 and page 2 through M3.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.Text(i, "M" + std::to_string(i + 1)), c.expected[i]);
  }
}

TEST(Expressions, DateAndTimeAreThoseOfTheStartOfPreparation) {
  // After '#', the first letter picks the kind, d for date and t for time, and the rest is the
  // format, which is why the expectation below uses dd.mm.yyyy and hh:nn:ss.zzz.
  TextReport r("[Date #ddd.mm.yyyy]|[Time #thh:nn:ss.zzz]", 2);
  // Page 2 starts only after the clock has moved on by at least 30 ms.
  r.report.ReportPages()[1]->OnBeforePrint = "Bekle";
  // 30 / 86400000 is 30 ms as a fraction of a day, the unit of TDateTime; the empty loop spins
  // until Now has moved on that far.
  r.Script("VadoziDaruro",
           "procedure Bekle(Sender: TfrxComponent); var t: TDateTime; begin t := Now;"
           " while Now - t < 30 / 86400000 do ; end;\nbegin end.");
  ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
  TfrxCustomEngine& engine = r.report.Engine();
  const FormatSettings& fs = CurrentFormatSettings();
  // The expectation is built from the engine's StartDate and StartTime with the current format
  // settings, so it holds whatever the clock read and whichever locale is set.
  const std::string expected = FormatDateTime("dd.mm.yyyy", engine.StartDate, fs) + "|" +
                               FormatDateTime("hh:nn:ss.zzz", engine.StartTime, fs);
  EXPECT_EQ(r.Text(0, "M1"), expected);
  EXPECT_EQ(r.Text(1, "M2"), expected) << "the time does not move on with the pages";
}

TEST(Expressions, NamesFromDataFieldsTheHostAndTheScript) {
  TextReport r("");
  // With ConvertNulls on, Yas, for which OnGetValue sets nothing, prints as 0.
  r.report.EngineOptions.ConvertNulls = true;
  TfrxUserDataSet hasta(&r.report);
  hasta.SetUserName("Hasta");
  hasta.Fields.Add("Adi");
  hasta.Fields.Add("Yas");
  // The dataset answers only Adi. The value is given in the engine's single-byte form, while the
  // printed text is compared in a multi-byte form, so it is converted on the way out.
  hasta.OnGetValue = [](const std::string& field, TfrxFieldValue& v) {
    if (field == "Adi") v = std::string("Ay\xFE" "e");
  };
  r.report.AddDataSet(&hasta);
  // SameText makes the host's name match in any letter case; both the bare bracket and
  // Get('Kurum') reach this handler.
  r.report.OnGetValue = [](const std::string& name, Variant& v) {
    if (cp1254::SameText(name, "Kurum")) v = Variant::String("Lab");
  };
  r.Script("VadoziDaruro", "var Sayi: Integer;\nbegin Sayi := 41 end.");
  // The text is set only now, after the dataset and the host's handler are in place.
  r.memos[0]->SetText("[Hasta.\"Adi\"] [Hasta.\"Yas\"] [Kurum] [Sayi + 1] [Get('Kurum')]");
  ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
  EXPECT_EQ(r.Text(), "Ay\xC5\x9F" "e 0 Lab 42 Lab")
      << "a field, a null numeric field as 0, the host's name, the script's variable";

  // The same report prepared again with only ConvertNulls changed: the null field now prints as
  // nothing, leaving two spaces between its neighbours.
  r.report.EngineOptions.ConvertNulls = false;
  ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
  EXPECT_EQ(r.Text(), "Ay\xC5\x9F" "e  Lab 42 Lab") << "without ConvertNulls a null field is empty";
}

TEST(Expressions, GetOfAnUnknownNameIsAnErrorLineThatLetsThePagesBe) {
  // Get fails only when it runs, not when it is compiled: the error line is added and
  // PrepareReport returns false, yet the one page is still made, the bracket printing nothing so
  // that only x remains.
  TextReport r("[VarToStr(Get('Yok'))]x");
  EXPECT_FALSE(r.report.PrepareReport());
  EXPECT_NE(r.Errors().find("Unknown variable or datafield: Yok"), std::string::npos) << r.Errors();
  EXPECT_EQ(r.report.PreviewPages().PageCount(), 1);
  EXPECT_EQ(r.Text(), "x");
}

TEST(Expressions, SetStoresAReportVariableAndValueIsTheLastValue) {
  TextReport r("[2 + 3]");
  // OnAfterData runs after the bracket is evaluated; Value there is its result 5, so Set stores 50
  // under Son.
  r.memos[0]->OnAfterData = "Sakla";
  r.Script("VadoziDaruro", "procedure Sakla(Sender: TfrxComponent); begin Set('Son', Value * 10) end;\nbegin end.");
  ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
  TfrxVariable* son = r.report.FindVariable("Son");
  ASSERT_NE(son, nullptr);
  EXPECT_EQ(VarToStr(son->Value), "50");
}

TEST(Expressions, HideZerosAndDisplayFormat) {
  struct Case {
    const char* text;
    bool hideZeros;
    bool displayFormat;  // numeric "%.2f"
    const char* expected;
    const char* why;
  };
  const Case cases[] = {
      {"a[0]b", true, false, "ab", "a zero number prints nothing"},
      {"a['0']b", true, false, "a0b", "the text 0 is no number"},
      {"a[1 - 1.0]b", true, false, "ab", "a real zero too"},
      {"a[0]b", false, false, "a0b", "without HideZeros a zero prints"},
      {"[3.5]", false, true, "3,50", "the memo's display format, Turkish separator"},
      {"[3.5 #n%.1f]", false, true, "3,5", "the bracket's own format wins"},
      {"['x']", false, true, "x", "a text the format cannot take"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TextReport r(c.text);
    // HideZeros looks at the value's type, not its text: the number 0 and 1 - 1.0 vanish, the text
    // '0' stays.
    r.memos[0]->HideZeros = c.hideZeros;
    // A numeric display format; 3.5 comes out with two decimals and a comma, unless the bracket
    // carries its own #n format, and a text value is printed as it is.
    if (c.displayFormat) {
      r.memos[0]->DisplayFormat.Kind = TfrxFormatKind::fkNumeric;
      r.memos[0]->DisplayFormat.FormatStr = "%.2f";
    }
    ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
    EXPECT_EQ(r.Text(), c.expected);
  }
}

TEST(Expressions, HighlightIsActiveWhereItsConditionHolds) {
  TextReport r("[1]", 2);
  // Page 0's memo gets a true condition and page 1's a false one; Active is read from the prepared
  // copies, not the template.
  r.memos[0]->Highlight.Condition = "1 = 1";
  r.memos[1]->Highlight.Condition = "1 = 2";
  ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
  EXPECT_TRUE(r.Printed(0, "M1")->Highlight.Active);
  EXPECT_FALSE(r.Printed(1, "M2")->Highlight.Active);
}

// In two passes the final pass starts afresh: the first pass's last text
// does not suppress the final pass's first.
TEST(Expressions, SuppressRepeatedEmptiesARepeatedText) {
  for (bool doublePass : {false, true}) {
    SCOPED_TRACE(doublePass ? "two passes" : "one pass");
    TfrxReport report;
    InstallEngine();
    TfrxReportPage* page = AddPage(report);
    // A child band of height 10 with one memo; nothing shows it except OnManualBuild below.
    auto* band = AddBand<TfrxChild>(*page, "Band", 0, 10);
    TfrxMemoView* memo = AddMemo(*band, "M", 0, 0, 50, 10, "[Deger]");
    memo->SuppressRepeated = true;
    report.EngineOptions.ReloadAfterPrepare = false;
    report.EngineOptions.DoublePass = doublePass;
    TfrxEngine& engine = EngineOf(report);
    // Five values, each shown on its own page: 1 1 2 2 1. The second 1 and the second 2 repeat the
    // text before them and print empty; the last 1 follows a 2 and prints again.
    engine.OnManualBuild = [&](TfrxPage&) {
      for (const char* value : {"1", "1", "2", "2", "1"}) {
        report.SetVariable("Deger", Variant::String(value));
        engine.ShowBand(band);
        engine.NewPage();
      }
    };
    ASSERT_TRUE(report.PrepareReport());
    std::vector<std::string> printed;
    for (int i = 0; i < 5; ++i)
      printed.push_back(dynamic_cast<TfrxMemoView*>(report.PreviewPages().BuildPage(i)->FindObject("M"))->Text());
    EXPECT_EQ(printed, (std::vector<std::string>{"1", "", "2", "", "1"}));
  }
}

TEST(Expressions, FlowToCarriesTheRestIntoItsTarget) {
  TextReport r("");
  TfrxMemoView* first = r.memos[0];
  // Room for two lines of the default font.
  first->SetHeight(2 * 14 + 4);
  // Four lines, the first with a bracket. Only the first two fit, with the bracket evaluated; the
  // last two are carried into the target.
  first->SetText("bir [1+1]\r\niki\r\n\xC3\xBC\xC3\xA7\r\nd\xC3\xB6rt");
  // The target's own text names nothing known; preparation still succeeds, since that text is
  // replaced by the carried lines and never evaluated.
  TfrxMemoView* target = AddMemo(*first->Parent(), "Devam", 0, 40, 180, 60, "[Bu silinir]");
  first->SetFlowTo(target);
  ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
  EXPECT_EQ(r.Text(0, "M1"), "bir 2\r\niki");
  EXPECT_EQ(r.Text(0, "Devam"), "\xC3\xBC\xC3\xA7\r\nd\xC3\xB6rt") << "the rest, shown as it stands";
}

TEST(Expressions, AFlowToChainThatComesBackIsAnError) {
  struct Case {
    const char* why;
    bool throughSecond;
  };
  for (const Case& c : {Case{"a memo that flows into itself", false}, Case{"two memos that flow into each other", true}}) {
    SCOPED_TRACE(c.why);
    TextReport r("a\r\nb\r\nc");
    TfrxMemoView* a = r.memos[0];
    // 16 px holds one line of the default font, going by the 14 px per line used above, so two
    // lines remain to be carried and the FlowTo chain is followed.
    a->SetHeight(16);
    if (c.throughSecond) {
      TfrxMemoView* b = AddMemo(*a->Parent(), "B", 0, 40, 180, 16);
      a->SetFlowTo(b);
      b->SetFlowTo(a);
    } else {
      a->SetFlowTo(a);
    }
    EXPECT_FALSE(r.report.PrepareReport());
    // In both cases the error names M1, the memo whose chain is followed first.
    EXPECT_NE(r.Errors().find("M1: FlowTo leads back to"), std::string::npos) << r.Errors();
  }
}

TEST(Expressions, TagStrAndUrlAreExpanded) {
  TextReport r("x");
  // TagStr and URL go through the same bracket expansion as the text: [1+1] gives 2 and [2*3]
  // gives 6, the rest of the URL left untouched.
  r.memos[0]->TagStr = "[1+1]";
  r.memos[0]->URL = "https://lab/sonuc?no=[2*3]&tur=a";
  ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
  TfrxMemoView* m = r.Printed(0, "M1");
  EXPECT_EQ(m->TagStr, "2");
  EXPECT_EQ(m->URL, "https://lab/sonuc?no=6&tur=a");
}

// Request data and command-line data are put in with AllowExpressions off.
TEST(Expressions, TextWithoutAllowExpressionsStaysAsWritten) {
  // Brackets, angle-percent marks and the page-count token together: none of them is expanded.
  TextReport r("[1+1] [Page#] <%x%> [TotalPages#]");
  r.memos[0]->AllowExpressions = false;
  ASSERT_TRUE(r.report.PrepareReport()) << r.Errors();
  TfrxMemoView* m = r.Printed(0, "M1");
  EXPECT_EQ(m->Text(), "[1+1] [Page#] <%x%> [TotalPages#]");
  EXPECT_FALSE(m->AllowExpressions) << "so the drawing leaves the page-count token too";
}

}  // namespace
}  // namespace zentavo::testing
