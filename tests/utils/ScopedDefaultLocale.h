#pragma once
#include <unicode/locid.h>

namespace zv::testing {

// Makes a locale the current culture for one test and puts the previous one back.
class ScopedDefaultLocale {
 public:
  explicit ScopedDefaultLocale(const char* name) : old_(icu::Locale::getDefault()) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(name), status);
  }
  ~ScopedDefaultLocale() {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(old_, status);
  }
  ScopedDefaultLocale(const ScopedDefaultLocale&) = delete;
  ScopedDefaultLocale& operator=(const ScopedDefaultLocale&) = delete;

 private:
  icu::Locale old_;
};

}  // namespace zv::testing
