// Seeded random sequences of user actions against the viewer, with a window
// of real pixels: after every step the count, the box, the requests, the
// drawing objects and the pixels outside the box must be as they should.
//
// GLOMERAN_REPLAY_SEED=<seed> runs that one sequence and prints its steps;
// GLOMERAN_SEQUENCES=<count> changes how many sequences run.

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "model/sphere.h"
#include "platform/image_surface.h"
#include "reliability/action_sequence.h"
#include "resources/ids.h"

using namespace glomeran;

namespace {

constexpr int WINDOW_W = 256;
constexpr int WINDOW_H = 192;

#if defined(__SANITIZE_ADDRESS__)
constexpr int DEFAULT_SEQUENCES = 600;
#else
constexpr int DEFAULT_SEQUENCES = 2000;
#endif

// splitmix64: the same numbers on every platform and standard library.
struct Rng {
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
    bool percent(uint32_t p) { return below(100) < p; }
};

enum class SizeClass { Small, Medium, Huge };

// Most sequences stay at small N; every 25th may go to 20000, every 700th
// to 160000.
SizeClass sizeClassOf(uint64_t seed)
{
    if (seed % 700 == 699)
        return SizeClass::Huge;
    if (seed % 25 == 24)
        return SizeClass::Medium;
    return SizeClass::Small;
}

uint16_t sphereCommand(Rng& rng, SizeClass size)
{
    // Weighted towards the smallest counts, which cost least.
    static const uint16_t small[] = {IDM_SPHERES_39,   IDM_SPHERES_39,  IDM_SPHERES_39,  IDM_SPHERES_312,
                                     IDM_SPHERES_312,  IDM_SPHERES_312, IDM_SPHERES_625, IDM_SPHERES_625,
                                     IDM_SPHERES_1250, IDM_SPHERES_2500};
    static const uint16_t medium[] = {IDM_SPHERES_5000, IDM_SPHERES_10000, IDM_SPHERES_20000};
    static const uint16_t huge[] = {IDM_SPHERES_40000, IDM_SPHERES_80000, IDM_SPHERES_160000};
    if (size == SizeClass::Huge && rng.percent(50))
        return huge[rng.below(3)];
    if (size != SizeClass::Small && rng.percent(50))
        return medium[rng.below(3)];
    return small[rng.below(10)];
}

bool isSphereCommand(uint16_t id)
{
    switch (id) {
    case IDM_SPHERES_39:
    case IDM_SPHERES_312:
    case IDM_SPHERES_625:
    case IDM_SPHERES_1250:
    case IDM_SPHERES_2500:
    case IDM_SPHERES_5000:
    case IDM_SPHERES_10000:
    case IDM_SPHERES_20000:
    case IDM_SPHERES_40000:
    case IDM_SPHERES_80000:
    case IDM_SPHERES_160000:
        return true;
    default:
        return false;
    }
}

Action commandAction(uint16_t id)
{
    const std::vector<uint16_t>& choices = commandChoices();
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i] == id)
            return Action{ActionKind::MenuCommand, static_cast<uint16_t>(i)};
    return Action{ActionKind::RawCommand, id};
}

// Corners of the window, the far end of the 16-bit range, anything.
uint16_t coordinate(Rng& rng, int windowEdge)
{
    const uint32_t pick = rng.below(100);
    if (pick < 12)
        return 0;
    if (pick < 20)
        return 65535;
    if (pick < 28)
        return static_cast<uint16_t>(windowEdge - rng.below(2));
    if (pick < 40)
        return static_cast<uint16_t>(rng.below(65536));
    return static_cast<uint16_t>(rng.below(static_cast<uint32_t>(windowEdge) + 1));
}

uint8_t keyState(Rng& rng)
{
    const uint32_t pick = rng.below(10);
    if (pick < 3)
        return 0;
    if (pick < 7)
        return static_cast<uint8_t>(MK_LBUTTON);
    return static_cast<uint8_t>(rng.below(256));
}

Action dragAction(Rng& rng)
{
    Action a{ActionKind::Drag};
    a.x = coordinate(rng, WINDOW_W);
    a.y = coordinate(rng, WINDOW_H);
    switch (rng.below(10)) {
    case 0: // a click: nowhere to go
        a.x2 = a.x;
        a.y2 = a.y;
        break;
    case 1: // a vertical line
        a.x2 = a.x;
        a.y2 = coordinate(rng, WINDOW_H);
        break;
    case 2: // a horizontal line
        a.x2 = coordinate(rng, WINDOW_W);
        a.y2 = a.y;
        break;
    case 3: // the whole window, either way round
        a.x = 0;
        a.y = 0;
        a.x2 = WINDOW_W;
        a.y2 = WINDOW_H;
        if (rng.percent(50)) {
            std::swap(a.x, a.x2);
            std::swap(a.y, a.y2);
        }
        break;
    default:
        a.x2 = coordinate(rng, WINDOW_W);
        a.y2 = coordinate(rng, WINDOW_H);
        break;
    }
    a.count = static_cast<uint8_t>(rng.below(4));
    return a;
}

std::vector<Action> randomSequence(uint64_t seed)
{
    Rng rng{seed * 0x2545f4914f6cdd1dull + 1};
    const SizeClass size = sizeClassOf(seed);
    const std::vector<uint16_t>& commands = MENU_COMMANDS;
    std::vector<Action> actions;

    // Most sessions begin as the manual says; some do things before that.
    if (rng.percent(85)) {
        actions.push_back(commandAction(IDM_INITIALIZE));
        // and mostly go on with fewer spheres than its 2500
        if (rng.percent(90))
            actions.push_back(commandAction(sphereCommand(rng, size)));
    }
    if (size == SizeClass::Huge) {
        actions.push_back(commandAction(IDM_SPHERES_160000));
        actions.push_back(dragAction(rng));
    }
    const uint32_t length = size == SizeClass::Huge ? 2 + rng.below(8) : 4 + rng.below(36);
    for (uint32_t i = 0; i < length; ++i) {
        const uint32_t pick = rng.below(100);
        if (pick < 2) {
            // The throw loop, which the plain mix of commands would seldom reach.
            actions.push_back(commandAction(IDM_THROWLOOP_ON));
        } else if (pick < 38) {
            uint16_t id = commands[rng.below(static_cast<uint32_t>(commands.size()))];
            if (isSphereCommand(id))
                id = sphereCommand(rng, size);
            actions.push_back(commandAction(id));
        } else if (pick < 42) {
            actions.push_back(Action{
                ActionKind::MenuCommand,
                static_cast<uint16_t>(MENU_COMMANDS.size() + rng.below(static_cast<uint32_t>(NOT_COMMANDS.size())))});
        } else if (pick < 44) {
            actions.push_back(Action{ActionKind::RawCommand, static_cast<uint16_t>(rng.below(65536))});
        } else if (pick < 68) {
            actions.push_back(dragAction(rng));
        } else if (pick < 75) {
            Action a{ActionKind::Press};
            a.x = coordinate(rng, WINDOW_W);
            a.y = coordinate(rng, WINDOW_H);
            a.keys = keyState(rng);
            actions.push_back(a);
        } else if (pick < 85) {
            Action a{ActionKind::Move};
            a.x = coordinate(rng, WINDOW_W);
            a.y = coordinate(rng, WINDOW_H);
            a.keys = keyState(rng);
            actions.push_back(a);
        } else if (pick < 92) {
            actions.push_back(Action{ActionKind::Release});
        } else if (pick < 96) {
            actions.push_back(Action{ActionKind::Paint});
        } else {
            Action a{ActionKind::KeyAfter};
            a.count = static_cast<uint8_t>(rng.below(256));
            actions.push_back(a);
        }
    }
    return actions;
}

// The main window's client area: a picture that differs in every pixel,
// a fresh context for every band and every paint, as the window makes them.
class ImageScreen final : public Screen {
public:
    ImageScreen() : image_(WINDOW_W, WINDOW_H, QImage::Format_RGB32)
    {
        uint32_t s = 2463534242u;
        for (int y = 0; y < WINDOW_H; ++y)
            for (int x = 0; x < WINDOW_W; ++x) {
                s ^= s << 13;
                s ^= s >> 17;
                s ^= s << 5;
                image_.setPixel(x, y, 0xff000000u | (s & 0xffffffu));
            }
        bandBase_ = image_;
    }

    DrawSurface* beginMove() override
    {
        before_ = image_;
        surface_.emplace(image_);
        return &*surface_;
    }

    std::string endMove(const Rect& boxBefore, const Rect& boxAfter, bool drew) override
    {
        surface_.reset();
        if (!drew)
            return image_ == before_ ? std::string() : "pixels changed by a move that drew nothing";
        // No band is on the screen while the box is empty.
        if (isRectEmpty(boxBefore))
            bandBase_ = before_;
        // The previous band must be gone and the new one drawn: the picture
        // is the one without a band, with the new box's outline inverted.
        QImage expected = bandBase_;
        ImageSurface band(expected);
        band.SetROP2(RopMode::NotXorPen);
        band.Rectangle(boxAfter.left, boxAfter.top, boxAfter.right, boxAfter.bottom);
        return firstDifference(image_, expected, Rect{}, "with the new band only");
    }

    DrawSurface* beginPaint(const Rect& clip, bool erase) override
    {
        before_ = image_;
        if (erase)
            for (int y = std::max(0, clip.top); y < std::min(WINDOW_H, clip.bottom); ++y) {
                auto* row = reinterpret_cast<uint32_t*>(image_.scanLine(y));
                for (int x = std::max(0, clip.left); x < std::min(WINDOW_W, clip.right); ++x)
                    row[x] = 0xffffffffu;
            }
        surface_.emplace(image_);
        surface_->setClip(clip);
        return &*surface_;
    }

    std::string endPaint(const Rect& clip) override
    {
        surface_.reset();
        return firstDifference(image_, before_, clip, "outside the box");
    }

private:
    // The first pixel outside skip where a and b differ.
    static std::string firstDifference(const QImage& a, const QImage& b, const Rect& skip, const char* what)
    {
        const int skipLeft = std::clamp(skip.left, 0, WINDOW_W);
        const int skipRight = std::clamp(skip.right, skipLeft, WINDOW_W);
        for (int y = 0; y < WINDOW_H; ++y) {
            const auto* rowA = reinterpret_cast<const uint32_t*>(a.constScanLine(y));
            const auto* rowB = reinterpret_cast<const uint32_t*>(b.constScanLine(y));
            const bool skipped = y >= skip.top && y < skip.bottom;
            for (int x = 0; x < WINDOW_W; ++x) {
                if (skipped && x == skipLeft)
                    x = skipRight;
                if (x < WINDOW_W && rowA[x] != rowB[x])
                    return std::string(what) + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") differs";
            }
        }
        return {};
    }

    QImage image_;
    QImage before_;
    QImage bandBase_;
    std::optional<ImageSurface> surface_;
};

std::string hexBytes(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

struct Totals {
    int sequences = 0;
    int64_t steps = 0;
    int64_t runs = 0;
    int64_t passes = 0;
    int64_t drawingCalls = 0;
};

// One sequence from the program's start; an empty string when it held.
std::string runSequence(const ModelContext& model, uint64_t seed, bool verbose, Totals& totals, TouchedSpheres& touched)
{
    const std::vector<Action> actions = randomSequence(seed);
    restoreProgramStart(model, touched);
    ImageScreen screen;
    SequenceRunner runner(screen, model);
    std::string fault;
    for (size_t i = 0; i < actions.size() && fault.empty(); ++i) {
        if (verbose)
            std::printf("  %zu: %s\n", i, describeAction(actions[i]).c_str());
        fault = runner.step(actions[i]);
        if (!fault.empty())
            fault = "step " + std::to_string(i) + " (" + describeAction(actions[i]) + "): " + fault;
    }
    touched = runner.touched();
    ++totals.sequences;
    totals.steps += static_cast<int64_t>(actions.size());
    totals.runs += runner.runs();
    totals.passes += runner.passes();
    totals.drawingCalls += runner.drawingCalls();
    if (!fault.empty())
        fault += "\n  as fuzz input (hex): " + hexBytes(encodeActions(actions)) +
                 "\n  replay: GLOMERAN_REPLAY_SEED=" + std::to_string(seed);
    return fault;
}

} // namespace

// The sequences are dealt out to shards, which CTest runs side by side.
constexpr int SHARDS = 8;

class RandomSequences : public ::testing::TestWithParam<int> {};

TEST_P(RandomSequences, KeepCountBoxObjectsAndPixelsSound)
{
    Totals totals;
    ModelStorage storage;
    TouchedSpheres touched;
    if (const char* replay = std::getenv("GLOMERAN_REPLAY_SEED")) {
        if (GetParam() != 0)
            GTEST_SKIP() << "replaying in shard 0";
        const uint64_t seed = std::strtoull(replay, nullptr, 10);
        std::printf("sequence %llu:\n", static_cast<unsigned long long>(seed));
        const std::string fault = runSequence(storage.context(), seed, true, totals, touched);
        EXPECT_EQ(fault, "") << "seed " << seed;
        return;
    }
    int count = DEFAULT_SEQUENCES;
    if (const char* n = std::getenv("GLOMERAN_SEQUENCES"))
        count = std::atoi(n);
    int failures = 0;
    for (int seed = GetParam(); seed < count && failures < 3; seed += SHARDS) {
        const std::string fault = runSequence(storage.context(), static_cast<uint64_t>(seed), false, totals, touched);
        if (!fault.empty()) {
            ++failures;
            ADD_FAILURE() << "seed " << seed << ": " << fault;
        }
    }
    std::printf("%d sequences, %lld steps, %lld runs, %lld throw-loop passes, %lld drawing calls\n", totals.sequences,
                static_cast<long long>(totals.steps), static_cast<long long>(totals.runs),
                static_cast<long long>(totals.passes), static_cast<long long>(totals.drawingCalls));
    // The mix must really reach the runs and the throw loop.
    if (count >= DEFAULT_SEQUENCES) {
        EXPECT_GT(totals.runs, totals.sequences);
        EXPECT_GT(totals.passes, totals.sequences / 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomSequences, ::testing::Range(0, SHARDS));

TEST(ActionBytes, DecodeWhatEncodeWrote)
{
    std::vector<Action> actions;
    for (uint64_t seed = 0; seed < 50; ++seed) {
        const std::vector<Action> part = randomSequence(seed);
        actions.insert(actions.end(), part.begin(), part.end());
    }
    const std::vector<uint8_t> bytes = encodeActions(actions);
    const std::vector<Action> back = decodeActions(bytes.data(), bytes.size());
    ASSERT_EQ(back.size(), actions.size());
    for (size_t i = 0; i < actions.size(); ++i)
        EXPECT_EQ(describeAction(back[i]), describeAction(actions[i])) << "action " << i;
    // A sequence cut inside an action drops that action only.
    const std::vector<Action> cut = decodeActions(bytes.data(), bytes.size() - 1);
    EXPECT_EQ(cut.size() + 1, actions.size());
}

TEST(FuzzCorpus, EveryKeptInputRunsClean)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(GLOMERAN_FUZZ_CORPUS))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << "no inputs in " << GLOMERAN_FUZZ_CORPUS;
    ModelStorage storage;
    TouchedSpheres touched;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in) << file;
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        restoreProgramStart(storage.context(), touched);
        ImageScreen screen;
        SequenceRunner runner(screen, storage.context());
        EXPECT_EQ(runner.run(decodeActions(bytes.data(), bytes.size())), "") << file.filename();
        touched = runner.touched();
    }
}
