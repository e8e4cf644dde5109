#pragma once
// The files one run writes: the log named after the run (warnings, the
// soft-start lines, the count of them) and, when asked for, the CSV of
// every call. Never standard output, which the host's threads write to.
#include <cstdint>
#include <cstdio>
#include <string>

struct CallRow {
    float time_s;
    float generator_speed_rad_s;   // record 20 as the module saw it
    bool generator_on;
    bool brake_on;
    float generator_torque_nm;     // the model's lagged torque, high-speed shaft
    float brake_torque_nm;         // the model's lagged brake torque, high-speed shaft, signed
    float electrical_power_w;
    bool connected;
    bool soft_start;
};

class RunFiles {
public:
    RunFiles() = default;
    ~RunFiles();
    RunFiles(const RunFiles &) = delete;
    RunFiles &operator=(const RunFiles &) = delete;

    // "<run name>.generator.log". A fresh run truncates its files, a
    // restarted one appends to them.
    static std::string log_path(const std::string &run_name);
    bool open(const std::string &run_name, const std::string &csv_path, bool append, std::string &problem);

    // A line for the log and for standard error (warnings, the count).
    void note(const std::string &line);
    void softstart_line(const char *text, std::size_t length);
    // Whether the run keeps a CSV, one row a call.
    bool keeps_csv() const { return csv_ != nullptr; }
    void row(const CallRow &row);
    // Pushes everything written so far to the files (a checkpoint).
    bool flush(std::string &problem);
    // Closes both files; false when anything written could not be.
    bool close(std::string &problem);

    std::uint64_t softstart_lines = 0;

    // False, with the file named, once a write has failed.
    bool ok(std::string &problem) const { return (!log_failed_ && !csv_failed_) || name_failure(problem); }
    const std::string &log_file() const { return log_path_; }

private:
    bool name_failure(std::string &problem) const;

    std::FILE *log_ = nullptr;
    std::FILE *csv_ = nullptr;
    std::string log_path_;
    std::string csv_path_;
    bool log_failed_ = false;
    bool csv_failed_ = false;
};
