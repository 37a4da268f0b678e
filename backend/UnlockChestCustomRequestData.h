#pragma once
// The record of the chest unlock ("RequestUnlockChest"): the chest item id and the caller's
// callbacks; both outcomes arrive as an unlock result (the store builds it). Either may be absent.
#include <functional>
#include <memory>
#include <string>

class UnlockChestResult;

namespace PlayerService::Data {

struct UnlockChestCustomRequestData {
    std::string ChestName;
    std::function<void(const std::shared_ptr<::UnlockChestResult>&)> ResultCallback;
    std::function<void(const std::shared_ptr<::UnlockChestResult>&)> ErrorCallback;
};

}  // namespace PlayerService::Data
