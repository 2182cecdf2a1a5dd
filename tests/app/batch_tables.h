#pragma once

// Reading the batch tool's tables in tests: lines, fields, and a table with
// its timing columns left out, for comparing runs whose times differ.

#include <sstream>
#include <string>
#include <vector>

namespace glomeran {

inline std::vector<std::string> splitText(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

// The table without its count_ms and pass_ms columns.
inline std::string withoutTimings(const std::string& table)
{
    const std::vector<std::string> lines = splitText(table, '\n');
    if (lines.empty())
        return table;
    const std::vector<std::string> header = splitText(lines[0], '\t');
    std::string out;
    for (const std::string& line : lines) {
        const std::vector<std::string> f = splitText(line, '\t');
        std::string kept;
        for (size_t i = 0; i < f.size(); ++i) {
            if (i < header.size() && (header[i] == "count_ms" || header[i] == "pass_ms"))
                continue;
            kept += (kept.empty() ? "" : "\t") + f[i];
        }
        out += kept + "\n";
    }
    return out;
}

} // namespace glomeran
