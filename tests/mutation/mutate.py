#!/usr/bin/env python3
"""Line-based mutants of C++ sources, for run.sh.

  mutate.py list --seed N --per-file N --equivalent FILE --out MUTANTS FILE...
      draws each file's sample, writes every mutant of it to MUTANTS (JSON
      lines) and prints the id and place of those not listed as equivalent
  mutate.py show FILE...              prints every candidate mutant of the files
  mutate.py apply MUTANTS ID TREE      puts mutant ID into the copy at TREE
                                      and prints it
  mutate.py sync ROOT TREE             makes TREE a copy of ROOT's files
  mutate.py report MUTANTS RESULTS...  the survivors and the score

Each mutant replaces one line.  The operators read the code as clang-format
lays it out (binary operators between blanks, template brackets without), so
that a few regular expressions tell a comparison from a template argument.
"""

import json
import os
import random
import re
import shutil
import subprocess
import sys

COMPARISON = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "=="}
KEYWORDS = {"break", "case", "co_await", "co_return", "co_yield", "continue", "default",
            "delete", "do", "else", "friend", "goto", "namespace", "new", "template", "throw",
            "typedef", "using"}
CONTROL = re.compile(r"\s*(?:\}\s*)?(?:else\s+)?(?:if|for|while)\s*\(")
ELSE = re.compile(r"\s*(?:\}\s*)?else\s+(?!if\b)")
ASSIGNMENT = re.compile(r"(?:<<|>>|[-+*/%&|^])?=")
INCREMENT = re.compile(r"(\+\+|--)\S+|\S+(\+\+|--)")
INTEGER = re.compile(r"(0[xX][0-9a-fA-F]+|0[bB][01]+|0[0-7]+|[1-9][0-9]*|0)"
                     r"((?:[uU](?:ll|LL|[lLzZ])?|(?:ll|LL|[lLzZ])[uU]?)?)")
ZERO_RESULT = re.compile(r"\{\}|nullptr|false|0[uUlL]*|0\.0f?|'\\0'")


def masks(lines):
    """Each line with string and character literals' contents turned into x
    and comments into blanks (the same length, so that positions carry over
    to the real line), or None for a line that holds nothing to mutate.
    Raw string literals are not told apart: the sources have none."""
    in_comment = in_directive = in_assertion = False
    for line in lines:
        out, i, n = [], 0, len(line)
        while i < n:
            if in_comment:
                end = line.find("*/", i)
                stop = n if end < 0 else end + 2
                out.append(" " * (stop - i))
                in_comment, i = end < 0, stop
            elif line.startswith("//", i):
                out.append(" " * (n - i))
                i = n
            elif line.startswith("/*", i):
                out.append("  ")
                in_comment, i = True, i + 2
            elif line[i] in "\"'":
                j = i + 1
                while j < n and line[j] != line[i]:
                    j += 2 if line[j] == "\\" else 1
                j = min(j, n)  # an escape or the line may end first
                out.append(line[i] + "x" * (j - i - 1) + line[j:j + 1])
                i = j + 1
            elif line[i].isalnum() or line[i] == "_":
                # A whole word or number: 1'000 is one number, u8'x' a literal.
                j = i + 1
                while j < n and (line[j].isalnum() or line[j] == "_" or
                                 line[j] == "'" and line[i].isdigit()):
                    j += 1
                out.append(line[i:j])
                i = j
            else:
                out.append(line[i])
                i += 1
        mask = "".join(out).rstrip()
        code = mask.strip()
        if in_directive or code.startswith("#"):
            in_directive = line.rstrip().endswith("\\")
            yield None
        elif in_assertion or code.startswith("static_assert"):
            in_assertion = not code.endswith(";")
            yield None
        else:
            yield mask if code else None


def closing(mask, at):
    """The index of the bracket that closes the one at `at`, or None."""
    depth = 0
    for i in range(at, len(mask)):
        depth += (mask[i] in "([{") - (mask[i] in ")]}")
        if depth == 0:
            return i
    return None


def top_level(text):
    """`text` with what lies inside brackets (not the brackets) as _."""
    depth, out = 0, []
    for c in text:
        depth -= c in ")]}"
        out.append("_" if depth > 0 else c)
        depth += c in "([{"
    return "".join(out)


def lone_colon(mask, i):
    return mask[i] == ":" and mask[i - 1:i] != ":" and mask[i + 1:i + 2] != ":"


def operand_end(mask, start, step, stops):
    """Where an operand that begins at `start` ends, walking by `step` (-1
    leftward) until a bracket that encloses it or an operator that binds
    less tightly; None when it reaches the line's end still open."""
    depth, i = 0, start
    while 0 <= i < len(mask):
        c = mask[i]
        if c in (")]}" if step > 0 else "([{"):
            if depth == 0:
                return i
            depth -= 1
        elif c in ("([{" if step > 0 else ")]}"):
            depth += 1
        elif depth == 0:
            pair = mask[i:i + 2] if step > 0 else mask[i - 1:i + 1]
            assignment = c == "=" and mask[i - 1:i] not in "=!<>" and mask[i + 1:i + 2] != "="
            if c in ",;?" or lone_colon(mask, i) or pair in stops or assignment and step < 0:
                return i
        i += step
    return None


def comparisons(mask):
    for m in re.finditer(r"(?<= )(<=|>=|==|!=|<|>)(?= )", mask):
        yield "comparison", m.start(), m.end(), COMPARISON[m.group()]


def operands(mask):
    """Each operand of a && or || left out, with its operator."""
    for m in re.finditer(r"(?<= )(&&|\|\|)(?= |$)", mask):
        stops = ("&&", "||") if m.group() == "&&" else ("||",)
        left = operand_end(mask, m.start() - 2, -1, stops)
        left = 0 if left is None else left + 1
        while left < m.start() and mask[left] == " ":
            left += 1
        if mask.startswith("return ", left):
            left += len("return ")
        if left < m.start() - 1:
            yield "operand", left, m.end() + 1, ""
        right = operand_end(mask, m.end() + 1, 1, stops)
        right = len(mask) if right is None else right
        while right > m.end() and mask[right - 1] == " ":
            right -= 1
        if right > m.end() + 1:
            yield "operand", m.start() - 1, right, ""


def statements(mask, line, previous):
    """The statement a line holds, or the one after its if/for/while/else,
    deleted; a return also made to return a value of no consequence."""
    indent = len(mask) - len(mask.lstrip())
    header = CONTROL.match(mask)
    if header:
        end = closing(mask, header.end() - 1)
        if end is None:
            return
        start, empty = end + 1, "{}"
    elif ELSE.match(mask):
        start, empty = ELSE.match(mask).end(), "{}"
    elif previous.endswith((";", "{", "}", ":")):
        start, empty = indent, ""
    elif previous.endswith(")") or previous == "else" or previous.endswith(" else"):
        start, empty = indent, "{}"
    else:
        return
    while start < len(mask) and mask[start] == " ":
        start += 1
    text = mask[start:]
    flat = top_level(text)
    balanced = closing("(" + text + ")", 0) == len(text) + 1
    if not text.endswith(";") or flat.count(";") != 1 or not balanced:
        return
    body, flat = text[:-1].rstrip(), flat[:-1].rstrip()
    end = len(mask)
    if body == "return" or body.startswith("return "):
        yield "delete", start, end, empty
        value = line[start + len("return"):end - 1].strip()
        if value in ("true", "false"):
            yield "return", start, end, "return %s;" % ("false" if value == "true" else "true")
        elif value and not ZERO_RESULT.fullmatch(value):
            yield "return", start, end, "return {};"
        return
    word = re.match(r"[A-Za-z_]\w*", body)
    if (word and word.group() in KEYWORDS) or not re.match(r"[\w:*(+-]", body):
        return
    assignment = next((m for m in ASSIGNMENT.finditer(flat)
                       if flat[m.start() - 1:m.start()] not in "=!<>"
                       and flat[m.end():m.end() + 1] != "="), None)
    if assignment:
        target = flat[:assignment.start()].strip()
        if " " in target or target.endswith(")"):
            return
    elif " " in flat or not (flat.endswith(")") or INCREMENT.fullmatch(flat)):
        return
    yield "delete", start, end, empty


def constants(mask):
    for m in re.finditer(r"(?<![\w.'])\d[\w']*(?![\w.'])", mask):
        number = INTEGER.fullmatch(m.group().replace("'", ""))
        if not number:
            continue
        digits, suffix = number.groups()
        base, prefix = {"0x": (16, digits[:2]), "0b": (2, digits[:2])}.get(
            digits[:2].lower(), (8, "0") if len(digits) > 1 and digits[0] == "0" else (10, ""))
        value = int(digits[len(prefix):], base)
        form = {16: "X" if digits[2:].isupper() else "x", 8: "o", 2: "b", 10: "d"}[base]
        width = len(digits) - len(prefix) if base != 10 else 0
        for moved in (value + 1, value - 1):
            if moved < 0 and (base != 10 or "u" in suffix.lower()):
                continue
            text = prefix + format(moved, form).zfill(width)
            yield "constant", m.start(), m.end(), text + suffix


def value_end(mask, i):
    """Where the value of a ?: that begins at `i` ends: at its colon, at a
    bracket that encloses it, a comma or semicolon; None past the line."""
    depth = nested = 0
    for i in range(i, len(mask)):
        c = mask[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                return i
            depth -= 1
        elif depth == 0 and c in ",;":
            return i
        elif depth == 0 and c == "?":
            nested += 1
        elif depth == 0 and lone_colon(mask, i):
            if nested == 0:
                return i
            nested -= 1
    return None


def ternaries(mask, line):
    """The two values of a ?: swapped, when both lie on the line."""
    for q in (i for i in range(1, len(mask)) if mask[i - 1:i + 2] == " ? "):
        colon = value_end(mask, q + 2)
        if colon is None or mask[colon - 1:colon + 2] != " : ":
            continue
        end = value_end(mask, colon + 2)
        if end is None:
            continue
        first, second = line[q + 2:colon - 1], line[colon + 2:end].rstrip()
        rest = line[colon + 2 + len(second):]
        yield "ternary", q + 2, len(line), second + line[colon - 1:colon + 2] + first + rest


def negations(mask, line):
    """An if's condition negated, unless it is one == or != (which the
    comparisons turn round already) or declares something."""
    for m in re.finditer(r"\bif \(", mask):
        end = closing(mask, m.end() - 1)
        if end is None:
            continue
        flat = top_level(mask[m.end():end])
        lone = re.fullmatch(r"[^=!&|?]* (==|!=) [^=!&|?]*", flat)
        if ";" not in flat and not lone:
            yield "negate", m.end(), end, "!(" + line[m.end():end] + ")"


def mutants_of(path, lines):
    previous, function = ";", ""
    for number, (line, mask) in enumerate(zip(lines, masks(lines)), 1):
        if mask is None:
            continue
        if mask[0] not in " }":
            # A definition's first line: what its mutants are told by.
            name = re.search(r"([A-Za-z_~][\w:~]*)\s*\(", mask)
            function = name.group(1) if name else ""
        elif mask[0] == "}":
            function = ""
        seen = {line}
        for op, start, end, text in (*comparisons(mask), *operands(mask),
                                     *statements(mask, line, previous), *constants(mask),
                                     *ternaries(mask, line), *negations(mask, line)):
            mutated = (line[:start] + text + line[end:]).rstrip()
            if not mutated.strip():
                mutated = ""
            if mutated not in seen:
                seen.add(mutated)
                yield {"file": path, "line": number, "function": function or "(outside functions)",
                       "op": op, "original": line, "mutated": mutated}
        previous = mask.strip()


def key(m):
    """What names a mutant in equivalent.txt: its function and the text of
    its line, not the line's number, which unrelated edits change."""
    return "%s: %s: %s: %s => %s" % (m["file"], m["function"], m["op"], m["original"].strip(),
                                     m["mutated"].strip() or "(deleted)")


def described(m):
    """A mutant as run.sh prints it: its key with the line's number."""
    file, rest = key(m).split(": ", 1)
    return "%s:%d: %s" % (file, m["line"], rest)


def read_equivalent(path):
    keys = set()
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for number, entry in enumerate(f, 1):
                entry = entry.rstrip("\n")
                if not entry.strip() or entry.startswith("#"):
                    continue
                if " ## " not in entry or not entry.rsplit(" ## ", 1)[1].strip():
                    sys.exit("%s:%d: an entry needs its reason after ' ## '" % (path, number))
                keys.add(entry.rsplit(" ## ", 1)[0].rstrip())
    return keys


def command_list(args):
    options = {"--seed": "1", "--per-file": "50", "--equivalent": "", "--out": ""}
    while args and args[0] in options:
        options[args[0]], args = args[1], args[2:]
    equivalent = read_equivalent(options["--equivalent"])
    with open(options["--out"], "w", encoding="utf-8") as out:
        for path in args:
            with open(path, encoding="utf-8") as f:
                lines = f.read().split("\n")
            every = list(mutants_of(path, lines))
            rng = random.Random("%s:%s" % (options["--seed"], path))
            drawn = min(int(options["--per-file"]), len(every))
            chosen = sorted(rng.sample(range(len(every)), drawn))
            out.write(json.dumps({"file": path, "candidates": len(every)}) + "\n")
            for i in chosen:
                m = every[i]
                m["id"] = "%s:%d" % (path, i)
                m["equivalent"] = key(m) in equivalent
                out.write(json.dumps(m, ensure_ascii=False) + "\n")
                if not m["equivalent"]:
                    print("%s\t%s:%d %s" % (m["id"], path, m["line"], m["op"]))


def command_show(paths):
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for m in mutants_of(path, f.read().split("\n")):
                print("%d: %s" % (m["line"], key(m)))


def load(path):
    with open(path, encoding="utf-8") as f:
        records = [json.loads(line) for line in f]
    return [r for r in records if "id" in r], [r for r in records if "candidates" in r]


def command_apply(mutants, wanted, tree):
    m = next(m for m in load(mutants)[0] if m["id"] == wanted)
    path = os.path.join(tree, m["file"])
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines[m["line"] - 1] != m["original"]:
        sys.exit("mutate.py: %s:%d is not the line the mutant was made from" % (path, m["line"]))
    lines[m["line"] - 1] = m["mutated"]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    print(described(m))


def command_sync(root, tree):
    """Copies what differs, so that an unchanged file keeps the copy's build;
    a copy gets the time of copying, so that no stale object outlives it."""
    listed = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"], check=True, capture_output=True).stdout
    names = sorted({n for n in listed.decode().split("\0")
                    if n and os.path.lexists(os.path.join(root, n))})
    manifest = os.path.join(tree, ".mutation-files")
    if os.path.exists(manifest):
        with open(manifest) as f:
            for gone in set(f.read().split("\0")) - set(names) - {""}:
                if os.path.lexists(os.path.join(tree, gone)):
                    os.remove(os.path.join(tree, gone))
    for name in names:
        source, target = os.path.join(root, name), os.path.join(tree, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if os.path.islink(source):
            if not os.path.islink(target) or os.readlink(target) != os.readlink(source):
                if os.path.lexists(target):
                    os.remove(target)
                os.symlink(os.readlink(source), target)
            continue
        if os.path.islink(target) or not os.path.exists(target) or not same_bytes(source, target):
            if os.path.lexists(target):
                os.remove(target)
            shutil.copyfile(source, target)
            shutil.copymode(source, target)
    with open(manifest, "w") as f:
        f.write("\0".join(names))


def same_bytes(a, b):
    if os.path.getsize(a) != os.path.getsize(b):
        return False
    with open(a, "rb") as f, open(b, "rb") as g:
        return f.read() == g.read()


def command_report(mutants, results):
    every, files = load(mutants)
    outcome = {}
    for path in results:
        with open(path) as f:
            for line in f:
                fields = line.rstrip("\n").split("\t")
                outcome[fields[0]] = fields[1:]
    states = ("caught", "timeout", "survived", "stillborn", "equivalent", "not run")
    totals = dict.fromkeys(states, 0)
    for file in files:
        counts = dict.fromkeys(totals, 0)
        for m in (m for m in every if m["file"] == file["file"]):
            state = "equivalent" if m["equivalent"] else outcome.get(m["id"], ["not run"])[0]
            counts[state] += 1
            if state == "survived":
                print(described(m))
        print("%s: %d of %d candidates: %s" % (
            file["file"], sum(counts.values()), file["candidates"],
            ", ".join("%d %s" % (n, s) for s, n in counts.items() if n)))
        for state in totals:
            totals[state] += counts[state]
    caught = totals["caught"] + totals["timeout"]
    scored = caught + totals["survived"]
    built = [o for o in outcome.values() if o[0] != "stillborn"]
    if built:
        caught_tests = [o[2] for o in built if o[0] in ("caught", "timeout")]
        survived_tests = [o[2] for o in built if o[0] == "survived"]
        print("time a built mutant took (means): build %s, tests %s when caught, %s when survived"
              % (mean([o[1] for o in built]), mean(caught_tests), mean(survived_tests)))
    flaky = sum(1 for o in outcome.values() if o[3:4] == ["again"])
    if flaky:
        print("%d mutants failed a test that passed when run again, and were tested once more"
              % flaky)
    print("score: %d caught (%d of them timeouts) / %d caught or survived = %s; "
          "%d stillborn, %d skipped as equivalent%s" % (
              caught, totals["timeout"], scored,
              "%.1f%%" % (100.0 * caught / scored) if scored else "-",
              totals["stillborn"], totals["equivalent"],
              ", %d not run" % totals["not run"] if totals["not run"] else ""))


def mean(seconds):
    return "%.1f s" % (sum(map(float, seconds)) / len(seconds)) if seconds else "-"


def main(argv):
    commands = {"list": command_list, "show": command_show,
                "apply": lambda a: command_apply(*a), "sync": lambda a: command_sync(*a),
                "report": lambda a: command_report(a[0], a[1:])}
    if not argv or argv[0] not in commands:
        sys.exit(__doc__)
    commands[argv[0]](argv[1:])


if __name__ == "__main__":
    main(sys.argv[1:])
