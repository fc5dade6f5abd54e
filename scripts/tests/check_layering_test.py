#!/usr/bin/env python3
"""The layering check against small trees: a clean one passes, planted faults are named."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check_layering")


class Tree:
    """A source tree with the manifest and compile commands CMake would write for it."""

    def __init__(self, top):
        top = os.path.realpath(top)
        self.root = os.path.join(top, "src")
        self.sys = os.path.join(top, "sys")        # the machine's headers, Qt's among them
        self.build = os.path.join(top, "build")
        self.targets = []
        self.flags = {}                             # folder -> extra compile flags
        for header in ("QtCore/QString", "QtGui/QImage", "QtWidgets/QWidget", "unistd.h", "sys/socket.h"):
            self.put(os.path.join(self.sys, header), "")
        os.makedirs(self.build)

    @staticmethod
    def put(path, text):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def file(self, rel, text=""):
        self.put(os.path.join(self.root, rel), text)

    def remove(self, rel):
        os.remove(os.path.join(self.root, rel))

    def target(self, name, kind, folder, libs, files):
        self.targets.append([name, kind, os.path.join(self.root, folder), ";".join(libs), ";".join(files)])

    def link(self, name, libs):
        for t in self.targets:
            if t[0] == name:
                t[3] = ";".join(libs)

    def check(self):
        manifest = os.path.join(self.build, "layering_manifest.tsv")
        with open(manifest, "w") as f:
            f.write(f"qt_includes\t{self.sys}/QtCore;{self.sys}\n")
            for t in self.targets:
                f.write("target\t" + "\t".join(t) + "\n")
        commands = []
        for dirpath, _, names in os.walk(self.root):
            for n in sorted(names):
                if n.endswith(".cpp"):
                    folder = os.path.relpath(dirpath, self.root)
                    command = ["c++", f"-I{self.root}", "-isystem", f"{self.sys}/QtCore", "-isystem", self.sys]
                    command += self.flags.get(folder, []) + ["-c", os.path.join(dirpath, n)]
                    commands.append({"directory": self.build, "command": " ".join(command),
                                     "file": os.path.join(dirpath, n)})
        with open(os.path.join(self.build, "compile_commands.json"), "w") as f:
            json.dump(commands, f)
        run = subprocess.run([sys.executable, CHECK, self.root, manifest], capture_output=True, text=True)
        self.stderr = run.stderr
        return run.returncode, run.stdout.splitlines()


CLEAN_FILES = {
    "platform/text.h": "",
    "platform/text.cpp": '#include "platform/text.h"\n#include <QString>\n',
    "platform/gdi.h": "",
    "platform/msgwindow.h": "",
    "platform/gdi.cpp": '#include "platform/gdi.h"\n#include "platform/text.h"\n#include <QWidget>\n',
    "platform/files.cpp": '#include "platform/text.h"\n#include <unistd.h>\n',
    "platform/testing/test_main.cpp": '#include "platform/gdi.h"\n',
    "analysis/core/quote.h": "",
    "analysis/core/quote.cpp": '#include "platform/text.h"\n#include <string>\n',
    "analysis/core/des_enc.h": "",
    "analysis/core/tests/quote_test.cpp": '#include "sim/server.h"\n#include "platform/text.h"\n',
    "analysis/core/tests/files_test.cpp": "#include <sys/socket.h>\n",
    "analysis/core/tests/fake_feed.h": "",
    "analysis/controls/button.h": '#include "platform/msgwindow.h"\n',
    "analysis/shell/frame.h": "",
    "analysis/shell/frame.cpp": '#include "analysis/core/quote.h"\n#include "analysis/controls/button.h"\n'
                                '#include "platform/gdi.h"\n#include <QWidget>\n',
    "analysis/shell/tests/frame_test.cpp": '#include "analysis/core/tests/fake_feed.h"\n#include "sim/server.h"\n',
    "analysis/formula/formula.cpp": '#include "analysis/core/quote.h"\n',
    "analysis/formula/dialogs/editor.h": "",
    "analysis/app/program.h": "",
    "analysis/trading/binding.cpp": '#include "adapter/exports/names.h"\n#include "analysis/shell/frame.h"\n',
    "adapter/session.h": "",
    "adapter/session.cpp": '#include "analysis/core/des_enc.h"\n#include "platform/text.h"\n#include "session.h"\n',
    "adapter/exports/names.h": "#include <string>\n",
    "adapter/exports/library.cpp": '#include "adapter/exports/names.h"\n#include "adapter/session.h"\n',
    "orderclient/comm/package.h": "",
    "orderclient/comm/package.cpp": '#include "package.h"\n#include "platform/text.h"\n',
    "orderclient/share/kit.h": '#include "orderclient/comm/package.h"\n#include "platform/msgwindow.h"\n',
    "orderclient/engine/engine.h": "",
    "orderclient/engine/engine.cpp": '#include "orderclient/comm/package.h"\n#include "orderclient/share/kit.h"\n',
    "orderclient/windows/board.h": '#include "orderclient/engine/engine.h"\n#include <QWidget>\n',
    "orderclient/shell/main_window.h": '#include "orderclient/windows/board.h"\n',
    "onlinetrade/protocol/packet.h": "",
    "onlinetrade/protocol/packet.cpp": '#include "onlinetrade/protocol/packet.h"\n#include <QString>\n',
    "onlinetrade/widgets/list.h": '#include "onlinetrade/protocol/packet.h"\n#include "platform/msgwindow.h"\n'
                                  '#include <QWidget>\n',
    "onlinetrade/entrust/ticket.h": '#include "onlinetrade/protocol/packet.h"\n#include "onlinetrade/widgets/list.h"\n',
    "onlinetrade/main/login.h": '#include "onlinetrade/entrust/ticket.h"\n#include "platform/gdi.h"\n',
    "sim/server.h": "",
    "sim/server.cpp": '#include "sim/server.h"\n#include <zlib.h>\n#include <sys/socket.h>\n',
}


def clean_tree(top):
    t = Tree(top)
    for rel, text in CLEAN_FILES.items():
        t.file(rel, text)
    t.target("plat_base", "STATIC_LIBRARY", "platform", ["Qt6::Core"], ["text.cpp", "text.h", "files.cpp"])
    t.target("plat_gui", "STATIC_LIBRARY", "platform", ["plat_base", "Qt6::Widgets"],
             ["gdi.cpp", "gdi.h", "msgwindow.h"])
    t.target("plat_test_main", "STATIC_LIBRARY", "platform", ["plat_gui"], ["testing/test_main.cpp"])
    t.target("zen_core", "STATIC_LIBRARY", "analysis/core", ["plat_base", "ZLIB::ZLIB"],
             [os.path.join(t.root, "analysis/core/quote.cpp")])
    t.target("zen_core_tests", "EXECUTABLE", "analysis/core", ["zen_core", "zen_sim"], ["tests/quote_test.cpp"])
    t.target("zen_controls", "STATIC_LIBRARY", "analysis/controls", ["plat_gui"], [])
    t.target("zen_shell", "STATIC_LIBRARY", "analysis/shell", ["zen_core", "zen_controls", "plat_gui"], ["frame.cpp"])
    t.target("zen_shell_tests", "EXECUTABLE", "analysis/shell", ["zen_shell", "plat_test_main", "zen_sim"],
             ["tests/frame_test.cpp"])
    t.target("zen_formula", "STATIC_LIBRARY", "analysis/formula", ["zen_core"], ["formula.cpp"])
    t.target("zen_trading", "STATIC_LIBRARY", "analysis/trading", ["zen_shell"], ["binding.cpp"])
    t.target("zen_app", "STATIC_LIBRARY", "analysis/app", ["zen_trading", "zen_formula"], [])
    t.target("zen_adapter", "STATIC_LIBRARY", "adapter", ["plat_base", "OpenSSL::Crypto"], ["session.cpp"])
    t.target("Kobaltrader", "MODULE_LIBRARY", "adapter", ["zen_adapter"], ["exports/library.cpp"])
    t.target("corv_comm", "STATIC_LIBRARY", "orderclient/comm", ["plat_base"], ["package.cpp"])
    t.target("corv_share", "STATIC_LIBRARY", "orderclient/share", ["corv_comm", "plat_gui"], [])
    t.target("corv_engine", "STATIC_LIBRARY", "orderclient/engine", ["corv_comm"], ["engine.cpp"])
    t.target("corv_windows", "STATIC_LIBRARY", "orderclient/windows", ["corv_engine", "corv_share"], [])
    t.target("delt_protocol", "STATIC_LIBRARY", "onlinetrade/protocol", ["plat_base"], ["packet.cpp"])
    t.target("delt_widgets", "STATIC_LIBRARY", "onlinetrade/widgets", ["delt_protocol", "plat_gui"], [])
    t.target("delt_entrust", "STATIC_LIBRARY", "onlinetrade/entrust", ["delt_widgets"], [])
    t.target("delt_main", "STATIC_LIBRARY", "onlinetrade/main", ["delt_entrust"], [])
    t.target("zen_sim", "STATIC_LIBRARY", "sim", ["ZLIB::ZLIB"], ["server.cpp"])
    t.target("zen_bench", "EXECUTABLE", "bench", ["zen_core"], [])
    return t


CORES = ["analysis/core", "analysis/formula", "adapter", "orderclient/comm", "orderclient/engine",
         "onlinetrade/protocol"]


class CheckLayering(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.tree = clean_tree(self.dir.name)

    def tearDown(self):
        self.dir.cleanup()

    def test_clean_tree_passes(self):
        code, lines = self.tree.check()
        self.assertEqual((code, lines), (0, []))

    def assert_one_fault(self, rel, text, expected):
        with self.subTest(rel=rel, text=text):
            self.tree.file(rel, text)
            code, lines = self.tree.check()
            self.tree.remove(rel)
            self.assertEqual(code, 1, lines)
            self.assertEqual(len(lines), 1, lines)
            self.assertIn(rel + ":1:", lines[0])
            self.assertIn(expected, lines[0])

    def assert_each_fault(self, cases):
        for rel, text, expected in cases:
            self.assert_one_fault(rel, text, expected)

    def test_planted_includes_are_named(self):
        cases = [
            ("analysis/core/bad.cpp", "#include <QWidget>\n", "core includes <QWidget> (QtWidgets)"),
            ("analysis/core/bad.cpp", "#include <QString>\n", "core includes <QString> (QtCore)"),
            ("analysis/core/bad.cpp", '#include "platform/gdi.h"\n', '"platform/gdi.h" (plat_gui)'),
            ("analysis/core/bad.cpp", '#include "analysis/shell/frame.h"\n', '"analysis/shell/frame.h" (zen_shell)'),
            ("analysis/core/bad.cpp", '#include "sim/server.h"\n', '"sim/server.h" (sim)'),
            ("analysis/core/bad.cpp", "#include <sys/inotify.h>\n", "core includes <sys/inotify.h> (the system"),
            ("analysis/shell/bad.cpp", "#include <unistd.h>\n", "shell includes <unistd.h> (the system"),
            ("platform/bad.cpp", '#include "analysis/core/quote.h"\n', "plat_base includes"),
            ("platform/bad.cpp", "#include <QWidget>\n", "plat_base includes <QWidget>"),
            ("platform/bad.cpp", '#include "platform/gdi.h"\n', "plat_base includes \"platform/gdi.h\""),
            ("sim/bad.cpp", '#include "platform/text.h"\n', "sim includes \"platform/text.h\" (plat_base)"),
            ("sim/bad.cpp", '#include "analysis/core/quote.h"\n', "sim/ reaches neither platform/ nor any client"),
            ("analysis/controls/bad.cpp", '#include "analysis/shell/frame.h"\n', "controls includes"),
            ("analysis/shell/bad.cpp", '#include "analysis/app/program.h"\n', '"analysis/app/program.h" (zen_app)'),
            ("analysis/formula/bad.cpp", '#include "analysis/shell/frame.h"\n', "formula includes"),
            ("analysis/shell/bad.cpp", '#include "analysis/formula/dialogs/editor.h"\n', "(zen_formula_dialogs)"),
            ("adapter/bad.cpp", '#include "orderclient/comm/package.h"\n', "the three trading deliverables"),
            ("adapter/bad.cpp", '#include "analysis/core/quote.h"\n', "adapter includes"),
            ("orderclient/comm/bad.cpp", '#include "onlinetrade/protocol/packet.h"\n', "the three trading"),
            ("onlinetrade/main/bad.cpp", '#include "adapter/session.h"\n', "the three trading deliverables"),
            ("orderclient/shell/bad.cpp", '#include "analysis/core/des_enc.h"\n', "(zen_core)"),
            ("analysis/shell/bad.cpp", '#include "analysis/core/tests/fake_feed.h"\n', "test code is for tests"),
        ]
        self.assert_each_fault(cases)

    def test_every_spelling_of_an_include_is_resolved(self):
        cases = [
            ("onlinetrade/protocol/bad.cpp", '#include "../../orderclient/comm/package.h"\n',
             '"../../orderclient/comm/package.h" = orderclient/comm/package.h (corv_comm)'),
            ("onlinetrade/main/bad.cpp", "#include <orderclient/comm/package.h>\n",
             "<orderclient/comm/package.h> (corv_comm)"),
            ("analysis/core/bad.cpp", '#include "analysis/core/../shell/frame.h"\n',
             "= analysis/shell/frame.h (zen_shell)"),
            ("analysis/core/bad.cpp", '#include "../shell/frame.h"\n', "= analysis/shell/frame.h (zen_shell)"),
            # A header that is not there is judged by the path as written.
            ("onlinetrade/protocol/bad.cpp", '#include "../../orderclient/comm/gone.h"\n',
             "= orderclient/comm/gone.h (corv_comm)"),
            ("analysis/core/bad.cpp", "#include <QtWidgets/QWidget>\n", "(QtWidgets)"),
            ("analysis/core/bad.h", '#include "platform/gdi.h"\n', "(plat_gui)"),
            ("analysis/shell/bad.cpp", '#include "sys/../unistd.h"\n', "(the system, not the platform)"),
        ]
        self.assert_each_fault(cases)

    def test_includes_follow_the_compile_line(self):
        # Only the compile line's -I makes "comm/package.h" name Corvord's package.
        self.tree.flags["onlinetrade/protocol"] = [f"-I{self.tree.root}/orderclient"]
        self.assert_one_fault("onlinetrade/protocol/bad.cpp", '#include "comm/package.h"\n',
                              '"comm/package.h" = orderclient/comm/package.h (corv_comm)')

    def test_a_folder_outside_the_table_fails(self):
        self.tree.file("analysis/newlib/x.cpp",
                       '#include "orderclient/comm/package.h"\n#include <QWidget>\n#include <unistd.h>\n')
        code, lines = self.tree.check()
        self.assertEqual(code, 1)
        self.assertEqual(lines, ["analysis/newlib/: a source folder in no layer (x.cpp); "
                                 "name it in check_layering's table"])
        self.tree.target("zen_newlib", "STATIC_LIBRARY", "analysis/newlib", ["plat_base"], ["x.cpp"])
        code, lines = self.tree.check()
        self.assertIn("zen_newlib: its folder analysis/newlib/ is in no layer; name it in check_layering's table",
                      lines)

    def test_cores_include_no_widgets(self):
        for core in CORES:
            self.assert_one_fault(f"{core}/bad.cpp", "#include <QWidget>\n", "includes <QWidget> (QtWidgets)")
            self.assert_one_fault(f"{core}/bad.cpp", "#include <QImage>\n", "includes <QImage> (QtGui)")
            self.assert_one_fault(f"{core}/bad.cpp", '#include "platform/msgwindow.h"\n',
                                  '"platform/msgwindow.h" (plat_gui): cores use no widgets')

    def test_layers_keep_their_order_inside_a_program(self):
        cases = [
            ("orderclient/comm/bad.cpp", '#include "orderclient/windows/board.h"\n',
             "(corv_windows): corv_windows stands above corv_comm in Corvord"),
            ("orderclient/comm/bad.cpp", '#include "orderclient/share/kit.h"\n', "corv_share stands above corv_comm"),
            ("orderclient/share/bad.cpp", '#include "orderclient/engine/engine.h"\n', "stands above corv_share"),
            ("orderclient/windows/bad.cpp", '#include "orderclient/shell/main_window.h"\n', "stands above"),
            ("onlinetrade/protocol/bad.cpp", '#include "onlinetrade/main/login.h"\n',
             "(delt_main): delt_main stands above delt_protocol in Deltrex"),
            ("onlinetrade/protocol/bad.cpp", '#include "onlinetrade/entrust/ticket.h"\n', "stands above delt_protocol"),
            ("onlinetrade/entrust/bad.cpp", '#include "onlinetrade/main/login.h"\n', "stands above delt_entrust"),
            ("onlinetrade/protocol/bad.cpp", '#include "onlinetrade/widgets/list.h"\n',
             "(delt_widgets): delt_widgets stands above delt_protocol in Deltrex"),
            ("onlinetrade/widgets/bad.cpp", '#include "onlinetrade/entrust/ticket.h"\n', "stands above delt_widgets"),
            ("analysis/charts/bad.cpp", '#include "analysis/app/program.h"\n', "stands above zen_charts"),
        ]
        self.assert_each_fault(cases)

    def test_the_host_reaches_the_adapter_through_its_exports_only(self):
        cases = [
            ("analysis/trading/bad.cpp", '#include "adapter/session.h"\n',
             "(zen_adapter): the host reaches the adapter only through its exported interface"),
            ("analysis/shell/bad.cpp", '#include "adapter/exports/names.h"\n', "(kobaltrader_api)"),
            ("adapter/exports/bad.h", '#include "adapter/session.h"\n', "kobaltrader_api includes"),
        ]
        self.assert_each_fault(cases)

    def planted_links(self, cases):
        for name, libs, expected in cases:
            with self.subTest(name=name, libs=libs):
                saved = [list(t) for t in self.tree.targets]
                self.tree.link(name, libs)
                code, lines = self.tree.check()
                self.tree.targets = saved
                self.assertEqual(code, 1)
                self.assertTrue(any(line.startswith(expected) for line in lines), lines)

    def test_planted_links_are_named(self):
        self.planted_links([
            ("zen_core", ["plat_gui"], "zen_core: zen_core links plat_gui (plat_gui): cores use no widgets"),
            ("zen_core", ["plat_base", "Qt6::Widgets"], "zen_core: zen_core links Qt6::Widgets: cores link plat_base"),
            ("plat_base", ["Qt6::Gui"], "plat_base: plat_base links Qt6::Gui"),
            ("plat_base", ["zen_core"], "plat_base: plat_base links zen_core (zen_core): platform/ reaches no client"),
            ("zen_sim", ["plat_base"], "zen_sim: sim links plat_base (plat_base): sim/ reaches neither"),
            ("zen_bench", ["zen_shell"], "zen_bench: zen_bench links zen_shell (zen_shell)"),
            ("zen_adapter", ["plat_base", "plat_gui"], "zen_adapter: zen_adapter links plat_gui (plat_gui): cores"),
            ("corv_comm", ["plat_gui"], "corv_comm: corv_comm links plat_gui (plat_gui): cores use no widgets"),
            ("corv_comm", ["corv_windows"], "corv_comm: corv_comm links corv_windows (corv_windows): corv_windows "
                                            "stands above corv_comm in Corvord"),
            ("delt_protocol", ["delt_main"], "delt_protocol: delt_protocol links delt_main (delt_main): delt_main "
                                             "stands above"),
            ("delt_protocol", ["plat_gui"], "delt_protocol: delt_protocol links plat_gui (plat_gui): cores use no "
                                            "widgets"),
            ("delt_protocol", ["delt_widgets"], "delt_protocol: delt_protocol links delt_widgets (delt_widgets): "
                                                "delt_widgets stands above"),
            ("zen_trading", ["zen_adapter"], "zen_trading: zen_trading links zen_adapter (zen_adapter): the host "
                                             "reaches the adapter only through"),
            ("zen_app", ["Kobaltrader"], "zen_app: zen_app links Kobaltrader (zen_adapter)"),
            ("delt_main", ["corv_comm"], "delt_main: delt_main links corv_comm (corv_comm): the three trading"),
            ("zen_shell", ["plat_test_main"], "zen_shell: zen_shell links plat_test_main (plat_testing): only tests"),
        ])

    def test_links_are_followed_through_libraries(self):
        # The benchmark reaches the GUI only through a library in between.
        self.tree.link("zen_core", ["plat_gui"])
        code, lines = self.tree.check()
        self.assertEqual(code, 1)
        self.assertIn("zen_bench: zen_bench links plat_gui through zen_core (plat_gui): "
                      "zen_bench stays below the widgets: plat_base only", lines)
        self.assertIn("zen_formula: zen_formula links plat_gui through zen_core (plat_gui): "
                      "cores use no widgets: they link plat_base only", lines)

    def test_the_benchmarks_outside_anchor_has_its_layer(self):
        # TA-Lib's sources lie outside the tree; the library built of them sits in bench/.
        self.tree.target("talib_anchor", "STATIC_LIBRARY", "bench", ["m"], ["/opt/ta-lib/src/ta_func/ta_MA.c"])
        self.tree.link("zen_bench", ["zen_core", "talib_anchor"])
        self.assertEqual(self.tree.check(), (0, []))
        self.planted_links([
            ("talib_anchor", ["plat_gui"], "talib_anchor: bench_talib links plat_gui (plat_gui)"),
            ("talib_anchor", ["Qt6::Gui"], "talib_anchor: bench_talib links Qt6::Gui"),
            ("talib_anchor", ["zen_shell"], "talib_anchor: bench_talib links zen_shell (zen_shell)"),
        ])

    def test_deltrex_protocol_and_its_tests_reach_no_widgets(self):
        # The protocol's boxes and widgets moved out: nothing of the folder is excepted any more.
        cases = [
            ("onlinetrade/protocol/session.cpp", '#include "platform/msgwindow.h"\n',
             "delt_protocol includes \"platform/msgwindow.h\" (plat_gui): cores use no widgets"),
            ("onlinetrade/protocol/relay_udp.cpp", "#include <QWidget>\n",
             "delt_protocol includes <QWidget> (QtWidgets): cores include no Qt widget header"),
            ("onlinetrade/protocol/new_list.h", "#include <QImage>\n", "delt_protocol includes <QImage> (QtGui)"),
            ("onlinetrade/protocol/tests/session_test.cpp", '#include "platform/msgwindow.h"\n',
             "delt_protocol includes \"platform/msgwindow.h\" (plat_gui)"),
            ("onlinetrade/protocol/tests/new_list_test.cpp", "#include <QWidget>\n", "(QtWidgets)"),
        ]
        self.assert_each_fault(cases)
        self.assertNotIn("no longer needed", self.tree.stderr)
        self.tree.target("delt_protocol_tests", "EXECUTABLE", "onlinetrade/protocol", ["delt_protocol", "plat_test_main"],
                         [])
        code, lines = self.tree.check()
        self.assertEqual(code, 1)
        self.assertTrue(any(line.startswith("delt_protocol_tests: delt_protocol links plat_gui through plat_test_main")
                            for line in lines), lines)


# A tree CMake configures and Ninja builds for real, so that the check reads what the compiler
# read: its manifest comes from the build's own manifest code, its records from Ninja's log.
BUILT_TOP = """cmake_minimum_required(VERSION 3.25)
project(tiny CXX)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
foreach(m Core Gui Widgets)
  add_library(Qt6::${m} INTERFACE IMPORTED)
  set_target_properties(Qt6::${m} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${SYS}/Qt${m};${SYS}")
endforeach()
set_target_properties(Qt6::Widgets PROPERTIES INTERFACE_LINK_LIBRARIES Qt6::Gui)
set_target_properties(Qt6::Gui PROPERTIES INTERFACE_LINK_LIBRARIES Qt6::Core)
foreach(dir platform adapter orderclient/comm orderclient/engine onlinetrade/protocol)
  add_subdirectory(${dir})
endforeach()
include(${CHECK_DIR}/layering_manifest.cmake)
zen_write_layering_manifest(${PROJECT_BINARY_DIR}/layering_manifest.tsv)
"""

BUILT_FILES = {
    "CMakeLists.txt": BUILT_TOP,
    "platform/CMakeLists.txt": "add_library(plat_base STATIC text.cpp)\n"
                               "target_include_directories(plat_base PUBLIC ${PROJECT_SOURCE_DIR})\n"
                               "target_link_libraries(plat_base PUBLIC Qt6::Core)\n"
                               "add_library(plat_gui STATIC gdi.cpp gdi.h)\n"
                               "target_link_libraries(plat_gui PUBLIC plat_base Qt6::Widgets)\n",
    "platform/text.h": "#include <QString>\n",
    "platform/text.cpp": '#include "platform/text.h"\n',
    "platform/gdi.h": "#include <QtWidgets/QWidget>\n",
    "platform/gdi.cpp": '#include "platform/gdi.h"\n',
    "adapter/CMakeLists.txt": "add_library(zen_adapter STATIC session.cpp)\n"
                              "target_link_libraries(zen_adapter PUBLIC plat_base)\n",
    "adapter/session.cpp": '#include "platform/text.h"\n',
    "orderclient/comm/CMakeLists.txt": "add_library(corv_comm STATIC package.cpp)\n"
                                       "target_link_libraries(corv_comm PUBLIC plat_base)\n",
    "orderclient/comm/package.h": "",
    "orderclient/comm/package.cpp": '#include "orderclient/comm/package.h"\n',
    "orderclient/engine/CMakeLists.txt": "add_library(corv_engine STATIC engine.cpp)\n"
                                         "target_link_libraries(corv_engine PUBLIC corv_comm)\n",
    "orderclient/engine/engine.cpp": '#include "orderclient/comm/package.h"\n',
    "onlinetrade/protocol/CMakeLists.txt": "add_library(delt_protocol STATIC packet.cpp answer_reception.cpp)\n"
                                           "target_link_libraries(delt_protocol PUBLIC plat_base)\n",
    "onlinetrade/protocol/packet.cpp": '#include "platform/text.h"\n#include <QtCore/QString>\n',
    "onlinetrade/protocol/answer_reception.cpp": "",
}

BUILT_QT = {"QtCore/QString": "", "QtGui/QImage": "", "QtWidgets/QWidget": "#include <QtGui/QImage>\n",
            "QtWidgets/QMessageBox": "#include <QtWidgets/QWidget>\n"}


@unittest.skipUnless(shutil.which("cmake") and shutil.which("ninja") and shutil.which("c++"), "needs cmake, ninja, c++")
class CheckReadsTheBuild(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        top = os.path.realpath(cls.dir.name)
        cls.root, cls.build = os.path.join(top, "src"), os.path.join(top, "build")
        sys_dir = os.path.join(top, "sys")
        for rel, text in BUILT_QT.items():
            Tree.put(os.path.join(sys_dir, rel), text)
        for rel, text in BUILT_FILES.items():
            Tree.put(os.path.join(cls.root, rel), text)
        subprocess.run(["cmake", "-S", cls.root, "-B", cls.build, "-G", "Ninja", f"-DSYS={sys_dir}",
                        f"-DCHECK_DIR={os.path.dirname(CHECK)}"], check=True, capture_output=True)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def check(self, build=True):
        if build:
            run = subprocess.run(["cmake", "--build", self.build], capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        run = subprocess.run([sys.executable, CHECK, self.root, os.path.join(self.build, "layering_manifest.tsv")],
                             capture_output=True, text=True)
        return run.returncode, run.stdout.splitlines(), run.stderr

    def planted(self, files, build=True):
        """The check's answer with files planted (text, or None to remove), the tree put back after."""
        saved = {}
        for rel, text in files.items():
            path = os.path.join(self.root, rel)
            with open(path) if os.path.exists(path) else open(os.devnull) as f:
                saved[rel] = f.read() if os.path.exists(path) else None
            if text is None:
                os.remove(path)
            else:
                Tree.put(path, text)
        try:
            return self.check(build)
        finally:
            for rel, text in saved.items():
                if text is None:
                    os.remove(os.path.join(self.root, rel))
                else:
                    Tree.put(os.path.join(self.root, rel), text)

    def test_clean_build_passes_with_every_object_read(self):
        self.assertEqual(self.check(), (0, [], ""))

    def test_faults_only_the_build_shows_are_named(self):
        protocol = "onlinetrade/protocol/CMakeLists.txt"
        cases = [
            ("an include through a macro",
             {"onlinetrade/protocol/packet.cpp": "#define H <QtWidgets/QWidget>\n#include H\n"},
             "onlinetrade/protocol/packet.cpp: delt_protocol reads <QtWidgets/QWidget> (QtWidgets, QtGui) when "
             "compiled: cores include no Qt widget header"),
            ("a .inc file the adapter includes",
             {"adapter/session.cpp": '#include "platform/text.h"\n#include "session_texts.inc"\n',
              "adapter/session_texts.inc": "#include <QtWidgets/QMessageBox>\n"},
             "adapter/session_texts.inc:1: zen_adapter includes <QtWidgets/QMessageBox> (QtWidgets): "
             "this core is plain C++"),
            ("an INTERFACE library carrying the widgets",
             {protocol: BUILT_FILES[protocol] + "add_library(delt_gui_bits INTERFACE)\n"
                        "target_link_libraries(delt_gui_bits INTERFACE Qt6::Widgets plat_gui)\n"
                        "target_link_libraries(delt_protocol PUBLIC delt_gui_bits)\n"},
             "delt_protocol: delt_protocol links plat_gui through delt_gui_bits (plat_gui): cores use no widgets"),
            ("a source of another program",
             {"orderclient/engine/CMakeLists.txt": BUILT_FILES["orderclient/engine/CMakeLists.txt"] +
              "target_sources(corv_engine PRIVATE ${PROJECT_SOURCE_DIR}/onlinetrade/protocol/answer_reception.cpp)\n"},
             "corv_engine: corv_engine compiles onlinetrade/protocol/answer_reception.cpp (delt_protocol): "
             "the three trading deliverables reach none of each other"),
            ("a library of another program in the link options",
             {protocol: BUILT_FILES[protocol] + "target_link_options(delt_protocol PUBLIC $<TARGET_FILE:corv_comm>)\n"},
             "delt_protocol: delt_protocol links corv_comm (corv_comm): the three trading deliverables"),
            ("a path to a library of another program in the link options",
             {protocol: BUILT_FILES[protocol] + "target_link_options(delt_protocol INTERFACE "
                                                "${PROJECT_BINARY_DIR}/orderclient/comm/libcorv_comm.a)\n"},
             "delt_protocol: delt_protocol links corv_comm (corv_comm): the three trading deliverables"),
            ("objects of another program's library compiled in",
             {"orderclient/comm/CMakeLists.txt": BUILT_FILES["orderclient/comm/CMakeLists.txt"] +
              "add_library(corv_bits OBJECT package.cpp)\ntarget_link_libraries(corv_bits PRIVATE plat_base)\n",
              protocol: BUILT_FILES[protocol] + "target_sources(delt_protocol PRIVATE $<TARGET_OBJECTS:corv_bits>)\n"},
             "delt_protocol: delt_protocol links corv_bits (corv_comm): the three trading"),
            ("a header of the widgets through an include path of the system",
             {protocol: BUILT_FILES[protocol] + "target_include_directories(delt_protocol SYSTEM PRIVATE "
                                                "${PROJECT_SOURCE_DIR}/platform)\n",
              "onlinetrade/protocol/packet.cpp": "#include <gdi.h>\n"},
             "onlinetrade/protocol/packet.cpp:1: delt_protocol includes <gdi.h> = platform/gdi.h (plat_gui)"),
            ("the same through a macro",
             {protocol: BUILT_FILES[protocol] + "target_include_directories(delt_protocol SYSTEM PRIVATE "
                                                "${PROJECT_SOURCE_DIR}/platform)\n",
              "onlinetrade/protocol/packet.cpp": "#define G <gdi.h>\n#include G\n"},
             "onlinetrade/protocol/packet.cpp: delt_protocol reads platform/gdi.h (plat_gui) when compiled: "
             "cores use no widgets"),
        ]
        for what, files, expected in cases:
            with self.subTest(what):
                code, lines, _ = self.planted(files)
                self.assertEqual(code, 1, lines)
                self.assertTrue(any(line.startswith(expected) for line in lines), lines)

    def test_a_header_through_a_macro_is_named_once_with_what_it_brings(self):
        code, lines, _ = self.planted({"orderclient/comm/package.cpp": '#define P "platform/gdi.h"\n#include P\n'})
        self.assertEqual((code, lines), (1, ["orderclient/comm/package.cpp: corv_comm reads platform/gdi.h (plat_gui) "
                                             "when compiled: cores use no widgets: they link plat_base only"]))

    def test_an_object_not_built_is_judged_by_its_lines_and_said_so(self):
        self.assertEqual(self.check()[0], 0)
        code, lines, stderr = self.planted({"orderclient/comm/package.cpp": '#include "platform/gdi.h"\n'},
                                           build=False)
        self.assertEqual(code, 1)
        self.assertEqual(lines, ['orderclient/comm/package.cpp:1: corv_comm includes "platform/gdi.h" (plat_gui): '
                                 "cores use no widgets: they link plat_base only"])
        self.assertIn("1 of 7 objects have no record of what the compiler read", stderr)

if __name__ == "__main__":
    unittest.main()
