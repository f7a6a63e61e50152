#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include <QString>

// The program's one way of saying "a value, or why there is none": every function that can
// fail returns a Result. It is true when it holds the value. The error is a message for the
// user unless the caller needs to know more (which row, which step of a save, which kind of
// number failure). std::optional is kept for lookups, where finding nothing is no failure.
template <class E>
struct Failed {
    E error;
};

template <class E>
Failed<std::decay_t<E>> failed(E&& error) {
    return {std::forward<E>(error)};
}

template <class T, class E = QString>
class [[nodiscard]] Result {
  public:
    Result(T value) : m_value(std::move(value)) {}
    template <class F>
    Result(Failed<F> failure) : m_error(std::move(failure.error)) {}

    explicit operator bool() const { return m_value.has_value(); }
    const T& operator*() const& { return *m_value; }
    T& operator*() & { return *m_value; }
    T&& operator*() && { return std::move(*m_value); }
    const T* operator->() const { return &*m_value; }
    T* operator->() { return &*m_value; }
    T valueOr(T other) const { return m_value.value_or(std::move(other)); }
    // Why there is no value; a default E when there is one.
    const E& error() const { return m_error; }
    // Equal to a value when it holds that value, as std::optional compares.
    bool operator==(const T& value) const { return m_value == value; }

  private:
    std::optional<T> m_value;
    E m_error{};
};

template <class E>
class [[nodiscard]] Result<void, E> {
  public:
    Result() = default;
    template <class F>
    Result(Failed<F> failure) : m_ok(false), m_error(std::move(failure.error)) {}

    explicit operator bool() const { return m_ok; }
    const E& error() const { return m_error; }

  private:
    bool m_ok = true;
    E m_error{};
};
