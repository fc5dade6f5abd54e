#!/usr/bin/env python3
"""The host-interface check against a small tree: planted default bodies are named, allowed ones pass."""

import importlib.machinery
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check_hosts")


def load_check():
    loader = importlib.machinery.SourceFileLoader("check_hosts", CHECK)
    spec = importlib.util.spec_from_loader("check_hosts", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


HEADERS = {
    # A host by name: one pure callback, one planted default.
    "analysis/shell/order_host.h": """
        #pragma once
        class OrderHost {
         public:
          virtual ~OrderHost() = default;
          virtual void Pure(int) = 0;
          virtual void ShowSkinMessage(const char* text) {}
        };
    """,
    # An I-interface whose default sits after a comment and a string that look like code.
    "adapter/quotes.h": """
        class IQuoteFeed {
         public:
          virtual ~IQuoteFeed() {}
          // virtual void Commented() {}
          virtual const char* Name() const = 0;   /* virtual int Hidden() { return 1; } */
          virtual int Count() const { return sizeof("virtual x() {}"); }
        };
    """,
    # No host name, but the shape of an interface; the default spans three lines and is `= default`.
    "onlinetrade/main/ticket.h": """
        struct TicketGlue2 {
          virtual ~TicketGlue2();
          virtual void Move(int row,
                            int column)
              = default;
          virtual void Other() = 0;
        };
    """,
    # A control with state whose subclasses override one paint step: not an interface at all.
    "platform/control.h": """
        class TControlBase {
         public:
          TControlBase() : width_{0}, shown_(false) {}
          virtual void PaintStep() {}
         private:
          int width_;
          bool shown_;
        };
        // A real host: its overrides answer with bodies, and a nested type holds no default either.
        class FrameOrderHost : public OrderHost {
         public:
          void Pure(int) override {}
          void ShowSkinMessage(const char* text) override { last_ = text; }
          enum class Kind { kA, kB };
         private:
          const char* last_ = nullptr;
        };
    """,
    # A control base in the exceptions table: the steps a grid's subclasses may override.
    "analysis/controls/grid.h": """
        class TGridSteps {
         public:
          virtual ~TGridSteps() = default;
          virtual void BeforeMove() {}
          virtual void PaintCell(int column, int row) = 0;
        };
    """,
    # Tests' fakes are out of scope.
    "analysis/shell/tests/fake_host.h": "class FakeHost { public: virtual void F() {} };",
    "orderclient/testing/quiet_ui.h": "class QuietUi { public: virtual void F() {} };",
}


class CheckHostsTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name
        for rel, text in HEADERS.items():
            path = os.path.join(self.root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        self.check = load_check()
        self.table = [("TGridSteps", "BeforeMove", "a grid step its subclasses override")]

    def tearDown(self):
        self.tmp.cleanup()

    def faults(self, table=None, folders=None):
        return self.check.check(self.root, folders or list(self.check.FOLDERS),
                                self.table if table is None else table)

    def test_planted_defaults_are_named_and_nothing_else(self):
        faults = self.faults()
        named = sorted(f.split(": ")[1].split(" ")[0] for f in faults)
        self.assertEqual(named, ["IQuoteFeed::Count", "OrderHost::ShowSkinMessage", "TicketGlue2::Move"], faults)
        self.assertTrue(any(f.startswith("analysis/shell/order_host.h:7:") for f in faults), faults)
        self.assertTrue(any(f.startswith("onlinetrade/main/ticket.h:4:") for f in faults), faults)

    def test_exceptions_table_excuses_and_stale_rows_fail(self):
        self.assertFalse(any("TGridSteps" in f for f in self.faults()))
        self.assertTrue(any("TGridSteps::BeforeMove" in f for f in self.faults(table=[])))
        stale = self.table + [("TGridSteps", "Gone", "a function that went"), ("TRemoved", "*", "a class that went")]
        faults = [f for f in self.faults(table=stale) if f.startswith("exception")]
        self.assertEqual(len(faults), 2, faults)
        # Scanning some folders only: a row for a class outside them is not judged.
        faults = self.faults(table=stale, folders=["analysis"])
        self.assertEqual(["TGridSteps::Gone" in f for f in faults if f.startswith("exception")], [True], faults)

    def test_command_line_exit_status(self):
        bad = subprocess.run([sys.executable, CHECK, self.root], capture_output=True, text=True)
        self.assertEqual(bad.returncode, 1)
        self.assertIn("OrderHost::ShowSkinMessage", bad.stdout)
        good = subprocess.run([sys.executable, CHECK, self.root, "platform"], capture_output=True, text=True)
        self.assertEqual((good.returncode, good.stdout), (0, ""))


if __name__ == "__main__":
    unittest.main()
