/*
 * Checks how pictures are fetched by address, cached on disk and shown in an image, along with the
 * helpers for addresses, files and video thumbnails. A test starts a fetch, runs the world's
 * frames until a local server has the request, scripts the answer, and runs on until the handler
 * is called. An entry is a picture file plus a meta file holding the query; a hit calls the
 * handler before the fetch returns, a miss goes to the server. The data path and world are static
 * settings in Utils, so the fixture sets them before each test.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/World.h"
#include "platform/http/HttpClient.h"
#include "platform/http/LoopbackServer.h"
#include "platform/http/Pumping.h"
#include "platform/http/ScriptedTransport.h"
#include "platform/sdl/Texture.h"
#include "ui/Image.h"
#include "utils/CacheAddress.h"
#include "utils/PictureCodec.h"
#include "utils/Utils.h"

namespace fs = std::filesystem;
using zv::Texture;
using zv::Utils;
using zv::testing::LoopbackServer;

namespace {

// Gives an empty text for a missing file too, so a test that expects an empty file must check
// separately that it exists.
std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::shared_ptr<Texture> picture(int width, int height, std::uint8_t red) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4), 255);
  // Every byte starts at 255, so setting red and clearing green leaves full blue and an opaque
  // picture.
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = red, rgba[i + 1] = 0;
  return Texture::fromPixels(width, height, rgba.data());
}

// Makes its bytes with the project's own encoder, so no picture files are needed beside the tests.
std::string pngBytes(int width, int height, std::uint8_t red = 200) {
  auto bytes = zv::encodePng(*picture(width, height, red));
  return std::string(bytes.begin(), bytes.end());
}

std::string jpegBytes(int width, int height, const fs::path& scratch) {
  auto texture = picture(width, height, 200);
  // The library writes to a path, so the bytes go through a scratch file. EXPECT reports a failed
  // save but lets the test go on, since ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(IMG_SaveJPG(texture->surface(), scratch.c_str(), 90), 0) << IMG_GetError();
  return fileText(scratch);
}

// A tiny, valid GIF picture (1 x 1).
const std::string kGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
                       "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
                       43);

// Every test gets its own data and asset folders and a world with the real HTTP client.
class ImageCacheTest : public ::testing::Test {
 protected:
  // The process id and the test name in the folder keep tests that run at the same time out of
  // each other's files.
  ImageCacheTest()
      : root(fs::temp_directory_path() /
             ("zv-utils-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        world(std::make_shared<zv::VirtualClock>(), std::make_shared<zv::AssetStore>(root / "assets")) {}

  void SetUp() override {
    // An earlier run that broke off may have left a folder with the same name, and old cache files
    // would turn an expected miss into a hit.
    fs::remove_all(root);
    fs::create_directories(root / "assets" / "Textures" / "QuestionImages");
    Utils::setPersistentDataPath((root / "data").string());
    Utils::setWorld(world);
    // Requests are real HTTP, sent to the local server below; one test replaces this client with a
    // scripted one.
    zv::HttpClient::installCurl(world);
  }
  void TearDown() override {
    // The path is kept outside the fixture, so it is cleared before the folder it names is
    // deleted.
    Utils::setPersistentDataPath(std::nullopt);
    fs::remove_all(root);
  }

  fs::path cacheFile(const std::string& url) const {
    // Works out the name apart from the cache itself. Only the part before the query is hashed, so
    // ?v=3 and ?v=4 share one file and differ only in the meta text beside it.
    auto address = zv::CacheAddress::of(url);
    return root / "data" / "imgcache" / ("c_" + Utils::md5(address.baseAddress) + address.extension);
  }

  // Waits for request number `index` to arrive and answers it.
  void serve(std::size_t index, int status, const std::string& contentType, const std::string& body) {
    // The index counts from 0 over all requests the server has seen in this test, not per address.
    // A failed ASSERT leaves only this helper and not the test, so callers go on to check that the
    // handler was called.
    ASSERT_TRUE(zv::testing::runFramesUntil(world, [&] { return server.requestCount() > index; }));
    // An empty type leaves the header out altogether.
    std::string headers = contentType.empty() ? "" : "Content-Type: " + contentType + "\r\n";
    server.reply(index, LoopbackServer::response(status, body, headers));
  }

  // A handler that keeps what it got.
  struct Received {
    // Counts the calls, so a handler that runs twice or before its time is noticed.
    int calls = 0;
    std::shared_ptr<Texture> texture;
  };
  Utils::CompletionHandler into(Received& received) {
    // Holds a reference, so the Received must stay alive until the handler has run. Tests
    // therefore answer their requests even where the result hardly matters.
    return [&received](std::shared_ptr<Texture> texture) {
      ++received.calls;
      received.texture = std::move(texture);
    };
  }
  bool waitFor(const Received& received) {
    return zv::testing::runFramesUntil(world, [&] { return received.calls > 0; });
  }
  // Lets in-flight transfers finish and their routines run.
  void settle() {
    auto* client = world.service<zv::HttpClient>();
    // Waits for the transfers only; the routines that use the result and write the cache may still
    // need frames, which the extra 0.1 seconds give them.
    zv::testing::runFramesUntil(world, [&] { return client->inFlight() == 0; });
    world.runFor(0.1);
  }

  // Must stay above the world, whose asset store is built from this path; members are set up in
  // the order they are declared.
  fs::path root;
  zv::World world;
  LoopbackServer server;
};

}  // namespace

TEST(CacheAddress, SplitsAnAddressIntoItsCacheParts) {
  struct Case { const char* url; const char* base; const char* text; const char* extension; const char* check; };
  // The base ends at the first "?", and the check is the text from there to the second one. An
  // extension counts only in the last part of the path, so dots in a host or folder do not.
  // Without an extension the check is empty too, even when there is a query.
  const Case cases[] = {
      {"http://h/p/photo.jpg?v=3", "http://h/p/photo.jpg", ".jpg?v=3", ".jpg", "v=3"},
      {"http://h/p/photo.png", "http://h/p/photo.png", ".png", ".png", ""},
      {"http://h/a.png?x=1?y=2", "http://h/a.png", ".png?x=1?y=2", ".png", "x=1"},
      {"http://h.it/get?id=5", "http://h.it/get", "", "", ""},
      {"http://h/dir.d/file", "http://h/dir.d/file", "", "", ""},
      {"http://h/file.", "http://h/file.", "", "", ""},
      {"q12", "q12", "", "", ""},
  };
  for (const auto& c : cases) {
    auto address = zv::CacheAddress::of(c.url);
    EXPECT_EQ(address.baseAddress, c.base) << c.url;
    EXPECT_EQ(address.extensionText, c.text) << c.url;
    EXPECT_EQ(address.extension, c.extension) << c.url;
    EXPECT_EQ(address.cacheCheck, c.check) << c.url;
  }
}

TEST(Md5, LowerCaseHexOfTheUtf8Bytes) {
  // Fixed digests, because they name the cache files: another digest would turn every stored
  // picture into a miss.
  EXPECT_EQ(Utils::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Utils::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Utils::md5("gi\xc3\xa0"), Utils::md5(std::string("gi") + "\xc3\xa0"));
}

TEST_F(ImageCacheTest, MissDownloadsThenTheSameQueryIsServedFromDisk) {
  const std::string url = server.url("/pics/photo.jpg?v=3");
  Received first;
  Utils::fetchCachedImageFromUrl(url, into(first));
  // A miss never answers within the call; the handler waits for the server.
  EXPECT_EQ(first.calls, 0);
  serve(0, 200, "image/jpeg", jpegBytes(6, 4, root / "scratch.jpg"));
  ASSERT_TRUE(waitFor(first));
  ASSERT_TRUE(first.texture);
  EXPECT_EQ(first.texture->width(), 6);
  EXPECT_EQ(first.texture->height(), 4);
  EXPECT_EQ(server.targets()[0], "/pics/photo.jpg?v=3");

  // Cached as PNG whatever the extension says, with the query in its meta file.
  fs::path cached = cacheFile(url);
  EXPECT_EQ(cached.filename().string().substr(0, 2), "c_");
  // The server sent a JPEG and the name ends in .jpg, yet the file starts with the PNG signature:
  // the decoded picture is stored, not the bytes received.
  EXPECT_EQ(fileText(cached).substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(fileText(cached.string() + ".ipmeta"), "v=3");

  Received second;
  // The size arguments do not scale a picture that exists; it stays 6 x 4.
  Utils::fetchCachedImageFromUrl(url, into(second), 50, 50);
  ASSERT_EQ(second.calls, 1);  // before the call returned
  EXPECT_EQ(second.texture->width(), 6);
  EXPECT_EQ(second.texture->height(), 4);
  EXPECT_EQ(second.texture->pixel(1, 1) >> 24, first.texture->pixel(1, 1) >> 24);
  // Still one request, so the second picture came from disk.
  EXPECT_EQ(server.requestCount(), 1u);

  // Another query is a mismatch: downloaded again, and the meta file follows it.
  Received third;
  Utils::fetchCachedImageFromUrl(server.url("/pics/photo.jpg?v=4"), into(third));
  EXPECT_EQ(third.calls, 0);
  serve(1, 200, "image/png", pngBytes(3, 2));
  ASSERT_TRUE(waitFor(third));
  // The handler runs before the cache is written, so the meta file can be read only after
  // settling.
  settle();
  EXPECT_EQ(fileText(cached.string() + ".ipmeta"), "v=4");
  Received fourth;
  // The v=4 download replaced the entry, so v=3, a hit before, is a miss again: an address has
  // room for one query at a time.
  Utils::fetchCachedImageFromUrl(url, into(fourth));
  EXPECT_EQ(fourth.calls, 0);
  serve(2, 200, "image/png", pngBytes(6, 4));
  EXPECT_TRUE(waitFor(fourth));
}

// A cached picture is used only while its meta text equals the address's cache check exactly.
TEST_F(ImageCacheTest, OnlyAnEqualMetaTextIsAHit) {
  struct Case {
    const char* meta;
    const char* url;
    bool hit;
  };
  // The texts must be equal: neither may be the start of the other, case counts, and a line break
  // at the end is a difference.
  const Case cases[] = {
      {"v=3", "/photo.jpg?v=3", true},  {"", "/photo.jpg", true},       {"v=30", "/photo.jpg?v=3", false},
      {"v=3", "/photo.jpg?v=30", false}, {"v=3", "/photo.jpg", false},   {"", "/photo.jpg?v=3", false},
      {"V=3", "/photo.jpg?v=3", false}, {"v=3\n", "/photo.jpg?v=3", false},
  };
  // Counts misses only. A hit sends nothing, so using the loop's index would wait for a request
  // that never comes.
  std::size_t requests = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("meta \"") + c.meta + "\", " + c.url);
    const std::string url = server.url(c.url);
    const fs::path cached = cacheFile(url);
    fs::create_directories(cached.parent_path());
    // The addresses share one path and so one entry, which each case overwrites. Both streams are
    // temporaries that close at the end of their line, so the files are complete before the fetch
    // reads them.
    std::ofstream(cached, std::ios::binary) << pngBytes(4, 3);
    std::ofstream(cached.string() + ".ipmeta", std::ios::binary) << c.meta;
    Received received;
    Utils::fetchCachedImageFromUrl(url, into(received));
    EXPECT_EQ(received.calls, c.hit ? 1 : 0);
    if (received.calls > 0) continue;
    // An error answer ends the fetch without writing to the cache, so nothing carries over to the
    // next case.
    serve(requests++, 404, "text/plain", "gone");
    EXPECT_TRUE(waitFor(received));
  }
}

// The caller gets the picture before the cache is written, so a cache that cannot be written
// never withholds it.
TEST_F(ImageCacheTest, APictureReachesItsCallerAlsoWhenTheCacheCannotBeWritten) {
  fs::create_directories(root / "data");
  // A plain file with the folder's name keeps the folder from being created, so every write to the
  // cache fails.
  std::ofstream(root / "data" / "imgcache") << "a file where the cache folder should be";
  zv::ScopedLogCapture log;
  Received received;
  Utils::fetchCachedImageFromUrl(server.url("/b.png"), into(received));
  serve(0, 200, "image/png", pngBytes(3, 3));
  ASSERT_TRUE(waitFor(received));
  ASSERT_TRUE(received.texture);
  EXPECT_EQ(received.texture->width(), 3);
  settle();
  // The failed write is logged once and does not reach the caller in any other way.
  EXPECT_EQ(log->count(zv::LogLevel::Error), 1u);
}

// Rewriting an entry takes its meta file away first: a rewrite that fails half way leaves a miss,
// never the old meta text vouching for whatever the picture file now holds.
TEST_F(ImageCacheTest, ARewriteThatFailsLeavesAMiss) {
  const std::string v3 = server.url("/pics/photo.jpg?v=3");
  const fs::path cached = cacheFile(v3);
  // A folder that is not empty cannot be replaced by a file, so the rewrite stops at the picture,
  // after the meta file has been removed.
  fs::create_directories(cached / "in the way");  // the picture file cannot be replaced
  std::ofstream(cached.string() + ".ipmeta", std::ios::binary) << "v=3";
  zv::ScopedLogCapture log;
  Received rewrite;
  Utils::fetchCachedImageFromUrl(server.url("/pics/photo.jpg?v=4"), into(rewrite));
  serve(0, 200, "image/png", pngBytes(3, 2));
  ASSERT_TRUE(waitFor(rewrite));
  settle();
  EXPECT_TRUE(log->contains(zv::LogLevel::Error, "failed"));
  Received again;
  Utils::fetchCachedImageFromUrl(v3, into(again));
  // Had the old meta text v=3 survived, this fetch would match it and call the handler at once.
  ASSERT_EQ(again.calls, 0) << "the old meta file was left in place";
  // Ends the open request, so the handler runs while the variable it refers to still exists.
  serve(1, 404, "text/plain", "gone");
  EXPECT_TRUE(waitFor(again));
}

TEST_F(ImageCacheTest, AddressWithoutQueryHasAnEmptyMetaFile) {
  const std::string url = server.url("/a.png");
  Received first, second;
  Utils::fetchCachedImageFromUrl(url, into(first));
  serve(0, 200, "image/png", pngBytes(5, 5));
  ASSERT_TRUE(waitFor(first));
  settle();
  // Reading a missing file also gives an empty text, so existence is checked on its own.
  EXPECT_TRUE(fs::exists(cacheFile(url).string() + ".ipmeta"));
  EXPECT_EQ(fileText(cacheFile(url).string() + ".ipmeta"), "");
  Utils::fetchCachedImageFromUrl(url, into(second));
  // The empty meta text equals the empty check of an address without a query, which makes this a
  // hit.
  ASSERT_EQ(second.calls, 1);
  EXPECT_EQ(second.texture->width(), 5);
}

TEST_F(ImageCacheTest, QueriesAfterAPathWithoutExtensionShareOneEntry) {
  Received first, second;
  Utils::fetchCachedImageFromUrl(server.url("/get?id=5"), into(first));
  serve(0, 200, "image/png", pngBytes(2, 7));
  ASSERT_TRUE(waitFor(first));
  settle();
  Utils::fetchCachedImageFromUrl(server.url("/get?id=6"), into(second));
  // Without an extension both checks are empty and both names are the same, so id=6 gets the
  // picture stored for id=5, with its height of 7.
  ASSERT_EQ(second.calls, 1);
  EXPECT_EQ(second.texture->height(), 7);
  EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(ImageCacheTest, FailedRequestsAndGifsGiveNoneAndCacheNothing) {
  struct Case { int status; const char* type; std::string body; };
  // The status is judged before the body: a 404 with a good picture gives none. A GIF is refused
  // although it is valid, also when a parameter follows the type. The last body is no picture at
  // all.
  const Case cases[] = {{404, "image/png", pngBytes(2, 2)}, {500, "text/plain", "oops"}, {200, "image/gif", kGif},
                        {200, "image/gif; charset=binary", kGif}, {200, "text/html", "<html></html>"}};
  std::size_t index = 0;
  for (const auto& c : cases) {
    const std::string url = server.url("/bad" + std::to_string(index) + ".png");
    Received received;
    // Starts with a picture so that a null afterwards proves the handler was given null, not
    // merely that nothing was set.
    received.texture = picture(1, 1, 0);
    zv::ScopedLogCapture quiet;  // an undecodable body is logged by the decoder
    Utils::fetchCachedImageFromUrl(url, into(received));
    serve(index++, c.status, c.type, c.body);
    ASSERT_TRUE(waitFor(received)) << c.status << " " << c.type;
    settle();
    EXPECT_EQ(received.calls, 1);
    EXPECT_EQ(received.texture, nullptr) << c.status << " " << c.type;
    EXPECT_FALSE(fs::exists(cacheFile(url).string() + ".ipmeta"));
    EXPECT_FALSE(fs::exists(cacheFile(url)));
  }

  // Transport failures: the connection closed without an answer, and one closed before the
  // promised length arrived although a whole picture came through.
  const std::string png = pngBytes(2, 2);
  // Promises 100 bytes more than it sends. The picture inside is complete, so only the length
  // shows that the transfer was cut.
  const std::string cut = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                          std::to_string(png.size() + 100) + "\r\n\r\n" + png;
  for (bool answered : {false, true}) {
    Received failed;
    const std::string url = server.url(answered ? "/cut.png" : "/gone.png");
    Utils::fetchCachedImageFromUrl(url, into(failed));
    // The index runs on from the loop above, as the server keeps counting through the whole test.
    ASSERT_TRUE(zv::testing::runFramesUntil(world, [&] { return server.requestCount() > index; }));
    if (answered) server.reply(index++, cut);
    else server.hangUp(index++);
    ASSERT_TRUE(waitFor(failed)) << url;
    settle();
    EXPECT_EQ(failed.texture, nullptr) << url;
    EXPECT_FALSE(fs::exists(cacheFile(url))) << url;
    EXPECT_FALSE(fs::exists(cacheFile(url).string() + ".ipmeta")) << url;
  }
}

TEST_F(ImageCacheTest, EmptyAddressGetsNoneAtOnce) {
  Received received;
  received.texture = picture(1, 1, 0);
  Utils::fetchCachedImageFromUrl("", into(received));
  EXPECT_EQ(received.calls, 1);
  EXPECT_EQ(received.texture, nullptr);
  // A null handler is accepted as well.
  Utils::fetchCachedImageFromUrl("", nullptr);
  // Gives a request sent by mistake time to arrive before they are counted.
  world.runFor(0.1);
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ImageCacheTest, MatchingMetaWithoutPictureHandsOverABlankTexture) {
  const std::string url = server.url("/lost.png?k=1");
  fs::create_directories(cacheFile(url).parent_path());
  // Only the meta file is written. It alone decides a hit, so the fetch does not go to the server
  // for the missing picture.
  std::ofstream(cacheFile(url).string() + ".ipmeta") << "k=1";
  Received received;
  // Here the size arguments matter: the blank texture takes them, 7 x 5, with every channel of its
  // pixels 0.
  Utils::fetchCachedImageFromUrl(url, into(received), 7, 5);
  ASSERT_EQ(received.calls, 1);
  EXPECT_EQ(received.texture->width(), 7);
  EXPECT_EQ(received.texture->height(), 5);
  EXPECT_EQ(received.texture->pixel(0, 0), 0u);

  // A picture left without its meta file is a miss.
  fs::remove(cacheFile(url).string() + ".ipmeta");
  std::ofstream(cacheFile(url)) << pngBytes(1, 1);
  Received miss;
  Utils::fetchCachedImageFromUrl(url, into(miss));
  EXPECT_EQ(miss.calls, 0);
  // The picture on disk is 1 wide and the served one 3, so the width below tells which one
  // arrived.
  serve(0, 200, "image/png", pngBytes(3, 3));
  ASSERT_TRUE(waitFor(miss));
  EXPECT_EQ(miss.texture->width(), 3);
}

TEST_F(ImageCacheTest, LoadImageShowsTheDownloadedPicture) {
  auto& object = world.createObject("Card");
  auto& image = object.addComponent<zv::Image>();
  int loaded = 0;
  Utils::LoadImage(&image, server.url("/card.png"), Utils::Action("loaded", [&] { ++loaded; }));
  serve(0, 200, "image/png", pngBytes(9, 3));
  // The action runs once the sprite is in place, so waiting for it is enough before looking at the
  // image.
  ASSERT_TRUE(zv::testing::runFramesUntil(world, [&] { return loaded > 0; }));
  ASSERT_TRUE(image.sprite);
  EXPECT_EQ(image.sprite->width(), 9);
  EXPECT_EQ(image.sprite->height(), 3);
  EXPECT_EQ(loaded, 1);
}

TEST_F(ImageCacheTest, LoadImageOnADestroyedImageChangesNothing) {
  auto& object = world.createObject("Card");
  auto& image = object.addComponent<zv::Image>();
  int loaded = 0;
  Utils::LoadImage(&image, server.url("/late.png"), Utils::Action("loaded", [&] { ++loaded; }));
  // Destroyed before the server answers, so the download is sure to finish after its image is
  // gone.
  world.destroy(object);
  serve(0, 200, "image/png", pngBytes(2, 2));
  // No handler will report back in this test, so it waits for the transfer itself to end.
  settle();
  EXPECT_EQ(loaded, 0);
  // The download itself still completes and is cached.
  EXPECT_TRUE(fs::exists(cacheFile(server.url("/late.png")).string() + ".ipmeta"));
}

TEST_F(ImageCacheTest, LoadImageFallsBackToThePackagedPicture) {
  // No network for plain names: a scripted transport answers like a server would.
  auto transport = std::make_shared<zv::ScriptedTransport>();
  // Two ways to get no usable picture: "q12" fails in transport, while other names get a good
  // answer holding a GIF, which is refused. Both must lead to the packaged file.
  transport->setResponder([](const std::string& url) -> std::optional<zv::HttpResponse> {
    if (url == "q12") return zv::HttpResponse::failure("Could not resolve host: q12");
    return zv::HttpResponse::answer(200, kGif, {{"Content-Type", "image/gif"}});
  });
  // Takes the place of the client set up by the fixture, so no name is looked up on a network.
  zv::HttpClient::install(world, transport);
  // The widths differ, 4 and 8, so each check below can tell which file was shown.
  ASSERT_TRUE(picture(4, 8, 10)->savePng(root / "assets" / "Textures" / "QuestionImages" / "q12.png"));
  ASSERT_TRUE(picture(8, 4, 10)->savePng(root / "assets" / "Textures" / "QuestionImages" / "gif.png"));

  auto& object = world.createObject("Question");
  auto& image = object.addComponent<zv::Image>();
  int loaded = 0;
  Utils::LoadImage(&image, "q12", Utils::Action("loaded", [&] { ++loaded; }));
  EXPECT_EQ(loaded, 0);  // a later frame
  world.runFor(0.1);
  ASSERT_TRUE(image.sprite);
  EXPECT_EQ(image.sprite->width(), 4);
  EXPECT_EQ(loaded, 1);

  Utils::LoadImage(&image, "gif", Utils::Action("loaded", [&] { ++loaded; }));
  world.runFor(0.1);
  EXPECT_EQ(image.sprite->width(), 8);
  EXPECT_EQ(loaded, 2);

  // Neither source has this name. The sprite from the load before is cleared, so the image does
  // not keep showing the wrong picture, and an empty action is accepted.
  Utils::LoadImage(&image, "missing", {});
  world.runFor(0.1);
  EXPECT_EQ(image.sprite, nullptr);
}

TEST_F(ImageCacheTest, FilesAreReadAndWrittenWhole) {
  const std::string folder = (root / "data" / "imgcache").string();
  // A missing file gives no value, which differs from the empty list that an empty file gives
  // further down.
  EXPECT_EQ(Utils::ReadAllBytes(folder + "/none.png"), std::nullopt);
  // The folder does not exist yet; writing creates it.
  Utils::WriteAllBytes(folder + "/a.bin", Utils::Bytes{1, 2, 3});
  EXPECT_EQ(Utils::ReadAllBytes(folder + "/a.bin"), (Utils::Bytes{1, 2, 3}));
  // Shorter than before, to show that the old content is replaced and no 2, 3 is left behind it.
  Utils::WriteAllBytes(folder + "/a.bin", Utils::Bytes{9});
  EXPECT_EQ(Utils::ReadAllBytes(folder + "/a.bin"), (Utils::Bytes{9}));
  Utils::WriteAllBytes(folder + "/empty.bin", Utils::Bytes{});
  EXPECT_EQ(Utils::ReadAllBytes(folder + "/empty.bin"), Utils::Bytes{});

  zv::ScopedLogCapture log;
  // No value is not the same as empty content: it leaves a warning and no file.
  Utils::WriteAllBytes(folder + "/nothing.bin", std::nullopt);
  EXPECT_TRUE(log->contains(zv::LogLevel::Warning, "WriteAllBytes: can't save file " + folder + "/nothing.bin, byte[] is empty"));
  EXPECT_FALSE(fs::exists(folder + "/nothing.bin"));
}

TEST(GetThumbUrlFromYoutubeUrl, OnlyWholeVideoLinks) {
  // A null thumb marks a link that must be refused.
  struct Case { const char* url; const char* thumb; };
  // The whole text must be a link with an id of 10 to 12 characters: 9 and 13 are refused, and so
  // is anything after the id. Characters are counted, not bytes, so the id with three accented
  // letters is 11 long. The scheme may be missing, but the host must match exactly, with its case
  // and its dots.
  const Case cases[] = {
      {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", "http://img.youtube.com/vi/dQw4w9WgXcQ/hqdefault.jpg"},
      {"http://youtu.be/dQw4w9WgXcQ", "http://img.youtube.com/vi/dQw4w9WgXcQ/hqdefault.jpg"},
      {"youtube.com/embed/abcdefghij", "http://img.youtube.com/vi/abcdefghij/hqdefault.jpg"},
      {"www.youtube.com/v/ab-de_gh1jkl", "http://img.youtube.com/vi/ab-de_gh1jkl/hqdefault.jpg"},
      {"youtu.be/\xc3\xa0\xc3\xa8\xc3\xacxyz12345", "http://img.youtube.com/vi/\xc3\xa0\xc3\xa8\xc3\xacxyz12345/hqdefault.jpg"},
      {"https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=10", nullptr},
      {"https://youtu.be/abcdefghi", nullptr},
      {"https://youtu.be/abcdefghijklm", nullptr},
      {"https://www.YOUTUBE.com/watch?v=dQw4w9WgXcQ", nullptr},
      {"https://youtubeXcom/watch?v=dQw4w9WgXcQ", nullptr},
      {"https://youtube.com/watch?x=dQw4w9WgXcQ", nullptr},
      {"ftp://youtu.be/dQw4w9WgXcQ", nullptr},
      {"https://youtu.be/abc def ghij", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    auto thumb = Utils::GetThumbUrlFromYoutubeUrl(c.url);
    if (c.thumb) {
      EXPECT_EQ(thumb, std::string(c.thumb)) << c.url;
    } else {
      EXPECT_EQ(thumb, std::nullopt) << c.url;
    }
  }
}

TEST(GetThumbUrlFromYoutubeUrl, HostsAreSettings) {
  // The hosts are shared by the whole process, so they are saved and put back at the end. The
  // checks use EXPECT, which does not leave the test early and skip that step.
  const Utils::VideoHosts saved = Utils::videoHosts();
  // In order: the host of short links, the host of watch links, and the host that serves the
  // thumbnails.
  Utils::setVideoHosts({"v.example", "video.example", "thumbs.example"});
  EXPECT_EQ(Utils::GetThumbUrlFromYoutubeUrl("https://video.example/watch?v=dQw4w9WgXcQ"),
            std::string("http://thumbs.example/vi/dQw4w9WgXcQ/hqdefault.jpg"));
  EXPECT_EQ(Utils::GetThumbUrlFromYoutubeUrl("v.example/dQw4w9WgXcQ"),
            std::string("http://thumbs.example/vi/dQw4w9WgXcQ/hqdefault.jpg"));
  // New hosts replace the old ones, they are not added to them, so a link that worked before is
  // refused.
  EXPECT_EQ(Utils::GetThumbUrlFromYoutubeUrl("https://youtu.be/dQw4w9WgXcQ"), std::nullopt);
  Utils::setVideoHosts(saved);
}
