// `zentavo --explain`: what a request says and what it would start, as JSON.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/LabelPlan.h"

namespace zentavo {

// The "printing" entries of labels that would print: for each printer they
// name, the queue that takes them, the format and why (a JSON array).
using PrintingExplainer = std::function<std::string(const std::vector<LabelPlan>& plans)>;

// `requestText` is the decoded (Windows-1254) request text; `job` the job
// asked for on the command line, else the one the request starts, if any.
// With `printing`, a request that prints labels says how they would travel.
std::string ExplainRequest(const std::string& requestText, std::optional<ButtonJob> job = std::nullopt,
                           const PrintingExplainer& printing = {});

// A JSON string literal of Windows-1254 text, as UTF-8.
std::string JsonString(const std::string& cp1254Text);
// A JSON string literal of UTF-8 text (names the print system gives).
std::string JsonUtf8String(const std::string& utf8Text);

}  // namespace zentavo
