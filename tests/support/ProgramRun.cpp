/*
 * Runs a program as a child process, collects its output line by line together with its standard
 * error, and offers searches over the result. The searches return lines.size() when nothing
 * matches, so a result must be compared with that before it is used as an index.
 */
#include "support/ProgramRun.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "showserver/ChildProcess.h"

namespace zv::test {
namespace {

// The size check comes first because the subtraction would wrap around for a line shorter than
// text.
bool endsWith(const std::string& line, const std::string& text) {
  return line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0;
}

}  // namespace

std::size_t ProgramRun::find(const std::string& text, std::size_t from) const {
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (endsWith(lines[i], text)) return i;
  }
  return lines.size();
}

std::size_t ProgramRun::findContaining(const std::string& text, std::size_t from) const {
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (lines[i].find(text) != std::string::npos) return i;
  }
  return lines.size();
}

std::vector<std::size_t> ProgramRun::findAll(const std::string& text) const {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (endsWith(lines[i], text)) at.push_back(i);
  }
  return at;
}

std::size_t ProgramRun::countContaining(const std::string& text) const {
  return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find(text) != std::string::npos;
  }));
}

std::string ProgramRun::all() const {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out + errors;
}

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& errorsFile,
                      const std::function<bool(const std::string&)>& onLine, std::chrono::milliseconds lineTimeout) {
  ProgramRun run;
  {
    showserver::testing::ChildProcess child(program, args, errorsFile);
    // Ends when readLine gives nothing, be it at the end of the output or after lineTimeout.
    while (auto line = child.readLine(lineTimeout)) {
      run.lines.push_back(*line);
      // Reading goes on after the signal, so lines printed during shutdown are kept too.
      if (onLine && onLine(*line)) child.signal(SIGTERM);
    }
    run.exitCode = child.wait();
  }
  // Read only once the child is gone, so that its last messages are included.
  std::ifstream in(errorsFile);
  run.errors.assign(std::istreambuf_iterator<char>(in), {});
  return run;
}

void useHeadlessSdl() {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace zv::test
