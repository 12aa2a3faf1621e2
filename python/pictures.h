// evolve, code, digits, png and render.
#pragma once

#include <pybind11/pybind11.h>

namespace stratilepy {

void definePictures(pybind11::module_& m);

}  // namespace stratilepy
