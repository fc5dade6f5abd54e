#!/usr/bin/env python3
"""The widget-name check against a small tree: planted names are found, allowed ones pass, stale rows fail."""

import importlib.machinery
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check_widget_names")


def load_check():
    loader = importlib.machinery.SourceFileLoader("check_widget_names", CHECK)
    spec = importlib.util.spec_from_loader("check_widget_names", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


FILES = {
    # In code, a comment and a string alike; words that only start like a prefix are left alone.
    "onlinetrade/protocol/model.h": """
        struct Model {
          bool btnQueryEnabled = true;   // shown by lblSpeed
          int Status = 0, StatusPanel = 0, Memory = 0, pnl = 0, tabs_ = 0;
          const char* focus = "EdtPrice";
        };
    """,
    "onlinetrade/protocol/tests/model_test.cpp": "void T(Model& m) { m.btnQueryEnabled = false; m.dxTreeList1 = 0; }",
    # Outside the folder nothing counts.
    "onlinetrade/main/pages/ticket_controller.cpp": "QLineEdit* EdtPrice = nullptr; QLabel* lblUnseen;",
}


class CheckWidgetNamesTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name
        for rel, text in FILES.items():
            path = os.path.join(self.root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        self.check = load_check()

    def tearDown(self):
        self.tmp.cleanup()

    def test_planted_names_are_found_with_their_lines(self):
        faults, uses, distinct = self.check.check(self.root, set())
        names = sorted({f.rsplit(" ", 1)[1] for f in faults})
        self.assertEqual(names, ["EdtPrice", "btnQueryEnabled", "dxTreeList1", "lblSpeed"], faults)
        self.assertEqual((uses, distinct), (5, 4))
        self.assertIn("onlinetrade/protocol/model.h:3: widget-style name btnQueryEnabled", faults)
        self.assertIn("onlinetrade/protocol/tests/model_test.cpp:1: widget-style name dxTreeList1", faults)

    def test_allow_list_excuses_and_stale_rows_fail(self):
        allowed = {"EdtPrice", "btnQueryEnabled", "dxTreeList1", "lblSpeed"}
        self.assertEqual(self.check.check(self.root, allowed)[0], [])
        faults = self.check.check(self.root, allowed | {"pnlGone"})[0]
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("pnlGone", faults[0])

    def test_command_line_reads_the_list_and_reports_counts(self):
        listed = os.path.join(self.root, "allowed.txt")
        with open(listed, "w") as f:
            f.write("# waiting for a better name\nEdtPrice\nbtnQueryEnabled  # the report's query\n")
        bad = subprocess.run([sys.executable, CHECK, self.root, listed], capture_output=True, text=True)
        self.assertEqual(bad.returncode, 1)
        self.assertIn("dxTreeList1", bad.stdout)
        self.assertNotIn("name EdtPrice", bad.stdout)
        self.assertIn("5 uses of 4 names, 2 allowed", bad.stdout)
        with open(listed, "a") as f:
            f.write("dxTreeList1\nlblSpeed\n")
        good = subprocess.run([sys.executable, CHECK, self.root, listed], capture_output=True, text=True)
        self.assertEqual(good.returncode, 0, good.stdout)


if __name__ == "__main__":
    unittest.main()
