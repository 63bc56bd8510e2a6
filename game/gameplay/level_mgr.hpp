#pragma once
// A class-wide level that nothing sets (it stays 0) and nothing reads.
#include "game/core/singleton_class.hpp"

class LevelMgr : public SingletonClass<LevelMgr> {
 public:
  static int Level() { return level; }

 private:
  inline static int level = 0;
};
