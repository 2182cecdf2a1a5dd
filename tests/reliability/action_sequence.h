#pragma once

// Sequences of user actions for the viewer, what a window does with each of
// them, and the checks made after every step. Shared by the randomized
// sequence test and the fuzz target (which reads a sequence from its bytes),
// so neither needs Qt: pixels come in through the Screen a caller supplies.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "clusters/model_context.h"
#include "model/sphere.h"
#include "viewer/surface.h"
#include "viewer/viewer.h"

namespace glomeran {

enum class ActionKind : uint8_t {
    MenuCommand, // one of the program's commands or a known non-command, by index
    RawCommand,  // any 16-bit id
    Press,
    Move,
    Release, // the window paints at once when the viewer asks for it
    Paint,   // a paint without a request of its own (window uncovered)
    Drag,    // press, moves with the left button, release
    KeyAfter // the throw loop finds a key press after this many passes
};
inline constexpr int ACTION_KIND_COUNT = 8;

struct Action {
    ActionKind kind = ActionKind::Paint;
    uint16_t id = 0;         // MenuCommand (index), RawCommand (id)
    uint16_t x = 0, y = 0;   // Press, Move; Drag: where the button goes down
    uint16_t x2 = 0, y2 = 0; // Drag: where it comes up
    uint8_t keys = 0;        // Press, Move: key state bits
    uint8_t count = 0;       // Drag: moves before the last; KeyAfter: passes - 1
};

// Every command id of the menu, then ids that are not commands.
extern const std::vector<uint16_t> MENU_COMMANDS;
extern const std::vector<uint16_t> NOT_COMMANDS;
// Both lists in one, the index space of MenuCommand.
const std::vector<uint16_t>& commandChoices();

// Byte form, as the fuzz target reads it: per action a kind byte (taken
// modulo the number of kinds), then its operands in little-endian order;
// a sequence ends where the bytes do, an action cut short is dropped.
//   MenuCommand: index byte (modulo the choices)   RawCommand: id (2)
//   Press, Move: x (2), y (2), keys (1)            Release, Paint: none
//   Drag: x (2), y (2), x2 (2), y2 (2), moves (1)  KeyAfter: passes (1)
std::vector<Action> decodeActions(const uint8_t* data, size_t size);
std::vector<uint8_t> encodeActions(const std::vector<Action>& actions);
std::string describeAction(const Action& action);

// What the window's pixels are, if the caller keeps any. beginMove and
// beginPaint give the surface that the viewer's DrawSurface calls also go to
// (nullptr: none); the end calls compare pixels and return a fault text, or
// an empty string.
class Screen {
public:
    virtual ~Screen() = default;
    // The rubber band's fresh context.
    virtual DrawSurface* beginMove() = 0;
    // drew: whether the viewer drew a band at all.
    virtual std::string endMove(const Rect& boxBefore, const Rect& boxAfter, bool drew) = 0;
    // erase: the box is erased to white first (a release); clip is what the
    // paint may change.
    virtual DrawSurface* beginPaint(const Rect& clip, bool erase) = 0;
    virtual std::string endPaint(const Rect& clip) = 0;
};

// A screen without pixels.
class NoScreen final : public Screen {
public:
    DrawSurface* beginMove() override { return nullptr; }
    std::string endMove(const Rect&, const Rect&, bool) override { return {}; }
    DrawSurface* beginPaint(const Rect&, bool) override { return nullptr; }
    std::string endPaint(const Rect&) override { return {}; }
};

// How far a sequence may have changed the model's arrays: centres of
// spheres 1..centres; radii, labels and cluster entries up to labels.
struct TouchedSpheres {
    int32_t centres = MAX_SPHERES;
    int32_t labels = MAX_SPHERES;
};

// Puts the model's spheres and cluster table and the random generator back
// to their state at program start, as far as a sequence can have changed
// them: cheaper than a new model for each of many sequences.
void restoreProgramStart(const ModelContext& model, const TouchedSpheres& touched);

struct SequenceLimits {
    // The most passes a throw loop makes before its key press arrives.
    int32_t maxPasses = 4;
    // After steps other than paints the count is checked only up to this N
    // (after every paint it is checked whatever N is).
    int32_t checkEveryStepUpTo = 2500;
};

// Runs actions on a fresh Viewer and the given model, with a clock on which
// every pause ends at its first reading, and checks after every step. The
// model must be in its program-start state (restoreProgramStart).
class SequenceRunner {
public:
    SequenceRunner(Screen& screen, const ModelContext& model, SequenceLimits limits = {});
    ~SequenceRunner();
    SequenceRunner(const SequenceRunner&) = delete;
    SequenceRunner& operator=(const SequenceRunner&) = delete;

    // Empty when every check held; else what failed, after which step.
    std::string run(const std::vector<Action>& actions);
    std::string step(const Action& action);

    const Viewer& viewer() const { return viewer_; }
    const TouchedSpheres& touched() const { return touched_; }
    int32_t runs() const { return runs_; }
    int64_t passes() const { return passes_; }
    int64_t drawingCalls() const { return drawingCalls_; }

private:
    std::string command(uint16_t id);
    std::string press(uint16_t x, uint16_t y, uint32_t keys);
    std::string move(uint16_t x, uint16_t y, uint32_t keys);
    std::string release();
    std::string paintNow(bool fromRelease);
    std::string checkState() const;
    std::string checkCount() const;

    Screen& screen_;
    const ModelContext model_;
    ViewCache viewCache_; // as the window keeps it
    SequenceLimits limits_;
    Viewer viewer_;
    int32_t passesBeforeKey_ = 1;
    TouchedSpheres touched_{0, 0};
    int32_t runs_ = 0;
    int64_t passes_ = 0;
    int64_t drawingCalls_ = 0;
    uint32_t clock_ = 0;
    // Of the last state an independent count agreed with.
    mutable uint64_t verifiedFingerprint_ = 0;
};

// The checks a count must pass: numbers 1..K without gaps, entries
// K+1..N empty, every sphere 1..N in exactly the list its clno names,
// clsize the size of that list, biggest the largest size. Empty when all
// hold.
std::string checkClusterInvariants(const ModelContext& model, int32_t N, int32_t biggest);

} // namespace glomeran
