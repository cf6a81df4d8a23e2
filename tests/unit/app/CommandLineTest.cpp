// zentavo's options: what is accepted, and what is a usage error.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace zentavo {
namespace {

// Each call below replaces o with a fresh parse, so every check reads only the arguments of the
// latest call; the first call mixes the "--name value" and "--name=value" forms.
TEST(CommandLine, AcceptedForms) {
  auto o = ParseProgramArguments({"--output", "out", "--format=png", "--dpi", "203", "--job", "file", "$a$"});
  ASSERT_TRUE(o.outputDir.has_value());
  EXPECT_EQ(*o.outputDir, "out");
  EXPECT_EQ(o.format, "png");
  EXPECT_EQ(o.dpi, 203);
  ASSERT_TRUE(o.job.has_value());
  EXPECT_EQ(*o.job, ButtonJob::File);
  EXPECT_EQ(o.request, "$a$");

  o = ParseProgramArguments({});
  EXPECT_EQ(o.request, "") << "no request is an empty request";
  EXPECT_EQ(o.format, "pdf") << "default format";
  EXPECT_EQ(o.dpi, 300) << "default resolution";

  o = ParseProgramArguments({"--", "--x|1|"});
  EXPECT_EQ(o.request, "--x|1|") << "after -- the request may look like an option";

  // Only the first free word becomes the request, and later plain words are collected rather than
  // rejected; a later word that looks like an option is instead a usage error, as UsageErrors
  // shows.
  o = ParseProgramArguments({"|1|", "extra"});
  EXPECT_EQ(o.request, "|1|");
  ASSERT_EQ(o.ignoredArguments.size(), 1u) << "extra words are kept to be reported";

  o = ParseProgramArguments({"-x"});
  EXPECT_EQ(o.request, "-x") << "a single dash is no option";

  // o still holds the parse of {"-x"}, which names no print format, so this reads the default.
  EXPECT_EQ(o.printFormat, PrintFormatRequest::Auto) << "each queue's own format by default";
  // arguments                                    format                       why
  const std::pair<std::vector<std::string>, PrintFormatRequest> formats[] = {
      {{"--print-format", "pdf", "|1|"}, PrintFormatRequest::Pdf},        // PDF for every queue
      {{"--print-format=raster", "|1|"}, PrintFormatRequest::Raster},     // the raster each driver takes
      {{"--print-format", "auto", "|1|"}, PrintFormatRequest::Auto},      // the default, said out loud
  };
  // Each row is parsed on its own, and its first argument is streamed so a failing row shows which
  // form broke.
  for (const auto& [args, format] : formats) EXPECT_EQ(ParseProgramArguments(args).printFormat, format) << args[0];
  // pwg and cups-raster are accepted by --format, the file format, not by --print-format; --output
  // is passed because --format without it is a usage error.
  for (const char* format : {"pwg", "cups-raster"})
    EXPECT_EQ(ParseProgramArguments({"--output", "d", "--format", format}).format, format) << "raster files";
}

// Every row must throw UsageError. For --dpi only 71 and 2401 are shown rejected, while 203 and
// 300 pass in AcceptedForms.
TEST(CommandLine, UsageErrors) {
  struct Row {
    std::vector<std::string> args;
    const char* why;
  };
  const Row rows[] = {
      {{"|1|", "--explain"}, "an option after the request"},
      {{"|1|", "--"}, "-- after the request"},
      {{"--nope"}, "unknown option"},
      {{"--output"}, "missing value"},
      {{"--output="}, "empty folder"},
      {{"--explain=yes"}, "flag with a value"},
      {{"--format", "jpg", "--output", "d"}, "unknown format"},
      {{"--dpi", "300x", "--output", "d"}, "resolution with trailing text"},
      {{"--dpi", "71", "--output", "d"}, "resolution too small"},
      {{"--dpi", "2401", "--output", "d"}, "resolution too large"},
      {{"--dpi", "203"}, "--dpi without --output"},
      {{"--format", "png"}, "--format without --output"},
      {{"--job", "Lab"}, "job names are lower case"},
      {{"--print-format", "png"}, "unknown print format"},
      {{"--print-format", "PDF"}, "print formats are lower case"},
      {{"--print-format"}, "print format without its value"},
      {{"--print-format", "pdf", "--output", "d"}, "--print-format is for queues, not files"},
      {{"--format", "ras", "--output", "d"}, "the CUPS raster format is named cups-raster"},
  };
  // r.why is streamed so that a row which parses without throwing is named in the failure.
  for (const Row& r : rows) EXPECT_THROW(ParseProgramArguments(r.args), UsageError) << r.why;
}

}  // namespace
}  // namespace zentavo
