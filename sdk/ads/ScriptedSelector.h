#pragma once

#include "platform/core/CancellationToken.h"
#include "platform/core/Task.h"
#include "platform/core/TaskCompletionSource.h"
#include "sdk/ads/AdUnitContracts.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A selector whose answers a test gives, behind the real selector contract. Every SelectProvider call
// is kept with what it was offered; by default it waits until the test answers it (the answer arrives
// in the next frame, as a selection that waits would).
namespace Vantorin::Advertisements::Testing {

template <class T>
class ScriptedSelector final : public Vantorin::Advertisements::ISelector<T> {
public:
    using Provider = typename Vantorin::Advertisements::ISelector<T>::Provider;

    enum class Answer {
        Wait,            // pending until calls[i].answer is completed
        FirstCandidate,  // the first provider offered, at once
        Throw,           // fails with `failure`
    };

    struct Call {
        std::vector<Provider> candidates;
        std::string placement;
        bool immediate = false;
        ::Engine::CancellationToken token;
        ::Engine::TaskCompletionSource<Provider> answer;
    };

    Answer mode = Answer::Wait;
    std::string failure = "scripted selector failure";
    std::vector<Call> calls;
    int finished = 0;

    ::Engine::Task<Provider> SelectProvider(std::vector<Provider> providers, std::string placement, bool immediate,
                                            ::Engine::CancellationToken cancellationToken) override {
        Call call;
        call.candidates = std::move(providers);
        call.placement = std::move(placement);
        call.immediate = immediate;
        call.token = std::move(cancellationToken);
        calls.push_back(call);
        if (mode == Answer::Throw)
            return ::Engine::Tasks::FromException<Provider>(std::make_exception_ptr(std::runtime_error(failure)));
        if (mode == Answer::FirstCandidate)
            return ::Engine::Tasks::FromResult(call.candidates.empty() ? Provider() : call.candidates.front());
        return call.answer.Task();
    }
    void OnFinished(const T&) override { ++finished; }
};

}  // namespace Vantorin::Advertisements::Testing
