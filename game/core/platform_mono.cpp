/*
 * Sets both active flags outright instead of toggling them, so repeated calls agree.
 */
#include "game/core/platform_mono.hpp"

void PlatformMono::PlatformSet() {
  if (WebGLGO) WebGLGO->SetActive(false);
  if (AndroidGO) AndroidGO->SetActive(true);
}
