#pragma once

// Every screen the facade opens.
#include "game/ui/AutoGpsAndSummonPopups.h"
#include "game/ui/ControlsTutorialPopup.h"
#include "game/ui/DialogPopups.h"
#include "game/ui/EmergencyPopups.h"
#include "game/ui/EndDayPopups.h"
#include "game/ui/FuelingUIPopup.h"
#include "game/ui/MenuView.h"
#include "game/ui/PackagesStoragePopup.h"
#include "game/ui/PurchasePopups.h"
#include "game/ui/RateUsPopup.h"
#include "game/ui/SettingsPopup.h"
#include "game/ui/TopBarView.h"
#include "game/ui/TruckPopups.h"
#include "game/ui/TutorialView.h"
