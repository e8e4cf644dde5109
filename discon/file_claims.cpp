#include "file_claims.h"

#include "file_identity.h"
#include "run_lock.h"

#include <algorithm>
#include <list>

namespace {

struct Claim {
    const FileClaims *owner;
    std::string run_name;
    std::string path;
    FileIdentity identity;
};

std::list<Claim> &claims()
{
    static std::list<Claim> table;
    return table;
}

// "-" would be taken for standard output; the module opens it as a file.
FileIdentity identity_of(const std::string &path)
{
    return file_identity(path == "-" ? "./-" : path);
}

bool same_existing(const FileIdentity &a, const FileIdentity &b)
{
    return a.exists && same_file(a, b);
}

}  // namespace

void make_claims_table()
{
    (void)claims();
}

bool same_existing_file(const std::string &a, const std::string &b)
{
    return same_existing(identity_of(a), identity_of(b));
}

FileClaims::~FileClaims()
{
    if (!claimed_) {
        return;
    }
    RunsLocked locked;
    claims().remove_if([this](const Claim &claim) { return claim.owner == this; });
}

bool FileClaims::claim_and_open(const std::string &run_name, const std::vector<NamedFile> &inputs,
                                const std::vector<NamedFile> &outputs,
                                const std::function<bool(std::string &)> &open, std::string &problem)
{
    std::vector<FileIdentity> input_ids(inputs.size());
    std::transform(inputs.begin(), inputs.end(), input_ids.begin(), [](const NamedFile &input) {
        return input.path.empty() ? FileIdentity{} : identity_of(input.path);
    });
    RunsLocked locked;
    std::vector<FileIdentity> output_ids;
    for (const NamedFile &output : outputs) {
        const FileIdentity id = identity_of(output.path);
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            if (same_existing(id, input_ids[i])) {
                problem = output.what + ": " + output.path + " is " + inputs[i].what + " " + inputs[i].path +
                          ": a run never writes over a file it reads";
                return false;
            }
        }
        for (std::size_t i = 0; i < output_ids.size(); ++i) {
            if (same_file(id, output_ids[i])) {  // even before either exists
                problem = output.what + ": " + output.path + " is " + outputs[i].what + " " + outputs[i].path +
                          " too: one file cannot take both";
                return false;
            }
        }
        for (const Claim &claim : claims()) {
            // cppcheck-suppress useStlAlgorithm ; the claim found names its run and spelling in the message
            if (same_existing(id, claim.identity)) {
                problem = output.what + ": " + output.path + " is written by the run \"" + claim.run_name +
                          "\" already (as " + claim.path + "): give each turbine a log of its own";
                return false;
            }
        }
        output_ids.push_back(id);
    }
    if (!open(problem)) {
        return false;
    }
    for (const NamedFile &output : outputs) {
        // Taken again now that the file exists: a claim is by the file's number.
        claims().push_back(Claim{this, run_name, output.path, identity_of(output.path)});
    }
    claimed_ = true;
    return true;
}
