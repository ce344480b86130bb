"""Every public function has a numpydoc docstring (its parameters, Returns,
Raises, an example that runs), the stubs name every public function with
its signature, and the package says it is typed; the plan cache's public
controls."""
import ast
import doctest
import inspect
import pathlib
import re

import numpy as np
import pytest

import mixedradix as mr
from mixedradix.interfaces import numpy_fft, scipy_fft

MODULES = {"mixedradix": mr, "mixedradix.interfaces.numpy_fft": numpy_fft,
           "mixedradix.interfaces.scipy_fft": scipy_fft}
STUBS = {"mixedradix": "__init__.pyi", "mixedradix.interfaces.numpy_fft": "interfaces/numpy_fft.pyi",
         "mixedradix.interfaces.scipy_fft": "interfaces/scipy_fft.pyi"}
PACKAGE = pathlib.Path(mr.__file__).parent


def public_functions():
    """(module name, name, function) of every public function the package defines."""
    found = []
    for module_name, module in MODULES.items():
        for name in module.__all__:
            value = getattr(module, name)
            if inspect.isfunction(value) and value.__module__.startswith("mixedradix"):
                found.append((module_name, name, value))
    return found


FUNCTIONS = public_functions()
IDS = [f"{module}.{name}" for module, name, _ in FUNCTIONS]


def test_every_transform_is_public_in_each_interface():
    assert len(FUNCTIONS) >= 26 + 14 + 28
    assert {"dctn", "hfftn", "set_workers", "plan_cache_info", "clear_plan_cache"} <= set(mr.__all__)


def sections(doc):
    """The numpydoc section titles of a docstring, and its Parameters section's text."""
    titles = re.findall(r"^\s*(\w+)\n\s*-{3,}$", doc, re.M)
    parameters = re.search(r"Parameters\n\s*-+\n(.*?)(?:\n\s*\w+\n\s*-{3,}|\Z)", doc, re.S)
    return titles, parameters.group(1) if parameters else ""


@pytest.mark.parametrize("module,name,function", FUNCTIONS, ids=IDS)
def test_numpydoc_sections_name_every_parameter(module, name, function):
    doc = inspect.getdoc(function)
    assert doc and len(doc.splitlines()[0]) > 10
    titles, parameters = sections(doc)
    names = list(inspect.signature(function).parameters)
    expected = (["Parameters"] if names else []) + ["Returns"] + (["Raises"] if names else []) + ["Examples"]
    assert titles == expected
    for parameter in names:
        assert re.search(rf"^\s*{parameter} :", parameters, re.M), f"{parameter} not documented"


@pytest.mark.parametrize("module,name,function", FUNCTIONS, ids=IDS)
def test_examples_run(module, name, function):
    tests = doctest.DocTestFinder(recurse=False).find(function, name, globs={})
    assert tests and tests[0].examples
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
    for test in tests:
        runner.run(test)
    assert runner.failures == 0


def stub_signatures(path):
    """name -> [(parameter, kind, default)] of every function in a stub file."""
    tree = ast.parse(path.read_text())
    functions = {}
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            a = node.args
            positional = [(p.arg, "POSITIONAL_OR_KEYWORD") for p in a.args]
            defaults = [inspect.Parameter.empty] * (len(a.args) - len(a.defaults)) + \
                [ast.literal_eval(d) for d in a.defaults]
            keyword = [(p.arg, "KEYWORD_ONLY") for p in a.kwonlyargs]
            keyword_defaults = [inspect.Parameter.empty if d is None else ast.literal_eval(d) for d in a.kw_defaults]
            functions[node.name] = [(p, k, d) for (p, k), d in zip(positional + keyword, defaults + keyword_defaults)]
    return functions


@pytest.mark.parametrize("module_name", MODULES)
def test_stubs_match_the_signatures(module_name):
    stubs = stub_signatures(PACKAGE / STUBS[module_name])
    for module, name, function in FUNCTIONS:
        if module != module_name:
            continue
        runtime = [(p.name, p.kind.name, p.default) for p in inspect.signature(function).parameters.values()]
        assert stubs.get(name) == runtime, name
    assert (PACKAGE / "py.typed").exists()


def test_plan_cache_controls():
    mr.clear_plan_cache()
    assert mr.plan_cache_info() == mr.PlanCacheInfo(plans=0, capacity=64, tables=0)
    mr.fft(np.ones(720, complex))
    mr.dct(np.ones(720))  # a real-series plan and its rotation table
    info = mr.plan_cache_info()
    assert info.plans == 2 and info.tables == 1
    mr.clear_plan_cache()
    assert mr.plan_cache_info()[::2] == (0, 0)
