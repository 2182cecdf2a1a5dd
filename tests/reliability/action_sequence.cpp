/*
 * Drives the viewer through sequences of user actions and checks its state after each step. Bytes
 * become Action values in decodeActions; SequenceRunner::run passes them to step, which calls the
 * viewer's own handlers and compares the result with a copy of the viewer taken before. A check
 * returns an empty string for agreement or a text for the first fault found, and that text ends
 * the run. Drawing goes through a CheckingSurface, and cluster numbers are held against an
 * independent count. The runner also keeps in touched_ how far the model's spheres were written,
 * the measure by which restoreProgramStart puts the model back.
 */
#include "reliability/action_sequence.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "clusters/cluster_table.h"
#include "model/params.h"
#include "model/pause.h"
#include "model/random.h"
#include "model/sphere.h"
#include "reliability/checking_surface.h"
#include "resources/ids.h"
#include "support/reference_count.h"
#include "viewer/views.h"

namespace glomeran {

// The position in this list is what the byte of a MenuCommand action selects, so inserting or
// reordering entries changes the meaning of byte sequences already stored. The list is also the
// reference for which ids applyCommand must accept; see isCommand.
const std::vector<uint16_t> MENU_COMMANDS = {
    IDM_INITIALIZE,
    IDM_THROW_NEW,
    IDM_SPHERES_39,
    IDM_SPHERES_312,
    IDM_SPHERES_625,
    IDM_SPHERES_1250,
    IDM_SPHERES_2500,
    IDM_SPHERES_5000,
    IDM_SPHERES_10000,
    IDM_SPHERES_20000,
    IDM_SPHERES_40000,
    IDM_SPHERES_80000,
    IDM_SPHERES_160000,
    IDM_RADIUS_025,
    IDM_RADIUS_055,
    IDM_RADIUS_070,
    IDM_RADIUS_080,
    IDM_RADIUS_090,
    IDM_RADIUS_095,
    IDM_RADIUS_096,
    IDM_RADIUS_097,
    IDM_RADIUS_098,
    IDM_RADIUS_099,
    IDM_RADIUS_100,
    IDM_RADIUS_101,
    IDM_RADIUS_102,
    IDM_RADIUS_103,
    IDM_RADIUS_104,
    IDM_RADIUS_105,
    IDM_RADIUS_110,
    IDM_RADIUS_120,
    IDM_RADIUS_200,
    IDM_DRAWLOOPS_1,
    IDM_DRAWLOOPS_2,
    IDM_DRAWLOOPS_3,
    IDM_THROWLOOP_PREP_2D,
    IDM_THROWLOOP_PREP_3D,
    IDM_THROWLOOP_ON,
    IDM_THROWLOOP_OFF,
    IDM_INITIALSHOW_ON,
    IDM_INITIALSHOW_OFF,
    IDM_CLUSTERWISE_ON,
    IDM_CLUSTERWISE_OFF,
    IDM_SHOW_XY,
    IDM_SHOW_XZ,
    IDM_SHOW_XZZ,
    IDM_Z_DECREASING,
    IDM_Z_INCREASING,
    IDM_EFFECT_3D,
    IDM_STOP_AT_HALF_ON,
    IDM_STOP_AT_HALF_OFF,
    IDM_RANDOMLY_ON,
    IDM_RANDOMLY_OFF,
    IDM_PAUSE_BETWEEN_SHOWS,
    IDM_BIGGEST_ONLY_ON,
    IDM_BIGGEST_ONLY_OFF,
    IDM_ALL_SHOWS_OFF,
    IDM_RED_SPANNING_OFF,
    IDM_RED_SPANNING_ON,
    IDM_DRAWN_00625,
    IDM_DRAWN_0125,
    IDM_DRAWN_025,
    IDM_DRAWN_050,
    IDM_DRAWN_075,
    IDM_DRAWN_100,
    IDM_DRAWN_200,
    IDM_CIRCLEPEN_ON,
    IDM_CIRCLEPEN_OFF,
    IDM_PAUSE_EACH_SPHERE,
    IDM_STATUS,
    IDM_DRAW_ELLIPSE,
    IDM_DRAW_RECTANGLE,
    IDM_DRAW_ROUNDRECT,
    IDM_BACK_TO_TALLYON,
    IDM_INFO,
    IDM_EXIT,
    IDM_EMAIL,
};

// The gaps of the command range, its ends, the dialogs' control ids and
// the resource ids: none of them is a command of the main window.
const std::vector<uint16_t> NOT_COMMANDS = {
    0,    1,     2,     103,   106,   107,   108,   109,   110,   149,   1008,
    1012, 32770, 32800, 32813, 32833, 32840, 32850, 32768, 65535, 32767,
};

// The 77 commands come first, then the 21 ids that are none, so index 0 is IDM_INITIALIZE and
// index 77 is the id 0. The list must stay within 256 entries, because the byte form gives the
// index one byte. It is built at the first call, which must not come from another file's static
// initialiser: the two source lists might still be empty then.
const std::vector<uint16_t>& commandChoices()
{
    static const std::vector<uint16_t> all = [] {
        std::vector<uint16_t> v = MENU_COMMANDS;
        v.insert(v.end(), NOT_COMMANDS.begin(), NOT_COMMANDS.end());
        return v;
    }();
    return all;
}

// ---- Byte form ------------------------------------------------------------

namespace {

// A cursor over bytes owned by the caller. byte() and word() do not check the end themselves, so
// has() must have confirmed the bytes before they are read.
struct ByteReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    // Subtracting keeps a large n from overflowing a sum. It relies on at never passing size,
    // which holds as long as reads are confirmed first.
    bool has(size_t n) const { return size - at >= n; }
    uint8_t byte() { return data[at++]; }
    // Low byte first, as putWord writes it: the bytes 0x34, 0x12 give 0x1234.
    uint16_t word()
    {
        const uint16_t lo = data[at];
        const uint16_t hi = data[at + 1];
        at += 2;
        return static_cast<uint16_t>(lo | (hi << 8));
    }
};

// Number of bytes that follow the kind byte. It must match what decodeActions reads and
// encodeActions writes for the kind: a press is two words and a byte, 5, and a drag four words and
// a byte, 9. A number too small here would let the decoder read past the end of the data.
size_t operandBytes(ActionKind kind)
{
    switch (kind) {
    case ActionKind::MenuCommand:
        return 1;
    case ActionKind::RawCommand:
        return 2;
    case ActionKind::Press:
    case ActionKind::Move:
        return 5;
    case ActionKind::Release:
    case ActionKind::Paint:
        return 0;
    case ActionKind::Drag:
        return 9;
    case ActionKind::KeyAfter:
        return 1;
    }
    return 0;
}

void putWord(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

} // namespace

// Turns any byte string into actions without a failure case. Decoding stops at the first action
// whose operands are cut short, and that action is dropped: a press kind followed by only four
// bytes adds nothing, while the actions before it are kept.
std::vector<Action> decodeActions(const uint8_t* data, size_t size)
{
    std::vector<Action> actions;
    ByteReader in{data, size};
    while (in.has(1)) {
        Action a;
        // The remainder maps each byte value to a kind, so no input is rejected; this needs the
        // kinds to be numbered from 0 without gaps.
        a.kind = static_cast<ActionKind>(in.byte() % ACTION_KIND_COUNT);
        if (!in.has(operandBytes(a.kind)))
            break;
        switch (a.kind) {
        case ActionKind::MenuCommand:
            // For this kind the id is an index into commandChoices(), not a command id. With 98
            // choices the byte 100 gives index 2, IDM_SPHERES_39.
            a.id = static_cast<uint16_t>(in.byte() % commandChoices().size());
            break;
        case ActionKind::RawCommand:
            a.id = in.word();
            break;
        case ActionKind::Press:
        case ActionKind::Move:
            a.x = in.word();
            a.y = in.word();
            a.keys = in.byte();
            break;
        case ActionKind::Release:
        case ActionKind::Paint:
            break;
        case ActionKind::Drag:
            a.x = in.word();
            a.y = in.word();
            a.x2 = in.word();
            a.y2 = in.word();
            a.count = in.byte();
            break;
        case ActionKind::KeyAfter:
            a.count = in.byte();
            break;
        }
        actions.push_back(a);
    }
    return actions;
}

// The inverse of decodeActions: operands are written in the order in which they are read there, so
// a change to one function needs the same change in the other and in operandBytes.
std::vector<uint8_t> encodeActions(const std::vector<Action>& actions)
{
    std::vector<uint8_t> out;
    for (const Action& a : actions) {
        out.push_back(static_cast<uint8_t>(a.kind));
        switch (a.kind) {
        case ActionKind::MenuCommand:
            // The index is cut to one byte, so it has to be below 256 to come back as the same
            // choice; 300 would be written as 44.
            out.push_back(static_cast<uint8_t>(a.id));
            break;
        case ActionKind::RawCommand:
            putWord(out, a.id);
            break;
        case ActionKind::Press:
        case ActionKind::Move:
            putWord(out, a.x);
            putWord(out, a.y);
            out.push_back(a.keys);
            break;
        case ActionKind::Release:
        case ActionKind::Paint:
            break;
        case ActionKind::Drag:
            putWord(out, a.x);
            putWord(out, a.y);
            putWord(out, a.x2);
            putWord(out, a.y2);
            out.push_back(a.count);
            break;
        case ActionKind::KeyAfter:
            out.push_back(a.count);
            break;
        }
    }
    return out;
}

std::string describeAction(const Action& a)
{
    auto xy = [](uint16_t x, uint16_t y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; };
    switch (a.kind) {
    case ActionKind::MenuCommand:
        // Resolves the index the way step does, so the text shows the command id that was really
        // sent.
        return "command " + std::to_string(commandChoices()[a.id % commandChoices().size()]);
    case ActionKind::RawCommand:
        return "command " + std::to_string(a.id);
    case ActionKind::Press:
        return "press at " + xy(a.x, a.y) + " keys " + std::to_string(a.keys);
    case ActionKind::Move:
        return "move to " + xy(a.x, a.y) + " keys " + std::to_string(a.keys);
    case ActionKind::Release:
        return "release";
    case ActionKind::Paint:
        return "paint";
    case ActionKind::Drag:
        // The same formula as in step, so the text tells the moves really made: a count of 6 means
        // 6 % 4 + 1 = 3 moves.
        return "drag " + xy(a.x, a.y) + " to " + xy(a.x2, a.y2) + " in " + std::to_string(a.count % 4 + 1) + " moves";
    case ActionKind::KeyAfter:
        return "key after " + std::to_string(a.count) + " more passes";
    }
    return "?";
}

// ---- Program state ----------------------------------------------------------

void restoreProgramStart(const ModelContext& model, const TouchedSpheres& touched)
{
    // Only as many spheres as were written are put back, so the bounds in touched must cover all
    // writes; a sphere beyond them would carry its old values into the next sequence. The clamp
    // keeps the bounds inside the array.
    resetCentres(model.spheres, 0, std::clamp(touched.centres, 0, MAX_SPHERES), 3);
    // Labels have a bound of their own, since a run gives radii and cluster numbers to spheres
    // whose centres it did not throw.
    const int32_t last = std::clamp(touched.labels, 0, MAX_SPHERES);
    setRadii(model.spheres, 0, last, 0.0);
    setClusterNumbers(model.spheres, 0, last, 0);
    // Index 0 and index last are both included, so the arrays need MAX_SPHERES + 1 entries.
    for (int32_t i = 0; i <= last; ++i)
        model.spheres[i].clsize = 0;
    resetClusters(model.table, last);
    // A fixed seed lets a repeated sequence start from the same generator state.
    seedGenerator(1);
}

// ---- Checks -------------------------------------------------------------------

namespace {

std::string number(int64_t v)
{
    return std::to_string(v);
}

// The sphere numbers of the menu and 0, for which paintNow expects no run. A number added to the
// menu must be added here as well, or checkState reports it as a fault.
bool isMenuValueOfN(int32_t n)
{
    switch (n) {
    case 0:
    case 39:
    case 312:
    case 625:
    case 1250:
    case 2500:
    case 5000:
    case 10000:
    case 20000:
    case 40000:
    case 80000:
    case 160000:
        return true;
    default:
        return false;
    }
}

bool isCommand(uint16_t id)
{
    return std::find(MENU_COMMANDS.begin(), MENU_COMMANDS.end(), id) != MENU_COMMANDS.end();
}

std::string boxText(const Rect& r)
{
    return "(" + number(r.left) + ", " + number(r.top) + ", " + number(r.right) + ", " + number(r.bottom) + ")";
}

// The radius a run must have given its spheres, for a box of edge 1. paintNow compares it with the
// stored radii by !=, so this expression has to yield exactly the same double as the run's own
// calculation.
double runRadius(const Settings& s)
{
    return s.radiusFactor * criticalRadius(s.numSpheres, 1.0f, 3);
}

// How far a disc of a run may reach beyond the box: its drawn radius, the
// centres' reach a little beyond 1 (32768/32767 of the edge) and the
// truncations to whole pixels.
int32_t discMargin(const Settings& s, const Rect& box)
{
    // Outside this range the radius is not worked out at all, and the margin is 0.
    if (s.numSpheres <= 0 || s.numSpheres > MAX_SPHERES)
        return 0;
    const double R = runRadius(s);
    const double phi = fillingFactor(R, s.numSpheres, 1.0f, 3);
    const ScreenScale scale = makeScreenScale(box, s.numSpheres, phi, s.drawRadiusFactor);
    if (!scale.visible)
        return 0;
    // A drawn diameter of 20 in a box 400 wide gives 10 + 0.012 + 2, which is rounded up to a
    // margin of 13.
    const double reach = std::max(scale.drawnDiameterX, scale.drawnDiameterY) / 2.0 +
                         std::max(scale.boxWidth, scale.boxHeight) / 32767.0 + 2.0;
    // Converting a double that does not fit into int32_t is undefined, so the value is capped
    // first. The cap also leaves room for adding the margin to box coordinates.
    return static_cast<int32_t>(std::min(std::ceil(reach), 1e9));
}

// Thrown by the key callback in paintNow to get out of a throw loop that ignores its key, and
// caught there.
struct StopLoop {};

// FNV-1a over what a count and a spanning detection leave behind and
// what they read.
struct Fingerprint {
    uint64_t h = 1469598103934665603ull;
    template <typename T>
    void add(const T& v)
    {
        // Hashes the bytes as they are stored, so T must be trivially copyable and free of
        // padding, whose content is undefined. That is why the fields of a sphere are added one at
        // a time and not the whole object.
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (unsigned char b : bytes)
            h = (h ^ b) * 1099511628211ull;
    }
};

// Covers the centres, radii, labels and direction bits of spheres and entries 1..N. Member lists
// and the biggest size are not hashed; checkCount has checkClusterInvariants compare them with the
// labels on each call before it relies on this value.
uint64_t countFingerprint(const ModelContext& model, int32_t N, bool spanningIsCurrent)
{
    Fingerprint f;
    f.add(N);
    f.add(spanningIsCurrent);
    for (int32_t i = 1; i <= N; ++i) {
        const Sphere& s = model.spheres[i];
        f.add(s.c.comp[0]);
        f.add(s.c.comp[1]);
        f.add(s.c.comp[2]);
        f.add(s.r);
        f.add(s.clno);
        f.add(s.clsize);
        f.add(model.table[i].dirbits);
    }
    return f.h;
}

// The independent count of spheres 1..N. Spheres never thrown still share
// the centre of program start, the origin: they all overlap one another,
// or none do for radius 0. Counting them as one point keeps the
// independent count fast, where it would compare every pair of them.
ReferencePartition independentPartition(const ModelContext& model, int32_t N)
{
    // An exact comparison. A thrown sphere that lands precisely on the origin joins the group too,
    // which is right because it is the same point.
    const auto atOrigin = [&](int32_t i) {
        const Vec& c = model.spheres[i].c;
        return c.comp[0] == 0.0f && c.comp[1] == 0.0f && c.comp[2] == 0.0f;
    };
    // Group 1 is the origin; every other sphere is a group of its own.
    std::vector<int32_t> groupOf(static_cast<size_t>(N) + 1, 0);
    // Slot 0 is unused and slot 1 is reserved for the origin, with 0 meaning that no sphere was
    // found there yet. Other groups are appended from slot 2 on.
    std::vector<int32_t> firstOfGroup{0, 0};
    for (int32_t i = 1; i <= N; ++i) {
        if (atOrigin(i)) {
            if (firstOfGroup[1] == 0)
                firstOfGroup[1] = i;
            groupOf[static_cast<size_t>(i)] = 1;
        } else {
            // With N = 5 and spheres 2, 4 and 5 at the origin, firstOfGroup ends as 0, 2, 1, 3 and
            // the groups of spheres 1 to 5 are 2, 1, 3, 1, 1.
            firstOfGroup.push_back(i);
            groupOf[static_cast<size_t>(i)] = static_cast<int32_t>(firstOfGroup.size() - 1);
        }
    }
    // The size less 2 is the number of spheres away from the origin. If it is below N - 1, at
    // least two share the origin and grouping saves work; in the example above 2 < 4. Otherwise
    // the plain count is used, so group 1 is never empty further down.
    const bool originShared = firstOfGroup[1] != 0 && firstOfGroup.size() - 2 < static_cast<size_t>(N) - 1;
    if (!originShared)
        return referenceCount(model.spheres, N);
    const int32_t groups = static_cast<int32_t>(firstOfGroup.size() - 1);

    ReferencePartition result;
    result.smallest.assign(static_cast<size_t>(N) + 1, 0);
    result.size.assign(static_cast<size_t>(N) + 1, 0);
    Sphere probe(3);
    // A sphere tested against itself has distance 0, so this fails only when the radius allows no
    // overlap at all. Sphere 1 can stand for the others because a run gives its spheres one common
    // radius.
    if (!spheresOverlap(model.spheres[1], model.spheres[1], probe)) {
        // Radius 0: not even two spheres at one point overlap.
        for (int32_t i = 1; i <= N; ++i) {
            result.smallest[static_cast<size_t>(i)] = i;
            result.size[static_cast<size_t>(i)] = 1;
        }
        result.clusters = N;
        result.biggest = 1;
        return result;
    }
    std::vector<Sphere> points(static_cast<size_t>(groups) + 1, Sphere(3));
    for (int32_t g = 1; g <= groups; ++g)
        points[static_cast<size_t>(g)] = model.spheres[firstOfGroup[static_cast<size_t>(g)]];
    // The result speaks of group numbers, not sphere numbers, and is translated back below.
    const ReferencePartition byPoint = referenceCount(points.data(), groups);
    // A cluster of points, named by its first point, takes the smallest
    // sphere number and the number of spheres of all its points.
    std::vector<int32_t> smallestOf(static_cast<size_t>(groups) + 1, 0);
    std::vector<int32_t> sizeOf(static_cast<size_t>(groups) + 1, 0);
    // Spheres are visited in ascending order, so the first one to reach a cluster is its smallest
    // number. If in the example the points of spheres 1 and 2 overlap and sphere 3 stands alone,
    // the clusters get the names 1 and 3 and the sizes 4 and 1.
    for (int32_t i = 1; i <= N; ++i) {
        const int32_t named = byPoint.smallest[static_cast<size_t>(groupOf[static_cast<size_t>(i)])];
        if (smallestOf[static_cast<size_t>(named)] == 0) {
            smallestOf[static_cast<size_t>(named)] = i;
            ++result.clusters;
        }
        ++sizeOf[static_cast<size_t>(named)];
    }
    // A second pass is needed because the sizes are complete only after all spheres have been
    // counted.
    for (int32_t i = 1; i <= N; ++i) {
        const int32_t named = byPoint.smallest[static_cast<size_t>(groupOf[static_cast<size_t>(i)])];
        result.smallest[static_cast<size_t>(i)] = smallestOf[static_cast<size_t>(named)];
        result.size[static_cast<size_t>(i)] = sizeOf[static_cast<size_t>(named)];
        result.biggest = std::max(result.biggest, sizeOf[static_cast<size_t>(named)]);
    }
    return result;
}

} // namespace

// Checks the bookkeeping of a count without any geometry: clusters numbered 1..K without gaps,
// spheres 1..N in exactly one member list, and clno, clsize and biggest in agreement with those
// lists. Returns the first violation, or an empty text, also when there are no spheres.
std::string checkClusterInvariants(const ModelContext& model, int32_t N, int32_t biggest)
{
    if (N < 1)
        return {};
    // Cluster numbers start at 1, so entry 0 must stay empty.
    if (!model.table[0].members.empty())
        return "entry 0 holds " + number(static_cast<int64_t>(model.table[0].members.size())) + " members";
    int32_t K = 0;
    // K becomes the length of the unbroken row of filled entries. K < N is tested first so that
    // entry N is the last one read.
    while (K < N && !model.table[K + 1].members.empty())
        ++K;
    if (K == 0)
        return "no cluster for " + number(N) + " spheres";
    for (int32_t k = K + 1; k <= N; ++k)
        if (!model.table[k].members.empty())
            return "cluster numbers have a gap: entry " + number(K + 1) + " is empty but entry " + number(k) +
                   " is not";

    std::vector<uint8_t> seen(static_cast<size_t>(N) + 1, 0);
    size_t largest = 0;
    for (int32_t k = 1; k <= K; ++k) {
        const IndexList& members = model.table[k].members;
        size_t walked = 0;
        for (int32_t s : members) {
            ++walked;
            // The range test has to come before s is used as an index into seen and the spheres.
            if (s < 1 || s > N)
                return "entry " + number(k) + " holds sphere number " + number(s);
            // This also ends the walk if a list ever ran in a circle, since the first sphere met
            // again is reported here.
            if (seen[static_cast<size_t>(s)])
                return "sphere " + number(s) + " stands in two member lists";
            seen[static_cast<size_t>(s)] = 1;
            if (model.spheres[s].clno != k)
                return "sphere " + number(s) + " stands in entry " + number(k) + " but its clno is " +
                       number(model.spheres[s].clno);
            // A negative clsize turns into a huge unsigned number in the cast and so cannot match.
            if (static_cast<size_t>(model.spheres[s].clsize) != members.size())
                return "sphere " + number(s) + " has clsize " + number(model.spheres[s].clsize) + ", its cluster " +
                       number(static_cast<int64_t>(members.size()));
        }
        // size() is what the list reports, walked is what iterating really found; the two must not
        // drift apart.
        if (walked != members.size())
            return "entry " + number(k) + " stores size " + number(static_cast<int64_t>(members.size())) +
                   " but holds " + number(static_cast<int64_t>(walked));
        largest = std::max(largest, walked);
    }
    // Duplicates were excluded above, so finding all spheres here means that the lists divide 1..N
    // completely.
    for (int32_t s = 1; s <= N; ++s)
        if (!seen[static_cast<size_t>(s)])
            return "sphere " + number(s) + " stands in no member list (clno " + number(model.spheres[s].clno) + ")";
    if (static_cast<size_t>(biggest) != largest)
        return "biggestClusterSize " + number(biggest) + " but the biggest cluster has " +
               number(static_cast<int64_t>(largest));
    return {};
}

// ---- Runner -------------------------------------------------------------------

SequenceRunner::SequenceRunner(Screen& screen, const ModelContext& model, SequenceLimits limits)
    : screen_(screen), model_(model), limits_(limits)
{
    // Every reading moves the clock by the longest pause, so each pause ends
    // at its first reading.
    setClockSource([this] {
        // Unsigned arithmetic lets the clock wrap round in long runs without undefined behaviour.
        // The callback holds this, so the runner must stay at its address while the source is set.
        clock_ += static_cast<uint32_t>(SHOW_PAUSE_MS);
        return static_cast<int32_t>(clock_);
    });
}

SequenceRunner::~SequenceRunner()
{
    // Takes the callback away again, as it would otherwise point to a destroyed runner.
    setClockSource({});
}

// Stops at the first fault, since later steps would start from a broken state. Steps are numbered
// from 0. The viewer is not reset here, so a second call goes on from where the first ended.
std::string SequenceRunner::run(const std::vector<Action>& actions)
{
    for (size_t i = 0; i < actions.size(); ++i) {
        const std::string fault = step(actions[i]);
        if (!fault.empty())
            return "step " + number(static_cast<int64_t>(i)) + " (" + describeAction(actions[i]) + "): " + fault;
    }
    return {};
}

// Carries out one action with the checks that belong to it, then the checks that must hold after
// any action. These run only if nothing has failed so far, so the first fault is the one reported.
std::string SequenceRunner::step(const Action& a)
{
    std::string fault;
    switch (a.kind) {
    case ActionKind::MenuCommand:
        // The remainder is taken here too, so an action built by hand may hold an index beyond the
        // list.
        fault = command(commandChoices()[a.id % commandChoices().size()]);
        break;
    case ActionKind::RawCommand:
        fault = command(a.id);
        break;
    case ActionKind::Press:
        fault = press(a.x, a.y, a.keys);
        break;
    case ActionKind::Move:
        fault = move(a.x, a.y, a.keys);
        break;
    case ActionKind::Release:
        fault = release();
        break;
    case ActionKind::Paint:
        fault = paintNow(false);
        break;
    case ActionKind::Drag: {
        fault = press(a.x, a.y, MK_LBUTTON);
        // Between 1 and 4 moves, so a drag has at least one move between press and release.
        const int32_t moves = a.count % 4 + 1;
        for (int32_t m = 1; m <= moves && fault.empty(); ++m) {
            // Straight towards the end point; the last move reaches it.
            const auto along = [&](uint16_t from, uint16_t to) {
                // Multiplying before dividing makes the last move land exactly on the end point.
                // From 10 to 50 in 4 moves gives 20, 30, 40, 50; from 10 down to 5 it gives 9, 8,
                // 7, 5. The products stay below 65536 * 4 and fit into int32_t.
                return static_cast<uint16_t>(from + (static_cast<int32_t>(to) - from) * m / moves);
            };
            fault = move(along(a.x, a.x2), along(a.y, a.y2), MK_LBUTTON);
        }
        if (fault.empty())
            fault = release();
        break;
    }
    case ActionKind::KeyAfter:
        // Sets the pass at which later throw loops see a key, and stays in force until the next
        // action of this kind. With maxPasses 5 a count of 7 gives 3. The lower bound of 1 keeps
        // the remainder from dividing by zero.
        passesBeforeKey_ = 1 + a.count % std::max(1, limits_.maxPasses);
        break;
    }
    if (fault.empty())
        fault = checkState();
    // Paint, release and drag are left out because paintNow makes this check itself after a
    // requested run. The limit on N spares the costly independent count after small steps with
    // many spheres.
    if (fault.empty() && a.kind != ActionKind::Paint && a.kind != ActionKind::Release && a.kind != ActionKind::Drag &&
        viewer_.settings.countIsCurrent && viewer_.settings.numSpheres <= limits_.checkEveryStepUpTo)
        fault = checkCount();
    return fault;
}

// Applies the id and judges it by class: an unknown id must be refused and change nothing, a
// window command must ask for its action and change nothing, and any other command may change the
// settings but not the box or the requests.
std::string SequenceRunner::command(uint16_t id)
{
    const Viewer before = viewer_;
    const CommandResult result = applyCommand(viewer_, model_, id);
    // The bounds are noted before the checks, so they also hold when a check returns early. The
    // maximum is kept because spheres from an earlier throw with a larger N still have to be put
    // back.
    if (id == IDM_INITIALIZE)
        touched_.centres = MAX_SPHERES;
    if (id == IDM_THROW_NEW)
        touched_.centres = std::max(touched_.centres, viewer_.settings.numSpheres);

    if (!isCommand(id)) {
        if (result.isCommand)
            return "id " + number(id) + " taken for a command";
        if (before != viewer_)
            return "id " + number(id) + " changed the viewer's state";
        return {};
    }
    if (!result.isCommand)
        return "command " + number(id) + " not taken for a command";

    WindowAction wanted = WindowAction::None;
    switch (id) {
    case IDM_INFO:
        wanted = WindowAction::OpenInfo;
        break;
    case IDM_EMAIL:
        wanted = WindowAction::OpenEmail;
        break;
    case IDM_STATUS:
        wanted = WindowAction::OpenStatus;
        break;
    case IDM_EXIT:
        wanted = WindowAction::Exit;
        break;
    default:
        break;
    }
    if (result.action != wanted)
        return "command " + number(id) + " asks the window for the wrong action";
    if (wanted != WindowAction::None) {
        if (before != viewer_)
            return "command " + number(id) + " changed the viewer's state";
        if (wanted == WindowAction::OpenStatus) {
            const std::vector<std::string> lines = statusLines(viewer_.settings);
            // The dialog must have something to show, and at most three lines of it.
            if (lines.empty() || lines.size() > 3)
                return "the Status dialog has " + number(static_cast<int64_t>(lines.size())) + " lines";
        }
        return {};
    }
    // A command never touches the box or the requests.
    if (before.selection != viewer_.selection)
        return "command " + number(id) + " changed the box or the requests";

    const Settings& s = viewer_.settings;
    // Three cases for the cluster view: a shape command leaves it as it was, "all shows OFF"
    // disarms it, and all remaining commands arm it, even those that only set a value.
    const bool shape = id == IDM_DRAW_ELLIPSE || id == IDM_DRAW_RECTANGLE || id == IDM_DRAW_ROUNDRECT;
    if (id == IDM_ALL_SHOWS_OFF) {
        if (s.clusterViewArmed != 0)
            return "\"all shows OFF\" left the cluster view armed";
    } else if (!shape && s.clusterViewArmed != 1) {
        return "command " + number(id) + " did not arm the cluster view";
    }
    if (shape && s.clusterViewArmed != before.settings.clusterViewArmed)
        return "shape command " + number(id) + " changed the cluster view";
    return {};
}

std::string SequenceRunner::press(uint16_t x, uint16_t y, uint32_t keys)
{
    const Viewer before = viewer_;
    onLeftButtonDown(viewer_, x, y, keys);
    const BoxSelection& sel = viewer_.selection;
    if (sel.boxAnchorX != x || sel.boxAnchorY != y)
        return "the anchor is not where the button went down";
    // The wanted state is built from the copy and compared as a whole, so a change to any field
    // that takes part in the comparison is noticed, not only the anchor.
    Viewer expected = before;
    expected.selection.boxAnchorX = x;
    expected.selection.boxAnchorY = y;
    // An ellipse request that is still waiting arms the ellipse again on a press; the other shapes
    // have no such rule.
    if (before.selection.ellipseRequested)
        expected.settings.ellipseArmed = 1;
    if (expected != viewer_)
        return "a press changed more than the anchor";
    return {};
}

std::string SequenceRunner::move(uint16_t x, uint16_t y, uint32_t keys)
{
    const Viewer before = viewer_;
    const Settings& s = viewer_.settings;
    // Copied by value, because the handler overwrites the box and both the old and the new one are
    // needed afterwards.
    const Rect boxBefore = viewer_.selection.box;
    CheckingSurface dc(screen_.beginMove());
    onMouseMove(viewer_, x, y, keys, dc);
    const Rect boxAfter = viewer_.selection.box;
    const bool drew = dc.drawingCalls() > 0;
    // Called right after the handler and before any check can return, so a begun move is always
    // closed. It gets both boxes, the old band and the new.
    std::string fault = screen_.endMove(boxBefore, boxAfter, drew);
    if (!fault.empty())
        return "band: " + fault;
    if (!dc.fault().empty())
        return "band: " + dc.fault();
    if (dc.created() != 0)
        return "the band made drawing objects";

    const bool armed = s.ellipseArmed || s.rectArmed || s.roundRectArmed || s.clusterViewArmed;
    // Without a key held, or with nothing armed, the move must be without effect: no drawing and
    // no change to the state.
    if (keys == 0 || !armed) {
        if (drew || before != viewer_)
            return "a move with nothing to show drew or changed the state";
        return {};
    }
    const BoxSelection& sel = viewer_.selection;
    // The box is put in order whichever way the pointer went: anchor (50, 20) and pointer (10, 60)
    // give (10, 20, 50, 60).
    const Rect wanted{std::min<int32_t>(sel.boxAnchorX, x), std::min<int32_t>(sel.boxAnchorY, y),
                      std::max<int32_t>(sel.boxAnchorX, x), std::max<int32_t>(sel.boxAnchorY, y)};
    if (!(boxAfter == wanted))
        return "the box is " + boxText(boxAfter) + ", not " + boxText(wanted);
    // One call for the band of the previous move, if there was one, and one for the new band: 1 on
    // the first move from an empty box, 2 afterwards.
    const int64_t wantedCalls = (isRectEmpty(boxBefore) ? 0 : 1) + 1;
    if (dc.drawingCalls() != wantedCalls)
        return "the band took " + number(dc.drawingCalls()) + " drawing calls, not " + number(wantedCalls);
    Viewer expected = before;
    expected.selection.box = wanted;
    if (expected != viewer_)
        return "a move changed more than the box";
    return {};
}

// Letting the button go must turn what is armed into requests and disarm it. The paint follows at
// once if the handler asks for it.
std::string SequenceRunner::release()
{
    const Viewer before = viewer_;
    const bool paintNowWanted = onLeftButtonUp(viewer_);
    const Settings& s = viewer_.settings;
    const BoxSelection& sel = viewer_.selection;
    if (s.ellipseArmed || s.rectArmed || s.roundRectArmed || s.clusterViewArmed)
        return "a release left something armed";
    // A request must be exactly 1 if the picture was armed or already requested, and 0 otherwise;
    // a request left from an earlier release is therefore not lost.
    const auto became = [](int32_t armedBefore, int32_t requestedBefore, int32_t requestedNow) {
        return requestedNow == (armedBefore || requestedBefore ? 1 : 0);
    };
    if (!became(before.settings.ellipseArmed, before.selection.ellipseRequested, sel.ellipseRequested) ||
        !became(before.settings.rectArmed, before.selection.rectRequested, sel.rectRequested) ||
        !became(before.settings.roundRectArmed, before.selection.roundRectRequested, sel.roundRectRequested) ||
        !became(before.settings.clusterViewArmed, before.selection.clusterViewRequested, sel.clusterViewRequested))
        return "a release did not turn exactly the armed pictures into requests";
    const bool anyRequest = sel.ellipseRequested || sel.rectRequested || sel.roundRectRequested ||
                            sel.clusterViewRequested;
    // A click without a drag leaves an empty box, so its requests wait and no paint is asked for.
    if (paintNowWanted != (anyRequest && !isRectEmpty(sel.box)))
        return "a release asked for a paint wrongly";
    if (!(sel.box == before.selection.box))
        return "a release changed the box";
    return paintNowWanted ? paintNow(true) : std::string();
}

std::string SequenceRunner::paintNow(bool fromRelease)
{
    const Viewer before = viewer_;
    // sel refers to the live state and shows the requests as cleared after the paint. What was
    // asked for is therefore copied into the values below beforehand.
    const BoxSelection& sel = viewer_.selection;
    const Rect box = sel.box;
    const bool shapesAsked = sel.ellipseRequested || sel.rectRequested || sel.roundRectRequested;
    const bool runAsked = sel.clusterViewRequested != 0;
    const int32_t N = viewer_.settings.numSpheres;
    const bool throwLoop = viewer_.settings.throwLoop;
    const bool runs = runAsked && N > 0;

    // The window clips every paint that serves a request to the box.
    CheckingSurface dc(screen_.beginPaint(box, fromRelease));
    // Shapes have to stay inside the box; a run gets a margin for discs whose centre lies near the
    // edge.
    dc.allowOnly(box, runs ? discMargin(viewer_.settings, box) : 0);

    int32_t passes = 0;
    RunEnvironment environment;
    environment.cache = &viewCache_;
    environment.keyPending = [&] {
        // Counts the times the throw loop asks for a key. With passesBeforeKey_ = 3 the answers
        // are no, no, yes; further calls also get yes, and the sixth one throws.
        ++passes;
        // A loop that goes on after its key is a fault; stop it from here.
        if (passes > passesBeforeKey_ + 2)
            throw StopLoop{};
        return passes >= passesBeforeKey_;
    };
    try {
        paint(viewer_, model_, dc, environment);
    } catch (const StopLoop&) {
        return "the throw loop did not end after its key press";
    }
    if (runAsked) {
        // A run labels spheres 1..N even if it throws none; new centres are written only when the
        // throw loop was on.
        touched_.labels = std::max(touched_.labels, N);
        if (throwLoop)
            touched_.centres = std::max(touched_.centres, N);
    }
    if (runs)
        ++runs_;
    passes_ += passes;
    drawingCalls_ += dc.drawingCalls();

    std::string fault = screen_.endPaint(box);
    if (!fault.empty())
        return "paint: " + fault;
    if (!dc.fault().empty())
        return "paint: " + dc.fault();
    if (dc.alive() != 0)
        return number(dc.alive()) + " drawing objects outlived the paint";
    // Only a run may create drawing objects, and a fixed number of them; shapes alone must do
    // without.
    const int32_t wantedObjects = runs ? RUN_OBJECT_COUNT : 0;
    if (dc.created() != wantedObjects)
        return "the paint made " + number(dc.created()) + " drawing objects, not " + number(wantedObjects);

    if (!shapesAsked && !runAsked) {
        if (dc.drawingCalls() != 0 || before != viewer_)
            return "a paint without a request drew or changed the state";
        return {};
    }
    if (sel.ellipseRequested || sel.rectRequested || sel.roundRectRequested || sel.clusterViewRequested)
        return "a request outlived its paint";
    if (!isRectEmpty(sel.box) || !(sel.box == Rect{}))
        return "the box is " + boxText(sel.box) + " after the paint";
    if (runAsked) {
        const Settings& s = viewer_.settings;
        // Unlike the shapes, the cluster view is armed again by its own run, so the next drag asks
        // for another one.
        if (s.clusterViewArmed != 1)
            return "the cluster view is not armed again after the run";
        // A run skipped for want of spheres leaves the throw loop as it was.
        if (runs && s.throwLoop)
            return "the throw loop is still on after the run";
        // Within a throw loop the key is asked for once per pass, up to the pass that sees it; a
        // run outside the loop must not ask at all.
        const int32_t wantedPasses = runs && throwLoop ? passesBeforeKey_ : 0;
        if (passes != wantedPasses)
            return "the run asked for a key " + number(passes) + " times, not " + number(wantedPasses);
        if (runs) {
            if (!s.countIsCurrent)
                return "no current count after a run";
            const double R = runRadius(s);
            // An exact comparison: the radius must come from the present settings and not be left
            // over from an earlier run.
            for (int32_t i = 1; i <= N; ++i)
                if (model_.spheres[i].r != R)
                    return "sphere " + number(i) + " has radius " + std::to_string(model_.spheres[i].r) +
                           " after the run";
            if (s.redSpanning && !s.spanningIsCurrent)
                return "no current spanning after a run with red spanning clusters";
        }
    }
    // Made whatever the size of N; the limit in step does not apply here.
    return checkCount();
}

std::string SequenceRunner::checkState() const
{
    const Settings& s = viewer_.settings;
    const BoxSelection& sel = viewer_.selection;
    // The flags are stored as integers, so values other than 0 and 1 are possible and would upset
    // comparisons with 1 elsewhere.
    for (int32_t flag :
         {s.clusterViewArmed, s.ellipseArmed, s.rectArmed, s.roundRectArmed, s.pauseBetweenShows, s.pauseEachSphere,
          sel.clusterViewRequested, sel.ellipseRequested, sel.rectRequested, sel.roundRectRequested})
        if (flag != 0 && flag != 1)
            return "a flag holds " + number(flag);
    if (!isMenuValueOfN(s.numSpheres))
        return "N is " + number(s.numSpheres);
    // The menu offers 1 to 3; 0 is accepted as well.
    if (s.drawLoops < 0 || s.drawLoops > 3)
        return "drawLoops is " + number(s.drawLoops);
    return {};
}

// Works in two stages: first the bookkeeping on each call, then the geometry, which is far more
// costly, only for a state not yet verified. A count no longer marked as current is not judged, as
// it need not match the present settings.
std::string SequenceRunner::checkCount() const
{
    const Settings& s = viewer_.settings;
    if (!s.countIsCurrent)
        return {};
    const int32_t N = s.numSpheres;
    if (N < 1)
        return "a current count of no spheres";
    std::string fault = checkClusterInvariants(model_, N, viewer_.biggestClusterSize);
    if (!fault.empty())
        return "count: " + fault;

    // The independent count is only made again when something it reads
    // has changed since it last agreed.
    const uint64_t fingerprint = countFingerprint(model_, N, s.spanningIsCurrent);
    if (fingerprint == verifiedFingerprint_)
        return {};

    // The count belongs to the present centres and radius.
    const ReferencePartition reference = independentPartition(model_, N);
    // Clusters are renamed after their smallest sphere, so the two divisions can be compared
    // however the program numbered them: cluster numbers 2, 1, 2 become 1, 2, 1.
    const std::vector<int32_t> labels = canonicalFromLabels(model_.spheres, N);
    for (int32_t i = 1; i <= N; ++i)
        if (labels[static_cast<size_t>(i)] != reference.smallest[static_cast<size_t>(i)])
            return "count: sphere " + number(i) + " is in the cluster of sphere " +
                   number(labels[static_cast<size_t>(i)]) + ", an independent count says of " +
                   number(reference.smallest[static_cast<size_t>(i)]);
    if (reference.biggest != viewer_.biggestClusterSize)
        return "count: biggest " + number(viewer_.biggestClusterSize) + ", an independent count says " +
               number(reference.biggest);

    if (!s.spanningIsCurrent)
        return {};
    // The radius of sphere 1 serves for all, as a run gives them the same one.
    const auto spanning = referenceSpanning(model_.spheres, N, model_.spheres[1].r, reference);
    for (int32_t k = 1; k <= N; ++k) {
        const IndexList& members = model_.table[k].members;
        int32_t wanted = 0;
        if (!members.empty()) {
            // Any member would do to find the cluster's name in the reference, as the two
            // divisions were found equal above.
            const int32_t smallest = reference.smallest[static_cast<size_t>(members.front())];
            // Direction d sets bit d, so a cluster spanning directions 0 and 2 must hold 1 + 4 =
            // 5. The binary search needs the reference lists in ascending order. Entries without
            // members must hold 0.
            for (int32_t d = 0; d < 3; ++d)
                if (std::binary_search(spanning[d].begin(), spanning[d].end(), smallest))
                    wanted |= 1 << d;
        }
        if (model_.table[k].dirbits != wanted)
            return "spanning: cluster " + number(k) + " has direction bits " + number(model_.table[k].dirbits) +
                   ", an independent check says " + number(wanted);
    }
    // Stored only after division and direction bits have both agreed, so a fault found on the way
    // never marks the state as verified.
    verifiedFingerprint_ = fingerprint;
    return {};
}

} // namespace glomeran
