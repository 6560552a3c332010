"""Scene files as the tools write them: where the assets are, the template
folder, a reference by id, and the writer every generator calls (small arrays
and objects on one line, the rest one member a line, a newline at the end).
Regenerating an unchanged table writes the same bytes."""
import json, os

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
T = "templates/game/"

def ref(i): return {"ref": i}

def dumps(v, indent=0):
    """JSON with small arrays and objects on one line, the rest one member a line."""
    flat = json.dumps(v)
    if len(flat) + indent <= 100 or not isinstance(v, (dict, list)) or not v:
        return flat
    pad, inner = " " * indent, " " * (indent + 2)
    if isinstance(v, list):
        return "[\n" + ",\n".join(inner + dumps(x, indent + 2) for x in v) + "\n" + pad + "]"
    return "{\n" + ",\n".join(inner + json.dumps(k) + ": " + dumps(x, indent + 2) for k, x in v.items()) + "\n" + pad + "}"

def write(path, data):
    full = os.path.join(ASSETS, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(dumps(data))
        f.write("\n")
