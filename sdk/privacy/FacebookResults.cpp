/*
 * Copies the answers of Facebook's SDK into result objects the rest of the program reads through
 * its own interfaces, and turns them into text for logs. Each constructor hands the shared part
 * (error, cancelled flag, dictionary, raw answer) to the base and then copies its own fields. Each
 * derived ToString writes its own values first and appends the base text, with the raw answer left
 * out for logins.
 */
#include "sdk/privacy/FacebookResults.h"

#include "platform/runtime/Format.h"

namespace Vantorin::Facebook {

using ::Engine::Format;

namespace {

const char* Presence(const std::optional<std::string>& secret) { return secret ? "<present>" : "<absent>"; }

// Joins with a comma and a space before each item once the text has content: "a" and "b" give "a,
// b", and an empty list gives an empty text.
std::string ListText(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

}  // namespace

Result::Result(const ::Engine::Services::FacebookResult& result)
    : error_(result.Error),
      cancelled_(result.Cancelled),
      resultDictionary_(result.ResultDictionary),
      rawResult_(result.RawResult) {}

std::string Result::BaseText(bool withRawResult) const {
    // The label stays "Result" in derived texts too, below the line that names the derived type.
    return Format("{0} :: Error={1}, Cancelled={2}\nRawResult:\n{3}\n", "Result", error_, cancelled_,
                  withRawResult ? rawResult_ : std::string("<not shown>"));
}

std::string Result::ToString() const { return BaseText(true); }

LoginResult::LoginResult(const ::Engine::Services::FacebookLoginResult& result, bool isLoggedIn)
    : Result(result), isLoggedIn_(isLoggedIn), authenticationTokenString_(result.AuthenticationToken) {
    // A login without an access token, such as a cancelled one, keeps the defaults: no user id, no
    // token string and no permissions. The base fields and the authentication token are already
    // set by then.
    if (!result.AccessToken) return;
    userId = result.AccessToken->UserId;
    accessTokenString_ = result.AccessToken->TokenString;
    expirationTime = result.AccessToken->ExpirationTime;
    permissions_ = result.AccessToken->Permissions;
}

std::string LoginResult::ToString() const {
    // A missing user id prints as an empty text, so it looks the same as an empty one.
    return Format("{0} :: IsLoggedIn={1}, AuthenticationTokenString={2}, ", "LoginResult", isLoggedIn_,
                  Presence(authenticationTokenString_)) +
           Format("UserId={0}, AccessTokenString={1}, ExpirationDate={2}\n{3}", userId.value_or(""),
                  Presence(accessTokenString_), expirationTime.ToString(), BaseText(false));
}

GraphApiResult::GraphApiResult(const ::Engine::Services::FacebookGraphResult& result)
    : Result(result), resultList_(result.ResultList), texture_(result.Texture) {}

std::string GraphApiResult::ToString() const {
    return Format("{0} :: HasTexture={1}\n{2}", "GraphApiResult", texture_ != nullptr, BaseText(true));
}

ShareResult::ShareResult(const ::Engine::Services::FacebookShareResult& result)
    : Result(result), postId_(result.PostId) {}

std::string ShareResult::ToString() const { return "ShareResult :: PostId=" + postId_ + "\n" + BaseText(true); }

InviteResult::InviteResult(const ::Engine::Services::FacebookAppRequestResult& result)
    : Result(result), requestId_(result.RequestId), recipients_(result.To) {}

std::string InviteResult::ToString() const {
    return Format("{0} :: RequestId={1}, Recipients={2}\n{3}", "InviteResult", requestId_, ListText(recipients_),
                  BaseText(true));
}

}  // namespace Vantorin::Facebook
