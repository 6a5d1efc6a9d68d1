#include "sdk/privacy/FacebookResults.h"

#include "platform/runtime/Format.h"

namespace Vantorin::Facebook {

using ::Engine::Format;

namespace {

const char* Presence(const std::optional<std::string>& secret) { return secret ? "<present>" : "<absent>"; }

std::string ListText(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

}  // namespace

Result::Result(const ::Engine::Services::FacebookResult& result)
    : error(result.Error),
      cancelled(result.Cancelled),
      resultDictionary(result.ResultDictionary),
      rawResult(result.RawResult) {}

std::string Result::BaseText(bool withRawResult) const {
    return Format("{0} :: Error={1}, Cancelled={2}\nRawResult:\n{3}\n", "Result", error, cancelled,
                  withRawResult ? rawResult : std::string("<not shown>"));
}

std::string Result::ToString() const { return BaseText(true); }

LoginResult::LoginResult(const ::Engine::Services::FacebookLoginResult& result, bool isLoggedIn)
    : Result(result), isLoggedIn(isLoggedIn), authenticationTokenString(result.AuthenticationToken) {
    if (!result.AccessToken) return;
    userId = result.AccessToken->UserId;
    accessTokenString = result.AccessToken->TokenString;
    expirationTime = result.AccessToken->ExpirationTime;
    permissions = result.AccessToken->Permissions;
}

std::string LoginResult::ToString() const {
    return Format("{0} :: IsLoggedIn={1}, AuthenticationTokenString={2}, ", "LoginResult", isLoggedIn,
                  Presence(authenticationTokenString)) +
           Format("UserId={0}, AccessTokenString={1}, ExpirationDate={2}\n{3}", userId.value_or(""),
                  Presence(accessTokenString), expirationTime.ToString(), BaseText(false));
}

GraphApiResult::GraphApiResult(const ::Engine::Services::FacebookGraphResult& result)
    : Result(result), resultList(result.ResultList), texture(result.Texture) {}

std::string GraphApiResult::ToString() const {
    return Format("{0} :: HasTexture={1}\n{2}", "GraphApiResult", texture != nullptr, BaseText(true));
}

ShareResult::ShareResult(const ::Engine::Services::FacebookShareResult& result)
    : Result(result), postId(result.PostId) {}

std::string ShareResult::ToString() const { return "ShareResult :: PostId=" + postId + "\n" + BaseText(true); }

InviteResult::InviteResult(const ::Engine::Services::FacebookAppRequestResult& result)
    : Result(result), requestId(result.RequestId), recipients(result.To) {}

std::string InviteResult::ToString() const {
    return Format("{0} :: RequestId={1}, Recipients={2}\n{3}", "InviteResult", requestId, ListText(recipients),
                  BaseText(true));
}

}  // namespace Vantorin::Facebook
