// The decoded request as one JSON object.
#include "app/Explain.h"

#include "app/LabelPlan.h"
#include "app/MainForm.h"
#include "app/Request.h"
#include "platform/Cp1254.h"
#include "platform/Escaping.h"

namespace zentavo {
namespace {

// For "|a|b|" with '|' this gives ["a","b"]; text with fewer than two separators gives [].
std::string FieldList(const std::string& text, char separator) {
  std::string out = "[";
  bool first = true;
  for (const std::string& field : RequestFields(text, separator)) {
    if (!first) out += ",";
    first = false;
    out += JsonString(field);
  }
  return out + "]";
}

// The words match those --job accepts, so the JSON "job" value can be passed back as a --job
// argument.
const char* JobName(ButtonJob job) {
  switch (job) {
    case ButtonJob::Lab: return "lab";
    case ButtonJob::Result: return "result";
    case ButtonJob::Lab3050: return "lab3050";
    case ButtonJob::File: return "file";
  }
  return "";
}

// The indentation matches ExplainRequest's nesting. A plan without a printer shows null, and its
// objects appear in fill order.
std::string LabelList(const std::vector<LabelPlan>& plans) {
  if (plans.empty()) return "[]";
  std::string out = "[\n";
  for (std::size_t i = 0; i < plans.size(); ++i) {
    const LabelPlan& p = plans[i];
    out += "    {\n      \"template\": " + JsonString(p.templateName) + ",\n";
    out += "      \"document\": " + JsonString(p.documentName) + ",\n";
    out += "      \"printer\": " + (p.printer ? JsonString(*p.printer) : std::string("null")) + ",\n";
    out += "      \"objects\": {";
    for (std::size_t k = 0; k < p.fills.size(); ++k)
      out += (k ? ", " : "") + JsonString(p.fills[k].object) + ": " + JsonString(p.fills[k].value);
    out += "}\n    }";
    out += i + 1 < plans.size() ? ",\n" : "\n";
  }
  return out + "  ]";
}

}  // namespace

// The request is converted from Windows-1254 before escaping, so the JSON is UTF-8 throughout.
std::string JsonString(const std::string& cp1254Text) { return JsonUtf8String(cp1254::ToUtf8(cp1254Text)); }

std::string JsonUtf8String(const std::string& utf8) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    // Controls as escapes, the C1 controls too: the code page's unassigned
    // bytes become them (U+0081, U+008D ...), and a terminal may obey them.
    if (const std::size_t n = ControlCharacterAt(utf8, i); n > 0) {
      i += n - 1;
      const auto u = static_cast<unsigned char>(utf8[i]);
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string ExplainRequest(const std::string& requestText, std::optional<ButtonJob> job,
                           const PrintingExplainer& printing) {
  // Without --job, an automatic request is explained as the lab3050 job. A window request gets
  // "job": null and no labels, because it waits for a button.
  if (!job && DispatchFor(requestText) == Dispatch::Automatic) job = ButtonJob::Lab3050;
  std::string json = "{\n";
  json += "  \"request\": " + JsonString(requestText) + ",\n";
  // This field always shows the request's own dispatch, even when --job overrides the job.
  json += std::string("  \"dispatch\": \"") +
          (DispatchFor(requestText) == Dispatch::Automatic ? "automatic" : "window") + "\",\n";
  json += "  \"fields\": {\n";
  json += "    \"|\": " + FieldList(requestText, '|') + ",\n";
  json += "    \"$\": " + FieldList(requestText, '$') + "\n";
  json += "  },\n";
  json += std::string("  \"job\": ") + (job ? "\"" + std::string(JobName(*job)) + "\"" : "null") + ",\n";
  const std::vector<LabelPlan> plans = job ? PlanLabels(*job, requestText) : std::vector<LabelPlan>{};
  // Only labels that would print ask the print system anything.
  if (printing && !plans.empty()) json += "  \"printing\": " + printing(plans) + ",\n";
  // "labels" is always written last, so the trailing comma of the optional "printing" entry stays
  // valid JSON.
  json += "  \"labels\": " + LabelList(plans) + "\n";
  json += "}\n";
  return json;
}

}  // namespace zentavo
