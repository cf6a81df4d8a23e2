// zreport: the report engine's command line, for template and script authors.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/Escaping.h"
#include "print/frxPrintJob.h"
#include "tools/zreport/Arguments.h"
#include "tools/zreport/Commands.h"
#include "ZentavoVersion.h"

namespace {

// Writes the usage text and the registered subcommand list to the given stream, so the caller
// decides whether it goes to stdout or stderr.
void PrintOverview(std::FILE* out) {
  std::fprintf(out,
               "usage: zreport SUBCOMMAND [OPTIONS] [ARGS]\n"
               "       zreport SUBCOMMAND --help (or -h)\n"
               "       zreport --help | --version\n\n"
               "The report engine's own command line: check templates, barcodes and scripts.\n\n");
  const auto& commands = zreport::Subcommands();
  if (commands.empty()) {
    std::fprintf(out, "No subcommands are available in this build yet.\n");
    return;
  }
  std::fprintf(out, "Subcommands:\n");
  // Names are left-aligned and padded to 10 columns, so summaries line up unless a name is longer.
  for (const auto& c : commands) std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
}

}  // namespace

int main(int argc, char** argv) {
  zentavo::InstallPrinting();
  // Drops the program name, so args[0] is the subcommand.
  std::vector<std::string> args(argv + 1, argv + argc);
  // No arguments at all is a usage error: the overview goes to stderr with exit code 2.
  if (args.empty()) {
    PrintOverview(stderr);
    return 2;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintOverview(stdout);
    return 0;
  }
  if (args[0] == "--version") {
    std::printf("zreport %s\n", zentavo::kProgramVersion);
    return 0;
  }
  for (const auto& c : zreport::Subcommands()) {
    if (args[0] != c.name) continue;
    std::vector<std::string> rest(args.begin() + 1, args.end());
    // A help flag anywhere after the subcommand shows its usage instead of running it, even where
    // it would be an option's value.
    for (const auto& a : rest)
      if (a == "--help" || a == "-h") {
        std::printf("%s", c.usage);
        return 0;
      }
    // Exit codes: the subcommand's own result, 2 for usage errors (usage text appended), 1 for
    // other exceptions.
    try {
      return c.run(rest);
    } catch (const zreport::UsageError& e) {
      std::fprintf(stderr, "zreport %s: %s\n%s", c.name, zentavo::EscapeControls(e.what()).c_str(), c.usage);
      return 2;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "zreport %s: %s\n", c.name, zentavo::EscapeControlsByLine(e.what()).c_str());
      return 1;
    }
  }
  std::fprintf(stderr, "zreport: unknown subcommand \"%s\" (see zreport --help)\n", args[0].c_str());
  return 2;
}
