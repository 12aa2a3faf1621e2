// Growing rules into arrays and pictures, with the interpreter free to run
// other threads while the engine works.
#include "python/pictures.h"

#include <pybind11/numpy.h>

#include <algorithm>

#include "engine/rule_code.h"
#include "headless/picture.h"
#include "python/arguments.h"

namespace stratilepy {

namespace {

// The largest 32-bit int, so the cast of generations to int in evolve keeps every value
// integerArgument lets through.
constexpr int64_t kGenerationsMax = 0x7FFFFFFF;
constexpr int kPictureSideMax = 32767, kScaleMax = 64;  // as stratile-render takes them

// Checks each argument, then fills a generations x width uint8 array: the engine's callback copies
// row g into the array at offset g * width, so at width 100 row 3 starts at element 300.
// Generations may be 0, which gives an empty 0 x width array.
py::array_t<uint8_t> evolve(py::handle rule, py::handle start, py::handle generations, py::handle seed) {
    const RuleTable table = ruleArgument(rule);
    const auto rows = static_cast<int>(integerArgument(generations, "generations", 0, kGenerationsMax));
    const auto firstSeed = static_cast<uint32_t>(integerArgument(seed, "seed", 0, 0xFFFFFFFF));
    const std::vector<int16_t> line = startArgument(start, firstSeed);
    const auto width = static_cast<py::ssize_t>(line.size());
    // Made while the interpreter's lock is held, because no NumPy object may be created once the
    // lock is released.
    py::array_t<uint8_t> cells({static_cast<py::ssize_t>(rows), width});
    uint8_t* out = cells.mutable_data();
    {
        py::gil_scoped_release release;
        // With the lock released, the callback writes only through the raw pointer out and touches
        // no Python object.
        growGenerations(table, line, rows, [&](int g, const uint8_t* row) {
            // The offset is computed in size_t so that a large generations times width does not
            // overflow int.
            std::copy(row, row + width, out + static_cast<size_t>(g) * static_cast<size_t>(width));
        });
    }
    return cells;
}

// Turns the Python arguments of a picture into a PictureSpec and raises at the first bad one.
// Unlike evolve, a picture needs at least one generation, since generations become its height,
// capped by kPictureSideMax. The seed is checked before the start line is built from it.
PictureSpec pictureArguments(py::handle rule, py::handle start, py::handle generations, py::handle colours,
                             bool upwards, py::handle scale, py::handle seed) {
    PictureSpec spec;
    spec.rule = ruleArgument(rule);
    spec.height = static_cast<int>(integerArgument(generations, "generations of a picture", 1, kPictureSideMax));
    spec.line = startArgument(start, static_cast<uint32_t>(integerArgument(seed, "seed", 0, 0xFFFFFFFF)));
    spec.colours = coloursArgument(colours);
    spec.upwards = upwards;
    spec.scale = static_cast<int>(integerArgument(scale, "scale", 1, kScaleMax));
    return spec;
}

// (code, start line, colours 0xRRGGBB) once every argument of a picture is sound.
py::tuple checkPicture(py::handle rule, py::handle start, py::handle generations, py::handle colours, bool upwards,
                       py::handle scale, py::handle seed) {
    const PictureSpec spec = pictureArguments(rule, start, generations, colours, upwards, scale, seed);
    // The same limit check png makes, so a caller learns of a fault without drawing anything.
    if (auto problem = pictureLimitProblem(spec, PictureFormat::Png)) throw py::value_error(*problem);
    py::array_t<uint8_t> line(static_cast<py::ssize_t>(spec.line.size()));
    std::copy(spec.line.begin(), spec.line.end(), line.mutable_data());
    py::list rgb;
    // swapRedBlue exchanges the red and blue bytes, giving each colour the 0xRRGGBB order the
    // returned tuple promises.
    for (uint32_t c : spec.colours) rgb.append(swapRedBlue(c));
    return py::make_tuple(codeFromRule(spec.rule), line, py::tuple(rgb));
}

py::bytes png(py::handle rule, py::handle start, py::handle generations, py::handle colours, bool upwards,
              py::handle scale, py::handle seed) {
    const PictureSpec spec = pictureArguments(rule, start, generations, colours, upwards, scale, seed);
    // Limits are checked while the lock is held, so the error is raised before rendering starts;
    // the PNG is then built in memory with the lock released.
    if (auto problem = pictureLimitProblem(spec, PictureFormat::Png)) throw py::value_error(*problem);
    MemorySink sink;
    {
        py::gil_scoped_release release;
        writePicturePng(spec, sink);
    }
    return py::bytes(reinterpret_cast<const char*>(sink.bytes.data()), sink.bytes.size());
}

// Failures come back from renderPictureFile as a value rather than an exception, so the error is
// raised only after the lock is retaken.
void render(const py::bytes& path, py::handle rule, py::handle start, py::handle generations, py::handle colours,
            bool upwards, py::handle scale, py::handle seed) {
    const PictureSpec spec = pictureArguments(rule, start, generations, colours, upwards, scale, seed);
    const auto name = path.cast<std::string>();
    std::optional<Failure> failure;
    {
        py::gil_scoped_release release;
        failure = renderPictureFile(spec, name);
    }
    if (!failure) return;
    // A failure with status kExitFile raises OSError; any other status raises ValueError.
    raiseError(failure->status == kExitFile ? PyExc_OSError : PyExc_ValueError, failure->message);
}

}  // namespace

void definePictures(py::module_& m) {
    m.def("evolve", &evolve, py::arg("rule"), py::arg("start"), py::arg("generations"), py::arg("seed") = 1,
          "Generations x width uint8 array: row 0 the start line, each row the next generation of the ring.");
    m.def(
        "code", [](py::handle digits) {
            // ruleArgument takes a rule either as digits or as a code, since code and digits both
            // pass theirs to it; this type check keeps each function to the one form it names.
            if (!py::isinstance<py::str>(digits))
                throw py::type_error("digits must be a str of ten digits 0-3, not " +
                                     std::string(Py_TYPE(digits.ptr())->tp_name));
            return codeFromRule(ruleArgument(digits));
        },
        py::arg("digits"), "The code of a rule given by its ten digits.");
    m.def(
        "digits", [](py::handle code) {
            if (py::isinstance<py::str>(code))
                throw py::type_error("code must be an int 0-1048575, not str");
            return digitsFromRule(ruleArgument(code));
        },
        py::arg("code"), "The ten digits of a rule given by its code.");
    m.def("check_picture", &checkPicture, py::arg("rule"), py::arg("start"), py::arg("generations"),
          py::arg("colours"), py::arg("upwards"), py::arg("scale"), py::arg("seed"),
          "(code, start line, colours 0xRRGGBB) of a picture, or the fault in its arguments.");
    m.def("png", &png, py::arg("rule"), py::arg("start"), py::arg("generations"), py::arg("colours"),
          py::arg("upwards"), py::arg("scale"), py::arg("seed"), "The picture as the bytes of an indexed PNG.");
    m.def("render", &render, py::arg("path"), py::arg("rule"), py::arg("start"), py::arg("generations"),
          py::arg("colours"), py::arg("upwards"), py::arg("scale"), py::arg("seed"),
          "Writes the picture to path (bytes) as PNG or BMP by its extension, complete or not at all.");
}

}  // namespace stratilepy
