/*
 * Forwards each call to the current Engine, which keeps the clocks and the scale; no time is
 * stored here. time() narrows the game clock to float, while timePrecise() returns a double.
 */
#include "platform/core/time.h"

#include "platform/core/engine.h"

namespace engine {

float Time::deltaTime() {
    return Engine::current().deltaTime();
}

float Time::time() {
    return static_cast<float>(Engine::current().gameTime());
}

double Time::timePrecise() {
    return Engine::current().gameTime();
}

double Time::unscaledTime() {
    return Engine::current().unscaledTime();
}

float Time::timeScale() {
    return Engine::current().timeScale();
}

void Time::setTimeScale(float scale) {
    Engine::current().setTimeScale(scale);
}

long Time::frameCount() {
    return Engine::current().frameCount();
}

}  // namespace engine
