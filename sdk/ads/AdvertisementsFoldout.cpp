#include "sdk/ads/AdvertisementsFoldout.h"

namespace Vantorin::Advertisements {

void AdvertisementsFoldout::FillContent(TesterGUI::IElementFactory& factory) {
    TesterGUI::ElementFactoryExtensions::AddLabel(factory, "Available ad units:");
}

}  // namespace Vantorin::Advertisements
