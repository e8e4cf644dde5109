/*
 * Turns a machine's data file into a [generator] parameter file whose comments tell how the values
 * were found and how far the model strays from the reference, and on request writes that
 * comparison as CSV too. The fit and the parameters come from one load, deviation_table sets them
 * against each other, and the text builders only format the result. The parameter file's whole
 * text exists before its output is opened, so a failed load or comparison never gets as far as
 * open_output.
 */
#include "commands.h"

#include "input_error.h"
#include "machine_file.h"
#include "number_text.h"
#include "output_file.h"
#include "output_target.h"
#include "parameter_table.h"
#include "ratings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string fixed(double value, int decimals)
{
    char buffer[64];
    (void)std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// Model over reference, in per cent of the reference; blank where the
// reference is zero or unknown.
std::string difference_pct(double model, std::optional<double> reference)
{
    if (!reference || *reference == 0.0) {
        return "";
    }
    // Dividing by the magnitude keeps the sign of model minus reference when the reference is
    // negative: -95 against -100 gives 5.00, not -5.00.
    return fixed(100.0 * (model - *reference) / std::fabs(*reference), 2);
}

std::string base_name(const std::string &path)
{
    const std::size_t slash = path.find_last_of("/\\");
    // Either kind of slash ends the directory part; a path without one is returned whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string padded(const std::string &text, std::size_t width)
{
    // Text wider than the column is kept uncut. The test also keeps the unsigned subtraction from
    // wrapping round to a huge width.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The table as comment lines: slip, speed, torque and power of both sides.
std::string table_comment(const MachineFit &fit, const std::vector<DeviationRow> &rows)
{
    const std::vector<std::string> head = {"slip %", "speed rpm", fit.reference_name + " N m", "line N m", "diff %",
                                           fit.reference_name + " kW", "model kW", "diff %"};
    std::vector<std::size_t> widths(head.size());
    // A column is as wide as its heading but at least 10 characters, so "speed rpm" with its 9
    // gets 10.
    std::transform(head.begin(), head.end(), widths.begin(),
                   [](const std::string &h) { return std::max<std::size_t>(h.size(), 10); });
    std::string text = "#";
    for (std::size_t i = 0; i < head.size(); ++i) {
        text += " " + padded(head[i], widths[i]);
    }
    text += "\n";
    for (const DeviationRow &r : rows) {
        // The cells must match the headings in order and number, because the loop below takes each
        // cell's width from the heading at the same index.
        const std::vector<std::string> cells = {
            fixed(100.0 * r.slip, 3),
            fixed(r.speed_rpm, 2),
            fixed(r.reference_torque_nm, 1),
            fixed(r.model_torque_nm, 1),
            difference_pct(r.model_torque_nm, r.reference_torque_nm),
            r.reference_power_w ? fixed(*r.reference_power_w / 1000.0, 2) : "-",
            fixed(r.model_power_w / 1000.0, 2),
            difference_pct(r.model_power_w, r.reference_power_w),
        };
        text += "#";
        for (std::size_t i = 0; i < cells.size(); ++i) {
            text += " " + padded(cells[i], widths[i]);
        }
        text += "\n";
    }
    return text;
}

std::string generator_toml(const std::string &machine_path, const MachineFile &file, const std::vector<DeviationRow> &rows)
{
    const MachineFit &fit = file.fit;
    std::string text;
    text += "# Fitted by genhost fit from " + base_name(machine_path) + ".\n";
    text += "# Source: " + file.source + "\n";
    text += "# Data: " + file.data_line + "\n";
    text += "#\n# How each fitted key was found:\n";
    // Each entry has to be a single line: only its start gets the # that keeps it out of the TOML.
    for (const std::string &line : fit.derivation) {
        text += "#   " + line + "\n";
    }
    text += "# Not known from these data:\n";
    for (const std::string &line : fit.unknowns) {
        text += "#   - " + line + "\n";
    }
    text += "#\n# The model's steady state (line and loss curve) against the " + fit.reference_name +
            "; power is electrical:\n";
    text += table_comment(fit, rows);
    text += "\n[generator]\n";
    const auto &table = generator_parameter_channels();
    const std::vector<std::string> &given = drivetrain_keys();
    // The parameter values run parallel to the channel table, so one index gives the key, the
    // value and the unit.
    for (std::size_t i = 0; i < table.size(); ++i) {
        const bool from_user = std::find(given.begin(), given.end(), table[i].key) != given.end();
        std::string line = std::string(table[i].key) + " = " + shortest(file.parameters.values[i]);
        // Pads to column 40 so that the remarks line up; a line of 40 characters or more still
        // gets one space before its #.
        line += std::string(line.size() < 40 ? 40 - line.size() : 1, ' ');
        text += line + (from_user ? "# given" : "# fitted") + " (" + table[i].unit + ")\n";
    }
    return text;
}

std::string table_csv(const std::vector<DeviationRow> &rows)
{
    std::string text = "slip,speed_rpm,reference_torque_nm,model_torque_nm,reference_power_kw,model_power_kw\n";
    for (const DeviationRow &r : rows) {
        // An unknown reference power leaves its cell empty here, where the comment table shows a
        // dash; powers are turned from W into kW.
        text += shortest(r.slip) + "," + shortest(r.speed_rpm) + "," + shortest(r.reference_torque_nm) + "," +
                shortest(r.model_torque_nm) + "," + (r.reference_power_w ? shortest(*r.reference_power_w / 1000.0) : "") +
                "," + shortest(r.model_power_w / 1000.0) + "\n";
    }
    return text;
}

} // namespace

int run_fit(const FitOptions &options)
{
    std::vector<NamedPath> outputs = {{options.output, "the parameter file (-o)"}};
    if (!options.table.empty()) {
        outputs.push_back({options.table, "the table (--table)"});
    }
    refuse_shared_files({{options.machine, "the machine's data (MACHINE)"}}, outputs);
    for (const NamedPath &output : outputs) {
        (void)output_target(output);
    }
    const MachineFile file = load_machine_file(options.machine);
    const std::vector<DeviationRow> rows = deviation_table(file.fit, file.parameters);
    const std::string toml_text = generator_toml(options.machine, file, rows);
    write_output(open_output(outputs[0]), options.output == "-" ? "standard output" : options.output, toml_text);
    if (!options.table.empty()) {
        // Without a number of points the CSV repeats the rows of the comment table; with one, a
        // second table is worked out for the CSV alone and the comments stay as they are.
        const std::vector<DeviationRow> csv_rows = options.points ? deviation_table(file.fit, file.parameters, options.points) : rows;
        write_output(open_output(outputs[1]), options.table == "-" ? "standard output" : options.table, table_csv(csv_rows));
    }
    return EXIT_OK;
}
