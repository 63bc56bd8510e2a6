// The play scene (build index 2): the launch hill and the valley, the plane with its model parts,
// the slingshot with its bands, one camera per plane state and the upgrade camera, the distance
// counter, and the in-game window group with the flight's widgets inside its windows.
//
// Layout (metres): the plane rests at (0, 2, 11) facing +z, in front of the slingshot's fork at
// z = 12; the hill's top is at y = 0.5 and ends at z = 14, where the valley floor lies 20 m lower.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/audio.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"
#include "game/content/ad_content.hpp"
#include "game/content/content.hpp"
#include "game/content/cycle_content.hpp"
#include "game/content/flight_content.hpp"
#include "game/content/ui_content.hpp"
#include "game/content/flight_world.hpp"
#include "game/content/theme.hpp"
#include "game/core/audio_mgr.hpp"
#include "game/core/ui_sounds.hpp"
#include "game/economy/data_so.hpp"
#include "game/gameplay/camera_handler.hpp"
#include "game/gameplay/distance_counter.hpp"
#include "game/gameplay/distance_mgr.hpp"
#include "game/gameplay/my_joystick.hpp"
#include "game/gameplay/plane.hpp"
#include "game/gameplay/plane_drag_send_to_plane.hpp"
#include "game/gameplay/plane_explode_parts.hpp"
#include "game/gameplay/slingshot.hpp"
#include "game/gameplay/slingshot_mgr.hpp"
#include "game/gameplay/world_bounds.hpp"
#include "game/ui/in_game_group.hpp"
#include "game/ui/type_name.hpp"
#include "game/ui/ui_mgr.hpp"
#include "game/ui/windows.hpp"

namespace {

using eng::Material;
using eng::MeshRenderer;
using eng::MeshShape;
using eng::SceneObject;

Material Look(const char* name, float r, float g, float b) { return Material{name, glm::vec4(r, g, b, 1.0f)}; }

// A visible solid: a scaled primitive with one material.
SceneObject* Solid(const char* name, SceneObject* parent, MeshShape shape, glm::vec3 position, glm::vec3 scale,
                   const Material& look) {
  SceneObject* o = SceneObject::Create(name, parent);
  o->SetLocalPosition(position);
  o->SetLocalScale(scale);
  o->AddComponent<MeshRenderer>(shape, std::vector<Material>{look});
  return o;
}

// ---- sounds ------------------------------------------------------------------------------------

const eng::AudioClipPtr& UpgradeSound() {
  static const eng::AudioClipPtr clip = eng::AudioClip::Sweep("PlaneUpgrade", 0.6f, 440.0f, 880.0f, 0.4f);
  return clip;
}
const eng::AudioClipPtr& LaunchSound() {
  static const eng::AudioClipPtr clip = eng::AudioClip::Sweep("PlaneLaunch", 0.8f, 900.0f, 250.0f, 0.5f);
  return clip;
}
const eng::AudioClipPtr& CrashSound() {
  static const eng::AudioClipPtr clip = eng::AudioClip::Noise("PlaneCrash", 1.2f, 0.6f, 7);
  return clip;
}

// ---- landscape ---------------------------------------------------------------------------------

void BuildLandscape() {
  SceneObject* ground = SceneObject::Create("Ground");
  ground->SetPosition(glm::vec3(0.0f, flight_content::kGroundHeight, 0.0f));
  ground->SetLocalScale(glm::vec3(200.0f, 1.0f, 200.0f));  // the floor mesh is 10 x 10 at scale 1
  ground->AddComponent<eng::PlaneCollider>();  // its grass is drawn by the scenery (flight_world)

  // The hill under the slingshot: from the valley floor up to kHillTop, from z = -30 to kHillEdgeZ.
  const float height = flight_content::kHillTop - flight_content::kGroundHeight;
  const float depth = flight_content::kHillEdgeZ + 30.0f;
  SceneObject* hill = SceneObject::Create("LaunchHill");
  hill->SetPosition(glm::vec3(0.0f, flight_content::kHillTop - height * 0.5f, flight_content::kHillEdgeZ - depth * 0.5f));
  hill->SetLocalScale(glm::vec3(60.0f, height, depth));
  hill->AddComponent<eng::BoxCollider>();
  Material hillLook = Look("HillGrass", 0.42f, 0.66f, 0.32f);
  hillLook.gridSpacing = 10.0f;
  hillLook.gridColour = glm::vec4(0.32f, 0.54f, 0.26f, 0.5f);
  hill->AddComponent<MeshRenderer>(MeshShape::Box, std::vector<Material>{hillLook});

  // Trees, rocks, clouds and the distance markers every 50 m: looks only, nothing to crash into.
  flight_content::BuildScenery();

  // The world ends before the scenery does: from anywhere inside, the view reaches no farther than
  // the fog, and the fog no farther than the scenery.
  static_assert(flight_content::kWorldMax.z + flight_content::kViewDistance <= flight_content::kSceneryEndZ);
  static_assert(flight_content::kWorldMin.z >= flight_content::kSceneryStartZ);
  auto* bounds = SceneObject::Create("WorldBounds")->AddComponent<WorldBounds>();
  bounds->min = flight_content::kWorldMin;
  bounds->max = flight_content::kWorldMax;
}

// ---- the plane ---------------------------------------------------------------------------------

struct PlaneParts {
  Plane* plane = nullptr;
  SceneObject* bandAnchor = nullptr;
};

// One extra model part: a body of its own, held to the plane by a fixed joint until the crash.
SceneObject* ModelPart(const char* name, SceneObject& plane, eng::RigidBody* planeBody, glm::vec3 position,
                       glm::vec3 size, const Material& look) {
  SceneObject* part = Solid(name, &plane, MeshShape::Box, position, size, look);
  part->AddComponent<eng::RigidBody>(flight_content::kPartMass);
  part->AddComponent<eng::BoxCollider>();
  part->AddComponent<eng::FixedJoint>(planeBody);
  part->SetActive(false);  // the plane shows the parts of its level
  return part;
}

PlaneParts BuildPlane() {
  SceneObject* o = SceneObject::Create(flight_content::kPlaneName);
  o->SetTag("Player");
  o->SetPosition(glm::vec3(0.0f, 2.0f, 11.0f));
  auto* body = o->AddComponent<eng::RigidBody>(flight_content::kPlaneMass);
  // Hangs on the slingshot until the launch frees its position.
  body->SetConstraints(eng::RigidBodyConstraints::FreezeAll);
  o->AddComponent<eng::BoxCollider>(glm::vec3(0.6f, 0.6f, 2.4f));
  o->AddComponent<MeshRenderer>(MeshShape::Box, std::vector<Material>{Look("Fuselage", 0.9f, 0.2f, 0.15f)});

  // Wings and tailplane belong to the plane's own body (compound colliders): the widest and lowest
  // parts of the plane, so any landing touches the plane's body.
  const Material wingLook = Look("Wing", 0.97f, 0.84f, 0.3f);
  SceneObject* wings = Solid("Wings", o, MeshShape::Box, glm::vec3(0.0f, -0.1f, 0.2f), glm::vec3(3.0f, 0.12f, 0.9f), wingLook);
  wings->AddComponent<eng::BoxCollider>();
  SceneObject* tail = Solid("Tailplane", o, MeshShape::Box, glm::vec3(0.0f, 0.1f, -1.0f), glm::vec3(1.2f, 0.08f, 0.4f), wingLook);
  tail->AddComponent<eng::BoxCollider>();

  const Material partLook = Look("PlanePart", 0.3f, 0.32f, 0.36f);
  std::vector<eng::Ref<SceneObject>> parts = {
      ModelPart("Canopy", *o, body, glm::vec3(0.0f, 0.4f, 0.3f), glm::vec3(0.4f, 0.2f, 0.6f), partLook),
      ModelPart("TailFin", *o, body, glm::vec3(0.0f, 0.5f, -1.0f), glm::vec3(0.08f, 0.4f, 0.4f), partLook),
      ModelPart("EngineLeft", *o, body, glm::vec3(-0.9f, 0.1f, 0.3f), glm::vec3(0.25f, 0.25f, 0.7f), partLook),
      ModelPart("EngineRight", *o, body, glm::vec3(0.9f, 0.1f, 0.3f), glm::vec3(0.25f, 0.25f, 0.7f), partLook),
  };

  // Where the slingshot's bands hold the plane.
  SceneObject* anchor = SceneObject::Create("BandAnchor", o);
  anchor->SetLocalPosition(glm::vec3(0.0f, 0.0f, -1.2f));

  auto* plane = o->AddComponent<Plane>();
  plane->RB = body;
  plane->UpgradeClip = UpgradeSound();
  plane->LaunchedClip = LaunchSound();
  plane->CrashClip = CrashSound();
  plane->PlaneObjects = std::move(parts);
  o->AddComponent<PlaneDragSendToPlane>();
  o->AddComponent<PlaneExplodeParts>();
  flight_content::DressBiplane(*o);
  return {plane, anchor};
}

// ---- slingshot ---------------------------------------------------------------------------------

struct BandEnds {
  SceneObject* left;
  SceneObject* rest;
};

SceneObject* Band(const char* name, SceneObject* parent, const BandEnds& ends, SceneObject* pouch) {
  SceneObject* rope = SceneObject::Create(name, parent);
  // The shape is 2 long along its up axis at scale 1 (the cylinder); thin across.
  Solid("Shape", rope, MeshShape::Cylinder, glm::vec3(0.0f), glm::vec3(0.15f, 1.0f, 0.15f),
        Look("Band", 0.2f, 0.15f, 0.1f));
  auto* band = rope->AddComponent<Slingshot>();
  band->leftPoint = ends.left;
  band->rightPoint = pouch;
  band->rope = rope;
  band->target = ends.rest;
  return rope;
}

SlingShotMgr* BuildSlingshot(SceneObject* pouch, CameraHandler* cameras) {
  SceneObject* root = SceneObject::Create("Slingshot");
  root->SetPosition(glm::vec3(0.0f, flight_content::kHillTop, 12.5f));
  // Looks by level: 0-4 wood, 5-9 bronze, 10-14 silver, 15-19 gold, 20 and up crystal.
  const std::vector<Material> looks = {Look("SlingshotWood", 0.55f, 0.35f, 0.2f),
                                       Look("SlingshotBronze", 0.7f, 0.45f, 0.2f),
                                       Look("SlingshotSilver", 0.75f, 0.75f, 0.8f),
                                       Look("SlingshotGold", 0.95f, 0.75f, 0.15f),
                                       Look("SlingshotCrystal", 0.6f, 0.85f, 0.95f)};
  // Looks only: the plane is never stopped by its own slingshot.
  SceneObject* stem = Solid("Stem", root, MeshShape::Box, glm::vec3(0.0f, 0.35f, 0.0f), glm::vec3(0.3f, 0.7f, 0.3f), looks[0]);
  SceneObject* fork = Solid("Fork", root, MeshShape::Box, glm::vec3(0.0f, 0.8f, 0.0f), glm::vec3(4.3f, 0.25f, 0.3f), looks[0]);
  SceneObject* postL = Solid("PostLeft", root, MeshShape::Box, glm::vec3(-2.0f, 1.3f, 0.0f), glm::vec3(0.25f, 1.0f, 0.25f), looks[0]);
  SceneObject* postR = Solid("PostRight", root, MeshShape::Box, glm::vec3(2.0f, 1.3f, 0.0f), glm::vec3(0.25f, 1.0f, 0.25f), looks[0]);

  SceneObject* tipL = SceneObject::Create("TipLeft", root);
  tipL->SetLocalPosition(glm::vec3(-2.0f, 1.75f, 0.0f));
  SceneObject* tipR = SceneObject::Create("TipRight", root);
  tipR->SetLocalPosition(glm::vec3(2.0f, 1.75f, 0.0f));
  SceneObject* rest = SceneObject::Create("BandRest", root);
  rest->SetLocalPosition(glm::vec3(0.0f, 1.6f, 0.0f));
  Band("BandLeft", root, {tipL, rest}, pouch);
  Band("BandRight", root, {tipR, rest}, pouch);

  auto* mgr = root->AddComponent<SlingShotMgr>();
  mgr->materialList = looks;
  for (SceneObject* part : {stem, fork, postL, postR}) mgr->renderers.push_back(part->GetComponent<MeshRenderer>());
  mgr->cameraHandler = cameras;
  return mgr;
}

// ---- cameras -----------------------------------------------------------------------------------

SceneObject* FixedCamera(const char* name, SceneObject* parent, glm::vec3 position, glm::vec3 lookAt, float depth) {
  SceneObject* o = SceneObject::Create(name, parent);
  o->SetPosition(position);
  o->LookAt(lookAt);
  auto* camera = o->AddComponent<eng::Camera>();
  camera->depth = depth;
  camera->farClip = flight_content::kViewDistance + 30.0f;  // nothing shows beyond the fog
  return o;
}

SceneObject* ChaseCamera(const char* name, SceneObject* parent, SceneObject* plane, glm::vec3 offset) {
  SceneObject* o = FixedCamera(name, parent, plane->position() + offset, plane->position(), 0.0f);
  auto* follow = o->AddComponent<flight_content::FollowCamera>();
  follow->target = plane;
  follow->offset = offset;
  return o;
}

CameraHandler* BuildCameras(SceneObject* plane) {
  SceneObject* root = SceneObject::Create("Cameras");
  auto* handler = root->AddComponent<CameraHandler>();
  const glm::vec3 rest(0.0f, 2.0f, 11.0f);
  handler->cameras = {
      FixedCamera("CameraNone", root, glm::vec3(-9.0f, 6.0f, 3.0f), rest, 0.0f),
      FixedCamera("CameraAttached", root, glm::vec3(0.0f, 5.5f, -7.0f), glm::vec3(0.0f, 1.5f, 12.0f), 0.0f),
      FixedCamera("CameraDragging", root, glm::vec3(0.0f, 5.5f, -7.0f), glm::vec3(0.0f, 1.5f, 12.0f), 0.0f),
      ChaseCamera("CameraLaunched", root, plane, glm::vec3(0.0f, 3.0f, -9.0f)),
      ChaseCamera("CameraFlying", root, plane, glm::vec3(0.0f, 3.5f, -10.0f)),
      ChaseCamera("CameraCrashed", root, plane, glm::vec3(7.0f, 6.0f, -9.0f)),
  };
  // Shown over the state camera (higher depth) while the slingshot's new look is revealed.
  SceneObject* upgrade = FixedCamera("CameraUpgrade", root, glm::vec3(4.0f, 3.5f, 17.0f), glm::vec3(0.0f, 1.5f, 12.5f), 10.0f);
  upgrade->SetActive(false);
  handler->upgradeCamera = upgrade;
  return handler;
}

// ---- distance ----------------------------------------------------------------------------------

void BuildDistance(SceneObject* plane) {
  SceneObject::Create("DistanceMgr")->AddComponent<DistanceMgr>();

  // The running count's label, on a canvas of the play scene below the window group.
  SceneObject* canvas = SceneObject::Create("FlightHud");
  canvas->AddComponent<eng::UiRect>();
  auto* c = canvas->AddComponent<eng::Canvas>();
  c->sortingOrder = 150;
  c->referenceSize = theme::ReferenceSize();
  c->matchHeight = 0.5f;
  SceneObject* label = SceneObject::Create(flight_content::kDistanceLabelName, canvas);
  auto* rect = label->AddComponent<eng::UiRect>();
  rect->anchorMin = rect->anchorMax = glm::vec2(0.5f, 1.0f);
  rect->anchoredPosition = glm::vec2(0.0f, -260.0f);
  rect->sizeDelta = glm::vec2(600.0f, 100.0f);
  auto* text = label->AddComponent<eng::Text>();
  text->text = "0 米";
  text->fontSize = theme::FontSize("title");
  text->color = theme::Colour("text");
  text->alignment = eng::TextAlignment::Center;
  text->raycastTarget = false;
  label->SetActive(false);

  SceneObject* counterObject = SceneObject::Create("DistanceCounter", plane);
  auto* counter = counterObject->AddComponent<DistanceCounter>();
  counter->hiddenObject = label;
  counter->distanceText = text;
}

// ---- window content ----------------------------------------------------------------------------

using ui_content::Label;
using ui_content::Place;

// A hint that reads over grass and sky alike: white words on a dark rounded strip.
eng::Text* Hint(SceneObject& parent, glm::vec2 anchor, glm::vec2 position, glm::vec2 size, std::string text,
                const char* fontSize) {
  SceneObject* strip = SceneObject::Create("HintStrip", &parent);
  Place(*strip, anchor, position, size);
  auto* back = strip->AddComponent<eng::Image>();
  back->color = theme::Colour("hintStrip");
  back->sprite = eng::kSpriteRounded;
  back->raycastTarget = false;
  eng::Text* t = Label(*strip, "Hint", glm::vec2(0.5f), glm::vec2(0.0f), size, std::move(text), theme::FontSize(fontSize));
  t->color = theme::Colour("text");
  return t;
}

eng::Button* MakeButton(SceneObject& parent, const char* name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                        std::string text) {
  SceneObject* o = SceneObject::Create(name, &parent);
  Place(*o, anchor, position, size);
  const theme::ButtonStyle& look = theme::Button("primary");
  auto* face = o->AddComponent<eng::Image>();
  face->color = theme::Colour(look.background);
  face->sprite = eng::kSpriteRounded;
  auto* button = o->AddComponent<eng::Button>();
  Label(*o, "Text", glm::vec2(0.5f), glm::vec2(0.0f), size, std::move(text), theme::FontSize(look.fontSize))->color =
      theme::Colour(look.text);
  return button;
}

void AddJoystick(SceneObject& window) {
  // The area that takes the steering finger: the lower part of the screen.
  SceneObject* o = SceneObject::Create(flight_content::kJoystickName, &window);
  auto* area = o->AddComponent<eng::UiRect>();
  area->anchorMin = glm::vec2(0.0f, 0.0f);
  area->anchorMax = glm::vec2(1.0f, 0.45f);
  area->sizeDelta = glm::vec2(0.0f);
  o->AddComponent<eng::Image>()->color = theme::Colour("clear");  // invisible, takes presses

  SceneObject* base = SceneObject::Create("Background", o);
  auto* baseRect = Place(*base, glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(300.0f, 300.0f));
  auto* baseImage = base->AddComponent<eng::Image>();
  baseImage->color = theme::Colour("stickBase");
  baseImage->sprite = eng::kSpriteCircle;
  baseImage->raycastTarget = false;
  SceneObject* rim = SceneObject::Create("Rim", base);
  auto* rimRect = rim->AddComponent<eng::UiRect>();
  rimRect->anchorMin = glm::vec2(0.0f);
  rimRect->anchorMax = glm::vec2(1.0f);
  rimRect->sizeDelta = glm::vec2(0.0f);
  auto* rimImage = rim->AddComponent<eng::Image>();
  rimImage->color = theme::Colour("stickRim");
  rimImage->sprite = eng::kSpriteRing;
  rimImage->raycastTarget = false;
  SceneObject* knob = SceneObject::Create("Handle", base);
  auto* knobRect = Place(*knob, glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(120.0f, 120.0f));
  auto* knobImage = knob->AddComponent<eng::Image>();
  knobImage->color = theme::Colour("stickKnob");
  knobImage->sprite = eng::kSpriteCircle;
  knobImage->raycastTarget = false;

  auto* stick = o->AddComponent<MyJoyStick>();
  // The base appears under the finger and slides after it once the finger leaves its rim.
  stick->joystickType = JoystickType::Dynamic;
  stick->MoveThreshold = 1.0f;
  stick->background = baseRect;
  stick->handle = knobRect;
}

// Binds a button to a window's own handler when the window class has one.
template <class W>
void BindStartFly(W& window, eng::Button* button) {
  if constexpr (requires { window.startFlyButton = button; }) {
    window.startFlyButton = button;
  } else {
    // Until the window connects its own start-fly button: the handler it would run.
    button->onClick.Subscribe([] {
      if (Plane* plane = Plane::Instance()) plane->StartGame();
    });
  }
}

template <class W>
void BindReturn(W& window, eng::Button* button) {
  if constexpr (requires { window.ReturnBtnOnClick(); }) {
    eng::Ref<W> target(&window);
    button->onClick.Subscribe([target] {
      if (target) target->ReturnBtnOnClick();
    });
  } else {
    (void)window;
    button->object()->SetActive(false);  // nothing to go back with yet
  }
}

template <class W>
void BindResult(W& window, eng::Button* restart, eng::Button* reward) {
  if constexpr (requires { window.restartGameButton = restart; }) window.restartGameButton = restart;
  if constexpr (requires { window.rewardDoubleButton = reward; }) window.rewardDoubleButton = reward;
}

// The window of class W among the group's window objects (each named after its class).
template <class W>
W* WindowOf(SceneObject& group) {
  SceneObject* o = group.Find(ClassNameOf<W>());
  return o ? o->GetComponent<W>() : nullptr;
}

}  // namespace

void RegisterPlayTemplates() {
  RegisterEconomyAssetTypes();
  eng::Resources::AddTemplate("Singleton/AudioMgr", [](SceneObject& root) { root.AddComponent<AudioMgr>(); });
}

void BuildPlayScene(eng::Scene&) {
  eng::World& world = eng::World::Current();
  eng::Physics::SetGravity(flight_content::kGravity);
  flight_content::InstallWorldRaycaster(world);
  flight_content::SetUpSky(world);

  BuildLandscape();
  const PlaneParts plane = BuildPlane();
  CameraHandler* cameras = BuildCameras(plane.plane->object());
  BuildSlingshot(plane.bandAnchor, cameras);
  BuildDistance(plane.plane->object());
  cycle_content::BuildFinishLine(*plane.plane->object());
  BuildInGameGroup();
  SceneObject::Create("UiSounds")->AddComponent<UiSounds>();
}

namespace {

// The flight's widgets inside the in-game windows (the joystick in "ControllerWnd", ...), once the
// window objects exist.
void AddFlightWindowContent(SceneObject& inGameGroup) {
  if (auto* upgrade = WindowOf<UpgradePlaneWnd>(inGameGroup)) {
    eng::Button* start = MakeButton(*upgrade->object(), flight_content::kStartFlyButtonName, glm::vec2(0.5f, 0.0f),
                                    glm::vec2(0.0f, 260.0f), glm::vec2(520.0f, 150.0f), "开始飞行");
    BindStartFly(*upgrade, start);
    // The scene's part of starting a flight: the upgrade screen gives way to the drag hint. Run as a
    // delayed call, after the click: closing a window without an animation machine deactivates it
    // at once, which disconnects its start-fly handler before the click reaches it.
    eng::Ref<UpgradePlaneWnd> window(upgrade);
    start->onClick.Subscribe([window] {
      if (!window) return;
      window->Invoke("StartFlyScreens", 0.0f, [] {
        UIMgr::CloseWnd<UpgradePlaneWnd>();
        UIMgr::OpenWnd<DragPlaneWnd>();
      });
    });
  }
  if (auto* drag = WindowOf<DragPlaneWnd>(inGameGroup)) {
    SceneObject& w = *drag->object();
    Hint(w, glm::vec2(0.5f, 0.5f), glm::vec2(0.0f, -300.0f), glm::vec2(900.0f, 120.0f), "按住飞机向下拖动,松手发射", "subtitle");
    BindReturn(*drag, MakeButton(w, "ReturnBtn", glm::vec2(0.0f, 1.0f), glm::vec2(140.0f, -220.0f),
                                 glm::vec2(200.0f, 100.0f), "返回"));
  }
  if (auto* fly = WindowOf<FlyWnd>(inGameGroup)) {
    Hint(*fly->object(), glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -380.0f), glm::vec2(640.0f, 90.0f), "拖动摇杆操控飞机", "button");
  }
  if (auto* controller = WindowOf<ControllerWnd>(inGameGroup)) AddJoystick(*controller->object());
  if (auto* result = WindowOf<ResultWnd>(inGameGroup)) {
    SceneObject& w = *result->object();
    SceneObject* panel = SceneObject::Create("Panel", &w);
    Place(*panel, glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(860.0f, 900.0f));
    auto* card = panel->AddComponent<eng::Image>();
    card->color = theme::Colour("card");  // opaque: the flight behind must not show through
    card->sprite = eng::kSpriteRounded;
    Label(*panel, "Title", glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -100.0f), glm::vec2(760.0f, 120.0f), "飞行结束", theme::FontSize("title"));
    eng::Button* restart = MakeButton(*panel, "RestartBtn", glm::vec2(0.5f, 0.0f), glm::vec2(0.0f, 320.0f),
                                      glm::vec2(560.0f, 140.0f), "领取奖励");
    eng::Button* reward = MakeButton(*panel, "RewardDoubleBtn", glm::vec2(0.5f, 0.0f), glm::vec2(0.0f, 140.0f),
                                     glm::vec2(560.0f, 140.0f), "双倍奖励");
    BindResult(*result, restart, reward);
  }
}

}  // namespace

SceneObject* BuildInGameGroup() {
  SceneObject* group = SceneObject::Create("InGameGroup");
  ui_content::MakeRootCanvas(*group, 0);
  ui_content::AddWindow<InGameWnd>(*group);
  ui_content::AddWindow<UpgradePlaneWnd>(*group);
  ui_content::AddWindow<DragPlaneWnd>(*group);
  ui_content::AddWindow<FlyWnd>(*group);
  ui_content::AddWindow<ControllerWnd>(*group);
  ui_content::AddWindow<PauseWnd>(*group);
  ui_content::AddWindow<ResultWnd>(*group);
  auto* currency = ui_content::AddWindow<CurrencyWnd>(*group);
  AddFlightWindowContent(*group);
  AddAdWidgets(*group);
  cycle_content::AddCycleWindowContent(*group);
  // Last, so that a group made in a running scene finds its windows and their content.
  group->AddComponent<InGameGroup>()->OpenWindowArr = {currency};
  return group;
}
