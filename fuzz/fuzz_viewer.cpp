// libFuzzer target: the input bytes are a sequence of user actions (the
// byte form of tests/reliability/action_sequence.h), played against the
// viewer from the program's start with every check of the randomized
// sequence test; a failed check prints what failed and aborts.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "reliability/action_sequence.h"
#include "resources/ids.h"

using namespace glomeran;

namespace {

// Counts of 20000 spheres and more cost seconds per run under the
// sanitizers; the randomized test covers them, here they would only slow
// the search for orders of actions.
bool tooBigForFuzzing(const Action& a)
{
    if (a.kind != ActionKind::MenuCommand && a.kind != ActionKind::RawCommand)
        return false;
    const uint16_t id = a.kind == ActionKind::MenuCommand ? commandChoices()[a.id % commandChoices().size()] : a.id;
    return id == IDM_SPHERES_20000 || id == IDM_SPHERES_40000 || id == IDM_SPHERES_80000 || id == IDM_SPHERES_160000;
}

constexpr size_t MAX_ACTIONS = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ModelStorage storage;
    static TouchedSpheres touched; // everything, before the first input
    restoreProgramStart(storage.context(), touched);

    std::vector<Action> actions;
    for (const Action& a : decodeActions(data, size))
        if (!tooBigForFuzzing(a) && actions.size() < MAX_ACTIONS)
            actions.push_back(a);

    NoScreen screen;
    SequenceLimits limits;
    limits.maxPasses = 3;
    std::string fault;
    {
        SequenceRunner runner(screen, storage.context(), limits);
        fault = runner.run(actions);
        touched = runner.touched();
    }
    if (!fault.empty()) {
        std::fprintf(stderr, "glomeran-fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
