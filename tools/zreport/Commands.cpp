// zreport's subcommands, in the order the overview lists them.
#include "tools/zreport/Commands.h"

#include "platform/Cp1254.h"

namespace zreport {

// Converts the Windows-1254 text to UTF-8 first, then drops each CR that directly precedes an LF;
// a CR standing alone is kept, so "a\r\nb\r" becomes "a\nb\r".
std::string EngineMessage(std::string_view text) {
  std::string utf8 = zentavo::cp1254::ToUtf8(text);
  // The error list ends its lines Windows' way; a terminal's lines end in LF.
  std::string lines;
  // Removing characters only shortens the text, so the input's size is enough room.
  lines.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i)
    if (!(utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')) lines += utf8[i];
  return lines;
}

// Built once, on first use, as a function-local static; entries keep the order written here, and
// the reference returned stays valid for the rest of the program.
const std::vector<Subcommand>& Subcommands() {
  static const std::vector<Subcommand> kCommands = {
      {"barcode", "encode a barcode: module string or rendered symbol", kBarcodeUsage, RunBarcode},
      {"dump", "the object tree of a template after alignment", kDumpUsage, RunDump},
      {"roundtrip", "load a template and print it saved again", kRoundtripUsage, RunRoundtrip},
      {"prepare", "a template prepared into pages, saved as a prepared report", kPrepareUsage, RunPrepare},
      {"render", "prepared pages drawn into PNG, PDF or PostScript", kRenderUsage, RunRender},
      {"draw", "a template's pages as designed, into PDF, PostScript or PNG", kDrawUsage, RunDraw},
      {"syntax", "a script's syntax tree as XML, or its first syntax error", kSyntaxUsage, RunSyntax},
      {"run", "compile and run a script; WriteLn prints a line", kRunUsage, RunRun},
      {"printers", "installed printers, default, resolution, sheet and unprintable edges", kPrintersUsage,
       RunPrinters},
  };
  return kCommands;
}

}  // namespace zreport
