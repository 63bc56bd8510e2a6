#include "apps/glider/game_run.hpp"

#include <cstdio>
#include <filesystem>

#include "engine/http/http.hpp"
#include "engine/java/java.hpp"
#include "engine/settings/settings.hpp"
#include "game/ads/ad_asset_types.hpp"
#include "game/content/content.hpp"
#include "game/core/scene_names.hpp"
#include "game/core/settings_keys.hpp"
#include "game/platform/host_setup.hpp"

bool ScriptedPlayer::AfterFrame() {
  if (!consent_.finished()) {
    if (!consent_.AfterFrame()) return false;
    if (!consent_.succeeded()) return true;
    flight_ = std::make_unique<AutoplayCycles>(world_, flights_);
    return false;
  }
  if (!flight_->AfterFrame()) return false;
  // The game's requests in flight (the reporter's) are answered before the player leaves.
  if (drainStart_ < 0.0) drainStart_ = world_.time();
  return eng::Http::Current().pendingCount() == 0 || world_.time() - drainStart_ > kDrainSeconds;
}

std::string ScriptedPlayer::failure() const {
  if (!consent_.succeeded()) return "before the menu: " + consent_.failure();
  return flight_ ? flight_->failure() : std::string();
}

void StartupMarks::AfterFrame() {
  if (!firstFrame_) {
    firstFrame_ = true;
    eng::Log::Info("glider: first frame done");
  }
  if (!menu_ && world_.activeScene().name() == scene_names::kMenu) {
    menu_ = true;
    eng::Log::Info("glider: menu scene active");
  }
}

namespace {

// The game's part of a replay checkpoint: the plane's pose and the coins.
void ProbeGameState(eng::World& world, eng::JsonValue& state) {
  if (const eng::SceneObject* plane = world.FindWithTagFirst("Player")) {
    const glm::vec3 p = plane->position();
    const glm::quat q = plane->rotation();
    eng::JsonValue pose = eng::JsonValue::Array();
    for (float v : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) pose.Push(eng::JsonValue(v));
    state.Set("plane", std::move(pose));
  }
  state.Set("coins", eng::JsonValue(eng::SettingsStore::Current().GetInt("CurrentCoinNum", 0)));
}

}  // namespace

int RunGame(GameOptions o, int (*windowRun)(GameRun&)) {
  // One copy of the game per data folder: two would overwrite each other's stored progress.
  const std::string storePath = o.dataDir.empty() ? eng::SettingsStore::DefaultPath()
                                                  : (std::filesystem::path(o.dataDir) / "settings.db").string();
  const std::string dataFolder = std::filesystem::path(storePath).parent_path().string();
  eng::DataFolderLock folderLock;
  std::string lockError;
  const eng::DataFolderLock::Result locked = folderLock.Acquire(dataFolder, &lockError);
  if (locked == eng::DataFolderLock::Result::Busy) {
    std::fprintf(stderr, "glider: another copy of the game is using the data folder \"%s\"\n", dataFolder.c_str());
    return 3;
  }
  if (locked == eng::DataFolderLock::Result::Failed)
    eng::Log::Warning("glider: the data folder \"" + dataFolder + "\" is not locked against a second copy: " + lockError);

  // A replay reads its whole file first: a file of another build, damaged or cut, is refused
  // before anything runs.
  std::unique_ptr<eng::Player> player;
  if (!o.replayFile.empty()) {
    player = std::make_unique<eng::Player>();
    std::string error;
    if (!player->Load(o.replayFile, &error)) {
      std::fprintf(stderr, "glider: %s\n", error.c_str());
      return 2;
    }
    player->controls().speed = o.replaySpeed;
    if (player->withoutEnd()) eng::Log::Warning("replay: " + player->warning());
    if (const std::optional<int> n = player->options().GetInt("autoplay")) {
      if (*n < 1 || *n > kMaxAutoplayFlights) {
        std::fprintf(stderr, "glider: replay file %s is damaged: its header's autoplay is %d flights\n",
                     o.replayFile.c_str(), *n);
        return 2;
      }
      o.autoplay = true;
      o.autoplayFlights = *n;
    }
  }

  // A settings file is checked against the known keys (game/core/settings_keys.cpp) before any of
  // it is used; a broken one stops the game with errors naming the key or the position.
  ORV::UseSettingKeys();
  if (player && !eng::Config::Restore(player->settings())) {
    std::fprintf(stderr, "glider: the settings recorded in %s cannot be put in force\n", o.replayFile.c_str());
    return 2;
  }
  if (!o.configFile.empty() && !eng::Config::LoadFile(o.configFile)) {
    std::fprintf(stderr, "glider: settings file %s refused (see the errors above)\n", o.configFile.c_str());
    return 2;
  }
  // A variant folder holds only what it changes; everything else comes from the game's own assets.
  const std::string defaultAssets = eng::Resources::FindDefaultAssetFolder();
  eng::Resources::SetAssetFolder(eng::Config::String("assetFolder", defaultAssets));
  if (eng::Resources::assetFolder() != defaultAssets) eng::Resources::SetFallbackAssetFolder(defaultAssets);
  ORV::ADFrame::RegisterAdAssetTypes();
  // Without a Java side the game still starts: the entry then runs it as a development build. The VM
  // comes up on its own thread while the first scene is built; the first call to it waits.
  // A replay has no Java side: the host's answers come from its file.
  if (!player || eng::Config::String(ORV::kHostModeSetting, "embedded") == "none") ORV::StartHostFromSettings(true);
  ORV::ConfigureHttpsFromSettings();

  eng::SettingsStore store;
  store.Open(storePath);
  eng::SettingsStore::SetCurrent(&store);
  if (player) {
    std::string error;
    if (!player->FillStore(store, &error)) {
      std::fprintf(stderr, "glider: %s\n", error.c_str());
      eng::SettingsStore::SetCurrent(nullptr);
      return 2;
    }
    player->SetStateProbe(&ProbeGameState);
    player->Install();
  }
  std::unique_ptr<eng::Recorder> recorder;
  if (!o.recordFile.empty()) {
    recorder = std::make_unique<eng::Recorder>();
    eng::JsonValue options = eng::JsonValue::Object();
    if (o.autoplay) options.Set("autoplay", eng::JsonValue(o.autoplayFlights));
    std::string error;
    if (!recorder->Open(o.recordFile, store, options, &error)) {
      std::fprintf(stderr, "glider: %s\n", error.c_str());
      eng::SettingsStore::SetCurrent(nullptr);
      return 2;
    }
    recorder->SetStateProbe(&ProbeGameState);
    recorder->Install();
  }

  int exitCode = 0;
  {
    eng::World world;
    world.SetScreenSize(eng::Config::Int("screenWidth", 1080), eng::Config::Int("screenHeight", 1920));
    RegisterGameContent(world);
    world.LoadScene(world.BuildIndexOf(scene_names::kStart));
    std::unique_ptr<ScriptedPlayer> pilot = o.autoplay ? std::make_unique<ScriptedPlayer>(world, o.autoplayFlights) : nullptr;
    StartupMarks marks(world);
    GameRun run{o, world, pilot.get(), marks, recorder.get(), player.get()};
    run.judgePilot = !player || !player->withoutEnd();
    exitCode = o.headless || !windowRun ? RunHeadless(run) : windowRun(run);
    if (player && run.windowOpened) {
      const bool cutShort = (o.frames != 0 && world.frameCount() >= static_cast<std::uint64_t>(o.frames)) ||
                            (!o.headless && world.frameCount() < player->endFrame());
      if (!cutShort && player->divergence().empty() && player->CheckEnd(world) && player->withoutEnd())
        eng::Log::Warning("replay: reached frame " + std::to_string(world.frameCount()) +
                          ", the last the recording holds; the game stopped there before finishing the recording");
      if (!player->divergence().empty()) exitCode = 4;
      player->Uninstall();
    }
    if (recorder) recorder->Finish(world);
    // A replay that diverged has said where; the scripted player's verdict would only repeat it.
    const bool diverged = player && !player->divergence().empty();
    if (pilot && run.judgePilot && !pilot->succeeded() && run.windowOpened && !diverged) {
      if (pilot->finished())
        eng::Log::Error("glider: the scripted flight failed: " + pilot->failure());
      else
        eng::Log::Error("glider: the scripted flight had not reached the result window after " +
                        std::to_string(world.frameCount()) + " frames; give it more --frames (or none)");
    }
  }
  eng::SettingsStore::SetCurrent(nullptr);
  // A run shorter than the VM's start (--frames 1) lets it finish before the process's statics go.
  eng::Java::Available();
  return exitCode;
}
