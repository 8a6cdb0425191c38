#!/usr/bin/python3
"""The manual pages' examples as a reader sees them in man at 80 columns, in an English and
in a Japanese locale: each example is preformatted (man neither fills, wraps nor hyphenates
it) and reads line for line as manual-examples.txt says, and nothing else is preformatted.

usage: manual_pages_test.py PAGE-DIR EXPECTED
PAGE-DIR holds the built pages (NAME.1.gz), EXPECTED is manual-examples.txt.
"""

import gzip
import os
import subprocess
import sys
import tempfile

BEGIN = "ZEL-LITERAL-BEGIN"
END = "ZEL-LITERAL-END"


def expected_examples(path):
    """{page: [example, ...]}, each example a list of lines."""
    pages, page, block = {}, None, []
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines() + [""]:
            if line.startswith("#"):
                continue
            if line.startswith("== "):
                page = line[3:].strip()
                pages[page] = []
            elif line:
                block.append(line)
            elif block:
                pages[page].append(block)
                block = []
    return pages


def man(roff, env):
    """The page as man shows it, without the terminal's bold and underline."""
    with tempfile.NamedTemporaryFile("w", suffix=".1", encoding="utf-8") as page:
        page.write(roff)
        page.flush()
        shown = subprocess.run(["man", "-l", page.name], env=env, capture_output=True,
                               check=True).stdout
    return subprocess.run(["col", "-bx"], input=shown, env=env, capture_output=True,
                          check=True).stdout.decode("utf-8").splitlines()


def dedent(lines):
    margin = min((len(line) - len(line.lstrip(" ")) for line in lines if line.strip()),
                 default=0)
    return [line[margin:].rstrip() for line in lines]


def literal_blocks(roff, env):
    """The preformatted blocks of the page, as man shows them."""
    marked = []
    for line in roff.splitlines():
        if line.startswith(".fi"):
            marked.append(END)
        marked.append(line)
        if line.startswith(".nf"):
            marked.append(BEGIN)
    blocks, block = [], None
    for line in man("\n".join(marked) + "\n", env):
        if line.strip() == BEGIN:
            block = []
        elif line.strip() == END:
            blocks.append(dedent(block))
            block = None
        elif block is not None:
            block.append(line)
    return blocks


def shown_as_is(example, shown):
    """Whether the example's lines stand in the page one after another, at one margin."""
    for i, line in enumerate(shown):
        margin = len(line) - len(line.lstrip(" "))
        if line[margin:].rstrip() != example[0]:
            continue
        rows = [row[margin:].rstrip() if row[:margin].strip() == "" else None
                for row in shown[i:i + len(example)]]
        if rows == example:
            return True
    return False


def main():
    page_dir, expected_path = sys.argv[1:3]
    expected = expected_examples(expected_path)
    failures = []
    with tempfile.TemporaryDirectory() as locales:
        # A Japanese locale of the test's own, whatever the machine has generated.
        subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8",
                        os.path.join(locales, "ja_JP.UTF-8")], check=True)
        base = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "MANWIDTH": "80",
                "MANPAGER": "cat", "PAGER": "cat", "LOCPATH": locales, "TERM": "dumb"}
        for locale in ("C.UTF-8", "ja_JP.UTF-8"):
            env = dict(base, LC_ALL=locale, LANG=locale)
            for page, examples in expected.items():
                with gzip.open(os.path.join(page_dir, page + ".gz"), "rt",
                               encoding="utf-8") as f:
                    roff = f.read()
                where = f"{page}, {locale}"
                blocks = literal_blocks(roff, env)
                for n, example in enumerate(examples):
                    if example not in blocks:
                        failures.append(f"{where}: example {n + 1} is not preformatted "
                                        f"as it stands: {example[0]!r}")
                for block in blocks:
                    if block not in examples:
                        failures.append(f"{where}: a preformatted block that "
                                        f"manual-examples.txt lacks: {block!r}")
                if blocks != examples and sorted(map(tuple, blocks)) == sorted(
                        map(tuple, examples)):
                    failures.append(f"{where}: the examples stand in another order")
                shown = man(roff, env)
                for n, example in enumerate(examples):
                    if not shown_as_is(example, shown):
                        failures.append(f"{where}: example {n + 1} does not read as it "
                                        f"should; it begins {example[0]!r}")
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
