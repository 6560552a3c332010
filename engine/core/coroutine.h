#pragma once
// The standard coroutine library under its C++20 names. Standard libraries
// that predate <coroutine> (clang 14's libc++, which the browser build uses)
// ship the same machinery as <experimental/coroutine>, and that compiler
// looks the traits up there; the names below make both read as std::.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
