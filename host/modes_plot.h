#pragma once
// The picture of `genhost modes`: the torsional mode's frequency and damping
// ratio against wind speed, with the generator's slope and lag and with its
// torque held, and the operating slip on a second axis.
#include "modes_study.h"
#include "plot.h"

#include <string>
#include <vector>

std::string modes_plot_script(const PlotFile &file, const std::string &title, const std::vector<WindPoint> &points);
