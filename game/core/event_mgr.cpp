/*
 * Holds the event bus's single table, built on first use, and logs operations whose payload kind
 * does not match.
 */
#include "game/core/event_mgr.hpp"

#include "engine/core/log.hpp"

EventMgr::Table& EventMgr::eventHandlerDict() {
  static Table table;
  return table;
}

void EventMgr::ReportKindMismatch(EventIDEnum id, const char* operation) {
  eng::Log::Error(std::string("事件") + std::to_string(static_cast<int>(id)) + "的参数类型与首次注册的不同，" +
                  operation + "被忽略");
}
