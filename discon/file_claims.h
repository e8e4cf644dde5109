#pragma once
// The files a run writes, held against every file it reads and every file
// another run of this module writes, by identity (device and inode; volume
// and file index on Windows): two spellings of one path, a hard link or a
// symbolic link all name one file, and a run must neither replace what it
// reads nor write into another turbine's file.
#include <functional>
#include <string>
#include <vector>

struct NamedFile {
    std::string what;  // for messages: "bridge.log", "the controller input file"
    std::string path;
};

class FileClaims {
public:
    FileClaims() = default;
    ~FileClaims();  // the claims end with the run
    FileClaims(const FileClaims &) = delete;
    FileClaims &operator=(const FileClaims &) = delete;

    // Holds each of OUTPUTS against INPUTS, against each other and against
    // every file another run has claimed; when none clashes, calls OPEN
    // (which creates or truncates them) and claims them for RUN_NAME, all
    // under the runs' lock, so that no other run claims one between the
    // check and the open. False with PROBLEM on a clash or when OPEN fails.
    bool claim_and_open(const std::string &run_name, const std::vector<NamedFile> &inputs,
                        const std::vector<NamedFile> &outputs, const std::function<bool(std::string &)> &open,
                        std::string &problem);

private:
    bool claimed_ = false;
};

// Makes the table of claims. The table of runs calls it before making
// itself, so that the claims outlive the runs (statics end in the reverse
// order of their making), whose claims end with them at unload.
void make_claims_table();

// True when A and B name one file that exists (a file not yet created names
// none that could be lost).
bool same_existing_file(const std::string &a, const std::string &b);
