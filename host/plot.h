#pragma once
// Pictures through gnuplot. The script goes to gnuplot's standard input and
// gnuplot is started by name with no shell in between, so no file name can
// ever be read as a command.
#include <string>

enum class PlotOutcome { Written, GnuplotMissing, Failed };

struct PlotResult {
    PlotOutcome outcome;
    std::string message;
};

PlotResult run_gnuplot(const std::string &script);

// A gnuplot string literal for any path: single quotes, a quote doubled.
// Throws InputError for control characters, which would end the script line.
std::string gnuplot_quoted(const std::string &path);

// A gnuplot string literal for a title: as gnuplot_quoted, with control
// characters shown as '?' rather than refused (a title names no file).
std::string gnuplot_title(const std::string &text);
