#pragma once
// Pictures through gnuplot. The script goes to gnuplot's standard input and
// gnuplot is started by name with no shell in between. gnuplot never sees
// the user's path: it writes a temporary file that genhost made (a path that
// begins with "/" or "./", so gnuplot cannot take it for a "|command"), with
// its standard output going nowhere, so a picture it cannot place never
// lands among a CSV on genhost's standard output. genhost checks that the
// picture is complete and only then moves it to the path the user gave.
#include "output_target.h"

#include <string>

enum class PlotOutcome { Written, GnuplotMissing, Failed };

struct PlotResult {
    PlotOutcome outcome;
    std::string message;
};

PlotResult run_gnuplot(const std::string &script);

enum class PictureFormat { Png, Jpeg };

// By the path's extension: .jpg or .jpeg JPEG; .png or none PNG. Any other
// extension is refused (InputError): the picture would not be what its name says.
PictureFormat picture_format(const std::string &path);

// The gnuplot commands that choose the format and size and open the file.
std::string gnuplot_output(PictureFormat format, int width, int height, const std::string &gnuplot_path);

// The picture file of one run, prepared before the run.
class PlotFile {
public:
    // Throws InputError for a target that cannot take a picture, OutputError
    // when the temporary file cannot be made.
    explicit PlotFile(const NamedPath &target);
    ~PlotFile();  // removes the temporary file unless finish() moved it
    PlotFile(const PlotFile &) = delete;
    PlotFile &operator=(const PlotFile &) = delete;

    PictureFormat format() const { return format_; }
    const std::string &gnuplot_path() const { return temporary_; }
    // After gnuplot has finished: checks that the picture is complete and
    // moves (or, to a device or FIFO, copies) it to the target. Throws
    // OutputError with the reason when it is not.
    void finish();

private:
    NamedPath target_;
    std::string destination_;  // the target, links resolved
    PictureFormat format_;
    std::string temporary_;
    int stream_fd_ = -1;       // a device or FIFO target
};

// A gnuplot string literal for any path: single quotes, a quote doubled.
// Throws InputError for control characters, which would end the script line.
std::string gnuplot_quoted(const std::string &path);

// A gnuplot string literal for a title: as gnuplot_quoted, with control
// characters shown as '?' rather than refused (a title names no file).
std::string gnuplot_title(const std::string &text);

// A round step (1, 2, 2.5 or 5 times a power of ten) that divides `span`
// into about `ticks` intervals; 1 for a span that is not positive and finite.
double round_tick_step(double span, int ticks);
