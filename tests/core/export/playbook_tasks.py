#!/usr/bin/env python3
"""Reads an exported playbook with PyYAML and prints it as JSON for the export
tests: !unsafe texts as {"!unsafe": text}, integers as "int:N" (JSON numbers
would lose digits). Where the ansible.windows collection is installed, every
module argument is checked against the module's documented options and
choices; "problems" lists what does not fit."""

import ast
import json
import os
import sys

import yaml


class Loader(yaml.SafeLoader):
    pass


Loader.add_constructor("!unsafe", lambda loader, node: {"!unsafe": loader.construct_scalar(node)})


def plain(value):
    if isinstance(value, bool):
        return value
    if isinstance(value, int):
        return "int:%d" % value
    if isinstance(value, list):
        return [plain(v) for v in value]
    if isinstance(value, dict):
        return {k: plain(v) for k, v in value.items()}
    return value


def module_documentation(module):
    """The module's DOCUMENTATION text, read from its source (not imported)."""
    namespace, _, name = module.rpartition(".")
    relative = {"ansible.windows": "ansible_collections/ansible/windows/plugins/modules",
                "ansible.builtin": "ansible/modules"}[namespace]
    for root in sys.path + ["/usr/lib/python3/dist-packages", "/usr/share/ansible/collections"]:
        source = os.path.join(root, relative, name + ".py")
        if os.path.exists(source):
            with open(source, encoding="utf-8") as f:
                tree = ast.parse(f.read())
            for node in tree.body:
                if isinstance(node, ast.Assign) and getattr(node.targets[0], "id", "") == "DOCUMENTATION":
                    return node.value.value
    raise ImportError(module)


def module_options(module):
    options = yaml.safe_load(module_documentation(module)).get("options") or {}
    names = {}
    for option, spec in options.items():
        for alias in [option] + list(spec.get("aliases") or []):
            names[alias] = spec
    return names


def check_arguments(plays):
    problems = []
    for play in plays:
        for task in play.get("tasks") or []:
            module = next(k for k in task if "." in k)
            options = module_options(module)
            for argument, value in (task[module] or {}).items():
                spec = options.get(argument)
                if spec is None:
                    problems.append("%s: no argument %s" % (module, argument))
                elif spec.get("choices") and value not in spec["choices"]:
                    problems.append("%s: %s is not one of %s" % (module, value, spec["choices"]))
    return problems


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        plays = yaml.load(f, Loader=Loader)
    try:
        problems = check_arguments(plays)
        checked = True
    except ImportError:
        problems, checked = [], False
    json.dump({"plays": plain(plays), "problems": problems, "arguments_checked": checked}, sys.stdout)


if __name__ == "__main__":
    main()
