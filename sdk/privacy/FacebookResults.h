#pragma once

#include "platform/services/Facebook.h"
#include "sdk/privacy/IFacebookService.h"

namespace Vantorin::Facebook {

// The results of Facebook's calls, read once when they arrive.
class Result : public virtual IResult {
public:
    const std::string& Error() const override { return error_; }
    bool Cancelled() const override { return cancelled_; }
    const FacebookDictionary& ResultDictionary() const override { return resultDictionary_; }
    const std::string& RawResult() const override { return rawResult_; }
    std::string ToString() const override;

protected:
    explicit Result(const ::Engine::Services::FacebookResult& result);
    // The base text with the raw answer in it, or without it for answers that carry secrets.
    std::string BaseText(bool withRawResult) const;

private:
    std::string error_;
    bool cancelled_ = false;
    FacebookDictionary resultDictionary_;
    std::string rawResult_;
};

// Its text never shows a token: the two token strings appear only as present or absent, and the raw
// answer, which carries the access token, is left out.
class LoginResult final : public Result, public ILoginResult {
public:
    // isLoggedIn: Facebook's state when the result arrived.
    LoginResult(const ::Engine::Services::FacebookLoginResult& result, bool isLoggedIn);

    bool IsLoggedIn() const override { return isLoggedIn_; }
    const std::optional<std::string>& AuthenticationTokenString() const override { return authenticationTokenString_; }
    const std::optional<std::string>& UserId() const override { return userId; }
    const std::optional<std::string>& AccessTokenString() const override { return accessTokenString_; }
    const ::Engine::DateTime& ExpirationTime() const override { return expirationTime; }
    const std::vector<std::string>& Permissions() const override { return permissions_; }
    std::string ToString() const override;

private:
    bool isLoggedIn_ = false;
    std::optional<std::string> authenticationTokenString_;
    std::optional<std::string> userId;
    std::optional<std::string> accessTokenString_;
    ::Engine::DateTime expirationTime;
    std::vector<std::string> permissions_;
};

class GraphApiResult final : public Result, public IGraphApiResult {
public:
    explicit GraphApiResult(const ::Engine::Services::FacebookGraphResult& result);
    const ::Engine::Services::PluginValue::List& ResultList() const override { return resultList_; }
    const std::shared_ptr<::Engine::Render::Texture2D>& Texture() const override { return texture_; }
    std::string ToString() const override;

private:
    ::Engine::Services::PluginValue::List resultList_;
    std::shared_ptr<::Engine::Render::Texture2D> texture_;
};

class ShareResult final : public Result, public IShareResult {
public:
    explicit ShareResult(const ::Engine::Services::FacebookShareResult& result);
    const std::string& PostId() const override { return postId_; }
    std::string ToString() const override;

private:
    std::string postId_;
};

class InviteResult final : public Result, public IInviteResult {
public:
    explicit InviteResult(const ::Engine::Services::FacebookAppRequestResult& result);
    const std::string& RequestId() const override { return requestId_; }
    const std::vector<std::string>& Recipients() const override { return recipients_; }
    std::string ToString() const override;

private:
    std::string requestId_;
    std::vector<std::string> recipients_;
};

}  // namespace Vantorin::Facebook
