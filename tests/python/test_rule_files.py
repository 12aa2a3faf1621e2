"""Rule files through the program's reader and writer."""
import os

import numpy as np
import pytest

import stratile

CORPUS = os.path.join(os.path.dirname(__file__), "..", "..", "fuzz", "corpus")

# Description "Hi", the start-up rule and colours, Draw Upwards on, the six cells 2 2 1 3 3 3.
KNOWN = bytes([0x52, 0x55, 0x03, 0x00, 0x48, 0x69, 0x00,
               0x00, 0x02, 0x03, 0x01, 0x01, 0x02, 0x03, 0x00, 0x00, 0x03,
               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00,
               0x01, 0x06, 0x00, 0x02, 0x02, 0x01, 0x03, 0x03, 0x03])


def patched(at, count, with_bytes):
    return KNOWN[:at] + bytes(with_bytes) + KNOWN[at + count:]


def test_a_known_file_reads_as_it_was_written_by_hand(tmp_path):
    (tmp_path / "known.rul").write_bytes(KNOWN)
    known = stratile.read_rule_file(tmp_path / "known.rul")
    assert known == stratile.RuleFile("0231123003", [2, 2, 1, 3, 3, 3], stratile.INITIAL_COLOURS, True, "Hi")
    assert known.digits == "0231123003" and known.cells.dtype == np.uint8
    stratile.write_rule_file(tmp_path / "again.rul", known)
    assert (tmp_path / "again.rul").read_bytes() == KNOWN
    stratile.write_rule_file(str(tmp_path / "same.rul"), 801144, np.array([2, 2, 1, 3, 3, 3]), upwards=True,
                             description="Hi")
    assert (tmp_path / "same.rul").read_bytes() == KNOWN


@pytest.mark.parametrize("name", sorted(os.listdir(CORPUS)))
def test_a_rule_file_grows_as_stratile_render_grows_it(tmp_path, run_render, name):
    path = os.path.join(CORPUS, name)
    theirs = tmp_path / "theirs.png"
    run_render("--file", path, "--height", 40, "-o", theirs)
    assert stratile.read_rule_file(path).picture(40).png() == theirs.read_bytes()


@pytest.mark.parametrize("description", ["", "Big triangle", "caf\u00e9 \u2013 5 \u20ac", "\x81\x8d\x8f\x90\x9d",
                                         "x" * 79])
def test_files_written_read_back_the_same(tmp_path, description):
    written = stratile.RuleFile(stratile.code("0120133230"), np.random.default_rng(1).integers(0, 4, 1000),
                                (0x123456, 0x0000FF, 0xABCDEF, 0xFFFFFF), False, description)
    stratile.write_rule_file(tmp_path / "a.rul", written)
    assert stratile.read_rule_file(tmp_path / "a.rul") == written


def test_bytes_past_the_start_line_are_not_read_as_the_program_does_not(tmp_path):
    (tmp_path / "padded.rul").write_bytes(KNOWN + bytes(4096 - len(KNOWN)))
    (tmp_path / "known.rul").write_bytes(KNOWN)
    assert stratile.read_rule_file(tmp_path / "padded.rul") == stratile.read_rule_file(tmp_path / "known.rul")


def test_a_long_description_is_cut_to_79_characters_as_the_program_does(tmp_path):
    stratile.write_rule_file(tmp_path / "a.rul", 0, 10, description="y" * 100)
    assert stratile.read_rule_file(tmp_path / "a.rul").description == "y" * 79


# the file, words of the program's message
DAMAGED = [
    (b"", "this is not a rule file"),
    (KNOWN[:20], "the rule file is cut short: it ends in its colours"),
    (patched(0, 2, b"RV"), "this is not a rule file"),
    (patched(2, 2, [0x01, 0x01]), "a description may have at most 256"),
    (patched(6, 1, b"!"), "description has no zero byte within its 3 bytes"),
    (patched(9, 1, [4]), "rule entry 2 of the rule file is 4; states are 0 to 3"),
    (patched(34, 2, [1, 0]), "line width is 1; a line needs at least 2 cells"),
    (patched(38, 1, [7]), "start line cell 2 of the rule file is 7; states are 0 to 3"),
    (KNOWN[:-1], "its start line has 5 of its 6 cells"),
]


@pytest.mark.parametrize("content,words", DAMAGED)
def test_a_damaged_file_is_refused_with_the_programs_message(tmp_path, content, words):
    path = tmp_path / "damaged.rul"
    path.write_bytes(content)
    with pytest.raises(stratile.RuleFileError) as raised:
        stratile.read_rule_file(path)
    assert isinstance(raised.value, ValueError)
    assert str(raised.value).startswith(str(path) + ": ") and words in str(raised.value)


def test_files_that_cannot_be_read_or_written_raise_os_errors_and_keep_what_was_there(tmp_path):
    with pytest.raises(OSError, match="cannot open .*missing.rul"):
        stratile.read_rule_file(tmp_path / "missing.rul")
    with pytest.raises(OSError, match="cannot be opened: it is a directory"):
        stratile.read_rule_file(tmp_path)
    os.mkfifo(tmp_path / "fifo.rul")  # nobody writes to it: opening it would wait for ever
    with pytest.raises(OSError, match="cannot be opened: it is a FIFO, not a file"):
        stratile.read_rule_file(tmp_path / "fifo.rul")
    with pytest.raises(OSError, match="nowhere"):
        stratile.write_rule_file(tmp_path / "nowhere" / "a.rul", 0, 10)

    good = tmp_path / "good.rul"
    good.write_bytes(KNOWN)
    with pytest.raises(ValueError, match="cannot be kept in a rule file, which holds Windows-1252 text"):
        stratile.write_rule_file(good, 0, 10, description="\u0416")
    with pytest.raises(ValueError, match="start cell 1 is 4"):
        stratile.write_rule_file(good, 0, [0, 4, 0])
    with pytest.raises(TypeError, match="a RuleFile alone"):
        stratile.write_rule_file(good, stratile.read_rule_file(good), [0, 1])
    with pytest.raises(TypeError, match="needs the start line"):
        stratile.write_rule_file(good, 0)
    assert good.read_bytes() == KNOWN
    assert sorted(p.name for p in tmp_path.iterdir()) == ["fifo.rul", "good.rul"]
