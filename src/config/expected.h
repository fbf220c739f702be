#pragma once

// A value or the error that prevented it, for failures a user can cause (a missing or damaged
// file). Reading the value of an error result, or the error of a value, is a programming error.

#include <stdexcept>
#include <utility>
#include <variant>

namespace tr8::config {

template <typename E>
struct Unexpected {
    E error;
};
template <typename E>
Unexpected(E) -> Unexpected<E>;

template <typename T, typename E>
class Expected {
  public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Expected(Unexpected<E> failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const E& error() const { return std::get<1>(state_); }

  private:
    std::variant<T, E> state_;
};

// Success without a value, or an error.
template <typename E>
class Status {
  public:
    Status() = default;
    Status(Unexpected<E> failure) : error_(std::move(failure.error)), failed_(true) {}

    bool has_value() const { return !failed_; }
    explicit operator bool() const { return !failed_; }
    const E& error() const {
        if (!failed_) throw std::logic_error("Status::error on success");
        return error_;
    }

  private:
    E error_{};
    bool failed_ = false;
};

}  // namespace tr8::config
