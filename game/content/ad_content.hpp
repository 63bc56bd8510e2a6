#pragma once
// The advertising content: the ad manager's object in the menu scene, and the native-advert buttons
// on the in-game windows where a player meets them.
#include "engine/core/scene_object.hpp"
#include "game/ads/native_type.hpp"

// The "ADMgr" object of the menu scene. The manager keeps itself across loads; the copy a later
// menu load makes removes itself. It lives here, not in the start scene, so no advert is requested
// before the consent and the vendor SDK chain. With the setting "adTrace" on, the trace panel too.
eng::SceneObject* AddAdManager();

// A "NativeAdBtn" child of `window`: a button that requests a native advert of `type` per click.
eng::SceneObject* AddNativeAdButton(eng::SceneObject& window, ORV::ADFrame::NativeType type);

// The native buttons of the in-game group: "PauseWnd" (Other, through the rules) and "ResultWnd"
// (Result, always requested). Called by BuildInGameGroup once the window objects exist.
void AddAdWidgets(eng::SceneObject& inGameGroup);
