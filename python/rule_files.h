// Rule files through the program's reader and writer.
#pragma once

#include <pybind11/pybind11.h>

namespace stratilepy {

void defineRuleFiles(pybind11::module_& m);

}  // namespace stratilepy
