// The survey: stratile-survey's measures of many rules as NumPy columns.
#pragma once

#include <pybind11/pybind11.h>

namespace stratilepy {

void defineSurvey(pybind11::module_& m);

}  // namespace stratilepy
