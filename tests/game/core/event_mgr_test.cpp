// The event bus: registration order, removal of the most recent registration, null callbacks, kinds.
// The table lives for the process, so every test uses ids of its own.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/testing/fixture.hpp"
#include "game/core/event_mgr.hpp"

namespace {

using eng::LogLevel;

// Filled by the callbacks below. Raise empties it before raising; a test that uses CallEvent
// directly sees whatever was added since SetUp.
std::vector<std::string> calls;

void F() { calls.push_back("f"); }
void G() { calls.push_back("g"); }
void Payload(int v) { calls.push_back("payload " + std::to_string(v)); }
// Records nothing, so a test sees it through the exception and not through calls.
void Throws() { throw std::runtime_error("listener failed"); }

// The name tells two targets of the same function apart, and the second method gives another
// function on the same target, so a test can vary either half of a bound callback.
struct Listener {
  std::string name;
  void OnEvent() { calls.push_back(name); }
  void OnOther() { calls.push_back(name + " other"); }
};

class EventMgrTest : public eng::testing::WorldTest {
 protected:
  // calls has file scope and would otherwise carry entries over from the test before.
  void SetUp() override {
    WorldTest::SetUp();
    calls.clear();
  }
  // Raises `id` and returns what ran.
  std::vector<std::string> Raise(EventIDEnum id) {
    // Clearing first makes the result the work of this one raise, and returning a copy lets two
    // raises be compared. If a callback throws, nothing is returned, so a test of that reads calls
    // itself.
    calls.clear();
    EventMgr::CallEvent(id);
    return calls;
  }
  using Calls = std::vector<std::string>;
};

// Registrations are counted, not merged: two adds of F give two runs, the first removal leaves one
// and the second leaves none.
TEST_F(EventMgrTest, ACallbackAddedTwiceRunsTwiceAndEachRemovalTakesOneAway) {
  const auto id = EventIDEnum::TimeYearChange;
  EventMgr::AddHandler(id, &F);
  EventMgr::AddHandler(id, &F);
  EXPECT_EQ(Raise(id), (Calls{"f", "f"}));
  EventMgr::RemoveHandler(id, &F);
  EXPECT_EQ(Raise(id), (Calls{"f"}));
  EventMgr::RemoveHandler(id, &F);
  EXPECT_EQ(Raise(id), Calls{});
  EventMgr::RemoveHandler(id, &F);  // not registered any more: nothing changes
  EXPECT_EQ(Raise(id), Calls{});
  // The emptied entry stays, still of the parameterless kind.
  EventMgr::AddHandler<int>(id, &Payload);
  // The count covers the whole test: the refused int callback logs the single error, so the
  // removal without a match above logged none.
  EXPECT_EQ(log().texts(LogLevel::Error).size(), 1u);
}

// Five registrations give f, g, a, b, a. The target a is there twice with b between, so that the
// place of a removed entry can be read from the next raise.
TEST_F(EventMgrTest, CallbacksRunInRegistrationOrderAndRemovalTakesTheMostRecentOfTheSameTarget) {
  const auto id = EventIDEnum::TimeSeasonChange;
  Listener a{"a"}, b{"b"};
  EventMgr::AddHandler(id, &F);
  EventMgr::AddHandler(id, &G);
  EventMgr::AddHandler(id, EventCallback<>::Bind<&Listener::OnEvent>(&a));
  EventMgr::AddHandler(id, EventCallback<>::Bind<&Listener::OnEvent>(&b));
  EventMgr::AddHandler(id, EventCallback<>::Bind<&Listener::OnEvent>(&a));
  EXPECT_EQ(Raise(id), (Calls{"f", "g", "a", "b", "a"}));

  // Same function on another target, or another function on the same target, is not a match.
  Listener c{"c"};
  // Neither removal finds an entry, since a match needs both the function and the target to be
  // equal. The unchanged sequence after them shows that a near match is not taken instead.
  EventMgr::RemoveHandler(id, EventCallback<>::Bind<&Listener::OnEvent>(&c));
  EventMgr::RemoveHandler(id, EventCallback<>::Bind<&Listener::OnOther>(&a));
  EXPECT_EQ(Raise(id), (Calls{"f", "g", "a", "b", "a"}));

  // Taking the later a leaves f, g, a, b; taking the earlier one would have left f, g, b, a.
  EventMgr::RemoveHandler(id, EventCallback<>::Bind<&Listener::OnEvent>(&a));
  EXPECT_EQ(Raise(id), (Calls{"f", "g", "a", "b"}));
  EventMgr::RemoveHandler(id, &F);
  EXPECT_EQ(Raise(id), (Calls{"g", "a", "b"}));

  // The table outlives this test while a and b are locals, so their callbacks must be gone before
  // the function returns.
  EventMgr::RemoveHandler(id, &G);
  EventMgr::RemoveHandler(id, EventCallback<>::Bind<&Listener::OnEvent>(&a));
  EventMgr::RemoveHandler(id, EventCallback<>::Bind<&Listener::OnEvent>(&b));
}

TEST_F(EventMgrTest, NullCallbacksAreRefusedWithArgumentErrorsAndLeaveTheTableAlone) {
  const auto id = EventIDEnum::TimeMonthChange;
  // Each call is wrapped so that it runs inside the try block below and not while the list is
  // being built.
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  // Both kinds are tried for adding and removing. A member function bound to a null target counts
  // as empty too, although the function itself is given.
  const std::vector<Case> cases = {
      {[id] { EventMgr::AddHandler(id, nullptr); }, "要添加的事件是空的"},
      {[id] { EventMgr::AddHandler<int>(id, EventCallback<int>()); }, "要添加的事件是空的"},
      {[id] { EventMgr::AddHandler(id, EventCallback<>::Bind<&Listener::OnEvent>(static_cast<Listener*>(nullptr))); },
       "要添加的事件是空的"},
      {[id] { EventMgr::RemoveHandler(id, nullptr); }, "要移除的事件是空的"},
      {[id] { EventMgr::RemoveHandler<int>(id, nullptr); }, "要移除的事件是空的"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Reached when the call returns normally, so a null that was accepted fails the test instead
      // of passing unnoticed.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const ArgumentNullException& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.ParamName(), "_handler");
    }
  }
  // No entry was made: the id still takes either kind.
  EventMgr::AddHandler<int>(id, &Payload);
  // The first refused add was parameterless. Had it left an entry behind, the id would be fixed to
  // that kind and the int callback above would have logged an error.
  EXPECT_TRUE(log().lines().empty());
  EventMgr::RemoveHandler<int>(id, &Payload);
}

// With no entry for the id there is no kind to disagree with, so a raise without and a raise with
// a payload both pass without a log line. Nothing is added, so nothing needs removing at the end.
TEST_F(EventMgrTest, RaisingOrRemovingAnIdNobodyRegisteredDoesNothing) {
  const auto id = EventIDEnum::TimeDayChange;
  EXPECT_NO_THROW(EventMgr::CallEvent(id));
  EXPECT_NO_THROW(EventMgr::CallEvent<int>(id, 3));
  EXPECT_NO_THROW(EventMgr::RemoveHandler(id, &F));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(log().lines().empty());
}

TEST_F(EventMgrTest, APayloadCallbackReceivesTheValue) {
  const auto id = EventIDEnum::TimeHourChange;
  EventMgr::AddHandler<int>(id, &Payload);
  EventMgr::CallEvent<int>(id, 5);
  // Compared directly because Raise sends events without a payload and would not reach this
  // callback.
  EXPECT_EQ(calls, (Calls{"payload 5"}));
  EventMgr::RemoveHandler<int>(id, &Payload);
}

// The first registration fixes the id to int. The next four calls each use another kind: a
// parameterless add, a float removal, a parameterless raise and a long raise. The long does not
// match although its value would fit an int.
TEST_F(EventMgrTest, UsingAnIdWithAnotherKindIsLoggedAndIgnored) {
  const auto id = EventIDEnum::TimeMinuteChange;
  EventMgr::AddHandler<int>(id, &Payload);
  EventMgr::AddHandler(id, &F);
  EventMgr::RemoveHandler<float>(id, [](float) {});
  EventMgr::CallEvent(id);
  EventMgr::CallEvent<long>(id, 9L);
  EXPECT_TRUE(calls.empty());
  const std::vector<std::string> errors = log().texts(LogLevel::Error);
  // One error for each of the four wrong uses, in call order, so errors[0] belongs to the refused
  // add.
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], "事件12的参数类型与首次注册的不同，添加被忽略");
  EventMgr::CallEvent<int>(id, 1);
  EXPECT_EQ(calls, (Calls{"payload 1"}));  // the entry is untouched
  EventMgr::RemoveHandler<int>(id, &Payload);
}

TEST_F(EventMgrTest, AnErrorInACallbackReachesTheCallerAndStopsTheRest) {
  const auto id = EventIDEnum::TimeSecondChange;
  EventMgr::AddHandler(id, &F);
  EventMgr::AddHandler(id, &Throws);
  EventMgr::AddHandler(id, &G);
  // The exception passes through CallEvent unchanged. F has already run by then, and G, registered
  // after Throws, does not get its turn.
  EXPECT_THROW(EventMgr::CallEvent(id), std::runtime_error);
  EXPECT_EQ(calls, (Calls{"f"}));
  // The failed raise does not unregister anything for the test, so all three are taken out here.
  EventMgr::RemoveHandler(id, &F);
  EventMgr::RemoveHandler(id, &Throws);
  EventMgr::RemoveHandler(id, &G);
}

TEST_F(EventMgrTest, ACallbackChangingTheListDuringARaiseAffectsTheNextRaise) {
  const auto id = EventIDEnum::TimePause;
  // Static so that the lambda can use it without a capture. The assignment below sets it again on
  // a repeated run, when the initializer no longer runs.
  static bool first = true;
  first = true;
  // The first raise adds g and removes f; both changes show only from the next raise on.
  EventCallback<> changer([] {
    calls.push_back("changer");
    // Without this guard the second raise would add G once more, and the single removal at the end
    // would leave one behind.
    if (!first) return;
    first = false;
    EventMgr::AddHandler(EventIDEnum::TimePause, &G);
    EventMgr::RemoveHandler(EventIDEnum::TimePause, &F);
  });
  EventMgr::AddHandler(id, changer);
  EventMgr::AddHandler(id, &F);
  // F still runs although changer has already removed it, and G does not run although it is
  // already added: a raise works through the list as it was at its start.
  EXPECT_EQ(Raise(id), (Calls{"changer", "f"}));
  EXPECT_EQ(Raise(id), (Calls{"changer", "g"}));
  // The same callback object serves for adding and removing, so that the removal can find its
  // match.
  EventMgr::RemoveHandler(id, changer);
  // Changer has already removed F, so this finds no match and changes nothing.
  EventMgr::RemoveHandler(id, &F);
  EventMgr::RemoveHandler(id, &G);
}

}  // namespace
