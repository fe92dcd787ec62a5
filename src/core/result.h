#pragma once
// The error convention of core, data and report: a failure carries a code (what kind of thing
// went wrong, for callers that decide) and a detail (what exactly, for the user: a path, the
// database's own message). Neither carries user wording such as "错误：" or "无法打开…": the
// window and the command-line program put that around the detail, each in its own way.
#include <optional>
#include <utility>
#include <QString>

namespace drellow {

enum class ErrorCode {
    None,
    FileMissing,       // the file does not exist
    FileUnreadable,    // exists but cannot be opened or read, or is not a regular file
    FileTooLarge,      // over the size limit of its kind
    FileWriteFailed,   // could not be written (the old file is kept)
    BadContent,        // read, but its content is not of the expected form
    Database,          // the rainfall database refused a query or is damaged
    Unavailable,       // something the program needs is not there (a codec, a resource)
};

struct Error {
    ErrorCode code = ErrorCode::None;
    QString detail;
};

// Success, or one Error.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : error_(std::move(error)) {}   // NOLINT: implicit on purpose
    static Status failure(ErrorCode code, QString detail) { return Error{code, std::move(detail)}; }

    bool ok() const { return error_.code == ErrorCode::None; }
    explicit operator bool() const { return ok(); }
    ErrorCode code() const { return error_.code; }
    const QString &detail() const { return error_.detail; }
    const Error &error() const { return error_; }

private:
    Error error_;
};

// A value, or one Error.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}        // NOLINT: implicit on purpose
    Result(Error error) : error_(std::move(error)) {}    // NOLINT: implicit on purpose
    static Result failure(ErrorCode code, QString detail) { return Error{code, std::move(detail)}; }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    const T &value() const & { return *value_; }
    T &value() & { return *value_; }
    T &&value() && { return std::move(*value_); }
    const T &operator*() const & { return *value_; }
    const T *operator->() const { return &*value_; }
    T valueOr(T fallback) const { return value_ ? *value_ : std::move(fallback); }

    ErrorCode code() const { return error_.code; }
    const QString &detail() const { return error_.detail; }
    const Error &error() const { return error_; }
    Status status() const { return ok() ? Status() : Status(error_); }

private:
    std::optional<T> value_;
    Error error_;
};

} // namespace drellow
