// Parsing of zentavo's options.
#include "app/CommandLine.h"

#include <charconv>
#include <stdexcept>

#include "print/DocumentSinks.h"

namespace zentavo {
namespace {

// Pairs a word accepted by --job with the ButtonJob it selects; ParseProgramArguments compares the
// word exactly, case included, against each entry of kJobNames.
struct JobName {
  const char* name;
  ButtonJob job;
};
constexpr JobName kJobNames[] = {
    {"lab", ButtonJob::Lab}, {"result", ButtonJob::Result},
    {"lab3050", ButtonJob::Lab3050}, {"file", ButtonJob::File}};

// from_chars must consume the whole text and the value must lie in 72..2400: "300dpi" stops at 'd'
// and is rejected, "" and "+300" give an error code, "-5" parses but fails the range, and a number
// too large for int gives result_out_of_range.
int ParseDpi(const std::string& text) {
  int dpi = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), dpi);
  if (ec != std::errc() || end != text.data() + text.size() || dpi < 72 || dpi > 2400)
    throw UsageError("--dpi wants a resolution from 72 to 2400, not \"" + text + "\"");
  return dpi;
}

}  // namespace

// The same text is printed for --help and after every UsageError, in main.
const char* ProgramUsage() {
  return "usage: zentavo [OPTIONS] REQUEST\n"
         "\n"
         "Prints laboratory labels from one URL-encoded request. Without the automatic\n"
         "flag in the request, a window offers the four jobs.\n"
         "\n"
         "  --output DIR          print into files in DIR instead of a printer\n"
         "  --format FORMAT       file format with --output: pdf (the default), png, ps,\n"
         "                        pwg (PWG raster) or cups-raster (CUPS raster, .ras); the\n"
         "                        rasters are 1-bit black, as a thermal printer receives them\n"
         "  --dpi N               resolution of the file printer (default 300)\n"
         "  --print-format auto|pdf|raster\n"
         "                        how labels travel to the print queues: auto (the default)\n"
         "                        sends the raster a label printer's driver takes (CUPS raster\n"
         "                        for CUPS's label drivers, PWG raster for driverless printers)\n"
         "                        and PDF to every other queue; pdf or raster for every queue\n"
         "  --job lab|result|lab3050|file\n"
         "                        run a button job without the window\n"
         "  --explain             print the decoded request and what it would do; print nothing\n"
         "  --list-printers       the printers as the program sees them, with the format\n"
         "                        each one gets and why\n"
         "  --help, --version\n"
         "\n"
         "CUPS_SERVER names the print server; ZENTAVO_CUPS_TIMEOUT the seconds each of its\n"
         "answers may take (default 30). A queue's option zentavo-print-format=auto|pdf|raster\n"
         "(lpoptions -p QUEUE -o zentavo-print-format=pdf) chooses its format when\n"
         "--print-format does not.\n";
}

// Words up to the request are options; the first word that is not an option becomes the request.
// Later words are kept in ignoredArguments unless they look like options. When an option repeats,
// the last one wins.
ProgramOptions ParseProgramArguments(const std::vector<std::string>& args) {
  ProgramOptions o;
  bool haveRequest = false;
  bool optionsEnded = false;
  // format and dpi have defaults, so these flags are the only record of whether the user gave
  // them; the checks after the loop need them.
  bool formatGiven = false, dpiGiven = false, printFormatGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // "--" itself, "-" and "-x" are too short or lack the prefix, so they do not count as options;
    // the last two become the request.
    const bool looksLikeOption = a.size() > 2 && a.compare(0, 2, "--") == 0;
    // Options after the request are refused rather than ignored: "REQ --dpi 600" throws.
    if (haveRequest) {
      if (looksLikeOption || a == "--")
        throw UsageError("options go before the request: \"" + a + "\"");
      o.ignoredArguments.push_back(a);
      continue;
    }
    if (optionsEnded || !looksLikeOption) {
      // Only the first "--" ends the options; with "-- --help" the request is the text "--help".
      if (!optionsEnded && a == "--") {
        optionsEnded = true;
        continue;
      }
      o.request = a;
      haveRequest = true;
      continue;
    }
    // "--dpi=600" splits into name "dpi" and value "600"; "--output=" leaves an empty value with
    // hasValue set.
    std::string name = a.substr(2), value;
    bool hasValue = false;
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.erase(eq);
      hasValue = true;
    }
    // An inline value wins; otherwise the next word is consumed and i advanced past it, even if
    // that word starts with "--".
    auto takeValue = [&]() -> std::string {
      if (hasValue) return value;
      if (i + 1 >= args.size()) throw UsageError("--" + name + " needs a value");
      return args[++i];
    };
    // Used by the flag options, so "--help=yes" is refused.
    auto noValue = [&] {
      if (hasValue) throw UsageError("--" + name + " takes no value");
    };
    if (name == "output") {
      o.outputDir = takeValue();
      if (o.outputDir->empty()) throw UsageError("--output needs a folder");
    } else if (name == "format") {
      o.format = takeValue();
      formatGiven = true;
      // ParseFileFormat serves only as a check here; the word is stored as given and parsed again
      // when labels are printed into files.
      try {
        ParseFileFormat(o.format);
      } catch (const std::runtime_error&) {
        throw UsageError("--format is " + FileFormatNames() + ", not \"" + o.format + "\"");
      }
    } else if (name == "print-format") {
      const std::string word = takeValue();
      const auto request = ParsePrintFormatRequest(word);
      if (!request) throw UsageError("--print-format is auto, pdf or raster, not \"" + word + "\"");
      o.printFormat = *request;
      printFormatGiven = true;
    } else if (name == "dpi") {
      o.dpi = ParseDpi(takeValue());
      dpiGiven = true;
    } else if (name == "job") {
      std::string job = takeValue();
      for (const JobName& j : kJobNames)
        if (job == j.name) o.job = j.job;
      if (!o.job) throw UsageError("--job is lab, result, lab3050 or file, not \"" + job + "\"");
    } else if (name == "explain") {
      noValue();
      o.explain = true;
    } else if (name == "list-printers") {
      noValue();
      o.listPrinters = true;
    } else if (name == "help") {
      noValue();
      o.help = true;
    } else if (name == "version") {
      noValue();
      o.version = true;
    } else {
      throw UsageError("unknown option --" + name);
    }
  }
  // These checks run after the loop, so option order does not matter: "--dpi 600 --output out" is
  // accepted.
  if ((formatGiven || dpiGiven) && !o.outputDir)
    throw UsageError("--format and --dpi describe the files of --output; give --output DIR too");
  if (printFormatGiven && o.outputDir)
    throw UsageError("--print-format is for print queues; the files of --output take --format");
  return o;
}

}  // namespace zentavo
