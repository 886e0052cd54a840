#!/usr/bin/env python3
"""exam-journal's CSV read back as a spreadsheet reads it: with Python's csv
module split on ';' alone, and split on ',' and ';' both, as LibreOffice's
import dialog does by default. Every row must have the header's columns and
every field its value, whichever way it is split; no header may hold a
separator. Run with the exam-journal program to test."""
import csv
import io
import os
import subprocess
import sys
import tempfile

program = sys.argv[1]

# Surnames and classes with both separators, quotes and a formula sign.
tests = [
    ("Иванов", "9А", 1, 17, 5),
    ("Петров, Пётр", "9,Б", 2, 3, 2),
    ("Ли; Ким", "10;А", 3, 9, 5),
    ('О"Нил', "7\"В\"", 4, 5, 3),
    ("=1+1", "-1", 5, 8, 4),
]


def journal_line(surname, klass, section, correct, grade):
    return (surname.rjust(20) + "   " + klass.rjust(5) + "  тема: " + str(section) + "  правильно "
            + str(correct).rjust(3) + " ,,балл: " + str(grade) + "\r\n").encode("cp866")


def rows_split_on(text, separators):
    # A reader that splits on ',' and ';' alike is the csv module split on
    # ',' once every ';' is a ',': quoting decides the fields either way.
    if separators == ",;":
        text = text.replace(";", ",")
        return list(csv.reader(io.StringIO(text, newline=""), delimiter=","))
    return list(csv.reader(io.StringIO(text, newline=""), delimiter=";"))


failures = []
with tempfile.TemporaryDirectory() as folder:
    journal = os.path.join(folder, "ball.txt")
    with open(journal, "wb") as out:
        for test in tests:
            out.write(journal_line(*test))
    def exported(name, *options):
        report = os.path.join(folder, name)
        subprocess.run([program, journal, *options, "--csv", report], check=True, stdout=subprocess.DEVNULL)
        with open(report, "rb") as data:
            raw = data.read()
        if not raw.startswith(b"\xef\xbb\xbf"):
            failures.append(f"{name}: no byte-order mark")
        return raw.decode("utf-8-sig")

    # The regrading's file (no answers record here: no test is regraded)
    # has the journal's columns for every test too.
    regrade_checks = [("Фамилия", 0), ("Класс", 1), ("Раздел", 2), ("Верно было", 3), ("Оценка была", 4)]
    regraded = exported("peresschet.csv", "--regrade")
    for separators in (";", ",;"):
        rows = rows_split_on(regraded, separators)
        shown = (lambda value: value.replace(";", ",")) if separators == ",;" else (lambda value: value)
        if len(rows) != len(tests) + 1:
            failures.append(f"regrade, split on {separators!r}: {len(rows)} rows for {len(tests)} tests")
        for row, test in zip(rows[1:], tests):
            if len(row) != len(rows[0]):
                failures.append(f"regrade, split on {separators!r}: {len(row)} fields under {len(rows[0])}: {row}")
                continue
            field = dict(zip(rows[0], row))
            for title, at in regrade_checks:
                value = str(test[at])
                if at < 2:
                    value = shown(("'" + value) if value[0] in "=+-@" else value)
                if field.get(title) != value:
                    failures.append(f"regrade, split on {separators!r}: {title} is {field.get(title)!r}, not {value!r}")

    text = exported("itogi.csv")
    for separators in (";", ",;"):
        rows = rows_split_on(text, separators)
        header = rows[0]
        for title in header:
            if "," in title or ";" in title:
                failures.append(f"header {title!r} holds a separator")
        if len(rows) != len(tests) + 1:
            failures.append(f"split on {separators!r}: {len(rows)} rows for {len(tests)} tests")
        for row, (surname, klass, section, correct, grade) in zip(rows[1:], tests):
            if len(row) != len(header):
                failures.append(f"split on {separators!r}: {len(row)} fields under {len(header)} headers: {row}")
                continue
            field = dict(zip(header, row))
            # Read with ',' for ';', a ';' inside a quoted field reads as ','.
            shown = (lambda value: value.replace(";", ",")) if separators == ",;" else (lambda value: value)
            expected_surname = ("'" + surname) if surname[0] in "=+-@" else surname
            expected_class = ("'" + klass) if klass[0] in "=+-@" else klass
            checks = [("Фамилия", shown(expected_surname)), ("Класс", shown(expected_class)),
                      ("Раздел", str(section)), ("Верно", str(correct)), ("Оценка", str(grade))]
            for title, value in checks:
                if field.get(title) != value:
                    failures.append(f"split on {separators!r}: {title} is {field.get(title)!r}, not {value!r}")

for failure in failures:
    print("csv-read-back:", failure, file=sys.stderr)
if failures:
    sys.exit(1)
print("csv-read-back: every row reads right split on ';' and on ',;'")
