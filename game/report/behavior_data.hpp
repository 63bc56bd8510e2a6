#pragma once
// The reporter's records: the milestone counters kept under "behavior_data", and the answer of the
// package check.
#include <cstdint>

namespace ORV {

struct BehaviorData {
  std::int32_t level_num = 0;   // levels counted, capped at 10
  std::int32_t video_num = 0;   // rewarded videos counted, capped at 5
  std::int32_t screen_num = 0;  // native adverts shown, capped at 22
  std::int32_t click_num = 0;   // native adverts clicked, capped at 5

  template <class V>
  void Fields(V& v) {
    v("level_num", level_num);
    v("video_num", video_num);
    v("screen_num", screen_num);
    v("click_num", click_num);
  }
};

// Only `code` is read from the server's answer (GameBehaviorMgr::ReadPackageAnswer); `status` is
// kept for the record's shape.
struct JsonResponse {
  std::int32_t code = 0;  // 1: a buy-user package
  std::int32_t status = 0;

  template <class V>
  void Fields(V& v) {
    v("code", code);
    v("status", status);
  }
};

}  // namespace ORV
