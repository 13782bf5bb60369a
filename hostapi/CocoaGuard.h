// The one place that catches Cocoa exceptions. Here an NSException is thrown as a C++ pointer
// and caught in CocoaGuard.cpp; on the real OS it is an Objective-C exception, which only
// Objective-C++ can catch by its class, so CocoaGuard.mm takes that file's place there.
#pragma once

#include <Foundation/Foundation.h>

#include <optional>
#include <type_traits>
#include <utility>

// Runs body(context); answers the Cocoa exception it raised (autoreleased), or nil when it
// returned. Every other exception passes on.
extern "C" NSException* QLXCatchCocoaException(void (*body)(void* context), void* context);

// Runs body and answers what it answered; when body raises a Cocoa exception, answers
// onException(exception) instead. Objects that body keeps in scope guards are released before
// onException runs, as a catch clause sees them. Every other exception passes on.
template <class Body, class OnException>
auto CatchCocoa(Body&& body, OnException&& onException) -> decltype(body()) {
  using Result = decltype(body());
  using BodyType = std::remove_reference_t<Body>;
  if constexpr (std::is_void_v<Result>) {
    auto run = [](void* b) { (*static_cast<BodyType*>(b))(); };
    if (NSException* e = QLXCatchCocoaException(run, &body)) onException(e);
  } else {
    struct Run {
      BodyType* body;
      std::optional<Result> result;
    } run{&body, std::nullopt};
    auto call = [](void* r) {
      auto* state = static_cast<Run*>(r);
      state->result.emplace((*state->body)());
    };
    if (NSException* e = QLXCatchCocoaException(call, &run)) return onException(e);
    return std::move(*run.result);
  }
}
