#!/usr/bin/env python3
"""Packs the release zip: the files given, under their own names, in the
order given. Every entry gets the same date and attributes and no owner, so
the same files give the same zip wherever and whenever it is packed. The zip
is written beside its final name and renamed over it when complete.

  pack_release.py OUT.zip FILE...
"""
import os
import sys
import zipfile

# The earliest date a zip entry can hold.
ENTRY_DATE = (1980, 1, 1, 0, 0, 0)
# A plain file, readable by all, as Unix tools list it.
ENTRY_ATTRIBUTES = (0o100644 << 16)


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: pack_release.py OUT.zip FILE...")
    target, files = sys.argv[1], sys.argv[2:]
    partial = target + ".partial"
    try:
        with zipfile.ZipFile(partial, "w") as archive:
            for path in files:
                entry = zipfile.ZipInfo(os.path.basename(path), date_time=ENTRY_DATE)
                entry.create_system = 3
                entry.external_attr = ENTRY_ATTRIBUTES
                entry.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as source:
                    archive.writestr(entry, source.read(), compresslevel=9)
        os.replace(partial, target)
    except BaseException:
        if os.path.exists(partial):
            os.remove(partial)
        raise


if __name__ == "__main__":
    main()
