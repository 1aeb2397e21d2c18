/*
 * Turns a caught exception into one error line, rethrowing it to learn its type.
 */
#include "engine/Guarded.h"

#include "engine/Log.h"

namespace zv {

namespace {

std::string messageOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (const std::string& text) {
    return text;
  } catch (const char* text) {
    // A null pointer can be thrown too, and std::string can't be built from it.
    return text ? text : "an unknown error";
  } catch (...) {
    return "an unknown error";
  }
}

}  // namespace

void logFailure(std::string_view what, std::exception_ptr error) noexcept {
  // A throw escaping this noexcept function would end the program.
  try {
    Log::error(std::string(what) + " failed: " + messageOf(error));
  } catch (...) {
    // Nothing left to tell it with.
  }
}

}  // namespace zv
