// CUPS destinations and file jobs.
#include "platform/cups/Cups.h"

#include <cups/cups.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/Escaping.h"
#include "platform/ScopeGuard.h"

namespace zentavo::cups {

Destinations::Destinations(CupsServer& server) {
  count_ = cupsGetDests2(server.Connection(), &dests_);
  // A constructor that throws runs no destructor.
  ScopeGuard release([this] { cupsFreeDests(count_, dests_); });
  // Zero destinations are checked with ThrowIfRefused and any other count with ThrowIfFailed;
  // either may throw, and the guard above then frees whatever cupsGetDests2 returned.
  if (count_ == 0)
    server.ThrowIfRefused();
  else
    server.ThrowIfFailed();
  // Reached only when nothing threw: from here the destructor frees the list.
  release.Dismiss();
}

Destinations::~Destinations() { cupsFreeDests(count_, dests_); }

// A null instance selects the queue's base destination. The result is null for an unknown queue
// and points into dests_, so it is valid only while this object lives.
cups_dest_t* Destinations::Find(const std::string& queue) const {
  return cupsGetDest(queue.c_str(), nullptr, count_, dests_);
}

// A null name asks cupsGetDest for the destination marked as default; null when none is.
cups_dest_t* Destinations::Default() const { return cupsGetDest(nullptr, nullptr, count_, dests_); }

namespace {

// Keeps list order and turns a missing printer-info into an empty description.
std::vector<PrintQueue> QueuesOf(const Destinations& dests) {
  std::vector<PrintQueue> queues;
  for (int i = 0; i < dests.count(); ++i) {
    cups_dest_t* d = dests.at(i);
    if (d->instance != nullptr) continue;  // lpoptions instances are not queues of their own
    const char* info = cupsGetOption("printer-info", d->num_options, d->options);
    queues.push_back({d->name, info ? info : "", d->is_default != 0});
  }
  return queues;
}

}  // namespace

std::vector<PrintQueue> ListPrintQueues(CupsServer& server) { return QueuesOf(Destinations(server)); }

// Opens its own connection and turns ServerFailure into an empty list, so callers cannot tell a
// silent server from one without queues.
std::vector<PrintQueue> ListPrintQueues() {
  CupsServer server;
  try {
    return ListPrintQueues(server);
  } catch (const ServerFailure&) {
    return {};
  }
}

// Returns the job id, or throws runtime_error; once a job exists, any failure to deliver the file
// cancels it.
int PrintFileOnDefaultQueue(int fd, const std::string& documentName, const std::string& format) {
  // The spooler writes the job name into its logs line by line.
  const std::string title = SingleLineTitle(documentName);
  CupsServer server;
  std::string queue;
  {
    Destinations dests(server);
    cups_dest_t* def = dests.Default();
    if (def == nullptr) {
      // Tells an empty server apart from one whose printers have no default, and names the
      // installed printers for the latter.
      if (dests.count() == 0) throw std::runtime_error("No printer is installed");
      throw std::runtime_error("No default printer is set; installed printers: " +
                               DescribePrintQueues(QueuesOf(dests)));
    }
    // queue keeps its own copy of the name because the destination list is freed at the closing
    // brace.
    queue = def->name;
  }
  http_t* http = server.Connection();
  const int job = cupsCreateJob(http, queue.c_str(), title.c_str(), 0, nullptr);
  if (job == 0) {
    // Asked first so a server that stopped answering raises ServerFailure rather than a refusal
    // message.
    server.ThrowIfFailed();
    throw std::runtime_error("Printer " + queue + " on the print server " + server.Name() +
                             " refused the job: " + cupsLastErrorString());
  }
  // The type is named, not left to the server's guess: what was checked is
  // what the queue is told it prints.
  bool sent = cupsStartDocument(http, queue.c_str(), job, title.c_str(), format.c_str(), 1) == HTTP_STATUS_CONTINUE;
  std::string readError;
  char buffer[65536];
  // pread from an explicit offset leaves the descriptor's own position untouched, and the loop
  // stops as soon as a write to the server fails.
  for (off_t offset = 0; sent;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) readError = std::strerror(errno);
    // A read error breaks with sent still true, so FinishDocument still closes the request before
    // the job is cancelled.
    if (n <= 0) break;
    offset += n;
    sent = cupsWriteRequestData(http, buffer, static_cast<std::size_t>(n)) == HTTP_STATUS_CONTINUE;
  }
  if (!sent) server.ThrowIfFailed();
  const ipp_status_t finished = server.FinishDocument(queue);
  if (!readError.empty() || !sent || finished > IPP_STATUS_OK_CONFLICTING) {
    // Captured before ThrowIfFailed and the cancel, which may replace the last error. A read error
    // is reported ahead of the server's message.
    const std::string reason = !readError.empty() ? "cannot read the file: " + readError : cupsLastErrorString();
    server.ThrowIfFailed();
    cupsCancelJob2(http, queue.c_str(), job, 0);
    throw std::runtime_error("Printer " + queue + " on the print server " + server.Name() +
                             " did not take the document: " + reason);
  }
  return job;
}

// Jobs are flagged done from IPP_JSTATE_STOPPED upward, which also covers canceled, aborted and
// completed jobs.
std::vector<PrintJob> ListPrintJobs() {
  CupsServer server;
  cups_job_t* jobs = nullptr;
  int n = cupsGetJobs2(server.Connection(), &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
  std::vector<PrintJob> out;
  for (int i = 0; i < n; ++i)
    out.push_back({jobs[i].id, jobs[i].dest ? jobs[i].dest : "", jobs[i].title ? jobs[i].title : "",
                   jobs[i].format ? jobs[i].format : "", jobs[i].state >= IPP_JSTATE_STOPPED});
  cupsFreeJobs(n, jobs);
  // Called only after cupsFreeJobs, so the job list is not kept if this throws.
  server.ThrowIfFailed();
  std::sort(out.begin(), out.end(), [](const PrintJob& a, const PrintJob& b) { return a.id < b.id; });
  return out;
}

std::vector<std::string> PrintJobAttributes(int jobId) {
  CupsServer server;
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  const std::string uri = "ipp://localhost/jobs/" + std::to_string(jobId);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  // cupsDoRequest frees the request itself, which is why only the response is deleted below.
  ipp_t* response = cupsDoRequest(server.Connection(), request, "/");
  std::vector<std::string> out;
  if (response == nullptr) {
    server.ThrowIfFailed();
    return out;
  }
  for (ipp_attribute_t* a = ippFirstAttribute(response); a != nullptr; a = ippNextAttribute(response)) {
    if (ippGetGroupTag(a) != IPP_TAG_JOB || ippGetName(a) == nullptr) continue;
    char value[2048];
    // Values longer than the 2 KiB buffer come out cut short.
    ippAttributeString(a, value, sizeof value);
    out.push_back(std::string(ippGetName(a)) + "=" + value);
  }
  ippDelete(response);
  return out;
}

}  // namespace zentavo::cups
