#include "run_files.h"

#include "number_text.h"

namespace {

bool put(std::FILE *file, const std::string &text)
{
    return file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

const char CSV_HEADER[] = "time_s,generator_speed_rad_s,generator,brake,generator_torque_nm,brake_torque_nm,"
                          "electrical_power_w,connected,soft_start\n";

}  // namespace

RunFiles::~RunFiles()
{
    std::string ignored;
    (void)close(ignored);  // a run dropped without its last call: its files are closed as they are
}

std::string RunFiles::log_path(const std::string &run_name)
{
    return run_name + ".generator.log";
}

bool RunFiles::open(const std::string &run_name, const std::string &csv_path, bool append, std::string &problem)
{
    log_path_ = log_path(run_name);
    log_ = std::fopen(log_path_.c_str(), append ? "ab" : "wb");
    if (log_ == nullptr) {
        problem = "cannot open the log " + log_path_;
        return false;
    }
    if (!csv_path.empty()) {
        csv_path_ = csv_path;
        csv_ = std::fopen(csv_path_.c_str(), append ? "ab" : "wb");
        if (csv_ == nullptr) {
            problem = "cannot open the CSV log " + csv_path_;
            return false;
        }
        if (!append && !put(csv_, CSV_HEADER)) {
            csv_failed_ = true;
        }
    }
    return true;
}

void RunFiles::note(const std::string &line)
{
    const std::string text = line + "\n";
    (void)std::fputs(text.c_str(), stderr);  // standard error is a courtesy copy; the log is the record
    log_failed_ = log_failed_ || !put(log_, text);
}

void RunFiles::softstart_line(const char *text, std::size_t length)
{
    ++softstart_lines;
    log_failed_ = log_failed_ || log_ == nullptr || std::fwrite(text, 1, length, log_) != length;
}

void RunFiles::row(const CallRow &r)
{
    if (csv_ == nullptr) {
        return;
    }
    const std::string text = shortest(r.time_s) + "," + shortest(r.generator_speed_rad_s) + "," +
                             (r.generator_on ? "1" : "0") + "," + (r.brake_on ? "1" : "0") + "," +
                             shortest(r.generator_torque_nm) + "," + shortest(r.brake_torque_nm) + "," +
                             shortest(r.electrical_power_w) + "," + (r.connected ? "1" : "0") + "," +
                             (r.soft_start ? "1" : "0") + "\n";
    csv_failed_ = csv_failed_ || !put(csv_, text);
}

bool RunFiles::name_failure(std::string &problem) const
{
    if (log_failed_) {
        problem = "cannot write the log " + log_path_;
        return false;
    }
    if (csv_failed_) {
        problem = "cannot write the CSV log " + csv_path_;
        return false;
    }
    return true;
}

bool RunFiles::flush(std::string &problem)
{
    log_failed_ = log_failed_ || (log_ != nullptr && std::fflush(log_) != 0);
    csv_failed_ = csv_failed_ || (csv_ != nullptr && std::fflush(csv_) != 0);
    return ok(problem);
}

bool RunFiles::close(std::string &problem)
{
    if (log_ != nullptr) {
        log_failed_ = std::fclose(log_) != 0 || log_failed_;
        log_ = nullptr;
    }
    if (csv_ != nullptr) {
        csv_failed_ = std::fclose(csv_) != 0 || csv_failed_;
        csv_ = nullptr;
    }
    return ok(problem);
}
