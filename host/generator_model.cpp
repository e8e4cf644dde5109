#include "generator_model.h"

#include "ratings.h"

GeneratorModel::GeneratorModel(generator_slip_fn entry, const GeneratorParameters &parameters)
    : entry_(entry),
      ratio_(parameters.at(GENERATOR_IN_GEARBOX_RATIO)),
      synchronous_speed_(latched_ratings(parameters).synchronous_speed_rad_s),
      softstart_time_(static_cast<double>(parameters.at(GENERATOR_IN_T_SOFTSTART)))
{
    // A host passes the parameters on every call; the library reads them once.
    write_parameter_channels(parameters, input_);
}

// Cut in at or above synchronous speed: the slip, in the float the library
// rounds it to, is not below zero.
void GeneratorModel::follow_cut_in(float time, float speed)
{
    const float generator_speed = static_cast<float>(static_cast<double>(speed) * static_cast<double>(ratio_));
    const double omega_s = static_cast<double>(synchronous_speed_);
    const float slip = static_cast<float>((static_cast<double>(generator_speed) - omega_s) / omega_s);
    if (slip >= 0.0F) {
        connected_ = true;
        cut_ins_.push_back({time, time, 0});
        cut_in_time_ = static_cast<double>(time);
    }
}

void GeneratorModel::count_window_call(float time)
{
    ++window_calls_;
    ++cut_ins_.back().window_calls;
    cut_ins_.back().last_window_call_s = time;
}
