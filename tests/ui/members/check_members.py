#!/usr/bin/env python3
"""Fails when a class under src/ui has a public data member.

Every class keeps its state private (m_ members behind accessors and signals);
a plain struct that only carries data may keep public fields. Constants
(static constexpr, static const) are not state and may be public.
Usage: check_members.py SRC_UI_DIR
"""

import pathlib
import re
import sys

ACCESS = re.compile(r"(?:^|\s)(public|protected|private|signals|Q_SIGNALS)(?:\s+(?:slots|Q_SLOTS))?\s*$")
CLASS_HEAD = re.compile(r"\b(class|struct|union|enum)\b(?:\s+\w+)*?\s+(\w+)\s*(?:final\s*)?(?::[^{]*)?$")
MACRO = re.compile(r"^\s*(?:Q_\w+|TOVIK_\w+)(?:\s*\([^()]*(?:\([^()]*\)[^()]*)*\))?")


def strip_source(text):
    """The text with comments, string and character literals and preprocessor lines blanked (lines kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join("\n" if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c in "\"'":
            # A raw string is rare in headers; an ordinary literal ends at its unescaped quote.
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * max(0, j - i - 1) + c)
            i = j + 1
        elif c == "#" and (i == 0 or text[i - 1] == "\n" or text[:i].rsplit("\n", 1)[-1].strip() == ""):
            j = i
            while True:
                k = text.find("\n", j)
                if k < 0:
                    j = n
                    break
                if text[k - 1] == "\\":
                    j = k + 1
                    continue
                j = k
                break
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def without_angles(text):
    """Template arguments taken out, so that std::function<void()> reads as one name."""
    depth, out = 0, []
    for c in text:
        if c == "<":
            depth += 1
        elif c == ">" and depth:
            depth -= 1
        elif not depth:
            out.append(c)
    return "".join(out)


def data_member(statement):
    """The member's name when the statement declares data, else None."""
    s = MACRO.sub("", statement).strip()
    while True:
        t = MACRO.sub("", s).strip()
        if t == s:
            break
        s = t
    if not s or re.match(r"(using|friend|typedef|template|enum|class|struct|union|static_assert|operator)\b", s):
        return None
    if re.match(r"(static\s+)?(inline\s+)?(constexpr|const)\b", s) and re.match(r"static\b|constexpr\b", s):
        return None  # a constant
    if re.search(r"\bstatic\b", s) and re.search(r"\b(constexpr|const)\b", s.split("=")[0]):
        return None
    head = without_angles(s.split("=", 1)[0]).strip()
    head = re.sub(r"\[[^\]]*\]\s*$", "", head).strip()  # arrays
    if "(" in head or "operator" in head or not head:
        return None
    name = re.search(r"(\w+)\s*$", head)
    if not name or len(head.split()) < 2 and "*" not in head and "&" not in head:
        return None
    return name.group(1)


def members(path):
    text = strip_source(path.read_text(encoding="utf-8", errors="replace"))
    found = []
    # Each open brace is a scope: [kind, name, access, statement text, statement start line]
    stack = [["file", "", "public", "", 1]]
    line = 1
    for c in text:
        top = stack[-1]
        if c == "\n":
            line += 1
        if c == "{":
            head = top[3].strip()
            match = CLASS_HEAD.search(head)
            if match and match.group(1) in ("class", "struct") and not re.search(r"\benum\s+(class|struct)\b", head):
                kind = match.group(1)
                stack.append([kind, match.group(2), "private" if kind == "class" else "public", "", line])
            else:
                stack.append(["other", "", "", "", line])
            top[3] = ""
            continue
        if c == "}":
            if len(stack) > 1:
                stack.pop()
            stack[-1][3] = ""
            continue
        if c == ";":
            if top[0] == "class" and top[2] == "public":
                name = data_member(top[3])
                if name:
                    found.append((top[4], top[1], name))
            top[3] = ""
            continue
        if c == ":" and top[0] in ("class", "struct"):
            match = ACCESS.search(top[3])
            if match and not top[3].endswith(":"):
                top[2] = "public" if match.group(1) in ("public", "signals", "Q_SIGNALS") else match.group(1)
                top[3] = ""
                continue
        if not top[3].strip():
            top[4] = line
        top[3] += c
    return found


def main():
    root = pathlib.Path(sys.argv[1])
    faults = []
    for path in sorted(list(root.rglob("*.h")) + list(root.rglob("*.cpp"))):
        for line, cls, name in members(path):
            faults.append(f"{path.relative_to(root.parent)}:{line}: {cls}::{name}")
    if faults:
        print("Public data members in classes (make them private m_ members with accessors):")
        print("\n".join(faults))
        return 1
    print("No public data member in a class under", root)
    return 0


if __name__ == "__main__":
    sys.exit(main())
