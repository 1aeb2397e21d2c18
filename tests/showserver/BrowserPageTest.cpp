// A real headless Chromium opens a page of the web folder over HTTPS: the server's headers make
// it cross-origin isolated (threads allowed), the module compiles as it streams in (its type and
// gzip coding are right), and the page reaches the API on its own origin.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "showserver/ChildProcess.h"

namespace zv::showserver {
namespace {

namespace fs = std::filesystem;
using namespace testing;

std::optional<std::string> chromium() {
  for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
    if (fs::exists(candidate)) return candidate;
  }
  return std::nullopt;
}

std::string output(const std::string& command) {
  std::string text;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return text;
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) text.append(buffer.data(), n);
  ::pclose(pipe);
  return text;
}

const char* kPage = R"(<!doctype html><html><head><meta charset="utf-8"><title>probe</title></head><body>
<p id="out">pending</p><script src="probe.js"></script></body></html>
)";

// What the page finds, written into the page for --dump-dom to show.
const char* kScript = R"((async () => {
  const module = await WebAssembly.instantiateStreaming(fetch('probe.wasm'));
  const status = await (await fetch('/server/index.php?get_value&key=STATUS')).json();
  document.getElementById('out').textContent = 'isolated=' + self.crossOriginIsolated +
    ' shared=' + typeof SharedArrayBuffer + ' secure=' + self.isSecureContext +
    ' module=' + (module.instance ? 'ok' : 'none') + ' status=' + status.VALUE;
})().catch(e => { document.getElementById('out').textContent = 'failed ' + e; });
)";

TEST(BrowserPage, ChromiumFindsThePageIsolatedSecureAndItsModuleAndApiReachable) {
  auto browser = chromium();
  if (!browser) GTEST_SKIP() << "no chromium installed";
  TempFolder folder;
  fs::path root(folder.path());
  fs::create_directories(root / "web");
  std::ofstream(root / "web" / "index.html") << kPage;
  std::ofstream(root / "web" / "probe.js") << kScript;
  std::ofstream(root / "web" / "probe.wasm", std::ios::binary) << std::string("\0asm\1\0\0\0", 8);
  // The real module only compressed: the browser must get it with its coding and still its type.
  ASSERT_EQ(std::system(("gzip '" + (root / "web" / "probe.wasm").string() + "'").c_str()), 0);
  std::ofstream(root / "web" / "probe.wasm") << "";  // the plain form, empty: no module if gzip were ignored
  ASSERT_EQ(std::system(("bash '" + std::string(ZEVARINTE_CERT_SCRIPT) + "' '" + (root / "tls").string() +
                         "' >/dev/null")
                            .c_str()),
            0);
  ServerProcess server({"--memory", "--web", (root / "web").string(), "--tls-cert", (root / "tls" / "cert.pem").string(),
                        "--tls-key", (root / "tls" / "key.pem").string()},
                       folder.path() + "/log");
  auto page = server.url().substr(0, server.url().find("/server/")) + "/";
  // Its own profile, so that runs beside each other share nothing.
  auto dom = output("timeout 60 " + *browser + " --headless --no-sandbox --disable-gpu --ignore-certificate-errors" +
                    " --user-data-dir='" + folder.path() + "/profile' --virtual-time-budget=10000 --dump-dom '" + page +
                    "' 2>/dev/null");
  EXPECT_NE(dom.find("isolated=true shared=function secure=true module=ok status=NOT_STARTED"), std::string::npos)
      << dom;
}

}  // namespace
}  // namespace zv::showserver
