/*
 * Holds either a value or an error text in one variant; implicit constructors let a function
 * return a T or an Error directly, and Status carries no value.
 */
#pragma once
// A value or one plain error text, the outcome of every backend operation.
#include <string>
#include <utility>
#include <variant>

namespace morvo {

struct Error {
    std::string text;
};

template <class T>
class Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<0>(v_); }
    T& value() & { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    // Reading value() on an error, or error() on a value, throws std::bad_variant_access from
    // std::get.
    const std::string& error() const { return std::get<1>(v_).text; }

private:
    std::variant<T, Error> v_;
};

struct Unit {};
using Status = Result<Unit>;
inline Status success() { return Unit{}; }

}  // namespace morvo
