#pragma once
// One JSON object per frame describing what the game shows: the --trace output.
#include <iosfwd>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/ref.h"

class PlayerStatus;

// Writes a game's trace to a stream, a line a frame. Lines gather in memory and go to the stream
// a few hundred at a time; Flush writes what waits at once.
class TraceWriter {
public:
    explicit TraceWriter(std::ostream& out);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // The line of the frame just played.
    void Write(const engine::Engine& engine);
    // Writes the waiting lines and flushes the stream.
    void Flush();

private:
    std::ostream& out;
    std::string waiting;
    // The character's status found in an earlier frame: the scene keeps one while it lasts.
    engine::Ref<PlayerStatus> status;

    void WriteWaiting();
    const PlayerStatus* Status(const engine::Engine& engine);
};

// The frame's line alone, without its newline.
std::string TraceLine(const engine::Engine& engine);
