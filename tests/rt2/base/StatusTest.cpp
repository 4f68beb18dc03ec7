/*
 * Checks Status, a code with a message, and Result, which holds either a value or a failed Status.
 * The table runs one Status through its accessors, which have to agree with each other; the Result
 * tests cover both contents and the one forbidden way to build it.
 */
#include "rt2/base/Status.h"

#include <gtest/gtest.h>
#include <memory>

using namespace vorel;

TEST(Status, EachFactoryGivesItsCodeAndMessage)
{
    // A default Status is Ok. toString() puts ": " between the code's text and the message, and
    // leaves it out when the message is empty.
    struct {
        Status status;
        StatusCode code;
        const char* text;
    } cases[] = {
        { Status {}, StatusCode::Ok, "ok" },
        { Status::notFound("a.png"), StatusCode::NotFound, "not found: a.png" },
        { Status::invalidArgument("bad"), StatusCode::InvalidArgument, "invalid argument: bad" },
        { Status::outOfRange("past"), StatusCode::OutOfRange, "out of range: past" },
        { Status::failedPrecondition("closed"), StatusCode::FailedPrecondition, "failed precondition: closed" },
        { Status::resourceExhausted("big"), StatusCode::ResourceExhausted, "resource exhausted: big" },
        { Status::dataLoss("crc"), StatusCode::DataLoss, "data loss: crc" },
        { Status::ioError("disk"), StatusCode::IOError, "I/O error: disk" },
        { Status::notFound(""), StatusCode::NotFound, "not found" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.code, c.status.code());
        EXPECT_EQ(c.code == StatusCode::Ok, c.status.ok());
        EXPECT_EQ(c.code == StatusCode::Ok, bool(c.status));
        EXPECT_EQ(c.code == StatusCode::NotFound, c.status.isNotFound());
        EXPECT_EQ(c.text, c.status.toString());
    }
}

TEST(Result, HoldsAValueOrTheFailure)
{
    // unique_ptr cannot be copied, so this compiles only if Result moves its value in and out.
    Result<std::unique_ptr<int>> value(std::make_unique<int>(7));
    ASSERT_TRUE(value);
    EXPECT_TRUE(value.status().ok());
    // The first star reaches into the Result, the second into the pointer.
    EXPECT_EQ(7, **value);
    // Calling value() on an rvalue lets the pointer be moved out, so the Result no longer owns the
    // int afterwards.
    std::unique_ptr<int> taken = std::move(value).value();
    EXPECT_EQ(7, *taken);

    Result<std::unique_ptr<int>> failure(Status::dataLoss("cut short"));
    EXPECT_FALSE(failure);
    EXPECT_EQ(StatusCode::DataLoss, failure.status().code());
    EXPECT_EQ("cut short", failure.status().message());
}

TEST(ResultDeathTest, MadeFromAnOkStatusIsABug)
{
    // An Ok status brings no value, so such a Result would report success with nothing to return.
    // The process aborts instead.
    EXPECT_DEATH({ Result<int> bad { Status {} }; }, "a Result holds a value or a failure");
}
