// State machines and entities: switch order, the timer, states made on demand.
#include <string>
#include <vector>

#include "engine/testing/fixture.hpp"
#include "game/core/entity.hpp"
#include "game/gameplay/attached_state.hpp"
#include "game/gameplay/crashed_state.hpp"
#include "game/gameplay/draging_state.hpp"
#include "game/gameplay/flying_state.hpp"
#include "game/gameplay/launched_state.hpp"

namespace {

using eng::LogLevel;

// Shared by all the states below, so the order of hooks across two states can be checked in one
// list.
std::vector<std::string> journal;

// Records its hooks with the machine's timer at that moment.
template <const char* Name>
class Recording : public State {
 public:
  // The machine files a state under this name: it is the key in States() and the text in the
  // duplicate error.
  static constexpr const char* kStateName = Name;
  // The base hook goes first because Note reads the timer through curFSM.
  void OnInit(FSM& fsm) override {
    State::OnInit(fsm);
    Note("init");
  }
  void OnEnter() override { Note("enter"); }
  void OnUpdate() override {
    Note("update");
    timers.push_back(curFSM->CurStateTimer());
  }
  void OnExit() override { Note("exit"); }
  std::vector<float> timers;

 private:
  // The number is cut to four characters: 0.5 becomes 0.500000 and then 0.50. A timer of 10 or
  // more would keep fewer decimals.
  void Note(const char* hook) {
    journal.push_back(std::string(Name) + "." + hook + "@" + std::to_string(curFSM->CurStateTimer()).substr(0, 4));
  }
};

// A string literal cannot be a template argument, but a named array with static storage can. Two
// arrays give two distinct state types.
constexpr char kA[] = "A";
constexpr char kB[] = "B";
using StateA = Recording<kA>;
using StateB = Recording<kB>;

// Replaces its own entity's machine from inside the machine's tick.
class Replacing : public State {
 public:
  static constexpr const char* kStateName = "Replacing";
  // The owner is read before the swap. After SetCurFSM the method touches the file's journal and
  // no member, since the machine this state belongs to has just been replaced.
  void OnUpdate() override {
    Entity* owner = curFSM->Owner();
    owner->SetCurFSM(std::make_unique<FSM>(owner));
    journal.push_back("replaced");
  }
};

class FsmTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    journal.clear();
  }
  using Lines = std::vector<std::string>;
};

// Covers a switch to a new state and one to the state already current. In both the timer is reset
// before the exit hook, so the old state cannot read there how long it ran.
TEST_F(FsmTest, SwitchingExitsTheOldStateThenEntersTheNewWithTheTimerAtZero) {
  FSM fsm;
  fsm.SwitchState<StateA>();
  fsm.OnUpdate(0.5f);
  journal.clear();

  fsm.SwitchState<StateB>();
  // The new state is made (its OnInit sees the old timer) before the switch resets the timer.
  EXPECT_EQ(journal, (Lines{"B.init@0.50", "A.exit@0.00", "B.enter@0.00"}));
  journal.clear();

  fsm.OnUpdate(0.25f);
  // B already exists, so there is no second init line; the timer falls from 0.25 to 0 before the
  // exit.
  fsm.SwitchState<StateB>();  // to the current state: both hooks again
  EXPECT_EQ(journal, (Lines{"B.update@0.25", "B.exit@0.00", "B.enter@0.00"}));
  EXPECT_EQ(fsm.CurStateTimer(), 0.0f);
}

// SetCurState runs the same exit and enter hooks as SwitchState but leaves the timer alone, so all
// three lines below show 1.00.
TEST_F(FsmTest, WritingTheCurrentStateKeepsTheTimerAndNullLeavesNoState) {
  FSM fsm;
  StateA* a = fsm.GetState<StateA>();
  fsm.SetCurState(a);
  fsm.OnUpdate(1.0f);
  journal.clear();
  // The argument is evaluated first, which makes B and runs its init before A is left.
  fsm.SetCurState(fsm.GetState<StateB>());
  EXPECT_EQ(journal, (Lines{"B.init@1.00", "A.exit@1.00", "B.enter@1.00"}));
  journal.clear();
  // Switching to null still resets the timer and exits B, but there is no state to enter.
  fsm.SwitchState(nullptr);
  EXPECT_EQ(journal, (Lines{"B.exit@0.00"}));
  EXPECT_EQ(fsm.CurState(), nullptr);
  fsm.OnUpdate(0.5f);  // only the timer moves
  EXPECT_EQ(fsm.CurStateTimer(), 0.5f);
  EXPECT_EQ(journal.size(), 1u);
}

// GetState makes the state on the first call and returns the same one afterwards. AddState on an
// existing name logs an error and hands back the existing state, without a second init.
TEST_F(FsmTest, StatesAreMadeOnceAndADuplicateAddIsRefused) {
  FSM fsm;
  StateA* a = fsm.GetState<StateA>();
  EXPECT_EQ(fsm.GetState<StateA>(), a);
  EXPECT_EQ(a->curFSM, &fsm);
  EXPECT_EQ(fsm.AddState<StateA>(), a);
  EXPECT_EQ(journal, (Lines{"A.init@0.00"}));
  EXPECT_EQ(log().texts(LogLevel::Error), (Lines{"状态已存在: A"}));
  EXPECT_EQ(fsm.States().size(), 1u);
  EXPECT_EQ(fsm.States().count("A"), 1u);
}

TEST_F(FsmTest, AnEntityIsMadeWithThePlanesThreeStatesAndNoCurrentState) {
  auto* entity = eng::SceneObject::Create("plane")->AddComponent<Entity>();
  FSM& fsm = entity->curFSM();
  EXPECT_EQ(fsm.Owner(), entity);
  EXPECT_EQ(fsm.CurState(), nullptr);
  std::vector<std::string> names;
  // This walk gives the names in alphabetical order, Flying before Launched, while CreationOrder
  // keeps the order in which they were made. The two checks below therefore expect different
  // lists.
  for (const auto& [name, state] : fsm.States()) {
    names.push_back(name);
    EXPECT_EQ(state->curFSM, &fsm);
  }
  EXPECT_EQ(names, (Lines{"DragingState", "FlyingState", "LaunchedState"}));
  EXPECT_EQ(fsm.CreationOrder(), (Lines{"DragingState", "LaunchedState", "FlyingState"}));
  EXPECT_EQ(fsm.GetState<FlyingState>()->StateType(), PlaneStateType::Flying);

  // States it did not add are made on the first switch to them.
  fsm.SwitchState<AttachedState>();
  fsm.SwitchState<CrashedState>();
  EXPECT_EQ(fsm.CurState(), fsm.GetState<CrashedState>());
  // Three from the entity plus the two made by the switches.
  EXPECT_EQ(fsm.States().size(), 5u);
  EXPECT_EQ(fsm.CreationOrder(),
            (Lines{"DragingState", "LaunchedState", "FlyingState", "AttachedState", "CrashedState"}));
}

TEST_F(FsmTest, TheEntityTicksItsMachineEveryFrameAfterAdvancingTheTimer) {
  auto* entity = eng::SceneObject::Create("plane")->AddComponent<Entity>();
  // This tick passes before StateA is current. The switch then zeroes the timer, so the first
  // recorded value is 0.02 and not 0.04.
  Tick(1, 0.02f);
  entity->curFSM().SwitchState<StateA>();
  Tick(3, 0.02f);
  const auto& timers = entity->curFSM().GetState<StateA>()->timers;
  ASSERT_EQ(timers.size(), 3u);
  // The timer advances before the state's update, so the first update sees one full step and the
  // third sees three: 0.06. The tolerance allows for float sums.
  EXPECT_NEAR(timers[0], 0.02f, 1e-6f);
  EXPECT_NEAR(timers[2], 0.06f, 1e-6f);
}

TEST_F(FsmTest, AnEntityReadsAMachineIntoBeingAndACopyGetsItsOwn) {
  eng::Resources::AddTemplate("Plane", [](eng::SceneObject& root) { root.AddComponent<Entity>(); });
  eng::SceneObject* tpl = eng::Resources::LoadTemplate("Plane");
  Entity* original = tpl->GetComponent<Entity>();
  FSM& templateMachine = original->curFSM();  // no creation hook ran: made on this read
  EXPECT_TRUE(templateMachine.States().empty());
  EXPECT_EQ(templateMachine.Owner(), original);

  Entity* copy = world().Instantiate(*tpl)->GetComponent<Entity>();
  // With a shared machine, a switch on one plane would change the other as well.
  EXPECT_NE(&copy->curFSM(), &templateMachine);
  EXPECT_EQ(copy->curFSM().Owner(), copy);
  // Unlike the template, the copy has been through the creation hook, which adds the three plane
  // states.
  EXPECT_EQ(copy->curFSM().States().size(), 3u);
}

TEST_F(FsmTest, AMachineReplacedDuringItsOwnTickFinishesTheTick) {
  auto* entity = eng::SceneObject::Create("plane")->AddComponent<Entity>();
  entity->curFSM().SwitchState<Replacing>();
  // Kept for comparing addresses; it is not dereferenced after the tick, when the old machine may
  // be gone.
  FSM* before = &entity->curFSM();
  Tick(1, 0.02f);
  EXPECT_EQ(journal, (Lines{"replaced"}));
  EXPECT_NE(&entity->curFSM(), before);
  EXPECT_EQ(entity->curFSM().CurState(), nullptr);
  Tick(1, 0.02f);
  // The new machine has no current state, so a second tick adds no line. Had the old one still
  // been ticked, there would be two.
  EXPECT_EQ(journal.size(), 1u);
}

}  // namespace
