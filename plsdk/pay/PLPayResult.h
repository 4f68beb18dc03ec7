// PLPayResult: where a payment that left the app stands, as the result
// notice shows it and its buttons answer the game: still being confirmed by
// the platform (answered as a failure if the player leaves first), paid, or
// failed with the pay app's error.
#pragma once

#include "plsdk/pay/PLPayError.h"

#include <optional>
#include <string>

namespace vorel {

struct PLPayResult {
    enum class State { Paying, Paid, Failed };

    static constexpr const char* payingLine = "支付中...";
    static constexpr const char* paidStatus = "支付成功";
    static constexpr const char* failedStatus = "支付失败";

    static PLPayResult paying()
    {
        return { State::Paying, failedStatus, PLPayError { failedStatus, 1, std::nullopt } };
    }
    static PLPayResult paid() { return { State::Paid, paidStatus, std::nullopt }; }
    static PLPayResult failed(std::string message, PLPayError error)
    {
        return { State::Failed, std::move(message), std::move(error) };
    }

    // The line the notice shows.
    std::string line() const { return state == State::Paying ? payingLine : status; }

    State state;
    // What the notice's buttons answer the game with.
    std::string status;
    // Set for every answer that is a failure.
    std::optional<PLPayError> error;
};

} // namespace vorel
