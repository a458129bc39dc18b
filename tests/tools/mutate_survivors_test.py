#!/usr/bin/env python3
"""tools/mutate.py's list of known survivors: entries keyed by content survive
edits elsewhere in a file, and are flagged when their line changes or its
twins do."""
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import mutate  # noqa: E402

RULES = """int first(int a) {
  x = a;
  y = 2;
  if (a < 3) return 1;
  return 0;
}
int second(int a) {
  if (a < 3) return 1;
  return 2;
}
"""


def mutants_of(root):
    return mutate.file_mutants("game/rules.cpp", root)


def pick(mutants, line, op, change):
    found = [m for m in mutants if m.line == line and m.op == op and mutate.change_text(m) == change]
    assert len(found) == 1, (line, op, change, found)
    return found[0]


class SurvivorList(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = Path(self.dir.name)
        (self.root / "game").mkdir()
        self.write(RULES)

    def tearDown(self):
        self.dir.cleanup()

    def write(self, text):
        (self.root / "game/rules.cpp").write_text(text, encoding="utf-8")

    def listed(self, *survivors):
        """The list written for these survivors of the fixture, read back."""
        entries = mutate.survivor_entries(survivors, mutants_of(self.root), {})
        path = self.root / "survivors.txt"
        mutate.write_survivors(path, entries, "a note\nof two lines")
        return mutate.read_survivors(path)

    def test_entries_follow_their_line_or_are_flagged(self):
        # (what the edit does, the edited source, the line the entry then names or the problem flagged)
        cases = [
            ("nothing", RULES, 5, None),
            ("lines added above", "// a comment\n\n" + RULES, 7, None),
            ("the line itself changed", RULES.replace("return 0;", "return -1;"), None, "no longer matches"),
            ("the line removed", RULES.replace("  return 0;\n", ""), None, "no longer matches"),
            ("a twin added above", "int zero() {\n  return 0;\n}\n" + RULES, None, "2 lines"),
        ]
        mutants = mutants_of(self.root)
        entries = self.listed(pick(mutants, 5, "constant", "return 1;"))
        for what, text, line, problem in cases:
            with self.subTest(what):
                self.write(text)
                matched, stale = mutate.match_survivors(entries, mutants_of(self.root))
                if problem is None:
                    self.assertEqual(stale, [])
                    self.assertEqual([mid.split(":")[1] for mid in matched], [str(line)])
                else:
                    self.assertEqual(matched, {})
                    self.assertEqual(len(stale), 1)
                    self.assertIn(problem, stale[0][1])

    def test_twins_are_told_apart_by_their_place(self):
        mutants = mutants_of(self.root)
        second = pick(mutants, 8, "compare", "if (a <= 3) return 1;")
        entries = self.listed(second)
        self.assertEqual((entries[0].nth, entries[0].of), (2, 2))
        matched, stale = mutate.match_survivors(entries, mutants)
        self.assertEqual((list(matched), stale), ([second.mid], []))
        # With the first twin gone the entry cannot say which line it means.
        self.write(RULES.replace("  if (a < 3) return 1;\n  return 0;\n", "  return 0;\n", 1))
        matched, stale = mutate.match_survivors(entries, mutants_of(self.root))
        self.assertEqual(matched, {})
        self.assertIn("the entry knew 2", stale[0][1])

    def test_order_and_delete_entries_name_what_they_do(self):
        mutants = mutants_of(self.root)
        delete = pick(mutants, 2, "delete", "(line removed)")
        order = pick(mutants, 2, "order", "y = 2;")
        entries = self.listed(delete, order)
        self.assertEqual([e.line().split("\t") for e in entries],
                         [["game/rules.cpp", "delete", "1/1", "x = a;", "->", "(line removed)", delete.mid],
                          ["game/rules.cpp", "order", "1/1", "x = a;", "->", "y = 2;", order.mid]])
        # A swap whose partner line changed is a different mutant.
        self.write(RULES.replace("y = 2;", "y = 3;"))
        matched, stale = mutate.match_survivors(entries, mutants_of(self.root))
        self.assertEqual(list(matched.values()), [entries[0]])
        self.assertEqual([e for e, _ in stale], [entries[1]])

    def test_a_rewritten_entry_keeps_its_first_id(self):
        mutants = mutants_of(self.root)
        survivor = pick(mutants, 9, "constant", "return 3;")
        entries = self.listed(survivor)
        self.write("\n" + RULES)
        moved = mutants_of(self.root)
        matched, _ = mutate.match_survivors(entries, moved)
        (mid, entry), = matched.items()
        self.assertNotEqual(mid, survivor.mid)
        rewritten = mutate.survivor_entries([m for m in moved if m.mid == mid], moved, matched)
        self.assertEqual(rewritten[0].ref, survivor.mid)

    def test_a_malformed_entry_is_refused(self):
        path = self.root / "bad.txt"
        for text in ("game/rules.cpp:3:constant:0\treturn 0;\t->\treturn 1;\n",
                     "game/rules.cpp\tconstant\tone\treturn 0;\t->\treturn 1;\tid\n"):
            with self.subTest(text):
                path.write_text(text, encoding="utf-8")
                with self.assertRaises(SystemExit) as raised:
                    mutate.read_survivors(path)
                self.assertIn("bad.txt:1", str(raised.exception))


if __name__ == "__main__":
    unittest.main()
