// What the engine fuzz targets share: a template prepared quietly, its
// prepared pages saved and read back by a second report. What the store
// wrote, the store must read, with every page.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "report/frxClass.h"
#include "report/frxCustomPreviewPages.h"

namespace zentavo::fuzzing {

// The report that read back the prepared pages of `xml`; none when the
// template or its preparation failed, which is an error, not a fault.
inline std::unique_ptr<TfrxReport> PrepareAndReload(const std::string& xml, bool doublePass) {
  TfrxReport report;
  report.EngineOptions.NewSilentMode = TfrxSilentMode::simSilent;
  report.OnShowMessage = [](const std::string&, const std::string&) {};
  TMemoryStream saved;
  try {
    TMemoryStream source(xml);
    report.LoadFromStream(source);
    report.EngineOptions.DoublePass = doublePass;
    report.PrepareReport();
    report.PreviewPages().SaveToStream(saved);
  } catch (const std::exception&) {
    return nullptr;
  }
  auto other = std::make_unique<TfrxReport>();
  saved.Seek(0);
  try {
    other->PreviewPages().LoadFromStream(saved);
  } catch (const std::exception&) {
    __builtin_trap();
  }
  if (other->PreviewPages().PageCount() != report.PreviewPages().PageCount()) __builtin_trap();
  return other;
}

}  // namespace zentavo::fuzzing
