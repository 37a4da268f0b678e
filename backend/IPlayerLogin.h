#pragma once
// A way of signing the player in (the device id, a social network, Google). The outcome of
// TryLogin arrives through the callbacks: the result callback gets an id text (the backend id, or
// the social access token for the social login) and whether the account is new.
#include <functional>
#include <string>

namespace PlayerService::Login {

class IPlayerLogin {
public:
    using LoginResultCallback = std::function<void(const std::string& id, bool newlyCreated)>;
    using LoginErrorCallback = std::function<void(const std::string& error)>;
    using InitCallback = std::function<void()>;

    virtual ~IPlayerLogin() = default;

    virtual void Init() = 0;
    virtual void TryLogin() = 0;
    virtual void Logout() = 0;

    virtual const LoginResultCallback& OnLoginResultCallBack() const = 0;
    virtual void SetOnLoginResultCallBack(LoginResultCallback callback) = 0;
    virtual const LoginErrorCallback& OnLoginErrorCallback() const = 0;
    virtual void SetOnLoginErrorCallback(LoginErrorCallback callback) = 0;
    virtual const InitCallback& OnResultInitCallback() const = 0;
    virtual void SetOnResultInitCallback(InitCallback callback) = 0;
};

}  // namespace PlayerService::Login
