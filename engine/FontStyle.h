#pragma once

namespace zv {

enum class FontStyle { Regular, Bold, Italic, BoldItalic };

}  // namespace zv
