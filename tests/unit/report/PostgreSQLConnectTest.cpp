// A PostgreSQL source waiting for a server that takes the connection and
// never answers: the report's stop flag ends the wait. No server is needed:
// a Unix socket of the test's own plays the silent one.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "report/frxPostgreSQLQuery.h"
#include "report/frxReport.h"

namespace zentavo::testing {
namespace {

TEST(PostgreSQLConnectTest, TheReportsStopFlagEndsTheWaitForAServerThatNeverAnswers) {
  char pattern[] = "/tmp/zentavo-pgwait.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string path = dir + "/.s.PGSQL.5999";
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The kernel takes the connection into the backlog; nobody reads the
  // startup packet, so libpq waits for an answer that never comes.
  ASSERT_EQ(listen(listener, 4), 0);

  TfrxReport report;
  TfrxPostgreSQLQuery query(&report);
  query.SetUserName("Q");
  query.ReportRef = &report;
  query.ConnectionString = "postgresql:///x?host=" + dir + "&port=5999&user=zentavo";
  query.SQL.SetText("SELECT 1");
  std::thread stopper([&report] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    report.Terminated = true;
    report.Interrupt = true;
  });
  std::string error = "(no error)";
  try {
    query.Initialize();
  } catch (const std::exception& e) {
    error = e.what();
  }
  stopper.join();
  // Waiting out the connection's own limit would end in "timeout expired".
  EXPECT_EQ(error, "Dataset \"Q\": the query was stopped before it finished");
  query.Finalize();
  close(listener);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zentavo::testing
