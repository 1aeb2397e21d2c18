#pragma once
// The coroutine support types as zv::coro. The browser build's C++ library (libc++ 14) still has
// them only as <experimental/coroutine>, which its compiler (clang 14) accepts for C++20 code too.
#if __has_include(<coroutine>)
#include <coroutine>
namespace zv::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace zv::coro
#else
#include <experimental/coroutine>
namespace zv::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace zv::coro
#endif
