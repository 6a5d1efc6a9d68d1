/*
 * Decides, as deliveries are completed, whether to offer the rating popup, and remembers how the
 * player answered. TryShow() checks the saved record in turn for a past rating, enough new
 * deliveries and a showing earlier today; TryShowRateUs() wraps it so that standard exceptions end
 * as a logged "not shown". The feedback and rating handlers read the record through Record(), set
 * a flag and hand it to Save(), and these flags steer later offers.
 */
#include "game/ui/RateUsManager.h"

#include "game/core/GameAnalyticsManager.h"
#include "game/core/GameDataSaver.h"
#include "game/core/SaveRecords.h"
#include "game/ui/UIManager.h"
#include "platform/core/Debug.h"
#include "platform/core/SystemBrowser.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/UrlEscape.h"
#include "sdk/contracts/IRateMeService.h"
#include "sdk/foundation/core/Core.h"

#include <exception>

namespace Tollmere {

namespace {
constexpr const char* FeedbackSubject = "Tollmere Feedback";
constexpr const char* AppearanceFormat = "yyyy-MM-dd HH:mm:ss";

// The result is never null: without a saver or a stored record it is a fresh one, which is kept
// only if it is later passed to Save().
std::shared_ptr<RateUsDatabox> Record() {
    auto* saver = GameDataSaver::Instance();
    auto record = saver ? saver->GetRateUsData() : nullptr;
    return record ? record : std::make_shared<RateUsDatabox>();
}
}  // namespace

const RateUsSettings& RateUsManager::Settings() const {
    static const RateUsSettings defaults;
    return settings ? *settings : defaults;
}

// Without a saver the change is dropped silently.
void RateUsManager::Save(std::shared_ptr<RateUsDatabox> record) {
    auto* saver = GameDataSaver::Instance();
    if (!saver) return;
    saver->SetRateUsData(std::move(record));
    saver->SaveIfNeed(true);
}

int RateUsManager::GetRequiredDeliveriesForNextAppearance(const RateUsDatabox& record) const {
    const RateUsSettings& intervals = Settings();
    // Tested first, so until the popup has been shown once the first interval applies, even if
    // feedback was already sent.
    if (record.ShownPopupCounter == 0) return intervals.FirstAppearanceDeliveriesInterval;
    return record.WasFeedbackSent ? intervals.AfterFeedbackDeliveriesInterval : intervals.StandardDeliveriesInterval;
}

bool RateUsManager::TryShowRateUs(int currentDeliveries) {
    // It is asked from the delivery payment, which must go on whatever happens here.
    try {
        return TryShow(currentDeliveries);
    } catch (const std::exception& error) {
        Engine::Debug::LogError(std::string("RateUsManager: the popup could not be offered: ") + error.what());
        return false;
    }
}

bool RateUsManager::TryShow(int currentDeliveries) {
    auto record = Record();
    if (record->WasRated) return false;
    // Counts deliveries since the last showing: with an interval of 5 and a last count of 10, 14
    // is refused and 15 passes.
    if (currentDeliveries - record->LastAppearanceDeliveriesCount < GetRequiredDeliveriesForNextAppearance(*record))
        return false;
    if (!record->LastTimeAppearance.empty()) {
        Engine::DateTime last;
        if (Engine::DateTime::TryParse(record->LastTimeAppearance, last, Engine::CultureInfo::CurrentCulture())) {
            // Compares calendar days and not elapsed hours, so a showing just before midnight does
            // not block one just after it.
            if (last.Date() == Engine::DateTime::Now().Date()) return false;
        } else {
            // Written in the culture of its day; after a culture change it may not read back.
            Engine::Debug::LogWarning("RateUsManager: the last showing's time \"" + record->LastTimeAppearance +
                                      "\" does not read as a date; it counts as not today");
        }
    }
    // Comes before the record is changed: if showing throws, the counter, time and delivery count
    // stay as they were.
    if (auto* ui = UIManager::Instance()) ui->ShowRateUsPopup();
    record->ShownPopupCounter += 1;
    record->LastTimeAppearance =
        Engine::DateTime::Now().ToString(AppearanceFormat, Engine::CultureInfo::CurrentCulture());
    record->LastAppearanceDeliveriesCount = currentDeliveries;
    Save(record);
    GameAnalyticsManager::ReportRateUsAction("shown");
    return true;
}

void RateUsManager::OnLikeClick() { GameAnalyticsManager::ReportRateUsAction("like"); }
void RateUsManager::OnDislikeClick() { GameAnalyticsManager::ReportRateUsAction("dislike"); }

std::string RateUsManager::FeedbackUrl() const {
    std::string subject = Engine::UrlEscape::FormEncode(FeedbackSubject);
    // Form encoding writes a space as "+", which a mail link would show literally, so
    // "Tollmere+Feedback" becomes "Tollmere%20Feedback". A real plus is already "%2B". The search
    // resumes three characters on, behind the inserted "%20".
    for (std::size_t at = subject.find('+'); at != std::string::npos; at = subject.find('+', at + 3))
        subject.replace(at, 1, "%20");
    return "mailto:" + supportEmail + "?subject=" + subject + "&body=";
}

void RateUsManager::OnFeedbackClick() {
    auto record = Record();
    record->WasFeedbackSent = true;
    Save(record);
    GameAnalyticsManager::ReportRateUsAction("feedback");
    Engine::SystemBrowser::OpenUrl(FeedbackUrl());
}

void RateUsManager::OnRateUsClick() {
    auto record = Record();
    // From now on TryShow() stops at its first check, until ResetData() stores a fresh record.
    record->WasRated = true;
    Save(record);
    GameAnalyticsManager::ReportRateUsAction("rate");
    if (auto review = Vantorin::Core::GetService<Vantorin::RateMe::IRateMeService>()) review->LaunchReviewFlow();
}

void RateUsManager::ResetData() { Save(std::make_shared<RateUsDatabox>()); }

// Lifts only the once-a-day limit; the delivery interval and a past rating still count.
void RateUsManager::ResetLastAppearanceDate() {
    auto record = Record();
    record->LastTimeAppearance.clear();
    Save(record);
}

}  // namespace Tollmere
