#include "commands.h"

#include "csv.h"
#include "generator_slip.h"
#include "library_loader.h"
#include "stdout_capture.h"

#include <cstdio>

int run_replay(const ReplayOptions &options)
{
    const std::vector<CallRow> rows = read_call_rows(options.calls);
    GeneratorLibrary library(options.library);
    const std::string log_path = options.softstart_log.empty() ? softstart_log_beside(options.output) : options.softstart_log;

    long lines = 0;
    {
        StdoutCapture capture(log_path);
        CsvWriter csv(options.output, capture.saved_stdout());
        capture.refuse_side_file(csv.descriptor(), options.output == "-" ? "standard output" : options.output);
        csv.header({"time_s", "shaft_speed_rad_s", "generator_switch", "brake_switch", "torque_nm", "power_kw"});
        float output[GENERATOR_OUTPUT_COUNT];
        for (const CallRow &row : rows) {
            library.call(row.input.data(), output);
            csv << row.input[GENERATOR_INDEX(GENERATOR_IN_TIME)] << row.input[GENERATOR_INDEX(GENERATOR_IN_OMEGA)]
                << row.input[GENERATOR_INDEX(GENERATOR_IN_ONOFF)] << row.input[GENERATOR_INDEX(GENERATOR_IN_BRAKE)]
                << output[GENERATOR_INDEX(GENERATOR_OUT_TORQUE)] << output[GENERATOR_INDEX(GENERATOR_OUT_POWER)];
            csv.end_row();
        }
        csv.close();
        lines = capture.line_count();
    }
    (void)std::fprintf(stderr, "replay: %zu calls, %ld soft-start lines%s%s\n", rows.size(), lines,
                       log_path.empty() ? "" : " in ", log_path.c_str());
    return 0;
}
