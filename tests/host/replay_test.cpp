// Replay of the library's worked examples through genhost, each on a freshly
// started genhost (and so a freshly loaded library).
#include "genhost_runner.h"

#include <gtest/gtest.h>

#include "harness/call_file.h"
#include "harness/expectation.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The worked examples are the "example-" sequences of the call file that
// every build replays, with the values listed for them.
const std::vector<ReplaySequence> &worked_examples()
{
    static const std::vector<ReplaySequence> examples = [] {
        std::vector<ReplaySequence> all;
        std::string reason;
        if (!read_call_file(GENERATOR_CALL_FILE, all, reason)) {
            ADD_FAILURE() << GENERATOR_CALL_FILE << ": " << reason;
        }
        std::vector<ReplaySequence> chosen;
        for (ReplaySequence &sequence : all) {
            if (sequence.name.rfind("example-", 0) == 0) {
                chosen.push_back(std::move(sequence));
            }
        }
        return chosen;
    }();
    return examples;
}

const ReplaySequence &example(const std::string &name)
{
    for (const ReplaySequence &sequence : worked_examples()) {
        if (sequence.name == "example-" + name) {
            return sequence;
        }
    }
    throw std::runtime_error("no worked example " + name + " in the call file");
}

// All 19 channels of one call, each in a decimal that reads back to its float.
std::string call_row(const ReplayCall &call)
{
    std::string row;
    for (int k = 0; k < GENERATOR_INPUT_COUNT; ++k) {
        char field[32];
        std::snprintf(field, sizeof field, "%s%.9g", k == 0 ? "" : ",", static_cast<double>(call.input[k]));
        row += field;
    }
    return row + "\n";
}

std::string call_rows(const ReplaySequence &sequence)
{
    std::string rows;
    for (const ReplayCall &call : sequence.calls) {
        rows += call_row(call);
    }
    return rows;
}

// The soft-start lines the listing asks for, or -1 where a call lists none.
long listed_lines(const ReplaySequence &sequence)
{
    long lines = 0;
    for (const ReplayCall &call : sequence.calls) {
        if (!call.expect.present || call.expect.line == "*") {
            return -1;
        }
        lines += call.expect.line == "none" ? 0 : 1;
    }
    return lines;
}

void expect_listed(const std::string &printed, const std::string &listed, const std::string &what)
{
    EXPECT_TRUE(matches_decimal(std::stof(printed), listed)) << what << " is " << printed << ", listed " << listed;
}

class WorkedExample : public ::testing::TestWithParam<ReplaySequence> {};

TEST_P(WorkedExample, ReproducesTheOutputsAndKeepsTheLinesOutOfTheCsv)
{
    const ReplaySequence &c = GetParam();
    ScratchDir dir;
    // Comment lines and a header row of channel names are part of the format.
    const std::string calls = "# " + c.name + "\ntime,azi,omega,onoff,p,ns,nr,tau,tsoft,msoft,mkip,l1,l2,l3,ratio,bt,btau,brake,low\n" +
                              call_rows(c);
    write_file(dir / "calls.csv", calls);

    const RunResult r = run_genhost({"replay", GENERATOR_PATH, dir / "calls.csv", "-o", dir / "out.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = csv_rows(read_file(dir / "out.csv"));
    ASSERT_EQ(rows.size(), c.calls.size() + 1);
    for (std::size_t i = 0; i < c.calls.size(); ++i) {
        const ReplayCall &k = c.calls[i];
        ASSERT_EQ(rows[i + 1].size(), 6u);
        EXPECT_EQ(std::stof(rows[i + 1][0]), k.input[GENERATOR_INDEX(GENERATOR_IN_TIME)]);
        EXPECT_EQ(std::stof(rows[i + 1][1]), k.input[GENERATOR_INDEX(GENERATOR_IN_OMEGA)]);
        if (!k.expect.present) {
            continue;  // a step on the way to the call that matters
        }
        expect_listed(rows[i + 1][4], k.expect.output_text[0], "torque of call " + std::to_string(i + 1));
        expect_listed(rows[i + 1][5], k.expect.output_text[1], "power of call " + std::to_string(i + 1));
    }
    const long lines = listed_lines(c);
    if (lines >= 0) {
        EXPECT_EQ(read_file(dir / "out.softstart.log").size(), static_cast<std::size_t>(50 * lines));
    }
}

INSTANTIATE_TEST_SUITE_P(Library, WorkedExample, ::testing::ValuesIn(worked_examples()),
                         [](const auto &info) {
                             std::string name = info.param.name.substr(std::string("example-").size());
                             for (char &ch : name) {
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) != 0 ? ch : '_';
                             }
                             return name;
                         });

TEST(Replay, CsvOnStandardOutputCarriesNoSoftStartLines)
{
    ScratchDir dir;
    const ReplaySequence &c = example("soft-start-limited");  // a line on every call
    write_file(dir / "calls.csv", call_rows(c));
    const RunResult r = run_genhost({"replay", GENERATOR_PATH, dir / "calls.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("softstarter"), std::string::npos);
    const auto rows = csv_rows(r.out);
    ASSERT_EQ(rows.size(), 3u) << r.out;
    expect_listed(rows[2][4], c.calls[1].expect.output_text[0], "torque");
    EXPECT_NE(r.err.find("2 soft-start lines"), std::string::npos) << r.err;
}

// Started with standard output closed, the soft-start log was handed
// descriptor 1 and the stand-in for standard output with it: the CSV for
// standard output went into the log among the library's lines.
TEST(Replay, StandardOutputClosedKeepsTheSoftStartLogToTheLines)
{
    ScratchDir dir;
    const ReplaySequence &c = example("soft-start-limited");  // a line on every call
    write_file(dir / "calls.csv", call_rows(c));
    const RunResult r = run_genhost({"replay", GENERATOR_PATH, dir / "calls.csv", "-o", dir / "out.csv", "--softstart-log",
                                     dir / "lines.log"}, "", {1});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir / "lines.log").size(), 50u * 2) << read_file(dir / "lines.log");
    EXPECT_EQ(csv_rows(read_file(dir / "out.csv")).size(), 3u);
    EXPECT_NE(r.err.find("2 soft-start lines"), std::string::npos) << r.err;
}

// A CSV for a closed standard output cannot be written: the run fails with
// the status of a lost output, not that of bad input, and writes nothing.
TEST(Replay, CsvForAClosedStandardOutputIsALostOutput)
{
    ScratchDir dir;
    const ReplaySequence &c = example("soft-start-limited");
    write_file(dir / "calls.csv", call_rows(c));
    const RunResult r = run_genhost({"replay", GENERATOR_PATH, dir / "calls.csv", "--softstart-log", dir / "lines.log"}, "",
                                    {1});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("standard output: cannot write the CSV (-o)"), std::string::npos) << r.err;
    EXPECT_TRUE(read_file(dir / "lines.log").empty());
}

// A spreadsheet's byte order mark before the first row must not make that
// row, the call that latches the parameters, pass for a header.
TEST(Replay, ByteOrderMarkBeforeTheFirstCallKeepsTheCall)
{
    ScratchDir dir;
    const ReplaySequence &c = example("repeated-calls-at-0.02");  // the first call's outputs are its own
    write_file(dir / "calls.csv", "\xEF\xBB\xBF" + call_rows(c));
    const RunResult r = run_genhost({"replay", GENERATOR_PATH, dir / "calls.csv", "-o", dir / "out.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = csv_rows(read_file(dir / "out.csv"));
    ASSERT_EQ(rows.size(), c.calls.size() + 1);
    for (std::size_t i = 0; i < c.calls.size(); ++i)
        expect_listed(rows[i + 1][4], c.calls[i].expect.output_text[0], "torque of call " + std::to_string(i + 1));
}

// The lines are counted from what was written: a soft-start log on a device
// that reads back without end (here /dev/zero) once kept genhost counting
// for ever.
TEST(Replay, SoftStartLogOnADeviceEnds)
{
    ScratchDir dir;
    const ReplaySequence &c = example("soft-start-limited");
    write_file(dir / "calls.csv", call_rows(c));
    const RunResult r = run_genhost({"replay", GENERATOR_PATH, dir / "calls.csv", "-o", dir / "out.csv",
                                     "--softstart-log", "/dev/zero"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(csv_rows(read_file(dir / "out.csv")).size(), 3u);
}

// Calls are read one row at a time: a stream with a valid call and then an
// endless line stops at a bounded length with bad input. Once the line grew
// until an allocation failed, which the stream took for its end: status 0.
TEST(Replay, AnEndlessLineAfterAValidCallIsBadInputNotTheEndOfTheFile)
{
    ScratchDir dir;
    ASSERT_EQ(mkfifo((dir / "calls").c_str(), 0644), 0);
    const std::string first = call_row(example("soft-start-limited").calls[0]);
    std::thread writer([&] {
        const int fd = open((dir / "calls").c_str(), O_WRONLY);
        if (fd < 0) return;
        const std::string zeros(1 << 16, '0');
        bool open_end = write(fd, first.data(), first.size()) == static_cast<ssize_t>(first.size());
        for (int chunks = 0; open_end && chunks < (1 << 14); ++chunks)  // at most 1 GiB, until genhost stops reading
            open_end = write(fd, zeros.data(), zeros.size()) > 0;
        close(fd);
    });
    (void)std::signal(SIGPIPE, SIG_IGN);  // the writer learns of genhost's end from EPIPE
    const RunResult r = run_genhost({"replay", GENERATOR_PATH, dir / "calls", "-o", dir / "out.csv"});
    writer.join();
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("calls:2: longer than 65536 bytes"), std::string::npos) << r.err;
}

} // namespace
