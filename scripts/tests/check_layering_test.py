#!/usr/bin/env python3
"""The layering check against small trees: a clean one passes, planted faults are named."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check_layering")


class Tree:
    """A source tree with a manifest, as CMake would write it."""

    def __init__(self, root):
        self.root = root
        self.targets = []
        os.makedirs(os.path.join(root, "qt", "QtCore"))
        os.makedirs(os.path.join(root, "qt", "QtWidgets"))
        open(os.path.join(root, "qt", "QtCore", "QString"), "w").close()
        open(os.path.join(root, "qt", "QtWidgets", "QWidget"), "w").close()

    def file(self, rel, text=""):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def target(self, name, kind, folder, libs, files):
        self.targets.append((name, kind, os.path.join(self.root, folder), ";".join(libs), ";".join(files)))

    def check(self):
        manifest = os.path.join(self.root, "manifest.tsv")
        with open(manifest, "w") as f:
            f.write(f"qt_includes\t{self.root}/qt/QtCore;{self.root}/qt\n")
            for t in self.targets:
                f.write("target\t" + "\t".join(t) + "\n")
        run = subprocess.run([sys.executable, CHECK, self.root, manifest], capture_output=True, text=True)
        return run.returncode, run.stdout.splitlines()


def clean_tree(root):
    t = Tree(root)
    t.file("platform/text.h")
    t.file("platform/text.cpp", '#include "platform/text.h"\n#include <QString>\n')
    t.file("platform/gdi.h")
    t.file("platform/gdi.cpp", '#include "platform/gdi.h"\n#include "platform/text.h"\n#include <QWidget>\n')
    t.file("analysis/core/quote.cpp", '#include "platform/text.h"\n#include <string>\n')
    t.file("analysis/core/tests/quote_test.cpp", '#include "sim/server.h"\n#include "platform/text.h"\n')
    t.file("analysis/core/des_enc.h")
    t.file("analysis/shell/frame.cpp", '#include "analysis/core/quote.h"\n#include "platform/gdi.h"\n#include <QWidget>\n')
    t.file("sim/server.h")
    t.file("sim/server.cpp", '#include "sim/server.h"\n#include <zlib.h>\n#include <sys/socket.h>\n')
    t.file("platform/files.cpp", '#include "platform/text.h"\n#include <unistd.h>\n')
    t.file("analysis/core/tests/files_test.cpp", "#include <sys/stat.h>\n")
    t.file("adapter/session.cpp", '#include "analysis/core/des_enc.h"\n#include "platform/text.h"\n')
    t.target("plat_base", "STATIC_LIBRARY", "platform", ["Qt6::Core"], ["text.cpp", "text.h"])
    t.target("plat_gui", "STATIC_LIBRARY", "platform", ["plat_base", "Qt6::Widgets"], ["gdi.cpp", "gdi.h"])
    t.target("zen_core", "STATIC_LIBRARY", "analysis/core", ["plat_base", "ZLIB::ZLIB"],
             [os.path.join(root, "analysis/core/quote.cpp")])
    t.target("zen_core_tests", "EXECUTABLE", "analysis/core", ["zen_core", "zen_sim"], ["tests/quote_test.cpp"])
    t.target("zen_shell", "STATIC_LIBRARY", "analysis/shell", ["zen_core", "plat_gui"], ["frame.cpp"])
    t.target("zen_sim", "STATIC_LIBRARY", "sim", ["ZLIB::ZLIB"], ["server.cpp"])
    t.target("zen_bench", "EXECUTABLE", "bench", ["zen_core"], [])
    return t


class CheckLayering(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.tree = clean_tree(self.dir.name)

    def tearDown(self):
        self.dir.cleanup()

    def test_clean_tree_passes(self):
        code, lines = self.tree.check()
        self.assertEqual((code, lines), (0, []))

    def test_planted_includes_are_named(self):
        cases = [
            ("analysis/core/bad.cpp", "#include <QWidget>\n", "core includes <QWidget> (QtWidgets)"),
            ("analysis/core/bad.cpp", "#include <QString>\n", "core includes <QString> (QtCore)"),
            ("analysis/core/bad.cpp", '#include "platform/gdi.h"\n', '"platform/gdi.h" (plat_gui)'),
            ("analysis/core/bad.cpp", '#include "analysis/shell/frame.h"\n', '"analysis/shell/frame.h" (shell)'),
            ("analysis/core/bad.cpp", '#include "sim/server.h"\n', '"sim/server.h" (sim)'),
            ("analysis/core/bad.cpp", "#include <sys/inotify.h>\n", "core includes <sys/inotify.h> (the system"),
            ("analysis/shell/bad.cpp", "#include <unistd.h>\n", "shell includes <unistd.h> (the system"),
            ("platform/bad.cpp", '#include "analysis/core/quote.h"\n', "plat_base includes"),
            ("platform/bad.cpp", "#include <QWidget>\n", "plat_base includes <QWidget>"),
            ("platform/bad.cpp", '#include "platform/gdi.h"\n', "plat_base includes \"platform/gdi.h\""),
            ("sim/bad.cpp", '#include "platform/text.h"\n', "sim includes \"platform/text.h\" (plat_base)"),
            ("analysis/controls/bad.cpp", '#include "analysis/shell/frame.h"\n', "controls includes"),
            ("analysis/shell/bad.cpp", '#include "analysis/app/program.h"\n', '"analysis/app/program.h" (app)'),
            ("analysis/formula/bad.cpp", '#include "analysis/shell/frame.h"\n', "formula includes"),
            ("analysis/shell/bad.cpp", '#include "analysis/formula/dialogs/editor.h"\n', "(formula_dialogs)"),
            ("adapter/bad.cpp", '#include "orderclient/comm/package.h"\n', "adapter includes"),
            ("adapter/bad.cpp", '#include "analysis/core/quote.h"\n', "adapter includes"),
            ("orderclient/comm/bad.cpp", '#include "onlinetrade/protocol/packet.h"\n', "orderclient includes"),
            ("onlinetrade/main/bad.cpp", '#include "adapter/session.h"\n', "onlinetrade includes"),
        ]
        for rel, text, expected in cases:
            with self.subTest(rel=rel, text=text):
                self.tree.file(rel, text)
                code, lines = self.tree.check()
                os.remove(os.path.join(self.tree.root, rel))
                self.assertEqual(code, 1)
                self.assertEqual(len(lines), 1, lines)
                self.assertIn(rel + ":1:", lines[0])
                self.assertIn(expected, lines[0])

    def test_planted_links_are_named(self):
        cases = [
            ("zen_core", ["plat_gui"], "zen_core: core links plat_gui (plat_gui)"),
            ("zen_core", ["plat_base", "Qt6::Widgets"], "zen_core: core links Qt6::Widgets"),
            ("plat_base", ["Qt6::Gui"], "plat_base: plat_base links Qt6::Gui"),
            ("zen_sim", ["plat_base"], "zen_sim: sim links plat_base (plat_base)"),
            ("zen_bench", ["zen_shell"], "zen_bench: bench links zen_shell (shell)"),
        ]
        for name, libs, expected in cases:
            with self.subTest(name=name, libs=libs):
                saved = list(self.tree.targets)
                self.tree.targets = [(n, k, d, ";".join(libs) if n == name else l, f)
                                     for (n, k, d, l, f) in self.tree.targets]
                code, lines = self.tree.check()
                self.tree.targets = saved
                self.assertEqual(code, 1)
                self.assertIn(expected, lines)

    def test_links_are_followed_through_libraries(self):
        # The benchmark reaches the GUI only through a library in between.
        self.tree.targets = [(n, k, d, "plat_gui" if n == "zen_core" else l, f)
                             for (n, k, d, l, f) in self.tree.targets]
        code, lines = self.tree.check()
        self.assertEqual(code, 1)
        self.assertIn("zen_bench: bench links plat_gui (plat_gui)", lines)
        self.assertIn("zen_bench: bench links Qt6::Widgets", lines)


if __name__ == "__main__":
    unittest.main()
