#include "plot.h"

#include "input_error.h"
#include "temporary_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>


double round_tick_step(double span, int ticks)
{
    if (!(span > 0.0) || !std::isfinite(span) || ticks < 1) {
        return 1.0;
    }
    const double raw = span / ticks;
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    static constexpr std::array<double, 5> MULTIPLES = {1.0, 2.0, 2.5, 5.0, 10.0};
    return decade * *std::find_if(MULTIPLES.begin(), MULTIPLES.end() - 1,
                                  [&](double multiple) { return multiple * decade >= raw; });
}

std::string gnuplot_quoted(const std::string &path)
{
    std::string quoted = "'";
    for (char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            throw_input_error(path, 0, "", "a file name with control characters cannot be handed to gnuplot");
        }
        quoted += c;
        if (c == '\'') {
            quoted += '\'';
        }
    }
    return quoted + "'";
}

std::string gnuplot_title(const std::string &text)
{
    std::string printable = text;
    std::replace_if(
        printable.begin(), printable.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, '?');
    return gnuplot_quoted(printable);
}

PictureFormat picture_format(const std::string &path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) {
        return PictureFormat::Png;
    }
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "png") {
        return PictureFormat::Png;
    }
    if (extension == "jpg" || extension == "jpeg") {
        return PictureFormat::Jpeg;
    }
    throw_input_error(path, 0, "", "the picture is PNG or JPEG: give a name ending in .png, .jpg or .jpeg");
}

std::string gnuplot_output(PictureFormat format, int width, int height, const std::string &gnuplot_path)
{
    const std::string size = " size " + std::to_string(width) + "," + std::to_string(height);
    const std::string terminal = format == PictureFormat::Png ? "set terminal pngcairo noenhanced" + size + " font ',11'\n"
                                                              : "set terminal jpeg noenhanced" + size + " font 'Sans,11'\n";
    return terminal + "set output " + gnuplot_quoted(gnuplot_path) + "\n";
}

namespace {

// A file is complete when it has the format's first bytes and its last:
// PNG's signature and IEND chunk, JPEG's start and end of image.
bool complete_picture(const std::string &path, PictureFormat format)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    const std::string head = format == PictureFormat::Png ? std::string("\x89PNG\r\n\x1a\n", 8) : std::string("\xFF\xD8\xFF", 3);
    const std::string tail = format == PictureFormat::Png ? std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12) : std::string("\xFF\xD9", 2);
    if (size < static_cast<std::streamoff>(head.size() + tail.size())) {
        return false;
    }
    std::string first(head.size(), '\0');
    std::string last(tail.size(), '\0');
    in.seekg(0);
    in.read(&first[0], static_cast<std::streamsize>(first.size()));
    in.seekg(size - static_cast<std::streamoff>(tail.size()));
    in.read(&last[0], static_cast<std::streamsize>(last.size()));
    return in && first == head && last == tail;
}

std::string directory_of(const std::string &path)
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

} // namespace

PlotFile::PlotFile(const NamedPath &target) : target_(target), format_(picture_format(target.path))
{
    gnuplot_quoted(target.path);  // refuse an unusable name before the run
    const TargetKind kind = output_target(target);
    if (kind == TargetKind::StandardOutput) {
        throw_input_error("-", 0, "", "the picture cannot go to standard output; give it a file name");
    }
    if (kind == TargetKind::Stream) {
        stream_fd_ = open_output(target);
        temporary_ = make_temporary_file(temporary_directory());
        return;
    }
    // A link is followed: the picture replaces the file it points to.
    std::error_code ignored;
    const std::filesystem::path resolved = std::filesystem::canonical(target.path, ignored);
    destination_ = resolved.empty() ? target.path : resolved.string();
    temporary_ = make_temporary_file(directory_of(destination_));
}

PlotFile::~PlotFile()
{
    if (!temporary_.empty()) {
        (void)std::remove(temporary_.c_str());  // a picture that never was
    }
    if (stream_fd_ >= 0) {
        close_descriptor(stream_fd_);
    }
}

void PlotFile::finish()
{
    if (!complete_picture(temporary_, format_)) {
        throw_output_error(target_.path, "gnuplot did not write a complete picture (see its messages above, if any)");
    }
    if (stream_fd_ < 0) {
        if (!replace_file(temporary_, destination_)) {
            throw_output_error(target_.path, std::string("cannot put the picture in place: ") + std::strerror(errno));
        }
        temporary_.clear();
        return;
    }
    std::ifstream in(temporary_, std::ios::binary);
    std::vector<char> buffer(1 << 16);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        if (!write_all(stream_fd_, buffer.data(), static_cast<std::size_t>(in.gcount()))) {
            throw_output_error(target_.path, std::string("writing the picture failed: ") + std::strerror(errno));
        }
    }
}
