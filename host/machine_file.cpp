#include "machine_file.h"

#include "generator_parameter_file.h"
#include "input_error.h"
#include "number_text.h"
#include "parameter_table.h"
#include "toml_reader.h"

#include <algorithm>
#include <cmath>

namespace {

// The source goes into comments of a TOML file: one line of printable text,
// so that it can never end the comment and add keys of its own.
std::string read_source(TomlTable &table)
{
    std::string source = table.text("source", "where the figures come from");
    const bool printable = std::all_of(source.begin(), source.end(), [](char ch) {
        const auto byte = static_cast<unsigned char>(ch);
        return byte >= 0x20 && byte != 0x7F;
    });
    if (!printable || source.empty()) {
        table.fail("source", "must be one line of text, without control characters");
    }
    return source;
}

RatedDuty read_duty(TomlTable &table, const std::string &power_meaning)
{
    RatedDuty duty;
    duty.torque_nm = table.optional_number("rated_torque_nm");
    duty.shaft_power_kw = table.optional_number("rated_power_kw");
    if (duty.torque_nm.has_value() == duty.shaft_power_kw.has_value()) {
        table.fail_at_table("rated_torque_nm",
                            "give exactly one of rated_torque_nm (N m, generator shaft) and rated_power_kw (kW, " +
                                power_meaning + ")");
    }
    return duty;
}

template <typename Fit> MachineFit refused_at(TomlTable &table, Fit &&fit)
{
    try {
        return fit();
    } catch (const FitRefusal &refusal) {
        table.fail(refusal.key(), refusal.what());
    }
}

std::string ohms(const char *name, double value)
{
    return std::string(name) + " " + shortest(value) + " ohm";
}

} // namespace

const std::vector<std::string> &drivetrain_keys()
{
    static const std::vector<std::string> KEYS = {"torque_lag_s",    "softstart_time_s", "softstart_torque_pu",
                                                  "gearbox_ratio",   "brake_torque_pu",  "brake_lag_s",
                                                  "brake_low_speed_rad_s"};
    return KEYS;
}

MachineFile load_machine_file(const std::string &path)
{
    const TomlDocument document = parse_toml_file(path);
    TomlTable root(document.root());
    root.accepts({"circuit", "nameplate", "generator"});
    root.reject_unaccepted_keys();
    if (root.has("circuit") == root.has("nameplate")) {
        root.fail_at_table("circuit", "give the machine's data as exactly one table, [circuit] or [nameplate]");
    }
    MachineFile file;
    if (root.has("circuit")) {
        TomlTable table = root.table("circuit");
        table.accepts({"source", "poles", "frequency_hz", "voltage_v", "r1_ohm", "r2_ohm", "x1_ohm", "x2_ohm", "xm_ohm",
                       "rated_torque_nm", "rated_power_kw"});
        table.reject_unaccepted_keys();
        file.source = read_source(table);
        EquivalentCircuit c;
        const double poles = table.number("poles", "the machine's number of poles");
        if (!(poles >= 2.0 && poles <= 1000.0) || poles != std::floor(poles)) {
            table.fail("poles", "must be a whole, even number of poles, not " + shortest(poles));
        }
        c.poles = static_cast<int>(poles);
        c.frequency_hz = table.number("frequency_hz", "Hz");
        c.voltage_v = table.number("voltage_v", "V, line to line");
        c.r1_ohm = table.number("r1_ohm", "ohm, stator resistance");
        c.r2_ohm = table.number("r2_ohm", "ohm, rotor resistance");
        c.x1_ohm = table.number("x1_ohm", "ohm, stator leakage reactance");
        c.x2_ohm = table.number("x2_ohm", "ohm, rotor leakage reactance");
        c.xm_ohm = table.number("xm_ohm", "ohm, magnetising reactance");
        const RatedDuty duty = read_duty(table, "shaft power at rated speed");
        table.reject_unknown_keys();
        file.fit = refused_at(table, [&] { return fit_circuit(c, duty); });
        file.data_line = "equivalent circuit: " + std::to_string(c.poles) + " poles, " + shortest(c.frequency_hz) + " Hz, " +
                         shortest(c.voltage_v) + " V, " + ohms("R1", c.r1_ohm) + ", " + ohms("R2", c.r2_ohm) + ", " +
                         ohms("X1", c.x1_ohm) + ", " + ohms("X2", c.x2_ohm) + ", " + ohms("Xm", c.xm_ohm) + "; " +
                         (duty.torque_nm ? "rated torque " + shortest(*duty.torque_nm) + " N m"
                                         : "rated shaft power " + shortest(*duty.shaft_power_kw) + " kW");
    } else {
        TomlTable table = root.table("nameplate");
        table.accepts({"source", "rated_power_kw", "rated_torque_nm", "synchronous_speed_rpm", "rated_speed_rpm",
                       "pullout_ratio", "efficiency", "no_load_loss_kw"});
        table.reject_unaccepted_keys();
        file.source = read_source(table);
        NameplateData n;
        const RatedDuty duty = read_duty(table, "electrical output at rated load");
        n.torque_nm = duty.torque_nm;
        n.electrical_power_kw = duty.shaft_power_kw;
        n.synchronous_speed_rpm = table.number("synchronous_speed_rpm", "rpm, generator side");
        n.rated_speed_rpm = table.number("rated_speed_rpm", "rpm, generator side");
        n.pullout_ratio = table.number("pullout_ratio", "pull-out torque over rated torque");
        n.efficiency = table.number("efficiency", "electrical output over shaft power at rated load, 0 to 1");
        n.no_load_loss_kw = table.optional_number("no_load_loss_kw").value_or(0.0);
        table.reject_unknown_keys();
        file.fit = refused_at(table, [&] { return fit_nameplate(n); });
        file.data_line = "nameplate: " +
                         (n.torque_nm ? "rated torque " + shortest(*n.torque_nm) + " N m"
                                      : "rated output " + shortest(*n.electrical_power_kw) + " kW") +
                         ", synchronous " + shortest(n.synchronous_speed_rpm) + " rpm, rated " +
                         shortest(n.rated_speed_rpm) + " rpm, pull-out ratio " + shortest(n.pullout_ratio) +
                         ", efficiency " + shortest(n.efficiency) +
                         (n.no_load_loss_kw > 0.0 ? ", no-load loss " + shortest(n.no_load_loss_kw) + " kW" : "");
    }

    // The drivetrain's keys: exactly those the data cannot give.
    TomlTable generator = root.table("generator");
    generator.accepts(drivetrain_keys());
    for (const ParameterChannel &p : generator_parameter_channels()) {
        const bool given = std::find(drivetrain_keys().begin(), drivetrain_keys().end(), p.key) != drivetrain_keys().end();
        if (!given && generator.has(p.key)) {
            generator.fail(p.key, "comes from the machine's data: leave it out of [generator]");
        }
    }
    generator.reject_unaccepted_keys();
    file.parameters.file = path;
    const auto &table = generator_parameter_channels();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (std::find(drivetrain_keys().begin(), drivetrain_keys().end(), table[i].key) != drivetrain_keys().end()) {
            file.parameters.values[i] = static_cast<float>(generator.number(table[i].key, table[i].unit));
            file.parameters.lines[i] = generator.line_of(table[i].key);
        }
    }
    generator.reject_unknown_keys();
    apply_fit(file.fit, file.parameters);
    return file;
}
