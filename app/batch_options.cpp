/*
 * Turns the command line into checked options, or into one message saying what is wrong with it.
 * The arguments are read from left to right, each value being tested on its own and stored at
 * once; rules that tie options together wait until the last argument, since options may come in
 * any order. The checking helpers for lists and combinations return an empty string for success
 * and the message otherwise, and the first message ends the parse. Radii stay in the unit they
 * were given in and are converted to lengths on request, once the sphere count is settled.
 */
#include "app/batch_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include "app/quoted.h"
#include "model/params.h"
#include "model/sphere.h"
#include "research/thresholds.h"

namespace glomeran {

namespace {

// Tells text that is no number from a number too large for its type, so that the message can say
// which. parseReal answers with Ok or NotANumber only; the limits of an option are left to its
// callers.
enum class Parsed { Ok, NotANumber, OutOfRange };

// Numbers as the standard library reads them, with one leading '+' allowed
// as people write it; no blanks, no hexadecimal.
std::string_view unsigned_(std::string_view text)
{
    // Takes off one plus sign at most: +5 becomes 5, while ++5 keeps a plus that both callers
    // refuse.
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    return text;
}

// Reads the whole text as one integer of type Int, a minus sign included where Int is signed. The
// range of an option is the caller's business, and value means something only when the answer is
// Ok.
template <class Int>
Parsed parseWhole(std::string_view text, Int& value)
{
    text = unsigned_(text);
    if (text.empty() || text[0] == '+')
        return Parsed::NotANumber;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Checked before the range: 99999999999999999999 is read to its end and is OutOfRange for 64
    // bits, but the same digits followed by x stop short of the end and are NotANumber.
    if (ptr != end)
        return Parsed::NotANumber;
    if (ec == std::errc::result_out_of_range)
        return Parsed::OutOfRange;
    return ec == std::errc() ? Parsed::Ok : Parsed::NotANumber;
}

// A finite decimal number such as 1, 0.5, .25, 2e-1. A number too small for
// a double reads as 0 (and so is out of range where 0 is); one too large,
// or inf and nan, is not finite.
Parsed parseReal(std::string_view text, double& value)
{
    text = unsigned_(text);
    if (text.empty() || text[0] == '+')
        return Parsed::NotANumber;
    const char* end = text.data() + text.size();
    // The general format leaves hexadecimal out: 0x10 is read as 0 and stops at the x, which the
    // end test below refuses.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (ptr != end || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return Parsed::NotANumber;
    // from_chars reports too large and too small with the same code and leaves value alone, so the
    // sign of the exponent decides: 1e-400 becomes 0, 1e400 is refused. Out of range without an
    // exponent is refused as well.
    if (ec == std::errc::result_out_of_range) {
        const size_t e = text.find_first_of("eE");
        if (e == std::string_view::npos || e + 1 >= text.size() || text[e + 1] != '-')
            return Parsed::NotANumber;
        value = 0.0;
    }
    return std::isfinite(value) ? Parsed::Ok : Parsed::NotANumber;
}

// Stricter than parseWhole, which lets signs through; it keeps +600 or -1 out of a box size.
bool isDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads WIDTHxHEIGHT and has three outcomes: false for text of the wrong form, true with both
// sides 0 for a side outside 1 to BATCH_MAX_BOX_SIDE, true with the sides otherwise. So 600x400
// gives 600 and 400, 0x600 gives 0 and 0, and a lone 600 gives false.
bool parseBox(const std::string& text, int32_t& width, int32_t& height)
{
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    const std::string_view ws(text.data(), x);
    const std::string_view hs(text.data() + x + 1, text.size() - x - 1);
    if (!isDigits(ws) || !isDigits(hs))
        return false;
    int64_t w = 0;
    int64_t h = 0;
    const Parsed pw = parseWhole(ws, w);
    const Parsed ph = parseWhole(hs, h);
    if (pw == Parsed::OutOfRange || ph == Parsed::OutOfRange || w < 1 || h < 1 || w > BATCH_MAX_BOX_SIDE ||
        h > BATCH_MAX_BOX_SIDE) {
        width = height = 0;
        return true;
    }
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return true;
}

std::string formatShort(double x)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", x);
    return buffer;
}

std::string optionOf(RadiusUnit unit)
{
    switch (unit) {
    case RadiusUnit::Factor:
        return "--radius-factor";
    case RadiusUnit::Radius:
        return "--radius";
    case RadiusUnit::Eta:
        return "--eta";
    }
    return {};
}

// One value, a comma list, or a range A:B:STEP; every value finite, above
// 0 and at most `most`, none twice. Empty on success, else the problem.
std::string parseRadiusList(const std::string& name, const std::string& text, double most, std::vector<double>& out)
{
    out.clear();
    const std::string range = std::isinf(most) ? " is out of range (above 0)"
                                               : " is out of range (above 0, at most " + formatShort(most) + ")";
    auto real = [&](std::string_view item, double& v) -> std::string {
        if (item.empty())
            return name + ": " + quoted(text) + " has an empty item";
        if (parseReal(item, v) != Parsed::Ok)
            return name + ": " + quoted(std::string(item)) + " is not a finite number";
        return {};
    };
    // One colon makes the text a range. A comma inside a part is then no separator: in 1:2,3:1 the
    // part 2,3 is refused as no number.
    if (text.find(':') != std::string::npos) {
        std::vector<std::string_view> parts;
        size_t start = 0;
        // Cuts at each colon and keeps empty parts, so 1::2 has three parts and fails as an empty
        // item, while 1:2 has two and is no range.
        while (true) {
            const size_t colon = text.find(':', start);
            parts.emplace_back(text.data() + start, (colon == std::string::npos ? text.size() : colon) - start);
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
        if (parts.size() != 3)
            return name + ": " + quoted(text) + " is not a range A:B:STEP";
        double a = 0.0;
        double b = 0.0;
        double step = 0.0;
        for (auto [part, v] : {std::pair{parts[0], &a}, std::pair{parts[1], &b}, std::pair{parts[2], &step}})
            if (std::string problem = real(part, *v); !problem.empty())
                return problem;
        // Also catches a step such as 1e-400, which parseReal turns into 0; the division below
        // needs a step above 0.
        if (!(step > 0.0))
            return name + ": " + quoted(text) + " has a step that is not above 0";
        if (b < a)
            return name + ": " + quoted(text) + " ends below its start";
        if (!(a > 0.0) || b > most)
            return name + ": " + quoted(text) + range;
        // B belongs to the range when it is reached within rounding.
        const double steps = std::floor((b - a) / step + 1e-9);
        // Compared as a double, since a tiny step can make the quotient too large, even infinite,
        // for the cast to size_t that follows.
        if (steps >= static_cast<double>(BATCH_MAX_RADII))
            return name + ": " + quoted(text) + " has more than " + std::to_string(BATCH_MAX_RADII) + " values";
        // Both ends count, hence the plus 1: 1:2:0.25 has 4 steps and 5 values; 1:2:0.3 has 3
        // steps and the values 1, 1.3, 1.6 and 1.9, without B.
        const auto n = static_cast<size_t>(steps) + 1;
        for (size_t i = 0; i < n; ++i) {
            // Each value is computed from the start, so rounding errors do not add up along the
            // range. A last value within rounding of B becomes B exactly, as if it had been typed
            // in a list.
            double v = a + static_cast<double>(i) * step;
            if (std::fabs(v - b) <= 1e-9 * step)
                v = b;
            out.push_back(v);
        }
    } else {
        size_t start = 0;
        while (true) {
            const size_t comma = text.find(',', start);
            const std::string_view item(text.data() + start,
                                        (comma == std::string::npos ? text.size() : comma) - start);
            double v = 0.0;
            if (std::string problem = real(item, v); !problem.empty())
                return problem;
            if (!(v > 0.0) || v > most)
                return name + ": " + quoted(std::string(item)) + range;
            out.push_back(v);
            if (out.size() > BATCH_MAX_RADII)
                return name + ": more than " + std::to_string(BATCH_MAX_RADII) + " values";
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    // Compares numbers, not spelling, so 1,1.0 is a repeat. A radius serves run as the key of its
    // size table, where a repeat would add the clusters of each pass twice. BATCH_MAX_RADII keeps
    // the list short enough for comparing all pairs.
    for (size_t i = 0; i < out.size(); ++i) {
        for (size_t j = 0; j < i; ++j)
            if (out[j] == out[i])
                return name + ": " + quoted(text) + " gives a value twice";
    }
    return {};
}

// The radius factor of the largest value a radius list gives for N.
double largestFactor(RadiusUnit unit, const std::vector<double>& values, int32_t N)
{
    // Checking the largest value is enough, because the factor grows with the value in each unit.
    // The list must not be empty; one that parseRadiusList accepted holds at least one value.
    const double most = *std::max_element(values.begin(), values.end());
    const double rc = criticalRadius(N, 1.0f, 3);
    switch (unit) {
    case RadiusUnit::Factor:
        return most;
    case RadiusUnit::Radius:
        return most / rc;
    case RadiusUnit::Eta:
        return radiusForFillingFactor(most, N, 1.0f, 3) / rc;
    }
    return most;
}

// What depends on several options at once.
std::string checkTogether(const BatchOptions& o, const std::vector<std::string>& given)
{
    auto was = [&given](const char* name) { return std::find(given.begin(), given.end(), name) != given.end(); };
    // Looked at first and alone, since the other rules concern a run and --merge starts none.
    if (o.merge) {
        if (!given.empty())
            return "--merge takes files only, no other option (" + given.front() + ")";
        if (o.mergeFiles.empty())
            return "--merge needs at least one file";
        return {};
    }
    const int32_t N = o.spheres;
    // Tested here and not with --spheres itself, because --generator may come later on the line
    // and the general limit is the higher one.
    if (o.generator == GeneratorKind::Classic && N > BATCH_MAX_SPHERES_CLASSIC)
        return "--spheres: " + std::to_string(N) + " is out of range for the classic generator (1 to " +
               std::to_string(BATCH_MAX_SPHERES_CLASSIC) + "; --generator mt19937_64 takes up to " +
               std::to_string(BATCH_MAX_SPHERES) + ")";
    // The first pass is itself one of the throws, hence the minus 1: --first-pass 5 --throws 10
    // ends at 14. Both numbers were read as positive int64_t, so their sum fits in 64 unsigned
    // bits.
    const uint64_t lastPass = o.firstPass + static_cast<uint64_t>(o.throws) - 1;
    // The classic limit depends on N and is tested before the general one, so its message can
    // point to the other generator. By the usage text 160000 spheres end at pass 4473;
    // --first-pass 4473 --throws 2 would need pass 4474 and is refused.
    if (o.generator == GeneratorKind::Classic && lastPass > lastClassicPass(N))
        return "pass " + std::to_string(lastPass) + " would repeat draws of the classic generator: the last pass for " +
               std::to_string(N) + " spheres is " + std::to_string(lastClassicPass(N)) +
               " (--generator mt19937_64 has no such limit)";
    if (lastPass > MAX_PASS)
        return "pass " + std::to_string(lastPass) + " is beyond the last pass, " + std::to_string(MAX_PASS);
    // Counts different options, not uses: --radius twice is one option whose last list stands, but
    // --radius with --eta is refused, with both names in the message.
    int radiusOptions = 0;
    std::string radiusNames;
    for (const char* name : {"--radius-factor", "--radius", "--eta"})
        if (was(name)) {
            ++radiusOptions;
            radiusNames += radiusNames.empty() ? name : std::string(" and ") + name;
        }
    if (radiusOptions > 1)
        return radiusNames + ": give at most one of --radius-factor, --radius and --eta";
    // A factor met its limit when it was parsed; a radius or density can only be judged now, with
    // N known.
    if (o.radiusGiven && o.radiusUnit != RadiusUnit::Factor &&
        largestFactor(o.radiusUnit, o.radiusValues, N) > BATCH_MAX_RADIUS_FACTOR) {
        // The limit is turned back into the unit of the option, so the message states a bound the
        // user can compare with what was typed.
        const double rc = criticalRadius(N, 1.0f, 3);
        const double most = o.radiusUnit == RadiusUnit::Radius
                                ? BATCH_MAX_RADIUS_FACTOR * rc
                                : fillingFactor(BATCH_MAX_RADIUS_FACTOR * rc, N, 1.0f, 3);
        return optionOf(o.radiusUnit) + ": a value is out of range (above 0, at most " + formatShort(most) + " for " +
               std::to_string(N) + " spheres: " + formatShort(BATCH_MAX_RADIUS_FACTOR) + " times the critical radius)";
    }
    if (o.thresholds) {
        for (const char* name : {"--picture", "--labels", "--sizes", "--radius-factor", "--radius", "--eta"})
            if (was(name))
                return std::string("--thresholds and ") + name +
                       ": a threshold run finds its own radii and writes no counts";
    }
    // run depends on these two tests: with --picture it then has the viewer's count in the model
    // to draw from.
    if (!o.picture.empty()) {
        if (o.boundary == Boundary::Periodic)
            return "--picture: the viewer draws the free cube, not a periodic run";
        if (N > MAX_SPHERES)
            return "--picture: the viewer draws at most " + std::to_string(MAX_SPHERES) + " spheres";
    }
    const std::pair<const char*, const std::string*> files[] = {
        {"--picture", &o.picture}, {"--labels", &o.labels}, {"--sizes", &o.sizes}};
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = i + 1; j < 3; ++j)
            if (!files[i].second->empty() && *files[i].second == *files[j].second)
                return std::string(files[i].first) + " and " + files[j].first + " name the same file";
    return {};
}

} // namespace

// Turns a view name, spelled exactly as listed, into its bit. The answer 0 means unknown, so each
// view needs a bit that is not 0.
uint32_t viewByName(const std::string& name)
{
    static const struct {
        const char* name;
        uint32_t bit;
    } VIEWS[] = {
        {"initialshow", VIEW_INITIAL}, {"show1", VIEW_SHOW1}, {"show2", VIEW_SHOW2}, {"show3", VIEW_SHOW3},
        {"show4", VIEW_SHOW4},         {"show5", VIEW_SHOW5}, {"show6", VIEW_SHOW6}, {"show7", VIEW_SHOW7},
    };
    for (const auto& view : VIEWS)
        if (name == view.name)
            return view.bit;
    return 0;
}

// Gives the lengths in the order of the list, which makes the last one given the radius of the
// labels and the picture. N is read when this is called, so --spheres may stand before or after
// the radius option.
std::vector<double> radiiOf(const BatchOptions& o)
{
    std::vector<double> radii;
    const int32_t N = o.spheres;
    for (double v : o.radiusValues) {
        switch (o.radiusUnit) {
        case RadiusUnit::Factor:
            radii.push_back(v * criticalRadius(N, 1.0f, 3));
            break;
        case RadiusUnit::Radius:
            radii.push_back(v);
            break;
        case RadiusUnit::Eta:
            radii.push_back(radiusForFillingFactor(v, N, 1.0f, 3));
            break;
        }
    }
    return radii;
}

// Handles one argument at a time: split the name from its value, try the flags, then the options
// with a value. Errors and --help end the reading where they occur, so of a wrong argument and
// --help the one further left wins. On failure the options in the outcome may be half filled and
// only the message counts.
ParseOutcome parseBatchOptions(const std::vector<std::string>& args)
{
    ParseOutcome outcome;
    BatchOptions& o = outcome.options;
    std::vector<std::string> given; // options other than --merge and --help
    auto fail = [&outcome](const std::string& message) {
        outcome.status = ParseStatus::Error;
        outcome.error = message;
        return outcome;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        // After --merge the rest of the line is file names, even those that begin with --, so no
        // option can follow it.
        if (o.merge) {
            o.mergeFiles.push_back(args[i]);
            continue;
        }
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        if (name.rfind("--", 0) != 0)
            return fail("unexpected argument " + quoted(name) + " (see --help)");
        // Cuts at the first equals sign, so a value may hold more of them: --labels=a=b.tsv names
        // the file a=b.tsv.
        const size_t equals = name.find('=');
        if (equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            hasValue = true;
        }

        // Options without a value.
        struct Flag {
            const char* name;
            bool* target;
            // What the flag stores when given: true, but false for --no-circle-pen, whose name
            // says the opposite of its field.
            bool set;
        };
        bool help = false;
        const Flag flags[] = {
            {"--help", &help, true},
            {"--merge", &o.merge, true},
            {"--thresholds", &o.thresholds, true},
            {"--summary", &o.summary, true},
            {"--quiet", &o.quiet, true},
            {"--red-spanning", &o.redSpanning, true},
            {"--no-circle-pen", &o.circlePen, false},
            {"--effect3d", &o.effect3D, true},
            {"--biggest-only", &o.biggestOnly, true},
            {"--stop-at-half", &o.stopAtHalf, true},
        };
        bool isFlag = false;
        for (const Flag& flag : flags) {
            if (name == flag.name) {
                if (hasValue)
                    return fail(name + " takes no value");
                *flag.target = flag.set;
                isFlag = true;
            }
        }
        if (help) {
            outcome.status = ParseStatus::Help;
            return outcome;
        }
        if (isFlag) {
            // Left out of given, because checkTogether takes whatever is in there as an option
            // that conflicts with --merge.
            if (name != "--merge")
                given.push_back(name);
            continue;
        }

        // A new option with a value needs an entry here and a branch in the chain below. Without
        // the entry it is unknown; without the branch its value would be accepted and dropped.
        static const char* const WITH_VALUE[] = {"--spheres",  "--radius-factor", "--radius", "--eta",
                                                 "--throws",   "--first-pass",    "--seed",   "--generator",
                                                 "--boundary", "--jobs",          "--labels", "--sizes",
                                                 "--picture",  "--box",           "--views",  "--draw-radius"};
        bool known = false;
        for (const char* option : WITH_VALUE)
            known = known || name == option;
        if (!known)
            return fail("unknown option " + quoted(name) + " (see --help)");
        if (!hasValue) {
            // An option name where the value should be is a value left out.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
                return fail(name + " needs a value");
            // Steps past the argument used as value, so the loop does not read it as an option. A
            // value that begins with -- has to be joined to its option with an equals sign.
            value = args[++i];
        }
        given.push_back(name);

        auto whole = [&](int64_t least, int64_t most, int64_t& out) -> std::string {
            int64_t n = 0;
            const Parsed p = parseWhole(value, n);
            if (p == Parsed::NotANumber)
                return name + ": " + quoted(value) + " is not a whole number";
            if (p == Parsed::OutOfRange || n < least || n > most)
                return name + ": " + quoted(value) + " is out of range (" + std::to_string(least) + " to " +
                       std::to_string(most) + ")";
            out = n;
            return {};
        };
        std::string problem;
        // Stays 0 when whole refuses the text. The branches then store that 0, but the problem
        // test below the chain returns before the options are used.
        int64_t n = 0;
        if (name == "--spheres") {
            problem = whole(1, BATCH_MAX_SPHERES, n);
            o.spheres = static_cast<int32_t>(n);
        } else if (name == "--throws") {
            problem = whole(1, BATCH_MAX_THROWS, n);
            o.throws = n;
        } else if (name == "--first-pass") {
            problem = whole(1, static_cast<int64_t>(MAX_PASS), n);
            o.firstPass = static_cast<uint64_t>(n);
        } else if (name == "--seed") {
            // The upper limit fits in int64_t, so a seed of 4294967295 is read exactly and -1 is
            // refused instead of wrapping round.
            problem = whole(0, std::numeric_limits<uint32_t>::max(), n);
            o.seed = static_cast<uint32_t>(n);
        } else if (name == "--jobs") {
            problem = whole(1, BATCH_MAX_JOBS, n);
            o.jobs = static_cast<int32_t>(n);
        } else if (name == "--radius-factor" || name == "--radius" || name == "--eta") {
            o.radiusUnit = name == "--radius-factor" ? RadiusUnit::Factor
                                                     : (name == "--radius" ? RadiusUnit::Radius : RadiusUnit::Eta);
            o.radiusGiven = true;
            // Radii and densities are held to the same bound once N is known.
            const double most = o.radiusUnit == RadiusUnit::Factor ? BATCH_MAX_RADIUS_FACTOR
                                                                   : std::numeric_limits<double>::infinity();
            problem = parseRadiusList(name, value, most, o.radiusValues);
        } else if (name == "--draw-radius") {
            double f = 0.0;
            if (parseReal(value, f) != Parsed::Ok)
                problem = name + ": " + quoted(value) + " is not a finite number";
            else if (!(f > 0.0) || f > BATCH_MAX_DRAW_RADIUS)
                problem = name + ": " + quoted(value) + " is out of range (above 0, at most " +
                          formatShort(BATCH_MAX_DRAW_RADIUS) + ")";
            o.drawRadius = f;
        } else if (name == "--generator") {
            if (value == "classic")
                o.generator = GeneratorKind::Classic;
            else if (value == "mt19937_64")
                o.generator = GeneratorKind::Mt19937_64;
            else
                problem = name + ": " + quoted(value) + " is not a generator (classic, mt19937_64)";
        } else if (name == "--boundary") {
            if (value == "free")
                o.boundary = Boundary::Free;
            else if (value == "periodic")
                o.boundary = Boundary::Periodic;
            else
                problem = name + ": " + quoted(value) + " is not a boundary (free, periodic)";
        } else if (name == "--picture" || name == "--labels" || name == "--sizes") {
            // An empty path means "not asked for" in the rest of the program, so --labels= would
            // be ignored in silence if it were not refused here.
            if (value.empty())
                problem = name + " needs a file name";
            (name == "--picture" ? o.picture : (name == "--labels" ? o.labels : o.sizes)) = value;
        } else if (name == "--box") {
            int32_t w = 0;
            int32_t h = 0;
            if (!parseBox(value, w, h))
                problem = "--box: " + quoted(value) + " is not of the form WIDTHxHEIGHT, e.g. 600x600";
            else if (w == 0)
                problem = "--box: " + quoted(value) + " is out of range (1 to " + std::to_string(BATCH_MAX_BOX_SIDE) +
                          " each)";
            o.boxWidth = w;
            o.boxHeight = h;
        } else if (name == "--views") {
            // Starts from 0, so the list replaces the earlier views. The bits are combined with
            // or, which makes order and repeats meaningless; an empty item is refused as an
            // unknown view.
            uint32_t views = 0;
            size_t start = 0;
            while (problem.empty()) {
                const size_t comma = value.find(',', start);
                const std::string view =
                    value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                const uint32_t bit = viewByName(view);
                if (bit == 0)
                    problem = "--views: unknown view " + quoted(view) + " (initialshow, show1 ... show7)";
                views |= bit;
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
            o.views = views;
        }
        if (!problem.empty())
            return fail(problem);
    }
    // Waits for the whole line, so these rules do not depend on the order of the options.
    if (std::string problem = checkTogether(o, given); !problem.empty())
        return fail(problem);
    return outcome;
}

// Limits and defaults are written out as digits, not taken from the constants, so a changed
// constant needs a change here too. batchMain prints the text through %s, which keeps the percent
// sign in it from being read as a format. The raw string ends at the first closing parenthesis
// followed directly by a double quote.
std::string batchUsage()
{
    return R"(Usage: glomeran-batch [options]
       glomeran-batch --merge FILE...
Throws N spheres of one radius R at random into the unit cube, counts the
clusters of overlapping spheres and the clusters that span the cube, pass
after pass, without a window; writes tab-separated tables for pandas or R.

Series (a pass is a function of generator, seed and pass number alone, so a
series can be cut into shards and run anywhere):
  --spheres N          1 to 160000 with the classic generator, to 16777216
                       with mt19937_64 (default 2500)
  --throws T           passes, 1 to 1000000 (default 1)
  --first-pass K       start at pass K of the series (default 1)
  --seed S             0 to 4294967295 (default 4)
  --generator G        classic (default) or mt19937_64
  --boundary B         free (default) or periodic
  --jobs J             compute on J threads, 1 to 256 (default 1); the
                       output is that of one thread, timings aside
Radii, at most one of (each a value, a comma list, or a range A:B:STEP,
B included within rounding; every pass is counted at every radius):
  --radius-factor F    R as a multiple of the critical radius (default 1.0),
                       above 0, at most 10
  --radius R           R itself
  --eta E              the reduced density eta = N (4/3) pi R^3
Output:
  --summary            one summary table instead of the rows
  --thresholds         per pass the exact critical radii instead of counts
  --labels FILE        the per-sphere table of the last pass into FILE
  --sizes FILE         the cluster-size histogram over all passes into FILE
  --quiet              no progress line on a terminal
  --merge FILE...      the summary of earlier runs' tables (pass rows or
                       threshold rows, the shards of one study), as one run
                       over all their passes would print it
  --help               this text
Picture of the last pass (free boundaries, at most 160000 spheres):
  --picture FILE.png   draw the last pass as the viewer does, into FILE.png
  --box WxH            size of the box, 1 to 10000 each (default 600x600)
  --views LIST         comma-separated, from initialshow, show1 ... show7
                       (default initialshow,show1); drawn in the viewer's order
  --draw-radius F      drawn radius as a multiple of the sphere radius,
                       above 0 and at most 100 (default 1.0)
  --red-spanning       spanning clusters in red (show1)
  --no-circle-pen      discs without outline
  --effect3d           perspective for show5 and show6
  --biggest-only       only the biggest cluster
  --stop-at-half       show5 and show6 stop at half depth

The model:
  Spheres overlap when their centre distance is below 2R (the squared
  distance of the float centre differences, in double). Free boundaries: a
  cluster spans direction k when one member centre lies below R and one at
  or above 1 - R. Periodic boundaries: the cube is a 3-torus, centres are
  taken modulo 1, distances are minimum images, and a cluster "spans" k when
  it holds a closed path of overlapping spheres that winds around the torus
  in k.
  eta = N (4/3) pi R^3 is the reduced density (the filling_factor column);
  phi = 1 - exp(-eta) is the fraction of the cube the spheres cover.
  The critical radius for N is R at eta = ffc(N) = 0.3416 + 0.738 N^-0.462,
  R = (3 ffc(N) / (4 pi N))^(1/3); --radius-factor multiplies it.
  classic: the program's own generator (state = state * 214013 + 2531011,
  15 bits per draw, two draws per coordinate, six per sphere); pass 1 seeds
  it, throws all 160000 spheres as the viewer's "Initialize" does and keeps
  1..N, every later pass throws 1..N anew. Its state repeats after 2^32
  draws, so a series of N spheres ends at pass 1 + (2^32 - 960000) / (6 N)
  (4473 for 160000); a run beyond is refused.
  mt19937_64: pass k of seed S from std::mt19937_64 seeded with
  std::seed_seq{S, k}; for sphere 1..N, x, y, z in turn, each coordinate is
  the top 24 bits of one output times 2^-24, in [0, 1). No period limit.
  Runs of one generator, seed and pass but other N share their first
  spheres: give each N its own seed where they are to be independent.

Pass rows (one per pass and radius, in pass order, then in the order the
radii were given): pass, spheres (N), radius (R), filling_factor (eta),
depth (the subdivision depth the viewer's count would take), clusters,
biggest (spheres in the biggest cluster), spanning_x/_y/_z (clusters that
span or wrap in x, y, z), count_ms (the count with its spanning test),
covered_fraction (phi), pass_ms (the throw and this row's count), seed,
generator, boundary, second_moment (the sum of size^2 over every cluster but
one biggest).
Threshold rows (one per pass): pass, spheres, seed, generator, boundary,
radius_x/_y/_z (the smallest R at which some cluster spans or wraps in that
direction; inf where none ever does), radius_any (the smallest of the
three), radius_all (the largest), pass_ms (the throw and the sweep).
Counting summary (one row per radius): spheres, boundary, radius,
filling_factor, covered_fraction, passes; for D in x, y, z, any (some
direction), all (every direction): p_D (the fraction of passes with a
cluster spanning D) and p_D_low, p_D_high (its 95 % Wilson score interval);
mean_clusters, mean_biggest, mean_cluster_size (sum of s^2 n_s over sum of
s n_s, all clusters but the biggest of each pass), biggest_fraction (the
mean of biggest / N).
Threshold summary (one row per direction x, y, z, any, all): spheres,
boundary, direction, passes, mean_radius, sd_radius (sample standard
deviation), se_radius (sd / sqrt(passes)), mean_filling_factor and
se_filling_factor (of each pass's eta at its critical radius).
--labels FILE: sphere, x, y, z (9 significant digits; periodic: modulo 1),
cluster, cluster_size of the last pass at the last radius; free runs of at
most 160000 spheres number the clusters as the viewer does, other runs
1..K in the order of each cluster's first sphere.
--sizes FILE: radius, size, clusters (clusters of that size summed over all
passes), by increasing radius, then size.

Files are written through a temporary file beside them and renamed into
place when complete; a link or a special file is never written.
Options may also be written --name=value; a repeated option takes its last
value. A wrong argument: one line on standard error, nothing else, exit
status 2. A failed write or too little memory: exit status 1.
)";
}

} // namespace glomeran
