/*
 * Turns an address into a printable poster. runJoinCard reads and checks the arguments,
 * joinUrlProblem decides whether the address can go on the page, and render draws buildJoinCard's
 * layout on an offscreen canvas and saves it as PDF or picture. The canvas has one unit a pixel,
 * so the layout's numbers are pixels of the final page. The code's real size is known once its
 * modules are counted, so what stands below it is placed from that size down.
 */
#include "JoinCard.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "app/screens/ScreenStyle.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "platform/pdf/PdfPage.h"
#include "platform/qr/QrPicture.h"
#include "platform/sdl/FontLibrary.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/Texture.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/UiRenderer.h"

namespace zv {
namespace {

using Style = ScreenStyle;
constexpr float W = JoinCardPage::Width;
constexpr float H = JoinCardPage::Height;
constexpr float kMargin = 110.0f;
// A code of more than this many characters gets modules too small to read from a poster.
constexpr std::size_t kMaxUrlLength = 200;
constexpr int kQrSide = 920;  // the code's size on the page, quiet zone included, about 11.7 cm

// Status 2 stands for wrong arguments; render and the catch in runJoinCard give 1 when the work
// itself fails.
int usage(const std::string& why) {
  std::fprintf(stderr, "zevarinte join-card: %s\nusage: zevarinte join-card --url URL --out FILE.png|FILE.pdf\n",
               why.c_str());
  return 2;
}

// The address's QR code with whole pixels a module, as near kQrSide as that allows.
std::shared_ptr<Texture> qrTexture(const std::string& url) {
  // The first picture, at one pixel a module, is made just to count the modules across. With 41 of
  // them, 920 / 41 gives 22 pixels a module and a code 902 pixels wide. Stretching it to exactly
  // 920 would give modules of uneven width.
  int modules = makeQrPicture(url, 1, 4).width;
  auto picture = makeQrPicture(url, std::max(1, kQrSide / modules), 4);
  return Texture::fromPixels(picture.width, picture.height, picture.rgba.data());
}

// The address as it is printed: one line as large as fits (up to 104 px), else lines of 48 px,
// broken after a '/', '?', '&' or '.' where one lies in the second half of a line.
struct PrintedUrl {
  std::string text;
  int size = 104;
  int lines = 1;
};

PrintedUrl printedUrl(const std::string& url, FontLibrary& fonts, float width) {
  // Measured in bold because buildJoinCard sets the address in bold; the two have to change
  // together or lines may overrun the panel.
  auto fits = [&](const std::string& text, int size) { return fonts.measure(text, size, FontStyle::Bold) <= width; };
  for (int size = 104; size >= 60; size -= 4) {
    if (fits(url, size)) return {url, size, 1};
  }
  // Reached when the address is too wide even at 60 px. No line break is stored after the last
  // line, so lines starts at 1 and grows with each break.
  PrintedUrl printed{"", 48, 1};
  std::string line;
  for (char c : url) {
    // A character is measured before it joins the line, so the line breaks ahead of the one that
    // would overflow. The test for an empty line gives each line at least one character, however
    // narrow the width.
    if (!line.empty() && !fits(line + c, printed.size)) {
      auto cut = line.find_last_of("/?&.");
      std::string rest;
      // For a line of 30 characters, a '/' at index 15 or later ends the line there and the rest
      // opens the next one. At index 14 it is ignored and all 30 stay, which avoids very short
      // lines.
      if (cut != std::string::npos && cut >= line.size() / 2) {
        rest = line.substr(cut + 1);
        line.erase(cut + 1);
      }
      printed.text += line + "\n";
      ++printed.lines;
      line = rest;
    }
    line += c;
  }
  printed.text += line;
  return printed;
}

// The margins are taken from the page's width, so parent has to be an object as wide as the page.
void centredLabel(Object& parent, const std::string& name, const std::string& text, float top, float height, int size,
                  Color color) {
  auto& label = Style::label(parent, name, text, kMargin, top, W - 2 * kMargin, height, size, color, Text::Align::Center);
  label.vertical = Text::Align::Center;
}

int render(const std::string& url, const std::filesystem::path& out) {
  World world;
  auto canvas = SdlCanvas::offscreen(JoinCardPage::Width, JoinCardPage::Height);
  if (!canvas) return 1;
  auto& renderer = UiRenderer::install(world, std::move(canvas));
  buildJoinCard(world, url, renderer.fonts());
  world.runFor(0.1);
  auto extension = out.extension().string();
  // The lower-cased copy lets .PDF count as .pdf, while the file keeps the name given. The lambda
  // takes unsigned char because std::tolower is undefined for negative values. Whatever is not
  // .pdf goes to saveScreenshot.
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
  if (extension == ".pdf") {
    renderer.render();
    auto picture = renderer.canvas().capture();
    if (!picture) return 1;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(picture->width()) * picture->height() * 4);
    for (int y = 0; y < picture->height(); ++y) {
      for (int x = 0; x < picture->width(); ++x) {
        // The pixel's highest byte goes first: 0x11223344 becomes the bytes 11 22 33 44, whatever
        // the machine's byte order.
        std::uint32_t p = picture->pixel(x, y);
        std::uint8_t* q = &rgba[(static_cast<std::size_t>(y) * picture->width() + x) * 4];
        q[0] = static_cast<std::uint8_t>(p >> 24);
        q[1] = static_cast<std::uint8_t>(p >> 16);
        q[2] = static_cast<std::uint8_t>(p >> 8);
        q[3] = static_cast<std::uint8_t>(p);
      }
    }
    writePdfPage(rgba.data(), picture->width(), picture->height(), JoinCardPage::WidthMm, JoinCardPage::HeightMm, out);
  } else if (!renderer.saveScreenshot(out)) {
    return 1;
  }
  std::printf("%s\n", out.c_str());
  return 0;
}

}  // namespace

std::optional<std::string> joinUrlProblem(const std::string& url) {
  if (url.empty()) return "--url is empty";
  std::string rest;
  if (url.starts_with("https://")) {
    rest = url.substr(8);
  } else if (url.starts_with("http://")) {
    rest = url.substr(7);
  } else {
    return "--url must start with https:// (or http://), got '" + url + "'";
  }
  if (rest.empty() || rest.front() == '/' || rest.front() == ':' || rest.front() == '?') {
    return "--url has no host: '" + url + "'";
  }
  for (unsigned char c : url) {
    // What passes is 0x21 to 0x7e; a tab, a space and the bytes of an accented letter in UTF-8 do
    // not.
    if (c <= 0x20 || c >= 0x7f) return "--url may hold no spaces, control or non-ASCII characters; percent-encode them";
  }
  // Exactly 200 passes. The loop above has left only ASCII, so size() counts characters.
  if (url.size() > kMaxUrlLength) {
    return "--url is longer than " + std::to_string(kMaxUrlLength) + " characters; a poster's code would be unreadable";
  }
  return std::nullopt;
}

void buildJoinCard(World& world, const std::string& url, FontLibrary& fonts) {
  Object& root = world.createObject("JoinCard");
  root.addComponent<Canvas>(Vector2{W, H});
  Object& page = Style::fill(root, "Page");
  page.addComponent<Image>().color = Style::background;

  Style::rect(page, "TopRule", 0, 0, W, 24, Style::accent);
  centredLabel(page, "Title", "<b>ZEVARINTE</b>", 130, 190, 150, Style::accent);
  centredLabel(page, "Tagline", "Stasera la storia la decidete voi.", 320, 90, 64, Style::ink);

  // The code on white with its quiet zone, in a gold frame: a camera finds it on the dark page.
  auto qr = qrTexture(url);
  float side = static_cast<float>(qr->width());
  // Rounding keeps the code on whole pixels: a side of 903 would otherwise start at 375.5 and blur
  // the modules' edges.
  float left = std::round((W - side) / 2), top = 470;
  Style::rect(page, "QrFrame", left - 22, top - 22, side + 44, side + 44, Style::accent);
  auto& code = Style::rect(page, "QrCode", left, top, side, side, Color::rgb(255, 255, 255));
  code.sprite = qr;

  float below = top + side + 70;
  centredLabel(page, "Scan", "Inquadra il codice con la fotocamera del telefono:\nsi apre Zevarinte, senza installare nulla.",
               below, 170, 54, Style::ink);
  centredLabel(page, "Or", "oppure scrivi nel browser", below + 200, 70, 44, Style::muted);
  // The panel is W - 2 * kMargin wide and the address sits 30 in from either side, which leaves
  // 1374.
  float urlWidth = W - 2 * kMargin - 60;
  auto printed = printedUrl(url, fonts, urlWidth);
  float panelTop = below + 280;
  float panelHeight = std::max(180.0f, static_cast<float>(printed.lines * fonts.lineHeight(printed.size, FontStyle::Bold) + 60));
  auto& panel = Style::rect(page, "UrlPanel", kMargin, panelTop, W - 2 * kMargin, panelHeight, Style::panel);
  // Plain text: an address is shown as typed, whatever markup-like characters it holds.
  auto& address = Style::label(panel.object(), "Url", printed.text, 30, 0, urlWidth, panelHeight, printed.size,
                               Style::ink, Text::Align::Center);
  address.vertical = Text::Align::Center;
  address.richText = false;
  address.fontStyle = FontStyle::Bold;

  // A long address takes the room of the two lines about the show.
  if (panelTop + panelHeight + 60 + 160 <= H - 190) {
    // With a code 902 wide the panel starts at 1722, so these lines appear while the panel is at
    // most 207 high; beyond that they would run into the courtesy line.
    centredLabel(page, "Steps",
                 "Indaga: raccogli le prove inquadrando i codici in sala.\n"
                 "Vota: quando il telefono vibra, scegli da che parte va la storia.",
                 panelTop + panelHeight + 60, 160, 42, Style::muted);
  }
  centredLabel(page, "Courtesy", "Luminosità al minimo e suoneria spenta, per favore.", H - 170, 70, 40, Style::muted);
  Style::rect(page, "BottomRule", 0, H - 24, W, 24, Style::accent);
}

int runJoinCard(const std::vector<std::string>& args) {
  std::optional<std::string> url;
  std::filesystem::path out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Checked before ++i below, so an option at the very end never reads past args. An option
    // given twice keeps its last value.
    if ((args[i] == "--url" || args[i] == "--out") && i + 1 >= args.size()) return usage(args[i] + " needs a value");
    if (args[i] == "--url") {
      url = args[++i];
    } else if (args[i] == "--out") {
      out = args[++i];
    } else {
      return usage("unknown argument '" + args[i] + "'");
    }
  }
  // The optional tells a missing --url from an empty one, which joinUrlProblem reports in its own
  // words.
  if (!url) return usage("--url is missing");
  if (auto problem = joinUrlProblem(*url)) return usage(*problem);
  if (out.empty()) return usage("--out is missing");
  try {
    return render(*url, out);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zevarinte join-card: %s\n", error.what());
    return 1;
  }
}

}  // namespace zv
