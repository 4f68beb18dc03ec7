// Status and Result<T>: what a fallible native operation returns, so that the
// caller learns which failure happened instead of getting an empty value.
// Shaped like LevelDB's and Abseil's: ok(), one factory per code and a message
// for the log. Codes follow Abseil's rule: a malformed argument is
// InvalidArgument; a well-formed one past the current end is OutOfRange.
//
//   Result<DataBuffer> bytes = archive.read("res/atlas.png");
//   if (!bytes)
//       return bytes.status(); // pass it up unchanged
//   use(*bytes);
#pragma once

#include "rt2/base/Assert.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace vorel {

enum class StatusCode : uint8_t {
    Ok,
    // What was asked for does not exist (a name, a key, a file).
    NotFound,
    // The argument is malformed whatever the state (a bad name, a bad value).
    InvalidArgument,
    // The argument is well formed but past what there is.
    OutOfRange,
    // The object is not in a state that allows the call (closed, not started).
    FailedPrecondition,
    // A limit was hit: a size cap, memory, disk space.
    ResourceExhausted,
    // Stored or received bytes are damaged or cut short (bad CRC, short read).
    DataLoss,
    // The file system or a device refused (open, read or write failed).
    IOError,
};

// The code's name as logs and test messages show it ("not found").
std::string_view statusCodeName(StatusCode);

class [[nodiscard]] Status {
public:
    // Ok: a default-made Status is the success value.
    Status() = default;

    static Status notFound(std::string message) { return { StatusCode::NotFound, std::move(message) }; }
    static Status invalidArgument(std::string message) { return { StatusCode::InvalidArgument, std::move(message) }; }
    static Status outOfRange(std::string message) { return { StatusCode::OutOfRange, std::move(message) }; }
    static Status failedPrecondition(std::string message)
    {
        return { StatusCode::FailedPrecondition, std::move(message) };
    }
    static Status resourceExhausted(std::string message)
    {
        return { StatusCode::ResourceExhausted, std::move(message) };
    }
    static Status dataLoss(std::string message) { return { StatusCode::DataLoss, std::move(message) }; }
    static Status ioError(std::string message) { return { StatusCode::IOError, std::move(message) }; }

    bool ok() const { return m_code == StatusCode::Ok; }
    explicit operator bool() const { return ok(); }
    StatusCode code() const { return m_code; }
    bool isNotFound() const { return m_code == StatusCode::NotFound; }
    // What failed, for the log; empty when ok.
    const std::string& message() const { return m_message; }
    // "ok", or the code's name and the message ("not found: res/a.png").
    std::string toString() const;

private:
    Status(StatusCode code, std::string message)
        : m_code(code)
        , m_message(std::move(message))
    {
    }

    StatusCode m_code { StatusCode::Ok };
    std::string m_message;
};

// A value, or the Status that says why there is none.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }
    // REQUIRES: `status` is not ok (an ok Result holds a value).
    Result(Status status)
        : m_state(std::in_place_index<1>, std::move(status))
    {
        VOREL_ASSERT(!std::get<1>(m_state).ok() && "a Result holds a value or a failure; return the value instead");
    }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    // Ok when there is a value.
    Status status() const { return ok() ? Status {} : std::get<1>(m_state); }

    // REQUIRES: ok().
    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

private:
    std::variant<T, Status> m_state;
};

} // namespace vorel
