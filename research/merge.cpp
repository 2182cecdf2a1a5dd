#include "research/merge.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string_view>
#include <tuple>

#include "research/boundary.h"
#include "research/series.h"
#include "research/summary.h"
#include "research/tables.h"

namespace glomeran {

namespace {

struct Fields {
    std::vector<std::string_view> v;
};

Fields split(std::string_view line)
{
    Fields f;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        f.v.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return f;
        start = tab + 1;
    }
}

template <class T>
bool parseNumber(std::string_view s, T& out)
{
    if (s.empty())
        return false;
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end;
}

struct Failure {
    uint64_t line;
    std::string message;
};

enum class Kind { Counts, Thresholds };

struct CountRow {
    uint32_t seed;
    uint64_t pass;
    double radius;
    ClusterCount count;
};

struct ThresholdRow {
    uint32_t seed;
    uint64_t pass;
    Thresholds t;
};

// What every file of one merge must agree on.
struct Study {
    bool known = false;
    Kind kind = Kind::Counts;
    int32_t spheres = 0;
    std::string boundary;
    std::string generator;
};

struct FileRows {
    std::vector<CountRow> counts;
    std::vector<ThresholdRow> thresholds;
    std::vector<double> radii; // in order of first appearance
};

std::string withoutNewline(std::string header)
{
    header.pop_back();
    return header;
}

// Reads one file; a problem is thrown as a Failure.
FileRows readFile(const std::string& path, Study& study)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Failure{0, "cannot be read"};
    FileRows rows;
    std::string line;
    uint64_t number = 0;
    Kind kind = Kind::Counts;
    size_t columns = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (number == 1) {
            if (line == withoutNewline(passHeader()))
                kind = Kind::Counts;
            else if (line == withoutNewline(thresholdHeader()))
                kind = Kind::Thresholds;
            else
                throw Failure{1, "is not a table of pass rows or threshold rows of glomeran-batch"};
            if (study.known && study.kind != kind)
                throw Failure{1, "mixes pass rows and threshold rows with the files before it"};
            columns = split(line).v.size();
            continue;
        }
        const Fields f = split(line);
        if (f.v.size() != columns)
            throw Failure{number, "has " + std::to_string(f.v.size()) + " columns, not " + std::to_string(columns)};
        // pass and spheres lead both kinds of row.
        uint64_t pass = 0;
        int32_t spheres = 0;
        uint32_t seed = 0;
        const std::string_view seedText = f.v[kind == Kind::Counts ? 13 : 2];
        const std::string_view generator = f.v[kind == Kind::Counts ? 14 : 3];
        const std::string_view boundary = f.v[kind == Kind::Counts ? 15 : 4];
        if (!parseNumber(f.v[0], pass) || pass < 1 || !parseNumber(f.v[1], spheres) || spheres < 1 ||
            !parseNumber(seedText, seed))
            throw Failure{number, "is not a row of such a table"};
        if (generator != generatorName(GeneratorKind::Classic) && generator != generatorName(GeneratorKind::Mt19937_64))
            throw Failure{number, "names no generator of glomeran-batch"};
        if (boundary != boundaryName(Boundary::Free) && boundary != boundaryName(Boundary::Periodic))
            throw Failure{number, "names no boundary of glomeran-batch"};
        if (!study.known) {
            study = {true, kind, spheres, std::string(boundary), std::string(generator)};
        } else if (spheres != study.spheres) {
            throw Failure{number, "has " + std::to_string(spheres) + " spheres where the rows before have " +
                                      std::to_string(study.spheres)};
        } else if (boundary != study.boundary) {
            throw Failure{number,
                          "has boundary " + std::string(boundary) + " where the rows before have " + study.boundary};
        } else if (generator != study.generator) {
            throw Failure{number,
                          "has generator " + std::string(generator) + " where the rows before have " + study.generator};
        }
        if (kind == Kind::Counts) {
            CountRow r{seed, pass, 0.0, {}};
            ClusterCount& c = r.count;
            if (!parseNumber(f.v[2], r.radius) || !(r.radius > 0.0) || !std::isfinite(r.radius) ||
                !parseNumber(f.v[5], c.clusters) || !parseNumber(f.v[6], c.biggest) ||
                !parseNumber(f.v[7], c.spanning[0]) || !parseNumber(f.v[8], c.spanning[1]) ||
                !parseNumber(f.v[9], c.spanning[2]) || !parseNumber(f.v[16], c.secondMoment) || c.clusters < 1 ||
                c.clusters > spheres || c.biggest < 1 || c.biggest > spheres)
                throw Failure{number, "is not a row of such a table"};
            if (std::find(rows.radii.begin(), rows.radii.end(), r.radius) == rows.radii.end())
                rows.radii.push_back(r.radius);
            rows.counts.push_back(r);
        } else {
            ThresholdRow r{seed, pass, {}};
            for (int32_t k = 0; k < 3; ++k)
                if (!parseNumber(f.v[5 + static_cast<size_t>(k)], r.t.radius[k]) || !(r.t.radius[k] > 0.0))
                    throw Failure{number, "is not a row of such a table"};
            double any = 0.0;
            double all = 0.0;
            if (!parseNumber(f.v[8], any) || !parseNumber(f.v[9], all) || any != r.t.any() || all != r.t.all())
                throw Failure{number, "is not a row of such a table"};
            rows.thresholds.push_back(r);
        }
    }
    if (number == 0)
        throw Failure{0, "is empty"};
    if (in.bad())
        throw Failure{0, "cannot be read"};
    return rows;
}

} // namespace

MergeOutcome mergeTables(const std::vector<std::string>& paths)
{
    MergeOutcome outcome;
    Study study;
    std::vector<FileRows> files;
    size_t index = 0;
    try {
        for (; index < paths.size(); ++index)
            files.push_back(readFile(paths[index], study));
    } catch (const Failure& f) {
        outcome.problem = {index, f.line, f.message};
        return outcome;
    }
    if (!study.known) {
        outcome.problem = {0, 0, "holds no rows"};
        return outcome;
    }
    auto fail = [&outcome](size_t file, std::string message) {
        outcome.problem = {file, 0, std::move(message)};
        return outcome;
    };

    const Boundary boundary = study.boundary == "free" ? Boundary::Free : Boundary::Periodic;
    if (study.kind == Kind::Counts) {
        const std::set<double> radii(files[0].radii.begin(), files[0].radii.end());
        std::map<std::tuple<uint32_t, uint64_t, double>, size_t> seen;
        std::map<std::pair<uint32_t, uint64_t>, size_t> perPass;
        for (size_t i = 0; i < files.size(); ++i) {
            if (std::set<double>(files[i].radii.begin(), files[i].radii.end()) != radii)
                return fail(i, "has other radii than the first file");
            std::map<std::pair<uint32_t, uint64_t>, size_t> rowsOfPass;
            for (const CountRow& r : files[i].counts) {
                if (!seen.emplace(std::make_tuple(r.seed, r.pass, r.radius), i).second)
                    return fail(i, "repeats seed " + std::to_string(r.seed) + ", pass " + std::to_string(r.pass) +
                                       ", radius " + formatReal(r.radius));
                ++rowsOfPass[{r.seed, r.pass}];
            }
            for (const auto& [key, n] : rowsOfPass)
                if (n != radii.size())
                    return fail(i, "lacks radii of seed " + std::to_string(key.first) + ", pass " +
                                       std::to_string(key.second));
        }
        CountSummary summary{study.spheres, boundary, {}};
        for (double r : files[0].radii)
            tallyOf(summary, r);
        for (const FileRows& f : files)
            for (const CountRow& r : f.counts)
                addCount(tallyOf(summary, r.radius), r.count);
        outcome.summary = formatCountSummary(summary);
    } else {
        std::vector<ThresholdRow> all;
        std::map<std::pair<uint32_t, uint64_t>, size_t> seen;
        for (size_t i = 0; i < files.size(); ++i)
            for (const ThresholdRow& r : files[i].thresholds) {
                if (!seen.emplace(std::make_pair(r.seed, r.pass), i).second)
                    return fail(i, "repeats seed " + std::to_string(r.seed) + ", pass " + std::to_string(r.pass));
                all.push_back(r);
            }
        std::sort(all.begin(), all.end(), [](const ThresholdRow& a, const ThresholdRow& b) {
            return std::tie(a.seed, a.pass) < std::tie(b.seed, b.pass);
        });
        ThresholdSummary summary{study.spheres, boundary, {}};
        for (const ThresholdRow& r : all)
            addThresholds(summary, r.t);
        outcome.summary = formatThresholdSummary(summary);
    }
    outcome.ok = true;
    return outcome;
}

} // namespace glomeran
