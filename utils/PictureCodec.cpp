/*
 * Encodes textures to PNG bytes in memory and decodes picture bytes back into a texture. For
 * encoding, SDL_image writes through an SDL_RWops whose callbacks find the MemoryWriter in
 * hidden.unknown.data1 and grow the vector that encodePng returns. Decoding wraps the caller's
 * bytes in a read-only stream. Encoding failures throw, while undecodable bytes only give false.
 */
#include "utils/PictureCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/sdl/SdlSystem.h"
#include "platform/sdl/Texture.h"

namespace zv {

namespace {

// An SDL stream writing into a growing byte vector.
struct MemoryWriter {
  std::vector<std::uint8_t>* bytes;
  std::size_t position = 0;
};

MemoryWriter& writerOf(SDL_RWops* stream) { return *static_cast<MemoryWriter*>(stream->hidden.unknown.data1); }

Sint64 streamSize(SDL_RWops* stream) { return static_cast<Sint64>(writerOf(stream).bytes->size()); }

Sint64 streamSeek(SDL_RWops* stream, Sint64 offset, int whence) {
  MemoryWriter& writer = writerOf(stream);
  Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? static_cast<Sint64>(writer.position)
                                                                  : static_cast<Sint64>(writer.bytes->size());
  // SDL_SetError returns -1, the failure value a seek must give, and position stays as it was.
  if (base + offset < 0) return SDL_SetError("seek before the start");
  writer.position = static_cast<std::size_t>(base + offset);
  return static_cast<Sint64>(writer.position);
}

size_t streamRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

size_t streamWrite(SDL_RWops* stream, const void* data, size_t size, size_t count) {
  MemoryWriter& writer = writerOf(stream);
  std::size_t length = size * count;
  // A write after seeking back overwrites in place, and a gap left by seeking past the end fills
  // with zeros.
  if (writer.bytes->size() < writer.position + length) writer.bytes->resize(writer.position + length);
  std::memcpy(writer.bytes->data() + writer.position, data, length);
  writer.position += length;
  return count;
}

int streamClose(SDL_RWops* stream) {
  // Frees only the stream; the writer and its vector are locals of encodePng.
  SDL_FreeRW(stream);
  return 0;
}

}  // namespace

std::vector<std::uint8_t> encodePng(const Texture& texture) {
  SdlSystem::images();
  std::vector<std::uint8_t> bytes;
  MemoryWriter writer{&bytes};
  SDL_RWops* stream = SDL_AllocRW();
  if (!stream) throw std::runtime_error(std::string("Cannot encode PNG: ") + SDL_GetError());
  stream->size = streamSize;
  stream->seek = streamSeek;
  stream->read = streamRead;
  stream->write = streamWrite;
  stream->close = streamClose;
  stream->hidden.unknown.data1 = &writer;
  // The final 1 has SDL_image close the stream, so it isn't freed again here, even on failure.
  int result = IMG_SavePNG_RW(texture.surface(), stream, 1);
  if (result != 0) throw std::runtime_error(std::string("Cannot encode PNG: ") + IMG_GetError());
  return bytes;
}

bool decodeInto(Texture& texture, const std::vector<std::uint8_t>& bytes) {
  // The stream takes its length as an int, so larger input is refused before the cast.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
  SdlSystem::images();
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* decoded = stream ? IMG_Load_RW(stream, 1) : nullptr;
  if (!decoded) return false;
  texture.replace(decoded);
  return true;
}

}  // namespace zv
