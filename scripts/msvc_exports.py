#!/usr/bin/env python3
"""Compares the symbols a Linux build of a library exports with the export
directives of its objects compiled in MSVC mode.

Usage: msvc_exports.py LINUX_SO... -- MSVC_OBJ...

Every Linux export of the qorvan namespace (functions, variables, virtual
tables) and every C entry point must be exported in MSVC mode, compared by
the name and parameter types both demanglers print, spelled alike (class
keywords, calling conventions, spaces, libstdc++'s and libc++'s inline
namespaces and the 64-bit integer spellings aside). Prints one line per
missing symbol and exits 1 if any is missing.
"""
import re
import subprocess
import sys


def run(args, text=None):
    return subprocess.run(args, input=text, capture_output=True, text=True, check=True).stdout


_INT_TYPES = [
    (r"\bunsigned long long\b", "u64"), (r"\bunsigned __int64\b", "u64"),
    (r"\bunsigned long\b", "u64"), (r"\blong long\b", "i64"), (r"\b__int64\b", "i64"),
    (r"(?<!unsigned )\blong\b(?! double)", "i64"),
]


def norm_type(text):
    """A spelling both demanglers share."""
    text = re.sub(r"\b(class|struct|union|enum) ", "", text)
    text = re.sub(r"\b__cdecl\b|\b__ptr64\b", "", text)
    text = text.replace("[abi:cxx11]", "")
    text = re.sub(r"std::(__1|__cxx11)::", "std::", text)
    # Template arguments: "18446744073709551615ul" (dynamic_extent) is "-1".
    text = text.replace("18446744073709551615ul", "-1")
    text = re.sub(r"\b(\d+)(?:ull|ul|ll|u|l)\b", r"\1", text)
    for pattern, repl in _INT_TYPES:
        text = re.sub(pattern, repl, text)
    text = re.sub(r"\s+", "", text)
    return text.replace("(void)", "()")


def split_top(text, sep):
    """Indexes of sep in text outside <> and ()."""
    depth = 0
    for i, c in enumerate(text):
        if depth == 0 and text.startswith(sep, i):
            yield i
        if c in "<(":
            depth += 1
        elif c in ">)":
            depth -= 1


def strip_ctor_args(name):
    """"a::T<int>::T<int>" -> "a::T<int>::T", as the Itanium demangler says."""
    cuts = list(split_top(name, "::"))
    if not cuts:
        return name
    last = name[cuts[-1] + 2:]
    base = last.lstrip("~")
    if "<" in base:
        owner = name[:cuts[-1]]
        owner_last = owner[list(split_top(owner, "::"))[-1] + 2:] if list(split_top(owner, "::")) else owner
        if owner_last == base:
            return name[:cuts[-1] + 2] + last[:len(last) - len(base)] + base[:base.index("<")]
    return name


def itanium_keys(demangled):
    keys = set()
    for line in demangled:
        line = line.strip()
        if not line or line.startswith(("typeinfo ", "non-virtual thunk", "virtual thunk",
                                        "guard variable", "VTT for", "construction vtable")):
            continue
        if line.startswith("vtable for "):
            name = norm_type(line[len("vtable for "):])
            if name.startswith("qorvan::"):
                keys.add("vtable " + name)
            continue
        name = norm_type(line)
        if name.startswith("qorvan::") or re.fullmatch(r"[A-Za-z_]\w*", name):
            keys.add(name)
    # A class whose members are all inline (no function of it is exported)
    # has its virtual table made by every module that uses it, under MSVC as
    # on Linux, where it is only exported as a weak copy.
    owners = {k[:k.index("(")] for k in keys if "(" in k}
    for key in [k for k in keys if k.startswith("vtable ")]:
        cls = key[len("vtable "):]
        if not any(o.startswith(cls + "::") for o in owners):
            keys.discard(key)
    return keys


def msvc_key(mangled, demangled):
    if not mangled.startswith("?"):
        return mangled  # an extern "C" name
    text = demangled.strip()
    m = re.fullmatch(r"const (.*)::`vftable'(\{for .*\})?", text)
    if m:
        return "vtable " + norm_type(m.group(1))
    text = re.sub(r"^(public|protected|private): ", "", text)
    text = re.sub(r"^(static |virtual )", "", text)
    if "__cdecl " in text and "(" in text:
        # "<return type> __cdecl <name>(<params>)<qualifiers>"
        head, _, rest = text.partition("__cdecl ")
        params = list(split_top(rest, "("))
        name, tail = rest[:params[0]], rest[params[0]:]
        return norm_type(strip_ctor_args(norm_type(name))) + norm_type(tail)
    # A variable: "<type> <name>".
    cuts = list(split_top(text, " "))
    return norm_type(text[cuts[-1] + 1:] if cuts else text)


def main(argv):
    sep = argv.index("--")
    sos, objs = argv[:sep], argv[sep + 1:]
    linux = set()
    for so in sos:
        names = [l.split()[-1] for l in run(["nm", "-D", "--defined-only", so]).splitlines() if l.strip()]
        linux |= itanium_keys(run(["c++filt"], "\n".join(names) + "\n").splitlines())
    mangled = []
    for obj in objs:
        out = run(["llvm-readobj", "--coff-directives", obj])
        for m in re.finditer(r'/EXPORT:(?:"([^"]+)"|([^\s,]+))', out):
            mangled.append(m.group(1) or m.group(2))
    mangled = sorted(set(mangled))
    decorated = [n for n in mangled if n.startswith("?")]
    # llvm-undname echoes each name and prints its demangling on the next line.
    lines = run(["llvm-undname"], "\n".join(decorated) + "\n").splitlines()
    pairs = {}
    for i, line in enumerate(lines[:-1]):
        if line in decorated:
            pairs[line] = lines[i + 1]
    msvc = {msvc_key(n, pairs.get(n, n)) for n in mangled}
    missing = sorted(linux - msvc)
    for key in missing:
        print("missing in MSVC mode:", key)
    print(f"{len(linux)} Linux exports, {len(mangled)} MSVC export directives, {len(missing)} missing")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
