// The print system module's one exported entry.
#include "platform/PrintSystem.h"
#include "platform/cups/Cups.h"
#include "platform/cups/CupsRaster.h"

// Builds the table of entry points once, as a function-local static, and hands every caller a
// pointer to that same table for the rest of the process's life.
extern "C" __attribute__((visibility("default"))) const zentavo::PrintSystemEntries* zentavo_print_system() {
  static const zentavo::PrintSystemEntries entries{
      zentavo::cups::ListPrintQueues, zentavo::cups::PrintFileOnDefaultQueue, zentavo::cups::ListPrintJobs,
      zentavo::cups::PrintJobAttributes, zentavo::cups::CreateBackend,
      zentavo::cups::CreateRasterFileEncoder};
  return &entries;
}
