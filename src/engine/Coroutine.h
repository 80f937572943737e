#pragma once
// C++20 coroutines from whichever header the standard library has: the browser build's libc++ (13)
// still keeps them in <experimental/coroutine>, under std::experimental, where the compiler looks
// for them too; the names the engine uses are brought into std.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
