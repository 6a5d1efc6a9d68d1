#pragma once

// What the ads service broadcasts to the controllers that handle it.
namespace Vantorin::Advertisements::Events {

class IAdEvent {
public:
    virtual ~IAdEvent() = default;
};

class FullscreenAdShownEvent final : public IAdEvent {};
class FullscreenAdHiddenEvent final : public IAdEvent {};

template <class T>
class IAdEventHandler {
public:
    virtual ~IAdEventHandler() = default;
    virtual void OnAdEvent(const T& adEvent) = 0;
};

}  // namespace Vantorin::Advertisements::Events
