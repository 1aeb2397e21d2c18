#pragma once
#include <unicode/locid.h>

namespace zv {

// The culture given to Utils::setCultureInfo, or null while none is; for the Utils sources only,
// so that Utils.h does not pull ICU into its includers.
const icu::Locale* utilsCultureInfo();

}  // namespace zv
