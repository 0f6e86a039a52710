#!/usr/bin/env python3
"""Other boards' user files, written by the boards' own code, read by kestrl.

For each fixture in ../shared/boards (beside the repository), and each date
(those ages.json lists and others), every user is compared with the group
that kestrl should count them in: the calendar age of the birth date as the
board reads it (read here by an independent reading of each board's rules),
deleted users apart, dates that do not read in the unreadable count. Where
the board's own age is given and its arithmetic is plain, the group is also
the group of the board's own age. Then the real binary runs under faketime
on each fixture: its JSON summary and its --check give the same counts.

  fixtures.py REPOSITORY LIST_USER_BASE KESTRL
Prints a table per fixture and date; exits 77 when ../shared/boards is absent.
"""
import datetime
import json
import os
import re
import subprocess
import sys
import tempfile

root, lister, kestrl = (os.path.abspath(a) for a in sys.argv[1:4])
boards = os.path.normpath(os.path.join(root, "..", "shared", "boards"))
if not os.path.isdir(boards):
    print(f"skipped: {boards} is absent (the other boards' user files)")
    sys.exit(77)

LISTED = ["2026-12-23", "2028-02-29"]
OTHERS = ["2027-02-28", "2031-07-01", "2001-06-30"]

# Folder, kind for --users, and the file; Synchronet's files also with the
# other date setting, against the ages the board gives with it.
OTHER_SETTING = {"synchronet": "ages_if_system_date_setting_MM/DD/YY",
                 "synchronet-day-first": "ages_if_system_date_setting_DD/MM/YY"}
FIXTURES = [
    ("synchronet-ccyymmdd", "synchronet", "user.tab"),
    ("synchronet-mmddyy", "synchronet", "user.tab"),
    ("synchronet-ddmmyy", "synchronet-day-first", "user.tab"),
    ("synchronet-mmddyy", "synchronet-day-first", "user.tab"),
    ("synchronet-ddmmyy", "synchronet", "user.tab"),
    ("enigma-utc", "enigma", "user.sqlite3"),
    ("enigma-auckland", "enigma", "user.sqlite3"),
    ("enigma-losangeles", "enigma", "user.sqlite3"),
    ("mystic110", "mystic", "USERS.DAT"),
    ("wwiv5", "wwiv", "USER.LST"),
    ("renegade119", "renegade", "USERS.DAT"),
    ("telegard25", "telegard", "USER.LST"),
    ("maximus3", "maximus", "USER.BBS"),
    ("remoteaccess2", "remoteaccess", "USERS.BBS"),
]
# Boards whose own age is the calendar age of the date as they read it, on
# the listed dates (their READMEs), but for the records named.
PLAIN = {"synchronet-ccyymmdd": set(), "synchronet-mmddyy": set(), "synchronet-ddmmyy": set(),
         "enigma-utc": set(), "enigma-auckland": set(), "enigma-losangeles": set(),
         "wwiv5": set(), "renegade119": {176}}


def date_of(y, m, d):
    try:
        return datetime.date(y, m, d)
    except ValueError:
        return None


def default_window(yy, m, d, today):
    year = today.year - today.year % 100 + yy
    if (year, m, d) > (today.year, today.month, today.day):
        year -= 100
    return date_of(year, m, d)


def synchronet(stored, day_first, today):
    if stored == "":
        return None
    if stored.isdigit():
        if len(stored) == 8:
            return date_of(int(stored[:4]), int(stored[4:6]), int(stored[6:]))
        if len(stored) == 4:
            return date_of(int(stored), 1, 1)
        return None
    parts = re.split(r"[^0-9]+", stored)
    if len(parts) != 3:
        return None
    a, b, c = (int(p) for p in parts)
    year_text = parts[2]
    if a > 31:
        y, m, d = a, b, c
        year_text = parts[0]
    elif a > 12:
        d, m, y = a, b, c
    elif b > 12:
        m, d, y = a, b, c
    elif day_first:
        d, m, y = a, b, c
    else:
        m, d, y = a, b, c
    if len(year_text) <= 2:
        y += 1900
        if today.year - y > 105:
            y += 100
    if y < 1900:
        return None
    return date_of(y, m, d)


def birth(folder, kind, stored, today):
    """The birth date as the board reads it, or None."""
    if folder.startswith("synchronet"):
        return synchronet(stored, kind == "synchronet-day-first", today)
    if folder.startswith("enigma"):
        if stored is None or not re.match(r"\d{4}-\d\d-\d\dT00:00", stored):
            return None
        return date_of(int(stored[:4]), int(stored[5:7]), int(stored[8:10]))
    if folder == "mystic110":
        day = int(stored)
        return None if day <= 0 else datetime.date.fromordinal(day - 1721425)
    if folder in ("wwiv5", "maximus3"):
        numbers = [int(n) for n in re.findall(r"-?\d+", stored)]
        if folder == "wwiv5":
            m, d, y = numbers
            y += 1900 if (m, d, y) != (0, 0, 0) else 0
        else:
            y, m, d = numbers
        return None if (y, m, d) == (0, 0, 0) else date_of(y, m, d)
    if folder == "renegade119":
        seconds = int(stored)
        if seconds in (0, -2146003199):
            return None
        return datetime.date(1970, 1, 1) + datetime.timedelta(days=seconds // 86400)
    if folder in ("telegard25", "remoteaccess2"):
        if len(stored) < 8 or not (stored[0:2] + stored[3:5] + stored[6:8]).isdigit():
            return None
        if len(stored) >= 10 and stored[8:10].isdigit():
            return date_of(int(stored[6:10]), int(stored[0:2]), int(stored[3:5]))
        return default_window(int(stored[6:8]), int(stored[0:2]), int(stored[3:5]), today)
    raise ValueError(folder)


def calendar_age(born, today):
    if born is None or born > today:
        return None
    age = today.year - born.year - ((today.month, today.day) < (born.month, born.day))
    return None if age > 150 else age


BOUNDS = [10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60]


def group(age):
    return next((k for k, bound in enumerate(BOUNDS) if age < bound), 11)


def expected(folder, kind, user, today):
    if user["deleted"]:
        return "deleted"
    age = calendar_age(birth(folder, kind, user["birth_as_stored"], today), today)
    return "unreadable" if age is None else group(age)


def listed_by_kestrl(kind, path, day):
    out = subprocess.run([lister, f"{kind}:{path}", day], capture_output=True, text=True)
    if out.returncode != 0:
        raise SystemExit(f"{lister} {kind}:{path} {day}: {out.stderr}")
    found = {}
    for line in out.stdout.split("\n"):
        if not line:
            continue
        record, what = line.split()
        found[int(record)] = what if what in ("deleted", "unreadable") else group(int(what))
    return found


def totals(values):
    counts = [0] * 12
    deleted = unreadable = 0
    for value in values:
        if value == "deleted":
            deleted += 1
        elif value == "unreadable":
            unreadable += 1
        else:
            counts[value] += 1
    return counts, deleted, unreadable


def run_kestrl(kind, path, day, work):
    """The real binary under faketime: the JSON summary's counts and the check's."""
    env = dict(os.environ, TZ="UTC", LC_ALL="C")
    with open(os.path.join(work, "KESTRL.CFG"), "wb") as config:
        config.write(b"a\r\nb\r\n\r\nAGES\r\nHeading\r\nFooter\r\nTitle\r\n")
    fake = ["faketime", f"{day} 12:00:00"]
    run = subprocess.run(fake + [kestrl, f"--users={kind}:{path}", "--json"], cwd=work, env=env,
                         capture_output=True, stdin=subprocess.DEVNULL, start_new_session=True)
    if run.returncode != 0:
        raise SystemExit(f"kestrl --users={kind}:{path} on {day}: {run.returncode} {run.stderr}")
    summary = json.load(open(os.path.join(work, "AGES.JSON")))
    check = subprocess.run(fake + [kestrl, f"--users={kind}:{path}", "--check"], cwd=work, env=env,
                           capture_output=True, text=True, errors="replace", stdin=subprocess.DEVNULL,
                           start_new_session=True)
    if check.returncode not in (0, 1):
        raise SystemExit(f"kestrl --check on {path}, {day}: {check.returncode}")
    table = re.findall(r"^  (\S.{11}) +(\d+)      (\S.{11}) +(\d+)$", check.stdout, re.M)
    checked = [0] * 12
    for row, (_, left, _, right) in enumerate(table):
        checked[row], checked[row + 6] = int(left), int(right)
    users = re.search(r"^Users: (\d+) records?, (\d+) of them left out and not counted, (\d+) "
                      r"deleted and not counted, (\d+) with", check.stdout, re.M)
    return summary, checked, users


failures = []
with tempfile.TemporaryDirectory() as work:
    print(f"{'fixture':22} {'kind':20} {'date':10} {'users':>5} {'as expected':>11} "
          f"{'board age':>9} {'same group':>10} {'deleted':>7} {'unreadable':>10}")
    for folder, kind, name in FIXTURES:
        path = os.path.join(boards, folder, name)
        if not os.path.exists(path):
            failures.append(f"{path} is missing")
            continue
        before = sorted(os.listdir(os.path.dirname(path)))
        users = json.load(open(os.path.join(boards, folder, "ages.json")))["users"]
        for day in LISTED + OTHERS:
            today = datetime.date.fromisoformat(day)
            found = listed_by_kestrl(kind, path, day)
            want = {user["record"]: expected(folder, kind, user, today) for user in users}
            if found != want:
                wrong = [r for r in want if found.get(r) != want[r]][:5]
                failures.append(f"{folder} {day}: records {wrong} are "
                                f"{[found.get(r) for r in wrong]}, not {[want[r] for r in wrong]}")
            # The board's own age, where it gives one for the date (with the
            # date setting read here).
            ages = "ages"
            if kind.startswith("synchronet") and (kind == "synchronet-day-first") != \
                    folder.endswith("ddmmyy"):
                ages = OTHER_SETTING[kind]
            board = [u for u in users if not u["deleted"] and u[ages].get(day) is not None and
                     found.get(u["record"]) not in ("deleted", "unreadable")]
            same = [u for u in board if group(u[ages][day]) == found[u["record"]]]
            if folder in PLAIN and day in LISTED:
                others = {u["record"] for u in board} - {u["record"] for u in same} - PLAIN[folder]
                if others:
                    failures.append(f"{folder} {day}: the board's own age puts records "
                                    f"{sorted(others)} in another group")
            counts, deleted, unreadable = totals(found.values())
            print(f"{folder:22} {kind:20} {day:10} {len(found):5} "
                  f"{sum(found.get(r) == want[r] for r in want):11} {len(board):9} {len(same):10} "
                  f"{deleted:7} {unreadable:10}")
            if day in LISTED + OTHERS[:1]:
                summary, checked, said = run_kestrl(kind, path, day, work)
                json_counts = [g["count"] for g in summary["groups"]]
                if summary["date"] != day:
                    failures.append(f"{folder}: faketime gave the run {summary['date']}, not {day}")
                if json_counts != counts or checked != counts:
                    failures.append(f"{folder} {day}: JSON {json_counts}, --check {checked}, "
                                    f"users {counts}")
                if (summary["deleted"], summary["unreadableBirthDates"]) != (deleted, unreadable):
                    failures.append(f"{folder} {day}: JSON deleted/unreadable "
                                    f"{summary['deleted']}/{summary['unreadableBirthDates']}")
                if not said or (int(said[3]), int(said[4])) != (deleted, unreadable):
                    failures.append(f"{folder} {day}: --check says {said and said.groups()}")
        if sorted(os.listdir(os.path.dirname(path))) != before:
            failures.append(f"{folder}: its directory changed: {before} then "
                            f"{sorted(os.listdir(os.path.dirname(path)))}")

for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)
