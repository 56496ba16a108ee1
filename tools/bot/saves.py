"""What a data directory holds, read the way the game stores it: the
key-value file (UserDefault.kv), the game's database (Quillbrook.db) and
the embedded server's database (server.db). Read-only; safe while the game
runs (it waits between control commands, so nothing is half written)."""
import os
import sqlite3


def _unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        n = text[i + 1:i + 2]
        if n == "x":
            out.append(chr(int(text[i + 2:i + 4], 16)))
            i += 4
            continue
        out.append({"\\": "\\", "t": "\t", "n": "\n", "r": "\r"}.get(n, ""))
        i += 2
    return "".join(out)


def read_kv(path):
    """The key-value file as a dict: bools, ints and texts by key ({} when absent)."""
    kv = {}
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
    except OSError:
        return kv
    for line in lines[1:]:
        parts = line.split("\t")
        if len(parts) != 3 or parts[0] not in ("b", "i", "s"):
            continue
        kind, key, value = parts[0], _unescape(parts[1]), parts[2]
        kv[key] = value == "1" if kind == "b" else int(value) if kind == "i" else _unescape(value)
    return kv


def _rows(con, sql, args=()):
    try:
        return [dict(r) for r in con.execute(sql, args)]
    except sqlite3.Error:
        return []


def _open(path):
    if not os.path.exists(path):
        return None
    con = sqlite3.connect("file:%s?mode=ro" % path, uri=True, timeout=10)
    con.row_factory = sqlite3.Row
    return con


class Reader:
    """Reads a data directory again and again; its database connections stay
    open between readings (each reading sees every commit made before it)."""

    def __init__(self, data_dir):
        self.data_dir = data_dir
        self.connections = {}

    def connection(self, name):
        con = self.connections.get(name)
        if con is None:
            con = _open(os.path.join(self.data_dir, name))
            if con is not None:
                self.connections[name] = con
        return con

    def read(self):
        return Saved(self.data_dir, self)

    def close(self):
        for con in self.connections.values():
            con.close()
        self.connections = {}


class Saved:
    """One reading of the data directory. Tables are dicts by `no` (kinds by
    `cNo`), rows as dicts of their columns."""

    def __init__(self, data_dir, reader=None):
        reader = reader or Reader(data_dir)
        self.kv = read_kv(os.path.join(data_dir, "UserDefault.kv"))
        self.visits, self.kinds, self.foods, self.items = {}, {}, {}, {}
        self.catnip, self.facilities, self.jobs, self.bowls, self.placed = {}, {}, {}, {}, {}
        self.charges, self.server = [], []
        con = reader.connection("Quillbrook.db")
        if con is not None:
            by = lambda table, key="no": {r[key]: r for r in _rows(con, "SELECT * FROM %s ORDER BY %s" % (table, key))}
            self.visits = by("cat_data")
            self.kinds = by("cat_about", "cNo")
            self.foods, self.items = by("food_about"), by("item_about")
            self.catnip, self.facilities, self.jobs = by("matatabi_data"), by("facility_data"), by("byte_data")
            self.bowls, self.placed = by("food_data"), by("item_data")
            self.charges = _rows(con, "SELECT * FROM pending_charge ORDER BY no")
        con = reader.connection("server.db")
        if con is not None:
            self.server = _rows(con, "SELECT * FROM departures WHERE owner_no = ? ORDER BY cat_no",
                                (self.kv.get("ownerNo", 0),))

    @property
    def silver(self):
        return self.kv.get("silverCoin", 0)

    @property
    def gold(self):
        return self.kv.get("goldCoin", 0)

    def staying(self):
        """The visits still open (the cats in the yard), by number."""
        return {no: v for no, v in self.visits.items() if v["isAlive"]}

    def catnip_in_use(self):
        """The catnip row in use (the last one marked), or None."""
        used = [c for c in self.catnip.values() if c["isUse"]]
        return used[-1] if used else None

    def running_job(self):
        return next((j for j in self.jobs.values() if j["isUse"]), None)

    def owed(self):
        """Prices noted with purchases that the balances do not hold yet
        (the next start charges them): (silver, gold)."""
        applied = self.kv.get("appliedCharge", "")
        silver = gold = 0
        for c in self.charges:
            if "%s %s" % (c["no"], c["date"]) != applied:
                silver += c["silver"] or 0
                gold += c["gold"] or 0
        return silver, gold
