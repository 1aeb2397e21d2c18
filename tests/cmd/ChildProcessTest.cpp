/*
 * Starts small shell commands through ChildProcess and checks what comes back: the lines read, the
 * log file, the exit code and the way a child is stopped. Construction starts the program,
 * readLine hands over its output line by line, and once the output has ended the tests wait for
 * hasEnded() before they read the exit code. The five seconds given to readLine are a limit for a
 * slow machine, not a delay.
 */
#include "cmd/process/ChildProcess.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zv::process {
namespace {

using std::chrono::milliseconds;

// The process number keeps two runs of the tests at the same time apart, and the name keeps the
// tests of one run apart.
std::filesystem::path logIn(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("zevarinte-child-" + std::to_string(::getpid()) + "-" + name);
}

// A file that cannot be opened reads as empty text, so a missing log shows up as a failed
// comparison.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ChildProcessTest, ReadsLinesAndKeepsThemInTheLog) {
  const auto log = logIn("lines");
  ChildProcess child("sh", "/bin/sh", {"-c", "echo one; echo two >&2; printf three"}, log);
  EXPECT_GT(child.pid(), 0);
  EXPECT_EQ(child.readLine(milliseconds(5000)), "one");
  EXPECT_EQ(child.readLine(milliseconds(5000)), "two");
  EXPECT_EQ(child.readLine(milliseconds(5000)), "three");  // the last line lacks its newline
  // Nothing more to read does not yet mean that the process has been seen to end, hence the wait
  // before its exit code is read.
  EXPECT_EQ(child.readLine(milliseconds(5000)), std::nullopt);
  while (!child.hasEnded()) waitForOutput({&child}, milliseconds(10));
  EXPECT_EQ(child.exitCode(), 0);
  EXPECT_EQ(fileText(log), "one\ntwo\nthree");
  std::filesystem::remove(log);
}

TEST(ChildProcessTest, GivesTheExitCodeAndTheEnvironment) {
  const auto log = logIn("env");
  // The false leaves the child's input unused; the cat test below passes true there in order to
  // write to it.
  ChildProcess child("sh", "/bin/sh", {"-c", "echo \"$ZV_WORD\"; exit 3"}, log, false, Launch{.environment = {{"ZV_WORD", "hello"}}});
  EXPECT_EQ(child.readLine(milliseconds(5000)), "hello");
  while (!child.hasEnded()) waitForOutput({&child}, milliseconds(10));
  EXPECT_EQ(child.exitCode(), 3);
  EXPECT_EQ(child.describeEnd(), "exited with code 3");
  EXPECT_FALSE(child.stoppedByUs());
  std::filesystem::remove(log);
}

TEST(ChildProcessTest, SendsStandardErrorToItsOwnFileWhenAsked) {
  const auto log = logIn("out");
  const auto errors = logIn("err");
  std::filesystem::remove(errors);
  // Here sh has no directory, so it has to be found through PATH. No wait is needed before the
  // error file is read: the output ends when the shell exits, and by then it has written "err".
  ChildProcess child("sh", "sh", {"-c", "echo out; echo err >&2"}, log, false, Launch{.errorFile = errors});
  EXPECT_EQ(child.readLine(milliseconds(5000)), "out");
  EXPECT_EQ(child.readLine(milliseconds(5000)), std::nullopt);
  EXPECT_EQ(fileText(errors), "err\n");
  std::filesystem::remove(log);
  std::filesystem::remove(errors);
}

TEST(ChildProcessTest, EchoesWhatItIsSent) {
  const auto log = logIn("input");
  ChildProcess child("cat", "/bin/cat", {}, log, true);
  ASSERT_TRUE(child.sendLine("ping"));
  EXPECT_EQ(child.readLine(milliseconds(5000)), "ping");
  std::filesystem::remove(log);
}

TEST(ChildProcessTest, StopsWithinTheGraceOnSigterm) {
  const auto log = logIn("term");
  // With exec, sleep takes the shell's place and receives the signal itself; otherwise it could
  // outlive the shell.
  ChildProcess child("sh", "/bin/sh", {"-c", "echo ready; exec sleep 30"}, log);
  EXPECT_EQ(child.readLine(milliseconds(5000)), "ready");
  child.stop(milliseconds(20000));
  ASSERT_TRUE(child.hasEnded());
  // A child ended by a signal reports 128 plus its number, here 128 + 15 = 143. Had the grace run
  // out, the kill would have given 137.
  EXPECT_EQ(child.exitCode(), 128 + SIGTERM);
  EXPECT_TRUE(child.stoppedByUs());
  std::filesystem::remove(log);
}

TEST(ChildProcessTest, KillsOneThatIgnoresSigtermAfterTheGrace) {
  const auto log = logIn("kill");
  ChildProcess child("sh", "/bin/sh", {"-c", "trap '' TERM; echo ready; while :; do sleep 0.05; done"}, log);
  // "ready" is printed after the trap is set. Stopping before that line arrives could end the
  // shell with a plain SIGTERM.
  EXPECT_EQ(child.readLine(milliseconds(5000)), "ready");
  child.stop(milliseconds(200));
  ASSERT_TRUE(child.hasEnded());
  EXPECT_EQ(child.exitCode(), 128 + SIGKILL);
  std::filesystem::remove(log);
}

TEST(ChildProcessTest, AProgramThatCannotStartEndsWith127) {
  const auto log = logIn("missing");
  ChildProcess child("none", "/nonexistent/program", {}, log);
  // The constructor reports no failure: the process exists by the time the program fails to start,
  // so the news comes as a line of output and as exit code 127, the shell's own code for a command
  // not found.
  EXPECT_EQ(child.readLine(milliseconds(5000)), "exec failed");
  while (!child.hasEnded()) waitForOutput({&child}, milliseconds(10));
  EXPECT_EQ(child.exitCode(), 127);
  std::filesystem::remove(log);
}

}  // namespace
}  // namespace zv::process
