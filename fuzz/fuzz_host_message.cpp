// The host message path: delivery by name, the receiver's parse and queue, the drain that hands
// answers to the vendor components, their answer reads and discard lines.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/messages.hpp"
#include "engine/core/world.hpp"
#include "game/platform/common_sdk_component.hpp"
#include "game/platform/common_sdk_helper.hpp"
#include "game/platform/game_entry.hpp"
#include "game/platform/huawei_sdk_component.hpp"
#include "game/platform/ohayoo_sdk_component.hpp"
#include "game/platform/oppo_sdk_component.hpp"
#include "game/platform/vivo_sdk_component.hpp"
#include "game/platform/xiaomi_sdk_component.hpp"

namespace {

// Shared by every callback below; being written from the callbacks gives them an observable
// effect.
int g_calls = 0;

// Fills the four callback members that all five vendor components have in common, so an answer
// handed to a component finds a target to call.
template <class V>
void Listen(V* v) {
  auto count = [](int) { ++g_calls; };
  v->ADInitCallback = count;
  v->GameCenterCallback = count;
  v->ADVideoCallback = count;
  v->ADInsterVideoCallback = count;
}

// The static initialiser builds the scene on the first call only. Later inputs reuse the same
// world, so component state left by one input is still there for the next.
eng::World& TheWorld() {
  static std::unique_ptr<eng::World> world = [] {
    eng::Log::SetStderrEnabled(false);
    auto w = std::make_unique<eng::World>();
    w->ReplaceScene("Fuzz", [](eng::Scene&) {
      eng::SceneObject* entry = eng::SceneObject::Create("GameEntry");
      // The entry's component is disabled before the first tick, while its object still serves as
      // parent of the receiver and the vendor components.
      entry->AddComponent<ORV::GameEntry>()->SetEnabled(false);
      eng::SceneObject::Create("CommonSDK", entry)->AddComponent<ORV::CommonSDKComponent>();
      Listen(eng::SceneObject::Create("OPPOSDK", entry)->AddComponent<ORV::OPPOSDKComponent>());
      Listen(eng::SceneObject::Create("VIVOSDK", entry)->AddComponent<ORV::VIVOSDKComponent>());
      auto* huawei = eng::SceneObject::Create("HUAWEISDK", entry)->AddComponent<ORV::HUAWEISDKComponent>();
      Listen(huawei);
      // Set apart from Listen, which touches only the members common to all five components.
      huawei->HWLoginCallback = [](int) { ++g_calls; };
      Listen(eng::SceneObject::Create("OhayooSDK", entry)->AddComponent<ORV::OhayooSDKComponent>());
      Listen(eng::SceneObject::Create("XiaoMiSDK", entry)->AddComponent<ORV::XiaoMiSDKComponent>());
    });
    w->Tick(1.0f / 60.0f);
    return w;
  }();
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  eng::World& world = TheWorld();
  // Built with an explicit length, so zero bytes inside the input are kept and an empty input
  // posts an empty text.
  const std::string text(reinterpret_cast<const char*>(data), size);
  // As the host delivers it: posted by name, delivered at the start of the next frame.
  eng::Messages::Post(ORV::CommonSDKComponent::kReceiverName, ORV::CommonSDKHelper::kEntryMethod, text);
  world.Tick(1.0f / 60.0f);
  // A further frame lets a message queued during the first one drain before the next input is
  // posted.
  world.Tick(1.0f / 60.0f);
  return 0;
}
