// Test binaries keep the log's lines, so that a test can check what the game wrote.
#include "platform/core/log.h"

namespace {

const bool s_captura = (engine::Log::setCapture(true), true);

}  // namespace
