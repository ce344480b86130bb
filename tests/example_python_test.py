"""The Python example's argument checks: every argument that its C type
cannot hold raises ValueError before the library is called, instead of being
narrowed silently. Usage: example_python_test.py EXAMPLE.py libmixedradix.so"""
import runpy
import sys
import types
import unittest

import numpy as np

# The example's definitions, without running its demonstration.
example = types.SimpleNamespace(**runpy.run_path(sys.argv[1], run_name="transform_numpy"))
engine = example.Engine(sys.argv[2])


class ArgumentRanges(unittest.TestCase):
    def test_values_beyond_the_c_types_raise(self):
        # Each narrowed to int32_t / int16_t would read as a served call.
        for args in [(2**32 + 8, 8, 8, -1), (8, 2**32 + 8, 8, -1), (8, 8, 2**32 + 8, -1),
                     (8, 8, 8, 2**16 - 1), (2**31, 8, 8, -1), (-2**31 - 1, 8, 8, -1),
                     (8, 8, 8, 2**15), (8, 8, 8, -2**15 - 1), (2**64 + 8, 8, 8, -1)]:
            with self.assertRaises(ValueError, msg=str(args)):
                engine.check_transform(*args)
            re, im = np.zeros(16), np.zeros(16)
            with self.assertRaises(ValueError, msg=str(args)):
                engine.run_transform(re, im, *args)
            self.assertFalse(re.any() or im.any())
        with self.assertRaises(ValueError):
            engine.next_supported_length(2**31)

    def test_values_within_the_c_types_reach_the_library(self):
        self.assertEqual(engine.check_transform(8, 8, 8, -1), 0)
        self.assertEqual(engine.check_transform(np.int64(8), np.int32(8), 8, np.int16(1)), 0)
        self.assertEqual(engine.check_transform(8, 8, 8, -2**15), 1)      # fits, but refused
        self.assertEqual(engine.check_transform(2**31 - 1, 8, 8, -1), 1)  # not a multiple of 8
        self.assertEqual(engine.check_transform(-2**31, 8, 8, -1), 1)
        self.assertEqual(engine.next_supported_length(2**31 - 1), -1)

    def test_non_integers_raise_type_error(self):
        for bad in (8.0, True, "8", None):
            with self.assertRaises(TypeError, msg=repr(bad)):
                engine.check_transform(bad, 8, 8, -1)

    def test_run_transform_refuses_what_would_end_the_process_or_overrun(self):
        re, im = np.arange(29.0), np.zeros(29)
        with self.assertRaises(ValueError):
            engine.run_transform(re, im, 29, 29, 29, -1)  # prime factor above 23: status 2
        self.assertTrue(np.array_equal(re, np.arange(29.0)))
        with self.assertRaises(ValueError):
            engine.run_transform(np.zeros(15), np.zeros(16), 8, 8, 8, -2)  # stride 2 needs 16
        with self.assertRaises(ValueError):
            engine.run_transform(np.zeros(8, dtype=np.float32), np.zeros(8), 8, 8, 8, -1)
        re, im = np.zeros(16), np.zeros(16)
        re[0::2] = 1.0
        engine.run_transform(re, im, 8, 8, 8, -2)
        self.assertEqual(list(re[0::2]), [8.0] + [0.0] * 7)
        self.assertTrue(np.array_equal(re[1::2], np.zeros(8)))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
