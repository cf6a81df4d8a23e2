// Fuzz target: band layouts. The input is read as a small program that
// builds a report page of random bands (titles, headers, data bands and
// their details, groups, footers, columns, vertical bands with cells,
// subreports of both kinds) with random options (AllowSplit, Stretched,
// keeps, StartNewPage, ReprintOnNewPage, band columns, page columns) and
// objects (long memos that split, shapes, lines, totals), prepares it and
// reads the prepared report back. Counts are capped so that one input runs
// well under a second; every failure must be an exception with a message.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "fuzz/PreparedRoundTrip.h"
#include "report/frxClass.h"
#include "report/frxCustomPreviewPages.h"

namespace {

constexpr int kMaxBands = 24;
constexpr int kMaxObjects = 200;
constexpr int kMaxRows = 8;
// Subreports multiply the rows of their pages: a few a page.
constexpr int kMaxSubreports = 2;
constexpr int kMaxLines = 60;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  bool Flag() { return (Byte() & 1) != 0; }
  // Mostly ordinary sizes, now and then a hostile one.
  std::string Number() {
    const std::uint8_t b = Byte();
    if ((b & 0xF0) == 0xF0) {
      static const char* const kOdd[] = {"-1", "0", "1e308", "-1e308", "nan", "0.00005", "99999", "-50"};
      return kOdd[b & 7];
    }
    return std::to_string(b) + (b & 1 ? ".5" : "");
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

std::string Bool(const char* name, bool value) { return value ? std::string(" ") + name + "=\"True\"" : ""; }

const char* const kStretch[] = {"smDontStretch", "smActualHeight", "smMaxHeight", "smActualHeight"};
const char* const kAlign[] = {"baNone", "baBottom", "baNone", "baWidth"};
// Texts with the totals and counters that bands show.
const char* const kTexts[] = {"[Line]", "[SUM(1)]", "[COUNT()]", "[Page]", "x", "[Line#]", "[MAX(2)]", "y"};

class Builder {
 public:
  explicit Builder(Input& in) : in_(in) {}

  std::string Objects(int count) {
    std::string out;
    for (int k = 0; k < count && objects_ < kMaxObjects && !in_.Empty(); ++k, ++objects_) {
      const std::uint8_t kind = in_.Byte();
      const std::string name = std::to_string(objects_);
      // One read a statement: the operands of + are read in no fixed order.
      const std::string left = in_.Number();
      const std::string top = in_.Number();
      const std::string width = in_.Number();
      const std::string height = in_.Number();
      const std::string at =
          " Left=\"" + left + "\" Top=\"" + top + "\" Width=\"" + width + "\" Height=\"" + height + "\"";
      switch (kind % 5) {
        case 0:
        case 1: {
          // A memo of several lines, the kind of text that splits.
          std::string text = kTexts[(kind >> 3) & 7];
          const int lines = kind % 5 == 1 ? in_.Byte() % kMaxLines : 0;
          for (int i = 0; i < lines; ++i) text += "&#13;&#10;satır " + std::to_string(i);
          out += "<TfrxMemoView Name=\"Memo" + name + "\"" + at + " StretchMode=\"" + kStretch[(kind >> 5) & 3] +
                 "\" Align=\"" + kAlign[(kind >> 6) & 3] + "\" Text=\"" + text + "\"/>";
          break;
        }
        case 2: out += "<TfrxShapeView Name=\"Shape" + name + "\"" + at + "/>"; break;
        case 3: out += "<TfrxLineView Name=\"Line" + name + "\"" + at + " StretchMode=\"smMaxHeight\"/>"; break;
        default:
          // A subreport of the second page, printed beside the band or in it.
          if (subPage_.empty() || subreports_ >= kMaxSubreports) break;
          ++subreports_;
          out += "<TfrxSubreport Name=\"Sub" + name + "\"" + at + " Page=\"" + subPage_ + "\"" +
                 Bool("PrintOnParent", kind & 8) + "/>";
      }
    }
    return out;
  }

  // One band of a class; horizontal bands stand below the ones made before.
  std::string Band(const std::string& cls, bool vertical = false) {
    const int index = index_++;
    const bool data = cls.find("Data") != std::string::npos;
    const std::uint8_t options = in_.Byte();
    std::string xml = "<" + cls + " Name=\"" + (data ? "Data" : "Band") + std::to_string(index) + "\"";
    if (vertical) {
      // Side by side from the left, now and then of a hostile width.
      const std::uint8_t w = in_.Byte();
      const std::string width = w >= 0xF0 ? in_.Number() : std::to_string(10 + w % 110);
      xml += " Vertical=\"True\" Left=\"" + std::to_string(left_) + "\" Width=\"" + width + "\"";
      left_ += 10 + w % 110;
    } else {
      const int top = index * 10 + in_.Byte() % 8;
      const std::string height = in_.Number();
      xml += " Top=\"" + std::to_string(top) + "\" Height=\"" + height + "\"";
    }
    xml += Bool("AllowSplit", options & 1) + Bool("Stretched", options & 2) +
           Bool("StartNewPage", (options & 0x0C) == 0x0C);
    if (cls == "TfrxHeader" || cls == "TfrxGroupHeader") xml += Bool("ReprintOnNewPage", options & 0x10);
    if (cls == "TfrxGroupHeader") xml += std::string(" Condition=\"") + (options & 0x20 ? "Line" : "1") + "\"";
    if (cls == "TfrxGroupFooter") xml += Bool("HideIfSingleDataRecord", options & 0x20);
    if (data) {
      const int rows = in_.Byte() % kMaxRows;
      xml += " RowCount=\"" + std::to_string(rows) + "\"" + Bool("KeepTogether", options & 0x20) +
             Bool("KeepFooter", options & 0x40) + Bool("KeepHeader", options & 0x80) +
             Bool("FooterAfterEach", (options & 0x50) == 0x50);
      if (options & 0x10) {
        const int columns = in_.Byte() % 5;
        const std::string width = in_.Number();
        const std::string gap = in_.Number();
        xml += " Columns=\"" + std::to_string(columns) + "\" ColumnWidth=\"" + width + "\" ColumnGap=\"" + gap + "\"";
      }
    }
    // A child band follows the band made just before it.
    if ((options & 0x08) && !lastChild_.empty() && cls != "TfrxPageFooter" && cls != "TfrxColumnFooter")
      xml += " Child=\"" + lastChild_ + "\"";
    lastChild_ = cls == "TfrxChild" ? "Band" + std::to_string(index) : "";
    const int objects = in_.Byte() % 6;
    xml += ">" + Objects(objects) + "</" + cls + ">";
    return xml;
  }

  // A unit of bands that belong together: a page band, a data band with
  // its header, footer, groups and details, or vertical bands for cells.
  std::string Unit() {
    static const char* const kPageBands[] = {"TfrxReportTitle",  "TfrxPageHeader",    "TfrxPageFooter",
                                             "TfrxColumnHeader", "TfrxColumnFooter",  "TfrxReportSummary",
                                             "TfrxChild",        "TfrxOverlay"};
    const std::uint8_t kind = in_.Byte();
    switch (kind % 3) {
      case 0: return Band(kPageBands[(kind >> 2) & 7]);
      case 1: {
        const bool group = kind & 4, header = kind & 8, footer = kind & 16, detail = kind & 32;
        std::string xml;
        if (group) xml += Band("TfrxGroupHeader");
        if (header) xml += Band("TfrxHeader");
        xml += Band("TfrxMasterData");
        if (detail) xml += Band("TfrxDetailData");
        if (detail && (kind & 64)) xml += Band("TfrxSubdetailData");
        if (footer) xml += Band("TfrxFooter");
        if (group) xml += Band("TfrxGroupFooter");
        return xml;
      }
      default: {
        std::string xml;
        if (kind & 4) xml += Band("TfrxHeader", true);
        xml += Band("TfrxMasterData", true);
        if (kind & 8) xml += Band("TfrxFooter", true);
        return xml;
      }
    }
  }

  // The page the next page's subreports run (none for the last).
  std::string Page(const char* name, int bands, const char* subPage) {
    subPage_ = subPage;
    subreports_ = 0;
    left_ = 0;
    const int columns = in_.Byte() % 4;
    const int width = 40 + in_.Byte();
    const int height = 30 + in_.Byte();
    std::string xml = std::string("<TfrxReportPage Name=\"") + name + "\" PaperWidth=\"" + std::to_string(width) +
                      "\" PaperHeight=\"" + std::to_string(height) +
                      "\" Columns=\"" + std::to_string(columns) + "\">";
    for (int i = 0; i < bands && index_ < kMaxBands && !in_.Empty(); ++i) xml += Unit();
    const int objects = in_.Byte() % 3;
    xml += Objects(objects);
    return xml + "</TfrxReportPage>";
  }

 private:
  Input& in_;
  int objects_ = 0;
  int index_ = 0;
  int left_ = 0;  // where the next vertical band stands
  std::string lastChild_;
  std::string subPage_;
  int subreports_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  Input in(data, size);
  Builder builder(in);
  const int bands = 1 + in.Byte() % 8;
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport Name=\"Bands\">";
  xml += builder.Page("Page1", bands, "Page2");
  // The pages the subreports run, with bands of their own; the second
  // page's subreports run the third.
  xml += builder.Page("Page2", 1 + in.Byte() % 4, "Page3");
  xml += builder.Page("Page3", 1 + in.Byte() % 2, "");
  xml += "</TfrxReport>";

  std::unique_ptr<zentavo::TfrxReport> other = zentavo::fuzzing::PrepareAndReload(xml, (size & 1) != 0);
  if (other == nullptr) return 0;
  for (int i = 0; i < other->PreviewPages().PageCount() && i < 3; ++i) {
    try {
      other->PreviewPages().BuildPage(i);
    } catch (const std::exception&) {
    }
  }
  return 0;
}
