"""Readers of the public headers and the Python package, and the writer of
the API reference pages (docs/api/) that scripts/api_reference.py makes."""
