"""Picture, its PNG and render against stratile-render's files, byte for byte."""
import numpy as np
import pytest

import stratile
from images import read_png

# rule, start (a width, or a line), generations, options for Picture, the same for stratile-render
CASES = [
    (801144, 300, 200, {}, []),
    ("0120133230", 64, 50, {"upwards": True, "scale": 3}, ["--upwards", "--scale", 3]),
    ("1022220010", 40, 33, {"colours": "0,2,FF8000,#123456"}, ["--colours", "0,2,FF8000,#123456"]),
    (245028, 129, 64, {"colours": [0xFF8000, "5", 0x000001, "A0B0C0"], "seed": 99},
     ["--colours", "FF8000,5,000001,A0B0C0", "--seed", 99]),
    (12, [0, 1, 2, 3, 3, 2, 1], 9, {"upwards": True}, ["--start", "0123321:repeat", "--upwards"]),
]


def render_args(rule, start, generations, flags):
    rule_option = ["--code", rule] if isinstance(rule, int) else ["--rule", rule]
    width = start if isinstance(start, int) else len(start)
    return [*rule_option, "--width", width, "--height", generations, *flags]


@pytest.mark.parametrize("rule,start,generations,options,flags", CASES)
@pytest.mark.parametrize("suffix", [".png", ".bmp", ".PNG"])
def test_render_writes_the_files_stratile_render_writes(tmp_path, run_render, rule, start, generations, options,
                                                       flags, suffix):
    theirs, ours, saved = (tmp_path / (name + suffix) for name in ("theirs", "ours", "saved"))
    run_render(*render_args(rule, start, generations, flags), "-o", theirs)
    stratile.render(ours, rule, start, generations, **options)
    stratile.Picture(rule, start, generations, **options).save(str(saved))
    assert ours.read_bytes() == theirs.read_bytes()
    assert saved.read_bytes() == theirs.read_bytes()


@pytest.mark.parametrize("rule,start,generations,options,flags", CASES)
def test_a_picture_shows_itself_as_stratile_render_draws_it(tmp_path, run_render, rule, start, generations, options,
                                                            flags):
    theirs = tmp_path / "theirs.png"
    run_render(*render_args(rule, start, generations, flags), "-o", theirs)
    picture = stratile.Picture(rule, start, generations, **options)
    assert picture._repr_png_() == theirs.read_bytes()


def test_a_picture_holds_its_cells_in_its_colours():
    picture = stratile.Picture("0231123003", 100, 40, colours=[0x102030, 0x405060, 0x708090, 0xA0B0C0])
    np.testing.assert_array_equal(np.asarray(picture), stratile.evolve("0231123003", 100, 40))
    assert picture.rule == 801144 and picture.digits == "0231123003" and picture.width == 100
    assert picture.colours == (0x102030, 0x405060, 0x708090, 0xA0B0C0)
    palette, indexes = read_png(picture.png())
    assert palette == list(picture.colours)
    np.testing.assert_array_equal(indexes, picture.cells)
    assert repr(picture) == "Picture(rule='0231123003', width=100, generations=40)"
    assert stratile.Picture(0, 10, 1).colours == stratile.INITIAL_COLOURS


# call, exception, words the message must hold
BAD_PICTURES = [
    (lambda p: stratile.Picture(0, 10, 0), ValueError, "generations of a picture must be from 1 to 32767, not 0"),
    (lambda p: stratile.Picture(0, 10, 5, scale=65), ValueError, "scale must be from 1 to 64, not 65"),
    (lambda p: stratile.Picture(0, 10, 5, colours=[1, 2, 3]), ValueError, "colours are four"),
    (lambda p: stratile.Picture(0, 10, 5, colours="0,1,2"), ValueError, "not four colours separated by commas"),
    (lambda p: stratile.Picture(0, 10, 5, colours="0,1,2,16"), ValueError,
     "colour '16' is neither a palette index 0-15 nor RRGGBB in hex"),
    (lambda p: stratile.Picture(0, 10, 5, colours=[0, 1, 2, 1 << 24]), ValueError, "colour must be from 0 to 16777215"),
    (lambda p: stratile.Picture(0, 10, 5, colours=[0, 1, 2, 3.0]), TypeError, "a colour is an int 0xRRGGBB or a str"),
    (lambda p: stratile.Picture(0, 10, 5, colours=7), TypeError, "colours must be four colours"),
    (lambda p: stratile.render(p / "a.gif", 0, 10, 5), ValueError, "name it .png or .bmp"),
    (lambda p: stratile.render(p / "a.bmp", 0, 1000, 40, scale=33), ValueError,
     "a bitmap is at most 32767 pixels wide and high"),
    (lambda p: stratile.render(p / "missing" / "a.png", 0, 10, 5), OSError, "missing"),
    (lambda p: stratile.render(p, 0, 10, 5), ValueError, "name it .png or .bmp"),
]


@pytest.mark.parametrize("call,error,words", BAD_PICTURES)
def test_bad_pictures_say_what_is_wrong_and_write_nothing(tmp_path, call, error, words):
    with pytest.raises(error) as raised:
        call(tmp_path)
    assert words in str(raised.value)
    assert list(tmp_path.iterdir()) == []
