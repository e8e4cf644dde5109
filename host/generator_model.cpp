#include "generator_model.h"

GeneratorModel::GeneratorModel(const GeneratorLibrary &library, const GeneratorParameters &parameters)
    : library_(library),
      ratio_(parameters.at(GENERATOR_IN_GEARBOX_RATIO)),
      synchronous_speed_(static_cast<float>(2.0 * parameters.at(GENERATOR_IN_SYNC_SPEED) * 3.14159265359 / 60.0)),
      softstart_time_(parameters.at(GENERATOR_IN_T_SOFTSTART))
{
    // A host passes the parameters on every call; the library reads them once.
    write_parameter_channels(parameters, input_);
}

ModelOutputs GeneratorModel::evaluate(double time_s, double shaft_speed_rad_s, Switches switches)
{
    const float time = static_cast<float>(time_s);
    const float speed = static_cast<float>(shaft_speed_rad_s);
    input_[GENERATOR_INDEX(GENERATOR_IN_TIME)] = time;
    input_[GENERATOR_INDEX(GENERATOR_IN_AZIMUTH)] = 0.0F;
    input_[GENERATOR_INDEX(GENERATOR_IN_OMEGA)] = speed;
    input_[GENERATOR_INDEX(GENERATOR_IN_ONOFF)] = switches.generator_on ? 1.0F : 0.0F;
    input_[GENERATOR_INDEX(GENERATOR_IN_BRAKE)] = switches.brake_on ? 1.0F : 0.0F;
    library_.call(input_, output_);
    ++calls_;

    const float generator_speed = static_cast<float>(static_cast<double>(speed) * static_cast<double>(ratio_));
    if (!switches.generator_on) {
        connected_ = false;
    } else if (!connected_ && generator_speed >= synchronous_speed_) {
        connected_ = true;
        cut_ins_.push_back({time, time, 0});
    }
    window_open_ = connected_ &&
                   static_cast<double>(time) - static_cast<double>(cut_ins_.back().time_s) < static_cast<double>(softstart_time_);
    if (window_open_) {
        ++window_calls_;
        ++cut_ins_.back().window_calls;
        cut_ins_.back().last_window_call_s = time;
    }
    return {output_[GENERATOR_INDEX(GENERATOR_OUT_TORQUE)], output_[GENERATOR_INDEX(GENERATOR_OUT_POWER)]};
}
