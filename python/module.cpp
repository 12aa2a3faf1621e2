// The compiled half of the stratile package; the package's __init__.py
// gives it its Python face (Picture, RuleFile, pandas and Dask).
#include <pybind11/pybind11.h>

#include "python/pictures.h"
#include "python/rule_files.h"
#include "python/survey.h"

PYBIND11_MODULE(_stratile, m) {
    m.doc() = "The STRATILE engine, survey and file formats; use the stratile package.";
    stratilepy::definePictures(m);
    stratilepy::defineRuleFiles(m);
    stratilepy::defineSurvey(m);
}
