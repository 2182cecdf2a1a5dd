#include "app/batch_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "app/quoted.h"
#include "model/sphere.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A whole decimal number: an optional sign and digits, nothing else.
bool parseWhole(const std::string& text, long long& value)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (i == text.size())
        return false;
    for (size_t j = i; j < text.size(); ++j)
        if (!isDigit(text[j]))
            return false;
    errno = 0;
    value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE)
        value = text[0] == '-' ? -1 : (1LL << 62); // out of every range below
    return true;
}

// A finite decimal number such as 1, 0.5, .25, 2e-1; no hexadecimal, no
// inf or nan, no blanks.
bool parseReal(const std::string& text, double& value)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    if (i != text.size())
        return false;
    value = std::strtod(text.c_str(), nullptr);
    return std::isfinite(value);
}

bool parseBox(const std::string& text, int32_t& width, int32_t& height)
{
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 == text.size())
        return false;
    long long w = 0;
    long long h = 0;
    const std::string ws = text.substr(0, x);
    const std::string hs = text.substr(x + 1);
    for (const std::string* part : {&ws, &hs})
        for (char c : *part)
            if (!isDigit(c))
                return false;
    if (!parseWhole(ws, w) || !parseWhole(hs, h))
        return false;
    if (w < 1 || h < 1 || w > BATCH_MAX_BOX_SIDE || h > BATCH_MAX_BOX_SIDE) {
        width = height = 0;
        return true;
    }
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return true;
}

} // namespace

uint32_t viewByName(const std::string& name)
{
    static const struct {
        const char* name;
        uint32_t bit;
    } VIEWS[] = {
        {"initialshow", VIEW_INITIAL}, {"show1", VIEW_SHOW1}, {"show2", VIEW_SHOW2},
        {"show3", VIEW_SHOW3},         {"show4", VIEW_SHOW4}, {"show5", VIEW_SHOW5},
        {"show6", VIEW_SHOW6},         {"show7", VIEW_SHOW7},
    };
    for (const auto& view : VIEWS)
        if (name == view.name)
            return view.bit;
    return 0;
}

std::string batchUsage()
{
    return "Usage: glomeran-batch [options]\n"
           "Counts the clusters of overlapping spheres in the unit cube without a window,\n"
           "as the viewer does after \"Initialize\" (seed 4, all 160000 spheres thrown),\n"
           "and writes one tab-separated row per pass to standard output.\n"
           "\n"
           "  --spheres N          number of spheres, 1 to 160000 (default 2500)\n"
           "  --radius-factor F    radius as a multiple of the critical radius,\n"
           "                       above 0 and at most 10 (default 1.0)\n"
           "  --throws T           passes, 1 to 1000000 (default 1); every pass after\n"
           "                       the first throws spheres 1..N anew\n"
           "  --labels             after the passes, one row per sphere of the last pass\n"
           "  --help               this text\n"
           "\n"
           "Picture of the last pass:\n"
           "  --picture FILE.png   draw the last pass as the viewer does, into FILE.png\n"
           "  --box WxH            size of the box, 1 to 10000 each (default 600x600)\n"
           "  --views LIST         comma-separated, from initialshow, show1 ... show7\n"
           "                       (default initialshow,show1); drawn in the viewer's order\n"
           "  --draw-radius F      drawn radius as a multiple of the sphere radius,\n"
           "                       above 0 and at most 100 (default 1.0)\n"
           "  --red-spanning       spanning clusters in red (show1)\n"
           "  --no-circle-pen      discs without outline\n"
           "  --effect3d           perspective for show5 and show6\n"
           "  --biggest-only       only the biggest cluster\n"
           "  --stop-at-half       show5 and show6 stop at half depth\n"
           "\n"
           "Options may also be written --name=value; a repeated option takes its last value.\n"
           "Wrong arguments: one line on standard error, nothing else, exit status 2.\n";
}

ParseOutcome parseBatchOptions(const std::vector<std::string>& args)
{
    ParseOutcome outcome;
    BatchOptions& o = outcome.options;
    auto fail = [&outcome](const std::string& message) {
        outcome.status = ParseStatus::Error;
        outcome.error = message;
        return outcome;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        if (name.rfind("--", 0) != 0)
            return fail("unexpected argument " + quoted(name) + " (see --help)");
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
            bool set;
        };
        bool help = false;
        const Flag flags[] = {
            {"--help", &help, true},
            {"--labels", &o.labels, true},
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
        if (isFlag)
            continue;

        static const char* const WITH_VALUE[] = {"--spheres", "--radius-factor", "--throws", "--picture",
                                                 "--box",     "--views",         "--draw-radius"};
        bool known = false;
        for (const char* option : WITH_VALUE)
            known = known || name == option;
        if (!known)
            return fail("unknown option " + quoted(name) + " (see --help)");
        if (!hasValue) {
            if (i + 1 >= args.size())
                return fail(name + " needs a value");
            value = args[++i];
        }

        if (name == "--spheres" || name == "--throws") {
            const bool spheres = name == "--spheres";
            const long long most = spheres ? MAX_SPHERES : BATCH_MAX_THROWS;
            long long n = 0;
            if (!parseWhole(value, n))
                return fail(name + ": " + quoted(value) + " is not a whole number");
            if (n < 1 || n > most)
                return fail(name + ": " + quoted(value) + " is out of range (1 to " + std::to_string(most) + ")");
            (spheres ? o.spheres : o.throws) = static_cast<int32_t>(n);
        } else if (name == "--radius-factor" || name == "--draw-radius") {
            const bool radius = name == "--radius-factor";
            const double most = radius ? BATCH_MAX_RADIUS_FACTOR : BATCH_MAX_DRAW_RADIUS;
            double f = 0.0;
            if (!parseReal(value, f))
                return fail(name + ": " + quoted(value) + " is not a finite number");
            if (!(f > 0.0) || f > most)
                return fail(name + ": " + quoted(value) + " is out of range (above 0, at most " +
                            (radius ? std::string("10") : std::string("100")) + ")");
            (radius ? o.radiusFactor : o.drawRadius) = f;
        } else if (name == "--picture") {
            if (value.empty())
                return fail("--picture needs a file name");
            o.picture = value;
        } else if (name == "--box") {
            int32_t w = 0;
            int32_t h = 0;
            if (!parseBox(value, w, h))
                return fail("--box: " + quoted(value) + " is not of the form WIDTHxHEIGHT, e.g. 600x600");
            if (w == 0)
                return fail("--box: " + quoted(value) + " is out of range (1 to 10000 each)");
            o.boxWidth = w;
            o.boxHeight = h;
        } else if (name == "--views") {
            uint32_t views = 0;
            size_t start = 0;
            while (true) {
                const size_t comma = value.find(',', start);
                const std::string view = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                const uint32_t bit = viewByName(view);
                if (bit == 0)
                    return fail("--views: unknown view " + quoted(view) +
                                " (initialshow, show1 ... show7)");
                views |= bit;
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
            o.views = views;
        }
    }
    return outcome;
}
