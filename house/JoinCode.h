#pragma once
#include <memory>
#include <string>

namespace zv {

class Texture;

// The join address as a QR code picture, black on white,
// with the standard quiet zone of four modules. Null, with an error logged, when the address is
// too long for a QR code.
std::shared_ptr<Texture> joinCodePicture(const std::string& url);

}  // namespace zv
