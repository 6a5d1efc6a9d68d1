/*
 * Turns the signing records into JSON text, registering the cross-promotion types on each call so
 * that callers need no earlier set-up for it.
 */
#include "sdk/crosspromo/SignRequest.h"

#include "sdk/crosspromo/CrossPromoTypes.h"
#include "sdk/foundation/json/Json.h"

namespace Vantorin::CrossPromo::WaterfallSource {

std::string SignRequest::ToString() const {
    RegisterCrossPromoTypes();
    return Json::SerializeToString(*this, false);
}

std::string SignResponse::ToString() const {
    RegisterCrossPromoTypes();
    return Json::SerializeToString(*this, false);
}

}  // namespace Vantorin::CrossPromo::WaterfallSource
